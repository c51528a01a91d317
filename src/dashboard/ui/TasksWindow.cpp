/*
 * Shows the stored tasks as table rows and writes each tick, rename, new date or deletion to the
 * store as it happens. A row carries what its writes need: the task id as row tag, the UUID as tag
 * of the check-box cell, the due day key as tag of the date cell, and the stored tick and name
 * under StoredRole. After a refused write the cell is put back from these. mFilling is set while
 * the code itself changes cells, so that the itemChanged handler does not take those changes for
 * ticks. Single changes touch their own row, while the two clear buttons reload the list.
 */
#include "dashboard/ui/TasksWindow.h"

#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "calendar/Module_Calendar.h"
#include "controls/AnchoredLayout.h"
#include "controls/EditableListBox.h"
#include "dashboard/Module_Tasks.h"
#include "platform/Dialogs.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>

namespace {

// Kept with the check-box and name cells: what the store holds, to put back after a
// refused write and to tell the user's ticks from the program's own changes.
constexpr int StoredRole = Qt::UserRole + 100;

const QString kUpdateFailed = QStringLiteral("Unable to update ud.UserDataTasks\nTasksWindow.TasksListbox.CellAction");
const QString kDeleteFailed = QStringLiteral("Error. Unable to delete task.");

// Sets the flag for as long as it lives.
struct Filling {
    // The old value is kept and put back, not simply cleared, so that scopes can nest:
    // RefreshTasksListbox holds one while each AddRow opens and ends another, and the flag must
    // still be set after the inner one ends.
    explicit Filling(bool& flag) : mFlag(flag), mOld(flag) { mFlag = true; }
    ~Filling() { mFlag = mOld; }
    bool& mFlag;
    bool mOld;
};

// Due dates are compared and stored as such day keys, so adding 7 to this one gives the key of the
// day a week ahead.
qint64 TodayDayKey() { return Module_Calendar::DateID(Module_Calendar::TodaysDate()); }

} // namespace

// Builds the list and its buttons, connects them, and fills the list last. The rectangles passed
// to the layout are measured in the 600 by 400 design size set here.
TasksWindow::TasksWindow(QWidget* parent)
    // A tool window stays above the main window it belongs to when the main window is clicked.
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("TasksWindow"));
    setWindowTitle(QStringLiteral("Tasks"));
    Module_Global::CloseOnEscape(*this);
    resize(600, 400);
    setMinimumSize(64, 64);
    auto* layout = new AnchoredLayout(*this, QSize(600, 400));

    mList = new EditableListBox(this);
    mList->setObjectName(QStringLiteral("TasksListbox"));
    mList->setColumnCount(4);
    mList->setHorizontalHeaderLabels({QStringLiteral(" "), QStringLiteral("Task"), QStringLiteral("Due Date"), QStringLiteral(" ")});
    // Only the name and the due date take text. The tick in column 0 works through the item's own
    // check flag instead.
    mList->EditableColumns = QStringLiteral("1,2");
    // One entry per column, parted by commas: three empty ones, then the trash button, which so
    // lands in column 3, TrashColumn.
    mList->SetBuiltInButtonColumns(QStringLiteral(",,,trash"));
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The rows keep the order the tasks were made in: headings neither sort nor resize.
    mList->setSortingEnabled(false);
    mList->horizontalHeader()->setSectionsClickable(false);
    mList->horizontalHeader()->setSectionsMovable(false);
    for (int column : {CheckColumn, DueColumn, TrashColumn})
        mList->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    // The other columns are fixed at 20, 120 and 20 pixels, so the name column takes up the width
    // that is left.
    mList->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    mList->setColumnWidth(CheckColumn, 20);
    mList->setColumnWidth(DueColumn, 120);
    mList->setColumnWidth(TrashColumn, 20);
    // The list's alternating rows stand as the background; a selected row is not highlighted.
    mList->PostCellBackgroundPaint = [](QPainter&, const QRect&, int, int) { return true; };
    mList->PreCellTextPaint = [this](QPainter& g, const QRect& cell, int row, int column, int x, int y) {
        return TasksListbox_PreCellTextPaint(g, cell, row, column, x, y);
    };
    layout->Add(mList, QRect(10, 9, 580, 350), AnchoredLayout::All);

    auto button = [&](const char* name, const QString& caption, const QRect& design, int anchors) {
        auto* push = new QPushButton(caption, this);
        push->setObjectName(QLatin1String(name));
        push->setAutoDefault(false);
        layout->Add(push, design, anchors);
        return push;
    };
    mNew = button("NewTaskPushButton", QStringLiteral("New"), QRect(420, 370, 80, 20), AnchoredLayout::Bottom | AnchoredLayout::Right);
    mClose = button("ClosePushButton", QStringLiteral("Close"), QRect(510, 370, 80, 20), AnchoredLayout::Bottom | AnchoredLayout::Right);
    // In a plain QWidget, unlike a QDialog, the default mark alone does not make Return press the
    // button; keyPressEvent does that.
    mClose->setDefault(true);
    mClearAll = button("ClearAllPushButton", QStringLiteral("Clear All"), QRect(10, 370, 80, 20),
                       AnchoredLayout::Bottom | AnchoredLayout::Left);
    mClearCompleted = button("ClearAllPushButton1", QStringLiteral("Clear Completed"), QRect(100, 370, 120, 20),
                             AnchoredLayout::Bottom | AnchoredLayout::Left);
    layout->Apply();
    // Each call puts its second widget right after its first, so the four calls form one chain and
    // must stay in this order.
    setTabOrder(mList, mNew);
    setTabOrder(mNew, mClose);
    setTabOrder(mClose, mClearAll);
    setTabOrder(mClearAll, mClearCompleted);

    connect(mList, &EditableListBox::CellAction, this,
            [this](int row, int column) { RunGuardedCall([&] { TasksListbox_CellAction(row, column); }); });
    // A tick is the check-box column's cell action; the program's own changes of the cell
    // (tags, a reload) leave its stored state alone and do not count.
    connect(mList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Changes made inside a Filling scope stop here, so putting back a refused tick cannot
        // start another write.
        if (mFilling || item->column() != CheckColumn)
            return;
        // itemChanged also comes for other data of the item, so the box is compared with its
        // stored state. Stored false and box checked is a tick and gets written; once the write
        // has set the stored state to true, both agree and later signals do nothing.
        if (item->data(StoredRole).toBool() != (item->checkState() == Qt::Checked))
            RunGuardedCall([&] { TasksListbox_CellAction(item->row(), CheckColumn); });
    });
    connect(mList, &EditableListBox::ButtonCellClicked, this,
            [this](int row, int column) { RunGuardedCall([&] { TasksListbox_ButtonCellClicked(row, column); }); });
    connect(mNew, &QPushButton::clicked, this, Guarded([this] { NewTaskPushButton_Pressed(); }));
    connect(mClose, &QPushButton::clicked, this, Guarded([this] { ClosePushButton_Pressed(); }));
    connect(mClearAll, &QPushButton::clicked, this, Guarded([this] { ClearAllPushButton_Pressed(); }));
    connect(mClearCompleted, &QPushButton::clicked, this, Guarded([this] { ClearAllPushButton1_Pressed(); }));

    // The rows come last, when the columns, paint hooks and connections they rely on are in place.
    mList->Open();
    RefreshTasksListbox();
}

// The query runs before the rows are emptied, which is how a failure leaves the old rows standing.
// After a reload, row numbers taken earlier may name other tasks.
void TasksWindow::RefreshTasksListbox()
{
    auto records = Module_Database::SelectRecordset(QStringLiteral("SELECT Task_ID, TaskName, ") + QStringLiteral("DueDate_ID, Completed, UUID ")
                                                    + QStringLiteral("FROM ud.UserDataTasks WHERE TRUE ")
                                                    + QStringLiteral("ORDER BY Task_ID"));
    if (!records)
        return;
    Filling filling(mFilling);
    mList->EmptyAllRows();
    // A task counts as ticked only if Completed reads exactly 1.
    for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext())
        AddRow(records->Integer(QStringLiteral("Task_ID")), records->Text(QStringLiteral("UUID")),
               records->Text(QStringLiteral("TaskName")), records->Integer(QStringLiteral("DueDate_ID")),
               records->Integer(QStringLiteral("Completed")) == 1);
}

// Appends one row with the tags and stored values that the handlers read later.
// NewTaskPushButton_Pressed relies on the row being the last one.
void TasksWindow::AddRow(qint64 taskId, const QString& uuid, const QString& name, qint64 dueDayKey, bool completed)
{
    Filling filling(mFilling);
    const int row = mList->rowCount();
    mList->insertRow(row);
    auto* check = new QTableWidgetItem;
    // Without the editable flag the box can be ticked, but its cell opens no text editor.
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    check->setCheckState(completed ? Qt::Checked : Qt::Unchecked);
    // Set before the item joins the table, so that box and stored state agree from the start.
    check->setData(StoredRole, completed);
    mList->setItem(row, CheckColumn, check);
    mList->SetRowTag(row, taskId);
    mList->SetCellTag(row, CheckColumn, uuid);
    auto* nameCell = new QTableWidgetItem(name);
    nameCell->setData(StoredRole, name);
    mList->setItem(row, NameColumn, nameCell);
    mList->setItem(row, DueColumn, new QTableWidgetItem(Module_Calendar::CustomShortDate(Module_Calendar::DateOfID(dueDayKey))));
    // The shown date is only text. Colouring, and the restore after a refused write, work from
    // this key.
    mList->SetCellTag(row, DueColumn, dueDayKey);
    auto* trash = new QTableWidgetItem;
    // Enabled and nothing more: the trash cell can be neither selected nor edited.
    trash->setFlags(Qt::ItemIsEnabled);
    mList->setItem(row, TrashColumn, trash);
}

// Reads the box as shown, which differs from the stored state between a tick and its write. A row
// without a check item counts as not ticked.
bool TasksWindow::IsTicked(int row) const
{
    const QTableWidgetItem* check = mList->item(row, CheckColumn);
    return check && check->checkState() == Qt::Checked;
}

// Stores one changed cell, reading the new value from the cell itself, so the change must already
// be there. Afterwards both sides agree: a successful write updates the stored copy, a refused one
// resets the cell from it.
void TasksWindow::TasksListbox_CellAction(int row, int column)
{
    if (row < 0 || row >= mList->rowCount())
        return;
    const qint64 taskId = mList->RowTag(row).toLongLong();
    const QString uuid = mList->CellTag(row, CheckColumn).toString();
    QTableWidgetItem* cell = mList->item(row, column);
    if (!cell)
        return;
    // The setData, setCheckState and setText calls below emit itemChanged, which must not be taken
    // for a new tick.
    Filling filling(mFilling);
    // Compared again after a failed write: if the count has moved, the user was already told of
    // the full disk, and no second message follows.
    const int told = Module_ErrorHandling::DiskFullToldCount();
    switch (column) {
    case CheckColumn: {
        const bool ticked = IsTicked(row);
        if (Module_Tasks::UpdateTask(taskId, uuid, Module_Tasks::TaskColumn::Completed, ticked ? 1 : 0)) {
            cell->setData(StoredRole, ticked);
        } else {
            // The box shows what is stored, not a tick that was lost.
            cell->setCheckState(cell->data(StoredRole).toBool() ? Qt::Checked : Qt::Unchecked);
            if (Module_ErrorHandling::DiskFullToldCount() == told)
                Platform::TheDialogs().MessageBox(kUpdateFailed);
        }
        break;
    }
    case NameColumn: {
        // Stored as typed: no trimming, and an empty name is a name.
        const QString name = cell->text();
        if (Module_Tasks::UpdateTask(taskId, uuid, Module_Tasks::TaskColumn::TaskName, name)) {
            cell->setData(StoredRole, name);
        } else {
            // If "Read chapter 2" is stored and the user's "Read chapter 3" is refused, the cell
            // shows "Read chapter 2" again.
            cell->setText(cell->data(StoredRole).toString());
            if (Module_ErrorHandling::DiskFullToldCount() == told)
                Platform::TheDialogs().MessageBox(kUpdateFailed);
        }
        break;
    }
    case DueColumn: {
        const QDate date = Module_Calendar::ReadDayMonthYear(cell->text());
        if (!date.isValid()) {
            // The stored date stays; the window shows it again when next opened.
            cell->setText(QString());
            // The day key in the tag is left alone, so the name keeps the colour of the old due
            // day while the date cell is blank.
            Platform::TheDialogs().MessageBox(QStringLiteral("The entered date is invalid."));
            break;
        }
        const qint64 dayKey = Module_Calendar::DateID(date);
        if (Module_Tasks::UpdateTask(taskId, uuid, Module_Tasks::TaskColumn::DueDate_ID, dayKey)) {
            // The tag has to follow the write because the colours are worked out from it. The text
            // is then rewritten, so that a date typed in another form ends up in the list's short
            // form.
            mList->SetCellTag(row, DueColumn, dayKey);
            cell->setText(Module_Calendar::CustomShortDate(date));
        } else {
            // The tag still holds the day key of the last load or successful write, so the old
            // date can be rebuilt from it.
            cell->setText(Module_Calendar::CustomShortDate(Module_Calendar::DateOfID(mList->CellTag(row, DueColumn).toLongLong())));
            if (Module_ErrorHandling::DiskFullToldCount() == told)
                Platform::TheDialogs().MessageBox(kUpdateFailed);
        }
        break;
    }
    default:
        return;
    }
    // The name and date colours follow the tick and the due day.
    mList->viewport()->update();
}

// Deletes from the store first and removes the row only after that has worked, so a refused
// deletion leaves the row in place for another try.
void TasksWindow::TasksListbox_ButtonCellClicked(int row, int column)
{
    if (column != TrashColumn || row < 0 || row >= mList->rowCount())
        return;
    const qint64 taskId = mList->RowTag(row).toLongLong();
    const QString uuid = mList->CellTag(row, CheckColumn).toString();
    // No question: the task goes at once.
    const int told = Module_ErrorHandling::DiskFullToldCount();
    if (!Module_Tasks::DeleteTask(taskId, uuid)) {
        if (Module_ErrorHandling::DiskFullToldCount() == told)
            Platform::TheDialogs().MessageBox(kDeleteFailed);
        return;
    }
    Filling filling(mFilling);
    // The rows below move up by one, so a row number read before this line may now name the next
    // task.
    mList->removeRow(row);
}

// The order of the tests decides: a tick outweighs the date. With today at 100, an open task due
// on 100 is bold black, one due on 99 bold red and one due on 101 plain black, while a ticked task
// due on 99 is plain grey.
TasksWindow::TextStyle TasksWindow::TaskTextStyle(bool completed, qint64 dueDayKey, qint64 todayKey)
{
    if (completed)
        return {QColor(0x99, 0x99, 0x99), false};
    if (dueDayKey == todayKey)
        return {QColor(0, 0, 0), true};
    if (dueDayKey < todayKey)
        return {QColor(0xFF, 0, 0), true};
    return {QColor(0, 0, 0), false};
}

// Draws the box, the name and the date itself. It returns true for each cell of an existing row,
// the trash cell included, and false with nothing drawn for a row out of range.
bool TasksWindow::TasksListbox_PreCellTextPaint(QPainter& g, const QRect& cell, int row, int column, int x, int y)
{
    Q_UNUSED(y);
    if (row < 0 || row >= mList->rowCount())
        return false;
    if (column == CheckColumn) {
        // The check box is drawn where the list's own click on it lands.
        QStyleOptionViewItem option;
        option.initFrom(mList);
        option.rect = cell;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = IsTicked(row) ? Qt::Checked : Qt::Unchecked;
        option.state |= IsTicked(row) ? QStyle::State_On : QStyle::State_Off;
        // The whole cell goes in and the style answers with the place of the indicator inside it,
        // which then replaces the cell as the area to draw in.
        option.rect = mList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, mList);
        mList->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, &g, mList);
        return true;
    }
    if (column != NameColumn && column != DueColumn)
        return true;
    // Today's key is taken afresh at each paint, so after midnight the next repaint shows the
    // right colours without a reload.
    const TextStyle style = TaskTextStyle(IsTicked(row), mList->CellTag(row, DueColumn).toLongLong(), TodayDayKey());
    QFont font = mList->font();
    font.setBold(style.bold);
    g.setFont(font);
    g.setPen(style.colour);
    const QString text = mList->item(row, column) ? mList->item(row, column)->text() : QString();
    // A cell 300 wide with x at 4 leaves 300 - 4 - 2 = 294 pixels; a longer text is cut and ends
    // in an ellipsis.
    const QRect area = cell.adjusted(x, 0, -2, 0);
    g.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
    return true;
}

// The task is stored before its row is made, so a row appears only for a task the store has
// accepted.
void TasksWindow::NewTaskPushButton_Pressed()
{
    // Due one week from today.
    const int told = Module_ErrorHandling::DiskFullToldCount();
    const auto task = Module_Tasks::AddTask(TodayDayKey() + 7);
    if (!task) {
        if (Module_ErrorHandling::DiskFullToldCount() == told)
            Platform::TheDialogs().MessageBox(QStringLiteral("Error. Could not add new record."));
        return;
    }
    AddRow(task->taskId, task->uuid, QString(), task->dueDayKey, false);
    const int row = mList->rowCount() - 1;
    mList->scrollToItem(mList->item(row, NameColumn));
    // The user types the name at once; ending that edit stores it like any rename.
    mList->EditCellAt(row, NameColumn);
}

// Goes through close(), so closeEvent announces the closing here just as it does for the title
// bar's button.
void TasksWindow::ClosePushButton_Pressed() { close(); }

// The question is asked only when rows are shown. With an empty list the deletion still runs, and
// so reaches tasks that a failed load kept out of the list.
void TasksWindow::ClearAllPushButton_Pressed()
{
    if (mList->rowCount() > 0) {
        MessageDialogSpec spec;
        spec.cautionIcon = true;
        spec.message = QStringLiteral("Are you sure you want to delete all tasks?");
        spec.explanation = QStringLiteral("Open and completed tasks are deleted. This cannot be undone.");
        spec.actionCaption = QStringLiteral("Clear All");
        spec.showCancel = true;
        if (Platform::TheDialogs().MessageDialog(spec) != DialogButton::Action)
            return;
    }
    DeleteTasks(TaskDelete::All);
}

void TasksWindow::ClearAllPushButton1_Pressed() { DeleteTasks(TaskDelete::Completed); }

// Several rows may go at once, so the list is read again instead of being patched. After a refused
// deletion it stays as it was.
void TasksWindow::DeleteTasks(TaskDelete kind)
{
    const int told = Module_ErrorHandling::DiskFullToldCount();
    if (!Module_Tasks::DeleteTasks(kind == TaskDelete::All ? Module_Tasks::TaskDelete::All : Module_Tasks::TaskDelete::Completed)) {
        if (Module_ErrorHandling::DiskFullToldCount() == told)
            Platform::TheDialogs().MessageBox(kDeleteFailed);
        return;
    }
    RefreshTasksListbox();
}

// Emitted before the event is passed on, so the window still exists while a listener such as the
// dashboard reloads its own list.
void TasksWindow::closeEvent(QCloseEvent* event)
{
    emit Closing();
    QWidget::closeEvent(event);
}

// Keys arrive here when the focused child has not used them, so a Return that a cell editor takes
// does not close the window.
void TasksWindow::keyPressEvent(QKeyEvent* event)
{
    // Close is the window's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        mClose->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
