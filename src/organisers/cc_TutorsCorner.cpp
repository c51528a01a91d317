/*
 * Runs a page where tutors file links to documents under syllabus topics and gather those links
 * into named collections. The state shared by its parts is the selected topic and record type,
 * held in Module_TutorsCorner: the topic buttons set the one, the section menu the other, and the
 * counts, totals and records list are queried from both. PopulateTutorsCorner rebuilds the menus
 * and buttons while mNavigatingToNewTopic is set and otherwise just reloads. The collections list
 * drives the list beside it, so reloading the first ends by refilling the second. Row tags carry
 * database ids and cell tags carry paths and type ids, which the click handlers read back to open,
 * relink, edit or delete.
 */
#include "organisers/cc_TutorsCorner.h"

#include "app/AppClass.h"
#include "app/FileTypes.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "app/Pictures.h"
#include "controls/AnchoredLayout.h"
#include "controls/EditableListBox.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/HelpTagContainerControl.h"
#include "controls/HomeNavButton.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "app/GuardedCall.h"
#include "navigation/Module_Navigation.h"
#include "navigation/Module_TutorsCorner.h"
#include "organisers/TutorTypesWindow.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

using Module_Navigation::ButtonStates;
using Module_TutorsCorner::SelectedTutorsCornerRecordType;
using Module_TutorsCorner::SelectedTutorsCornerTopic;

namespace {

// Records list columns.
constexpr int AddColumn = 0, OpenColumn = 1, FileColumn = 2, TextColumn = 3, SwitchColumn = 4, ExistsColumn = 5,
              DeleteColumn = 6;
// Collections list columns.
constexpr int DotColumn = 0, CollectionNameColumn = 1, TypeColumn = 2, CountColumn = 3, CollectionTrashColumn = 4;
// Collection records list columns.
constexpr int NumberColumn = 0, OpenRecordColumn = 1, RecordNameColumn = 2, RemoveColumn = 3;

// Holds the tag of the chosen row of the collection type menu as text: "all", or a type's id such
// as "3". "edit" is not stored, because the change handler returns before the write for that row.
const QString kCollectionTypePreference = QStringLiteral("selectedTutorsCornerCollectionType");

// Throws instead of answering null, so callers can use the reference at once. The connection stays
// owned by Module_Database, and it is looked up afresh at each call rather than kept.
Sqlite::Connection& TutorsDatabase()
{
    if (!Module_Database::MainDatabase)
        throw NilObjectError(QStringLiteral("The database is not open"));
    return *Module_Database::MainDatabase;
}

// Gives the cell, making it first when the table has none there, since a fresh row of a
// QTableWidget has no items. The new item lacks ItemIsEditable, so a column becomes editable only
// where a refresh adds that flag. The table takes ownership of the item.
QTableWidgetItem* Cell(EditableListBox* list, int row, int column)
{
    QTableWidgetItem* cell = list->item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list->setItem(row, column, cell);
    }
    return cell;
}

// Reads without creating a cell, unlike Cell. A missing cell gives an invalid QVariant, which
// callers turn into an empty string, 0 or false, so they need no check of their own.
QVariant CellTag(EditableListBox* list, int row, int column)
{
    const QTableWidgetItem* cell = list->item(row, column);
    return cell ? cell->data(cc_TutorsCorner::TagRole) : QVariant();
}

// Gives -1 when nothing is selected. The first selected item is enough because MakeList sets
// single selection, so the selected cells share one row. The answer is a row number and goes stale
// as soon as rows are added or removed.
int SelectedRow(const EditableListBox* list)
{
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

// Column widths from a list like "20,45,300,*,45,45,20": "*" takes what remains.
void SetColumnWidths(EditableListBox* list, const QStringList& widths)
{
    // Stops at the shorter of the two counts, so a width too many is ignored and a column without
    // a width keeps its size. The entries are trimmed because one of the lists is written with
    // spaces: "20, *, 140, 80, 20" splits into " *", which would otherwise not match the star.
    for (int column = 0; column < widths.size() && column < list->columnCount(); ++column) {
        const QString width = widths[column].trimmed();
        if (width == QLatin1String("*")) {
            list->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            list->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
            list->setColumnWidth(column, width.toInt());
        }
    }
}

// Makes one of the page's three lists. The buttons text has one comma-separated entry per column,
// empty for a plain column, and must stay in step with the headers, the widths and the column
// constants at the top. The columns are made before SetColumnWidths runs, because that stops at
// the column count. The caller still has to call Open.
EditableListBox* MakeList(QWidget* page, const QString& name, const QStringList& headers, const QStringList& widths,
                          const QString& buttons, const QString& editable)
{
    auto* list = new EditableListBox(page);
    list->setObjectName(name);
    list->setColumnCount(headers.size());
    list->setHorizontalHeaderLabels(headers);
    list->SetBuiltInButtonColumns(buttons);
    list->EditableColumns = editable;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->verticalHeader()->setDefaultSectionSize(22);
    list->horizontalHeader()->setSectionsClickable(false);
    SetColumnWidths(list, widths);
    return list;
}

QLabel* MakeLabel(QWidget* page, const QString& name, const QString& text, bool bold, bool right)
{
    auto* label = new QLabel(text, page);
    label->setObjectName(name);
    // Some of these show names the user typed: never read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #000000;"));
    label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return label;
}

// Takes y as the middle of the text and lowers the baseline by half the ascent, since drawText
// places text by its baseline. With y at 11 and an ascent of 12 the baseline is 17. A found file
// gets a tick, a missing one a cross in another colour.
void DrawMark(QPainter& g, bool exists, int x, int y)
{
    g.setPen(Module_Global::DIstinctColor(exists ? 10 : 6));
    g.drawText(QPoint(x, y + QFontMetrics(g.font()).ascent() / 2), exists ? QStringLiteral("\u2713") : QStringLiteral("\u2718"));
}

void DrawBlackText(QPainter& g, const QString& text, int x, int y)
{
    g.setPen(QColor(0, 0, 0));
    g.drawText(QPoint(x, y + QFontMetrics(g.font()).ascent() / 2 - 1), text);
}

// Fills a page menu with a type list: "All" first when asked, the stored types, then a
// separator and "Edit". Gives the number of types. Filling makes the first row current
// unseen, so nothing is left current: the caller's selection afterwards must be seen.
int FillTypeMenu(ProgramPopupMenu& menu, const TutorTypesWindow::Kind& kind, bool withAll)
{
    // The types may be unavailable, in which case the menu still gets its separator and "Edit" and
    // the answer is 0. "All", the separator and "Edit" are not counted, so the caller can tell
    // from a 0 that there is no type to select.
    const auto types = TutorTypesWindow::StoredTypes(kind);
    menu.SetListIndexOnly(-1);
    {
        // Clearing a combo box and adding its first item both change the current row. With the
        // menu's signals blocked until the end of this block, the change handlers do not take
        // those passing rows for a choice of the user and store them.
        const QSignalBlocker quiet(&menu);
        menu.clear();
        if (withAll)
            menu.addItem(QStringLiteral("All"), QStringLiteral("all"));
        if (types)
            for (const TutorTypesWindow::StoredType& type : *types)
                menu.addItem(type.name, type.id);
        menu.insertSeparator(menu.count());
        menu.addItem(QStringLiteral("Edit"), QStringLiteral("edit"));
    }
    menu.SetListIndexOnly(-1);
    return types ? static_cast<int>(types->size()) : 0;
}

} // namespace

// ---- Topic buttons ----

void TutorsCornerCanvasButton::LoadValues(const QString& id, const QString& catID, const QString& topicName)
{
    ID = id;
    CatID = catID;
    TopicName = topicName;
}

// Counts the records of this button's topic within the selected section only, so the count has to
// be taken again when the section changes. COUNT gives one row even when nothing matches, so 0 is
// stored like any other count; if the query gives no result, the previous count stays on the
// button.
void TutorsCornerCanvasButton::GetRecordCount()
{
    auto records = Module_Database::SelectRecordset(
        QStringLiteral("SELECT COUNT(TutorRecord_ID) AS RecCount FROM ud.UserDataTutorRecords "
                       "WHERE TutorRecordType_fID = ? AND Topic_fID = ?"),
        {SelectedTutorsCornerRecordType, ID.toLongLong()});
    if (!records || records->RecordCount() == 0)
        return;
    records->MoveFirst();
    RecordCount = records->Integer(QStringLiteral("RecCount"));
}

// A selected topic of 0 or less means that none is chosen. Without the first test the placeholder
// button, whose ID is "0", would show as selected at that time.
bool TutorsCornerCanvasButton::GetActiveState() const
{
    return SelectedTutorsCornerTopic > 0 && ID == QString::number(SelectedTutorsCornerTopic);
}

QString TutorsCornerCanvasButton::GetDisplayCaption() const
{
    return QStringLiteral("%1 (%2)").arg(TopicName, QString::number(RecordCount));
}

// Answers a colour and sets nothing. Pressed gives grey, and states other than normal, hover and
// pressed give black. Category "2" takes colour 19 normally and 10 under the pointer, while a
// category outside "1" to "4" keeps 17 and 7.
QColor TutorsCornerCanvasButton::SetBgdColor(ButtonStates state) const
{
    if (state == ButtonStates::Pressed)
        return QColor(0xDD, 0xDD, 0xDD);
    if (state != ButtonStates::Normal && state != ButtonStates::MouseOver)
        return QColor(0, 0, 0);
    const bool over = state == ButtonStates::MouseOver;
    // Light colours for the plain border and the selected fill, under a dark caption; the
    // stronger one while the pointer is over the button. The fourth and later categories
    // get colours of their own, so their selected buttons stay readable.
    int normal = 17, hover = 7;
    if (CatID == QLatin1String("1"))
        normal = 11, hover = 12;
    else if (CatID == QLatin1String("2"))
        normal = 19, hover = 10;
    else if (CatID == QLatin1String("3"))
        normal = 16, hover = 6;
    else if (CatID == QLatin1String("4"))
        normal = 20, hover = 13;
    return Module_Global::DIstinctColor(over ? hover : normal);
}

// Uses the colour it is given for the selected topic and white for the others, so the fill alone
// tells the selection. The rectangle is inset by one pixel to match DrawBorder, whose pen of width
// 2 then stays inside the widget.
void TutorsCornerCanvasButton::DrawBackground(QPainter& g, const QColor& colour)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(GetActiveState() ? colour : QColor(0xFF, 0xFF, 0xFF));
    g.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 2.5, 2.5);
    g.restore();
}

// Leaves its colour argument unused and asks SetBgdColor for the current state instead, so an
// unselected white button still shows the colour of its category as a frame.
void TutorsCornerCanvasButton::DrawBorder(QPainter& g, const QColor&, int, int)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(SetBgdColor(ButtonState), 2));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 2.5, 2.5);
    g.restore();
}

void TutorsCornerCanvasButton::DrawCaption(QPainter& g, const QColor&, int)
{
    const QColor colour = ButtonState == ButtonStates::Normal ? QColor(0x22, 0x22, 0x22) : QColor(0, 0, 0xFF);
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(10);
    const QFontMetricsF metrics(font);
    QString caption = GetDisplayCaption();
    // A syllabus of many topics leaves a button too short for two lines: the name is then
    // shortened on one line, and the count always shows.
    if (height() < 2 * metrics.height() + 2 && metrics.horizontalAdvance(caption) > width() - 10) {
        // The count is measured first and the name gets the rest. On a button 200 wide the line
        // may take 190, so a count 25 wide leaves 165 for the name, which is cut with an ellipsis
        // to fit.
        const QString count = QStringLiteral(" (%1)").arg(RecordCount);
        caption = metrics.elidedText(TopicName, Qt::ElideRight, width() - 10 - metrics.horizontalAdvance(count)) + count;
    }
    // The caption is measured in the font it is drawn in.
    g.setFont(font);
    Module_Navigation::CentreWrapText(g, width(), height(), caption, 10, colour, false, 5);
}

// Ignores its argument and takes the button's own ID, with 0 as the fallback for
// SelectionFromText. The click handler reloads the counts and the records from
// SelectedTutorsCornerTopic, so this has to run before that handler.
void TutorsCornerCanvasButton::SetSelectedID(const QString&)
{
    SelectedTutorsCornerTopic = Module_TutorsCorner::SelectionFromText(ID, 0);
}

// ---- The page ----

cc_TutorsCorner::cc_TutorsCorner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_TutorsCorner"));
    resize(1110, 660);
    // The rectangles handed to the layout are for a page of 1110 by 660, the size set just before.
    // The anchors then decide what follows a resize: the records list keeps its height, while the
    // two lower lists are also tied to the bottom edge and take up the extra height.
    mLayout = new AnchoredLayout(*this, QSize(1110, 660));
    using A = AnchoredLayout;

    mHeader = new HeaderFooterCanvas(this);
    mHeader->setObjectName(QStringLiteral("TutorsCornerHeaderCanvas"));
    mHeader->Title = QStringLiteral("Tutors Corner");
    mLayout->Add(mHeader, QRect(0, 0, 1110, 45), A::Left | A::Top | A::Right);
    mHome = new HomeNavButton(mHeader);
    mHome->setObjectName(QStringLiteral("TutorsCornerHomeNavButton"));
    mLayout->Add(mHome, QRect(0, 0, 45, 45), A::Left | A::Top);
    mHelp = new IconNavButton(mHeader);
    mHelp->setObjectName(QStringLiteral("TutorsCornerHelpIconNavButton"));
    mHelp->setToolTip(QStringLiteral("Show help"));
    mHelp->IconMask = iconhelp();
    mHelp->NormalColor = QColor(0xFF, 0xFF, 0xFF);
    mHelp->HoverColor = QColor(0xFF, 0xFC, 0x7F);
    mHelp->MouseDownColor = QColor(0xFF, 0xFC, 0x7F);
    mLayout->Add(mHelp, QRect(1077, 12, 21, 21), A::Top | A::Right);

    // One button exists from the start and is never removed. ResizeTutorsCorner takes the top of
    // the column from it, and InitializeTutorsCornerButtons reuses it for the first topic.
    mTopicButtons.push_back(NewTopicButton());

    mRecordsLabel = MakeLabel(this, QStringLiteral("TutorsCornerRecordsLabel"), QStringLiteral("Records"), true, false);
    mLayout->Add(mRecordsLabel, QRect(212, 55, 87, 20), A::Left | A::Top);
    mRecordTypeLabel = MakeLabel(this, QStringLiteral("TutorsCornerRecordTypeLabel"), QStringLiteral("Section:"), false, true);
    mLayout->Add(mRecordTypeLabel, QRect(320, 55, 55, 20), A::Left | A::Top);
    mRecordTypeMenu = new ProgramPopupMenu(this);
    mRecordTypeMenu->setObjectName(QStringLiteral("TutorsCornerRecordTypePopupMenu"));
    mLayout->Add(mRecordTypeMenu, QRect(378, 55, 180, 20), A::Left | A::Top);

    mTotals = new QWidget(this);
    mTotals->setObjectName(QStringLiteral("TutorsCornerTotalsCanvas"));
    // The totals strip is a plain QWidget with no paint code of its own; eventFilter catches its
    // paint events and draws the text.
    mTotals->installEventFilter(this);
    mLayout->Add(mTotals, QRect(570, 55, 530, 20), A::Left | A::Top | A::Right);

    // The button entries given here serve until the first refresh, which sets them again for the
    // current view. The "3" makes the TextColumn the editable one. File drops are allowed on this
    // list and arrive through the DropObject signal connected further down.
    mRecords = MakeList(this, QStringLiteral("TutorsCornerAddEditableListBox"),
                        {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("File Name"), QStringLiteral("Comment"),
                         QStringLiteral(" "), QStringLiteral("Exists"), QStringLiteral(" ")},
                        QStringLiteral("20,45,300,*,45,45,20").split(QLatin1Char(',')), QStringLiteral("add,open,,,path,,trash"),
                        QStringLiteral("3"));
    mRecords->DropFileEnabled = true;
    mLayout->Add(mRecords, QRect(210, 83, 890, 300), A::Left | A::Top | A::Right);

    mCollectionsLabel = MakeLabel(this, QStringLiteral("TutorsCornerCollectionsLabel"), QStringLiteral("Collections"), true, false);
    mLayout->Add(mCollectionsLabel, QRect(212, 395, 82, 20), A::Left | A::Top);
    mCollectionTypesLabel = MakeLabel(this, QStringLiteral("lbl_CollectionTypes"), QStringLiteral("Show:"), false, true);
    mLayout->Add(mCollectionTypesLabel, QRect(320, 395, 55, 20), A::Left | A::Top);
    mCollectionTypeMenu = new ProgramPopupMenu(this);
    mCollectionTypeMenu->setObjectName(QStringLiteral("TutorsCornerCollectionTypePopupMenu"));
    mLayout->Add(mCollectionTypeMenu, QRect(378, 395, 180, 20), A::Left | A::Top);
    mNewCollection = new QPushButton(QStringLiteral("New"), this);
    mNewCollection->setObjectName(QStringLiteral("TutorsCornerNewCollectionPushButton"));
    mNewCollection->setToolTip(QStringLiteral("Add a new collection"));
    mLayout->Add(mNewCollection, QRect(645, 395, 80, 20), A::Left | A::Top);
    mCollectionRecordsLabel =
        MakeLabel(this, QStringLiteral("TutorsCornerCollectionRecordsLabel"), QStringLiteral("Collection Records"), true, false);
    mLayout->Add(mCollectionRecordsLabel, QRect(737, 395, 180, 20), A::Left | A::Top);
    mAdd = new QPushButton(QStringLiteral("Add"), this);
    mAdd->setObjectName(QStringLiteral("TutorsCornerAddPushButton"));
    mAdd->setToolTip(QStringLiteral("Add a new record to the current topic"));
    mLayout->Add(mAdd, QRect(1020, 395, 80, 20), A::Top | A::Right);

    mCollections = MakeList(this, QStringLiteral("TutorsCornerCollectionsEditableListBox"),
                            {QStringLiteral(" "), QStringLiteral("Collection Name"), QStringLiteral("Type"),
                             QStringLiteral("Rec Count"), QStringLiteral(" ")},
                            QStringLiteral("20, *, 140, 80, 20").split(QLatin1Char(',')), QStringLiteral(",,popup,,trash"),
                            QStringLiteral("1"));
    mLayout->Add(mCollections, QRect(210, 425, 515, 225), A::Left | A::Top | A::Bottom);
    mCollectionRecords = MakeList(this, QStringLiteral("TutorsCornerCollectionRecordsEditableListBox"),
                                  {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("File Name"), QStringLiteral(" ")},
                                  QStringLiteral("20,45,*,20").split(QLatin1Char(',')), QStringLiteral(",Open,,remove"), QString());
    mLayout->Add(mCollectionRecords, QRect(735, 425, 365, 225), A::All);
    // The lists are opened and the buttons sized before the handlers are connected below, so
    // signals raised by this setup reach no handler while the page is unfinished.
    for (EditableListBox* list : {mRecords, mCollections, mCollectionRecords})
        list->Open();
    ResizeTutorsCorner();

    // Painting.
    mRecords->PreCellTextPaint = [this](QPainter& g, const QRect&, int row, int column, int x, int y) {
        if (row < 0 || row >= mRecords->rowCount())
            return false;
        // The exists column has no text; its boolean tag is drawn as a mark about 12 pixels wide
        // in the middle of the column, so at a width of 45 it starts at 16. Answering true tells
        // the list that the text has been dealt with.
        if (column == ExistsColumn)
            DrawMark(g, CellTag(mRecords, row, ExistsColumn).toBool(), (mRecords->columnWidth(ExistsColumn) - 12) / 2, y);
        else if (mRecords->item(row, column))
            DrawBlackText(g, mRecords->item(row, column)->text(), x, y);
        return true;
    };
    mRecords->PostCellBackgroundPaint = [this](QPainter&, const QRect&, int row, int) {
        return row >= 0 && row < mRecords->rowCount();
    };
    mCollections->PostCellBackgroundPaint = [this](QPainter& g, const QRect& cell, int row, int column) {
        if (column != DotColumn || row < 0 || row >= mCollections->rowCount())
            return false;
        // The dot leaves one pixel above and below: a cell 22 high gets a dot of 20. Its colour
        // comes from the tag of the type column in the same row, not from the dot's own cell, so
        // changing a type also needs a repaint here.
        const double diameter = cell.height() - 2;
        g.save();
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(CollectionTypeColor(CellTag(mCollections, row, TypeColumn).toLongLong()));
        g.drawEllipse(QRectF(cell.width() / 2.0 - diameter / 2.0, 1, diameter, diameter));
        g.restore();
        // The dot stays visible on the selected row: the highlight leaves this cell alone.
        return true;
    };
    mCollectionRecords->PreCellTextPaint = [this](QPainter& g, const QRect& cell, int row, int column, int x, int y) {
        if (row < 0 || row >= mCollectionRecords->rowCount() || !mCollectionRecords->item(row, column))
            return false;
        const QString text = mCollectionRecords->item(row, column)->text();
        // The numbers stand right-aligned.
        if (column == NumberColumn)
            x = cell.width() - 4 - QFontMetrics(g.font()).horizontalAdvance(text);
        DrawBlackText(g, text, x, y);
        return true;
    };
    mCollectionRecords->PostCellBackgroundPaint = [this](QPainter&, const QRect&, int row, int) {
        return row >= 0 && row < mCollectionRecords->rowCount();
    };

    // Handlers.
    connect(mHelp, &CanvasButton::PostClick, this, Guarded([this] { TutorsCornerHelpIconNavButton_PostClick(); }));
    connect(mRecordTypeMenu, &ProgramPopupMenu::ChangeTriggered, this,
            GuardedInt([this](int index) { TutorsCornerRecordTypePopupMenu_ChangeTriggered(index); }));
    connect(mCollectionTypeMenu, &ProgramPopupMenu::ChangeTriggered, this,
            GuardedInt([this](int index) { TutorsCornerCollectionTypePopupMenu_ChangeTriggered(index); }));
    connect(mRecords, &EditableListBox::PreMouseMove, this,
            [this](double x, double y) { RunGuardedCall([&] { TutorsCornerAddEditableListBox_PreMouseMove(x, y); }); });
    connect(mRecords, &EditableListBox::ButtonCellClicked, this, [this](int row, int column) {
        RunGuardedCall([&] { TutorsCornerAddEditableListBox_ButtonCellClicked(row, column); });
    });
    connect(mRecords, &EditableListBox::CellFocusReceived, this, [this](int row, int column) {
        RunGuardedCall([&] { TutorsCornerAddEditableListBox_CellFocusReceived(row, column); });
    });
    connect(mRecords, &EditableListBox::CellAction, this,
            [this](int row, int column) { RunGuardedCall([&] { TutorsCornerAddEditableListBox_CellAction(row, column); }); });
    connect(mRecords, &EditableListBox::DropObject, this, [this](const QStringList& items, Qt::DropAction) {
        RunGuardedCall([&] { TutorsCornerAddEditableListBox_DropObject(items); });
    });
    connect(mAdd, &QPushButton::clicked, this, Guarded([this] { TutorsCornerAddPushButton_Pressed(); }));
    connect(mCollections, &EditableListBox::ChangeTriggered, this,
            Guarded([this] { TutorsCornerCollectionsEditableListBox_ChangeTriggered(); }));
    connect(mCollections, &EditableListBox::ButtonCellClicked, this, [this](int row, int column) {
        RunGuardedCall([&] { TutorsCornerCollectionsEditableListBox_ButtonCellClicked(row, column); });
    });
    connect(mCollections, &EditableListBox::CellAction, this, [this](int row, int column) {
        RunGuardedCall([&] { TutorsCornerCollectionsEditableListBox_CellAction(row, column); });
    });
    connect(mNewCollection, &QPushButton::clicked, this, Guarded([this] { TutorsCornerNewCollectionPushButton_Pressed(); }));
    connect(mCollectionRecords, &EditableListBox::ButtonCellClicked, this, [this](int row, int column) {
        RunGuardedCall([&] { TutorsCornerCollectionRecordsEditableListBox_ButtonCellClicked(row, column); });
    });
}

// The index is the number of buttons so far, so the caller must append the button before making
// the next one. ID "0" stands for no topic until LoadValues runs. The top of 45, just below the
// header, matters for the first button, because the column is laid out from there. A child added
// to a page already on screen stays hidden until show is called.
TutorsCornerCanvasButton* cc_TutorsCorner::NewTopicButton()
{
    auto* button = new TutorsCornerCanvasButton(this);
    button->setObjectName(QStringLiteral("TutorsCornerTopicCanvasButton"));
    button->Index = static_cast<int>(mTopicButtons.size());
    button->ID = QStringLiteral("0");
    button->setGeometry(0, 45, 200, 30);
    connect(button, &CanvasButton::PostClick, this, Guarded([this] { TutorsCornerTopicCanvasButton_PostClick(); }));
    button->show();
    return button;
}

// Throws for an index out of range. A button other than the first may be deleted the next time the
// page is populated for a new topic, so callers should ask again instead of keeping the pointer.
TutorsCornerCanvasButton* cc_TutorsCorner::TutorsCornerTopicCanvasButton(int index) const
{
    if (index < 0 || index >= static_cast<int>(mTopicButtons.size()))
        throw OutOfBoundsError(QStringLiteral("No topic button %1").arg(index));
    return mTopicButtons[index];
}

// The topic buttons are not in the anchored layout, so their share of the height is worked out
// here at each change of size.
void cc_TutorsCorner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeTutorsCorner();
}

// A painter may be opened on a widget only during that widget's own paint event, which is why the
// drawing starts here and other code merely calls mTotals->update(). Answering true ends the
// event, so the widget's default painting does not follow.
bool cc_TutorsCorner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mTotals && event->type() == QEvent::Paint) {
        QPainter g(mTotals);
        TutorsCornerTotalsCanvas_Paint(g);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void cc_TutorsCorner::ResizeTutorsCorner()
{
    const int n = static_cast<int>(mTopicButtons.size());
    // Without a first button there is no top edge to start from.
    if (n == 0 || !mTopicButtons[0])
        return;
    const int pageHeight = height();
    int top = mTopicButtons[0]->y();
    // Each button gets the remaining height divided by the remaining buttons, rounded down. With a
    // height of 660, a top of 45 and four buttons, 615 / 4 gives 153, then 462 / 3, 308 / 2 and
    // 154 / 1 give 154 each, ending exactly at 660. A page shorter than the top gives heights of
    // 0, not negative ones.
    for (int i = 0; i < n; ++i) {
        // The remainders pass on to the later buttons; the last one ends at the bottom edge.
        const int buttonHeight = std::max(0, static_cast<int>(static_cast<double>(pageHeight - top) / (n - i)));
        mTopicButtons[i]->setGeometry(0, top, 200, buttonHeight);
        top += buttonHeight;
    }
}

// Picks one of ten colours by the last digit of the type id, so type 1 and type 11 share colour 6
// and type 10 gets colour 12. A collection without a type has tag 0 and also gets 12. The
// remainder of a negative number is negative or zero in C++, and the test for it keeps the index
// inside the table.
QColor cc_TutorsCorner::CollectionTypeColor(qint64 typeId)
{
    static const int colours[] = {12, 6, 11, 7, 13, 1, 14, 0, 15, 2};
    const qint64 remainder = typeId % 10;
    if (remainder < 0)
        return QColor(0, 0, 0);
    return Module_Global::DIstinctColor(colours[remainder]);
}

// ---- Population ----

void cc_TutorsCorner::PopulateTutorsCorner()
{
    // The menus and buttons are rebuilt only on arrival at the page. While the flag is set, the
    // two change handlers store their choice but do not reload, so selecting rows here neither
    // calls this method again nor runs the queries twice.
    if (Module_Navigation::mNavigatingToNewTopic) {
        // Sections.
        const int sectionCount = FillTypeMenu(*mRecordTypeMenu, TutorTypesWindow::RecordTypes(), false);
        // Falls back to the first section when the stored one is gone, and selects nothing when
        // there are no sections. FillTypeMenu left the menu at -1, so even choosing row 0 is a
        // change, and the handler then writes the shown section to SelectedTutorsCornerRecordType.
        int sectionRow = mRecordTypeMenu->findData(SelectedTutorsCornerRecordType);
        if (sectionRow < 0 && sectionCount > 0)
            sectionRow = 0;
        if (sectionRow >= 0)
            mRecordTypeMenu->setCurrentIndex(sectionRow);

        // Collection types.
        FillTypeMenu(*mCollectionTypeMenu, TutorTypesWindow::CollectionTypes(), true);
        const QString stored = Module_Preferences::Store().Text(kCollectionTypePreference);
        int typeRow = 0;
        // Looks for the row whose tag equals the stored text. The separator has no valid tag and
        // "edit" is a command, so neither can be restored. With no match the row stays 0, which is
        // "All".
        for (int row = 0; row < mCollectionTypeMenu->count(); ++row)
            if (mCollectionTypeMenu->itemData(row).isValid()
                && mCollectionTypeMenu->itemData(row).toString().compare(stored, Qt::CaseInsensitive) == 0
                && mCollectionTypeMenu->itemData(row).toString() != QLatin1String("edit")) {
                typeRow = row;
                break;
            }
        // Selected in the ordinary way, so the handler stores what is shown ("all" when the
        // stored type is gone).
        mCollectionTypeMenu->setCurrentIndex(typeRow);

        InitializeTutorsCornerButtons();
    }
    // These calls come last because they query by the section chosen above and count for the
    // buttons just made. Between them they reload the whole page: the first also fills the records
    // list, and the last also fills the list of the selected collection's records.
    RefreshTutorsCornerButtons();
    UpdateTutorRecordsTotals(SelectedTutorsCornerRecordType);
    RefreshTutorsCornerCollectionsListbox();
}

void cc_TutorsCorner::TutorsCornerHelpIconNavButton_PostClick()
{
    const QString name = QStringLiteral("Tutors Corner Help.pdf");
    if (!Module_Utilities::CopyResourceToTempFolder(QString(), name, false)) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Unable to find ") + name);
        return;
    }
    // The desktop opens files by path, so the help has to lie on disk first. The existence test
    // covers a copy that was reported as made but is not there.
    const QString copy = QDir(Module_Utilities::TempFolder()).filePath(name);
    if (QFileInfo::exists(copy))
        Platform::TheDesktop().OpenFile(copy);
}

// ---- Topic buttons and totals ----

void cc_TutorsCorner::InitializeTutorsCornerButtons()
{
    // Three parallel lists gather the topics of all categories in page order, so that position j
    // describes button j. Within a category the shorter of the two arrays sets the limit, so an id
    // without a name is dropped rather than read past the end.
    QStringList topicIds, categoryIds, topicNames;
    for (const QString& category : Module_Navigation::CategoryArray(QStringLiteral("Category_ID"))) {
        const QStringList names = Module_Navigation::TopicArray(QStringLiteral("TopicName"), category.toInt());
        const QStringList ids = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), category.toInt());
        for (int i = 0; i < ids.size() && i < names.size(); ++i) {
            topicIds.append(ids[i]);
            categoryIds.append(category);
            topicNames.append(names[i]);
        }
    }
    // Deletes from the back until one button is left. This runs only when the page is populated,
    // not from a topic click, since a button must not be deleted while its own signal is still
    // being handled. With no topics at all, the remaining button keeps the values it had.
    while (mTopicButtons.size() > 1) {
        delete mTopicButtons.back().data();
        mTopicButtons.pop_back();
    }
    for (int j = 0; j < topicIds.size(); ++j) {
        if (j > 0)
            mTopicButtons.push_back(NewTopicButton());
        mTopicButtons[j]->LoadValues(topicIds[j], categoryIds[j], topicNames[j]);
    }
    ResizeTutorsCorner();
}

// Recounts all buttons and not just the selected one, because a change of section alters the
// counts of all topics. A click on a topic comes here too: the repaint moves the fill to the new
// selection, and the records list then reloads for it.
void cc_TutorsCorner::RefreshTutorsCornerButtons()
{
    for (const auto& button : mTopicButtons)
        if (button) {
            button->GetRecordCount();
            button->update();
        }
    RefreshTutorsCornerAddListbox();
}

void cc_TutorsCorner::TutorsCornerTopicCanvasButton_PostClick() { RefreshTutorsCornerButtons(); }

// Counts one section's records per category. The section is filtered inside the joined subquery; a
// WHERE on the outer query would drop the categories that have no such record. COUNT skips the
// nulls of the left join: topics with 2, 0 and 1 records give four joined rows but a count of 3.
void cc_TutorsCorner::UpdateTutorRecordsTotals(qint64 recordType)
{
    auto records = Module_Database::SelectRecordset(
        QStringLiteral("SELECT CategoryName, CategoryShortName, CategoryOrder, COUNT(TutorRecord_ID) AS RecCount FROM Categories AS c "
                       "INNER JOIN Topics AS t ON c.Category_ID = t.Category_fID "
                       "LEFT JOIN (SELECT TutorRecord_ID, TutorRecordType_fID, Topic_fID FROM ud.UserDataTutorRecords "
                       "WHERE TutorRecordType_fID = ?) AS udtr ON t.Topic_ID = udtr.Topic_fID "
                       "GROUP BY CategoryName ORDER BY CategoryOrder"),
        {recordType});
    if (records) {
        QStringList names, shortNames, counts;
        for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext()) {
            names.append(records->Text(QStringLiteral("CategoryName")));
            shortNames.append(records->Text(QStringLiteral("CategoryShortName")));
            counts.append(records->Text(QStringLiteral("RecCount")));
        }
        // The three lists are replaced together after the loop, as the paint code reads them by
        // the same index. If the query fails, the previous totals stay on show.
        TutorsCornerCatNameArray = names;
        mCategoryShortNames = shortNames;
        TutorsCornerRecCountArray = counts;
    }
    mTotals->update();
}

void cc_TutorsCorner::TutorsCornerTotalsCanvas_Paint(QPainter& g)
{
    const int k = static_cast<int>(TutorsCornerCatNameArray.size());
    if (k == 0)
        return;
    // The strip is split into one column per category and one for the total, with each text ending
    // at the right edge of its column. A width of 530 and four categories give columns of 106, so
    // the texts end at 106, 212, 318 and 424, and the total at 530.
    const double column = mTotals->width() / static_cast<double>(k + 1);
    const QFontMetricsF metrics(g.font());
    g.setPen(QColor(0, 0, 0));
    const auto drawRight = [&](const QString& text, double right) {
        g.drawText(QPointF(right - metrics.horizontalAdvance(text), 2 + metrics.ascent()), text);
    };
    // Names too long for their column give way to the categories' short names.
    bool fits = true;
    for (int i = 0; i < k; ++i)
        fits = fits && metrics.horizontalAdvance(TutorsCornerCatNameArray[i] + QStringLiteral(": ") + TutorsCornerRecCountArray.value(i))
                           <= column - 8;
    // One name too long switches all categories that have a short name, so the strip does not mix
    // long and short names by chance of width. The total is summed from the counts as drawn, so it
    // agrees with them; a missing count is read as empty and adds 0.
    qint64 total = 0;
    for (int i = 0; i < k; ++i) {
        const QString name = fits || mCategoryShortNames.value(i).isEmpty() ? TutorsCornerCatNameArray[i] : mCategoryShortNames.value(i);
        drawRight(name + QStringLiteral(": ") + TutorsCornerRecCountArray.value(i), (i + 1) * column);
        total += TutorsCornerRecCountArray.value(i).toLongLong();
    }
    drawRight(QStringLiteral("Total: ") + QString::number(total), (k + 1) * column);
}

// ---- Records list ----

void cc_TutorsCorner::RefreshTutorsCornerAddListbox()
{
    // Scroll position and selection are kept by number across the reload, not by record id, so
    // after a change in order or content the same position is selected, not necessarily the same
    // record.
    const int scroll = mRecords->verticalScrollBar()->value();
    const int selected = SelectedRow(mRecords);
    mRecords->setHorizontalHeaderItem(TextColumn, new QTableWidgetItem(DisplayFilePaths ? QStringLiteral("File Path")
                                                                                         : QStringLiteral("Comment")));
    mRecords->setColumnWidth(SwitchColumn, DisplayFilePaths ? 60 : 45);
    // The list of button kinds is set again at each refresh because the switch button names the
    // view it leads to: "comment" while paths are shown, "path" while comments are. The header and
    // the column width change with it.
    mRecords->SetBuiltInButtonColumns(QStringLiteral("add,open,,,") + (DisplayFilePaths ? QStringLiteral("comment") : QStringLiteral("path"))
                                      + QStringLiteral(",invisible,trash"));
    // The result stays null when the query fails. The rows are emptied only once there are new
    // ones to show, so an error is logged and the list keeps its rows.
    std::unique_ptr<Sqlite::RecordSet> records;
    try {
        records = TutorsDatabase().Select(QStringLiteral("SELECT TutorRecord_ID, FileName, FilePath, Comment FROM ud.UserDataTutorRecords "
                                               "WHERE Topic_fID = ? AND TutorRecordType_fID = ? ORDER BY TutorRecord_ID"),
                                {SelectedTutorsCornerTopic, SelectedTutorsCornerRecordType});
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    if (records) {
        mRecords->EmptyAllRows();
        for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext()) {
            const int row = mRecords->rowCount();
            mRecords->insertRow(row);
            for (int column = 0; column < mRecords->columnCount(); ++column)
                Cell(mRecords, row, column);
            mRecords->SetRowTag(row, records->Integer(QStringLiteral("TutorRecord_ID")));
            const QString path = records->Text(QStringLiteral("FilePath"));
            const QString comment = records->Text(QStringLiteral("Comment"));
            Cell(mRecords, row, FileColumn)->setText(records->Text(QStringLiteral("FileName")));
            // The file column carries the path in both views, and opening a file reads it from
            // there. The switch column carries whichever of comment and path is not shown, which
            // the pointer handler displays as a help tag.
            Cell(mRecords, row, FileColumn)->setData(TagRole, path);
            Cell(mRecords, row, TextColumn)->setText(DisplayFilePaths ? path : comment);
            // The cell is editable in both views. In the path view CellFocusReceived makes the
            // text field read-only, and CellAction refuses to save.
            Cell(mRecords, row, TextColumn)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            Cell(mRecords, row, SwitchColumn)->setData(TagRole, DisplayFilePaths ? comment : path);
            const bool exists = !path.isEmpty() && QFileInfo::exists(path);
            Cell(mRecords, row, ExistsColumn)->setData(TagRole, exists);
            if (!exists)
                Cell(mRecords, row, ExistsColumn)->setToolTip(QStringLiteral("Click to locate missing file"));
        }
    }
    // A selection past the end moves to the last row: with row 4 selected and four rows left, row
    // 3 is taken. No selection stays -1, and an empty list also gives -1, which SelectRow treats
    // as nothing selected.
    SelectRow(mRecords, std::min(selected, mRecords->rowCount() - 1));
    mRecords->verticalScrollBar()->setValue(scroll);
}

// Moves the current cell along with the selection, since the two are separate in a table.
// setCurrentCell comes before selectRow, because by itself it may select just the one cell. A
// negative row clears both, so no cell is left current for the keyboard.
void cc_TutorsCorner::SelectRow(EditableListBox* list, int row)
{
    if (row < 0) {
        list->clearSelection();
        list->setCurrentCell(-1, -1);
    } else {
        list->setCurrentCell(row, 0);
        list->selectRow(row);
    }
}

void cc_TutorsCorner::TutorsCornerAddEditableListBox_PreMouseMove(double x, double y)
{
    const QPoint at(static_cast<int>(x), static_cast<int>(y));
    const int row = mRecords->rowAt(at.y()), column = mRecords->columnAt(at.x());
    // Moves within one cell end here, so the tag is not closed and rebuilt at each pixel. This
    // needs HoverRow and HoverColumn to still name the previous cell when the signal arrives.
    if (row == mRecords->HoverRow && column == mRecords->HoverColumn)
        return;
    // Leaving the cell closes its tag, whatever lies under the pointer now. The member is cleared
    // at once while the object itself is deleted later from the event loop, so the next move does
    // not meet the closed tag again.
    if (mHelpTagContainerControl) {
        mHelpTagContainerControl->close();
        mHelpTagContainerControl->deleteLater();
        mHelpTagContainerControl = nullptr;
    }
    if (row < 0 || row >= mRecords->rowCount() || column != SwitchColumn)
        return;
    const QString text = CellTag(mRecords, row, SwitchColumn).toString();
    if (text.isEmpty())
        return;
    auto* tag = new HelpTagContainerControl;
    mHelpTagContainerControl = tag;
    // The list's coordinates are those of its viewport; the tag is placed from the list's corner.
    const QPoint inList = mRecords->viewport()->mapTo(mRecords, at);
    tag->ShowHelpTag(text, mRecords->columnWidth(TextColumn) - 20, inList.x() - 10, inList.y() + 10, mRecords,
                     QStringLiteral("right"), false);
}

void cc_TutorsCorner::TutorsCornerAddEditableListBox_ButtonCellClicked(int row, int column)
{
    if (row < 0 || row >= mRecords->rowCount())
        return;
    // The id is read before anything changes the list, because the row number no longer names this
    // record once a branch below reloads or removes rows.
    const qint64 recordId = mRecords->RowTag(row).toLongLong();
    switch (column) {
    // Links the record to the selected collection; without a selected collection the click only
    // selects the row. What is inserted is the pair of ids, so the record stays in its topic and
    // the file is not touched. The collections list is reloaded to show the new record count.
    case AddColumn: {
        SelectRow(mRecords, row);
        const int collection = SelectedRow(mCollections);
        if (collection < 0)
            return;
        if (!Module_Database::MainDatabaseExecuteSQL(
                QStringLiteral("INSERT INTO ud.UserDataTutorCollectionRecords(TutorCollection_fID, TutorRecord_fID) VALUES(?, ?)"),
                QVariantList{mCollections->RowTag(collection).toLongLong(), recordId})) {
            Module_ErrorHandling::MsgBoxGenericError();
            return;
        }
        RefreshTutorsCornerCollectionRecordsListbox();
        RefreshTutorsCornerCollectionsListbox();
        return;
    }
    case OpenColumn: {
        SelectRow(mRecords, row);
        const QString path = CellTag(mRecords, row, FileColumn).toString();
        if (path.isEmpty())
            return;
        if (QFileInfo::exists(path))
            Platform::TheDesktop().OpenFile(path);
        else
            Platform::TheDialogs().MessageBox(QStringLiteral("Could not locate file: ") + QDir::toNativeSeparators(path));
        return;
    }
    case SwitchColumn:
        DisplayFilePaths = !DisplayFilePaths;
        RefreshTutorsCornerAddListbox();
        return;
    // Only a cross reacts to a click. The tag was set at the last refresh, so
    // FindMissingTutorRecordFile checks the disk again before it asks for a file.
    case ExistsColumn:
        if (!CellTag(mRecords, row, ExistsColumn).toBool())
            FindMissingTutorRecordFile(recordId);
        return;
    case DeleteColumn: {
        SelectRow(mRecords, row);
        if (!Module_Global::ShowCustomDialog(QStringLiteral("Delete"), QStringLiteral("Do you want to remove this record?"),
                                             QStringLiteral("The file itself will not be deleted from your computer."), true,
                                             false, QString()))
            return;
        try {
            // The links to the record are deleted together with the record in one transaction. A
            // link left behind would still be counted in the collections list, whose count reads
            // the link table alone, while the collection's own list, which joins the records,
            // would not show it.
            Sqlite::Transaction transaction(TutorsDatabase());
            TutorsDatabase().Execute(QStringLiteral("DELETE FROM ud.UserDataTutorCollectionRecords WHERE TutorRecord_fID = ?"), {recordId});
            TutorsDatabase().Execute(QStringLiteral("DELETE FROM ud.UserDataTutorRecords WHERE TutorRecord_ID = ?"), {recordId});
            transaction.Commit();
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogReport(error);
            Module_ErrorHandling::MsgBoxGenericError();
            return;
        }
        // The row is taken out directly, so the list need not be read again. The totals and the
        // count of the selected topic's button are renewed for the same reason, without recounting
        // the other buttons.
        mRecords->removeRow(row);
        UpdateTutorRecordsTotals(SelectedTutorsCornerRecordType);
        // The topic's own count goes down with it.
        for (const auto& button : mTopicButtons)
            if (button && button->ID == QString::number(SelectedTutorsCornerTopic)) {
                button->GetRecordCount();
                button->update();
            }
        RefreshTutorsCornerCollectionsListbox();
        RefreshTutorsCornerCollectionRecordsListbox();
        return;
    }
    default:
        return;
    }
}

// In the path view the field can be entered, so that a path can be selected and copied, but not
// typed in.
void cc_TutorsCorner::TutorsCornerAddEditableListBox_CellFocusReceived(int, int column)
{
    if (column == TextColumn && DisplayFilePaths)
        if (QLineEdit* field = mRecords->ActiveTextControl())
            field->setReadOnly(true);
}

// Saves an edited comment. The test of DisplayFilePaths matters here: the column then holds the
// path, and saving it would overwrite the record's comment with that path.
void cc_TutorsCorner::TutorsCornerAddEditableListBox_CellAction(int row, int column)
{
    if (column != TextColumn || row < 0 || row >= mRecords->rowCount() || DisplayFilePaths)
        return;
    const qint64 recordId = mRecords->RowTag(row).toLongLong();
    if (Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataTutorRecords"), QStringLiteral("Comment"),
                                                    QStringLiteral("TutorRecord_ID"), Cell(mRecords, row, TextColumn)->text(),
                                                    recordId))
        return;
    Platform::TheDialogs().MessageBox(QStringLiteral("Failed to update database"));
}

// Files one item and trusts the caller for the rest: AddItems is what checks the topic and the
// file's existence. The path is stored absolute and with native separators, and
// FindMissingTutorRecordFile depends on that form when it compares folder prefixes.
bool cc_TutorsCorner::TutorsCornerAddNew(qint64 recordType, qint64 topic, const QString& item)
{
    if (!Module_Database::MainDatabaseExecuteSQL(
            QStringLiteral("INSERT INTO ud.UserDataTutorRecords(TutorRecordType_fID, Topic_fID, FileName, FilePath) VALUES(?, ?, ?, ?)"),
            QVariantList{recordType, topic, QFileInfo(item).fileName(), QDir::toNativeSeparators(QFileInfo(item).absoluteFilePath())})) {
        Module_ErrorHandling::MsgBoxGenericError();
        return false;
    }
    RefreshTutorsCornerAddListbox();
    return true;
}

int cc_TutorsCorner::AddItems(const QStringList& items)
{
    // A record without a topic would be listed under no button.
    if (SelectedTutorsCornerTopic <= 0) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Please choose a topic on the left before adding records."));
        return 0;
    }
    // Items are handled one by one, so a missing one is reported and skipped while the others go
    // in: three dropped items with one missing give 2. Folders pass the existence test as well as
    // files.
    int added = 0;
    for (const QString& item : items) {
        if (!QFileInfo::exists(item)) {
            Platform::TheDialogs().MessageBox(QStringLiteral("Could not locate file: ") + QDir::toNativeSeparators(item));
            continue;
        }
        if (TutorsCornerAddNew(SelectedTutorsCornerRecordType, SelectedTutorsCornerTopic, item))
            ++added;
    }
    // The totals and button counts are renewed once after the loop instead of once per item, and
    // not at all when nothing was added.
    if (added > 0) {
        UpdateTutorRecordsTotals(SelectedTutorsCornerRecordType);
        RefreshTutorsCornerButtons();
    }
    return added;
}

void cc_TutorsCorner::TutorsCornerAddEditableListBox_DropObject(const QStringList& items) { AddItems(items); }

void cc_TutorsCorner::TutorsCornerAddPushButton_Pressed()
{
    // With no topic chosen, the empty list is passed just for the message that AddItems shows.
    // Doing it here spares the user from picking a file that would then be refused.
    if (SelectedTutorsCornerTopic <= 0) {
        AddItems({});
        return;
    }
    const QString file = Platform::TheDialogs().OpenFile(QString(), FileTypes::DialogFilters(QStringList{MRFileTypes::All()}), QString());
    if (file.isEmpty())
        return;
    AddItems({file});
}

void cc_TutorsCorner::TutorsCornerRecordTypePopupMenu_ChangeTriggered(int index)
{
    if (index < 0 || index >= mRecordTypeMenu->count())
        return;
    const QVariant tag = mRecordTypeMenu->itemData(index);
    // "Edit" is a command and not a section. The menu is put back to the current section without
    // raising a change before the window opens, so it does not stay on "Edit" afterwards.
    if (tag.toString().compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0) {
        const int stored = mRecordTypeMenu->findData(SelectedTutorsCornerRecordType);
        if (stored >= 0)
            mRecordTypeMenu->SetListIndexOnly(stored);
        EditRecordTypes();
        return;
    }
    // The separator has no tag. Without this test its invalid value would convert to 0 and be
    // stored as the section.
    if (!tag.isValid())
        return;
    SelectedTutorsCornerRecordType = tag.toLongLong();
    // While the page is being populated the caller carries on with the reload itself; calling it
    // from here would start the whole rebuild a second time.
    if (!Module_Navigation::mNavigatingToNewTopic)
        PopulateTutorsCorner();
}

// Centres the window over the page: on a page 1110 wide, a window 500 wide starts 305 to the right
// of the page's left edge. The window lives on the stack, so the call has to be modal and the
// window is gone when this returns.
void cc_TutorsCorner::EditRecordTypes()
{
    TutorRecordTypesWindow window(this);
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    window.move(corner.x() + (width() - window.width()) / 2, corner.y() + (height() - window.height()) / 2);
    Platform::TheDialogs().ExecModal(window);
}

void cc_TutorsCorner::EditCollectionTypes()
{
    TutorCollectionTypesWindow window(this);
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    window.move(corner.x() + (width() - window.width()) / 2, corner.y() + (height() - window.height()) / 2);
    Platform::TheDialogs().ExecModal(window);
}

// ---- Relinking ----

void cc_TutorsCorner::FindMissingTutorRecordFile(qint64 recordId)
{
    std::unique_ptr<Sqlite::RecordSet> record;
    try {
        record = TutorsDatabase().Select(QStringLiteral("SELECT FileName, FilePath FROM ud.UserDataTutorRecords WHERE TutorRecord_ID = ?"),
                               {recordId});
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    if (!record || record->RecordCount() == 0) {
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    record->MoveFirst();
    const QString storedName = record->Text(QStringLiteral("FileName"));
    const QString storedPath = record->Text(QStringLiteral("FilePath"));
    // The cross in the list may be out of date. If the file is back in its place, the user is told
    // so and the stored path is left alone.
    if (!storedPath.isEmpty() && QFileInfo::exists(storedPath)) {
        Platform::TheDialogs().MessageBox(storedPath + QStringLiteral(" already exists"));
        return;
    }
    const QString chosen = Platform::TheDialogs().OpenFile(QStringLiteral("Locate file ") + storedName,
                                                           FileTypes::DialogFilters(QStringList{MRFileTypes::All()}), QString());
    if (chosen.isEmpty())
        return;
    const QFileInfo chosenInfo(chosen);
    if (!Module_Database::MainDatabaseExecuteSQL(
            QStringLiteral("UPDATE ud.UserDataTutorRecords SET FileName = ?, FilePath = ? WHERE TutorRecord_ID = ?"),
            QVariantList{chosenInfo.fileName(), QDir::toNativeSeparators(chosenInfo.absoluteFilePath()), recordId}))
        Module_ErrorHandling::MsgBoxGenericError();

    // The other missing records of the old folder (and its sub-folders) follow by name. The
    // folder must match as a whole path component: "Vivas" is not a prefix of "Vivas2".
    const int nameLength = static_cast<int>(storedName.size());
    // Cuts the name and one separator off the stored path: "C:\\Vivas\\a.pdf" has 14 characters
    // and "a.pdf" has 5, so the first 8 remain, "C:\\Vivas". A path no longer than the name plus
    // one separator gives an empty folder, and then no other record is searched for.
    const QString oldFolder = storedPath.left(std::max<qsizetype>(0, storedPath.size() - (nameLength + 1)));
    const QDir newFolder = chosenInfo.absoluteDir();
    if (!oldFolder.isEmpty()) {
        // The prefix ends in a separator so that the match stops at a folder boundary. It is bound
        // twice, once for its length and once for the comparison. A plain comparison also takes %
        // and _ in folder names literally, where LIKE would read them as wildcards.
        const QString prefix = oldFolder + QDir::separator();
        std::unique_ptr<Sqlite::RecordSet> candidates;
        try {
            candidates = TutorsDatabase().Select(QStringLiteral("SELECT TutorRecord_ID, FileName, FilePath FROM ud.UserDataTutorRecords "
                                                      "WHERE substr(FilePath, 1, length(?)) = ? ORDER BY TutorRecord_ID"),
                                       // SQLite measures both sides in characters (an emoji is one), as it cuts.
                                       {prefix, prefix});
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogReport(error);
        }
        if (candidates)
            for (candidates->MoveFirst(); !candidates->EndOfFile(); candidates->MoveNext()) {
                const QString path = candidates->Text(QStringLiteral("FilePath"));
                // Files that are still in place keep their path. This also passes over the record
                // just relinked if its new file lies below the old folder.
                if (QFileInfo::exists(path))
                    continue;
                const QString name = candidates->Text(QStringLiteral("FileName"));
                // An empty name would resolve to the new folder itself, which exists, and the
                // record would end up pointing at a folder. A name with a slash would lead into
                // another folder than the chosen one.
                if (name.isEmpty() || name.contains(QLatin1Char('/')))
                    continue;
                // The file is looked for directly in the new folder, also when it came from a
                // sub-folder: with D:\\New chosen, C:\\Old\\Sub\\b.pdf is tried as D:\\New\\b.pdf.
                // A record whose file is not found there stays as it is and keeps its cross.
                const QString moved = newFolder.filePath(name);
                if (QFileInfo::exists(moved))
                    Module_Database::MainDatabaseExecuteSQL(
                        QStringLiteral("UPDATE ud.UserDataTutorRecords SET FilePath = ? WHERE TutorRecord_ID = ?"),
                        QVariantList{QDir::toNativeSeparators(moved), candidates->Integer(QStringLiteral("TutorRecord_ID"))});
            }
    }
    RefreshTutorsCornerAddListbox();
}

// ---- Collections list ----

void cc_TutorsCorner::RefreshTutorsCornerCollectionsListbox()
{
    const int scroll = mCollections->verticalScrollBar()->value();
    const int selected = SelectedRow(mCollections);
    const QString filter = mCollectionTypeMenu->currentIndex() >= 0 ? mCollectionTypeMenu->currentData().toString() : QString();
    // No current row, "all" and "edit" all mean an unfiltered list, so the page still shows its
    // collections when the menu holds no usable type.
    const bool all = filter.isEmpty() || filter.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0
                     || filter.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0;
    // Both left joins keep collections that would otherwise vanish: those whose type no longer
    // exists and those without records. Grouping by collection makes one row of each, and COUNT
    // skips the null of an empty collection, giving 0. TRUE stands in for the type test so that
    // the rest of the statement is the same in both cases.
    const QString sql = QStringLiteral("SELECT TutorCollection_ID, TutorCollectionName, TutorCollectionType_fID, "
                                       "tct.TutorCollectionTypeName, COUNT(TutorCollectionRecord_ID) AS RecCount "
                                       "FROM ud.UserDataTutorCollections AS tc "
                                       "LEFT JOIN ud.UserDataTutorCollectionTypes AS tct ON tc.TutorCollectionType_fID = tct.TutorCollectionType_ID "
                                       "LEFT JOIN ud.UserDataTutorCollectionRecords AS tcr ON tc.TutorCollection_ID = tcr.TutorCollection_fID "
                                       "WHERE ")
                        + (all ? QStringLiteral("TRUE ") : QStringLiteral("TutorCollectionType_fID = ? "))
                        + QStringLiteral("GROUP BY TutorCollection_ID ORDER BY TutorCollection_ID");
    std::unique_ptr<Sqlite::RecordSet> records;
    if (all) {
        records = Module_Database::SelectRecordset(sql);
    } else {
        try {
            // Going through a double also accepts an id written with a fraction: "3.0" becomes 3,
            // where a direct conversion to an integer would give 0.
            records = TutorsDatabase().Select(sql, {static_cast<qint64>(filter.toDouble())});
        } catch (const DatabaseError& error) {
            Module_ErrorHandling::LogReport(error, QString());
        }
    }
    // Emptying and filling the list moves the selection. With change events off, the collection's
    // records are not queried again for each of those steps; they are loaded once at the end.
    mCollections->ChangeEventEnabled(false);
    if (records) {
        mCollections->EmptyAllRows();
        for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext()) {
            const int row = mCollections->rowCount();
            mCollections->insertRow(row);
            for (int column = 0; column < mCollections->columnCount(); ++column)
                Cell(mCollections, row, column);
            mCollections->SetRowTag(row, records->Integer(QStringLiteral("TutorCollection_ID")));
            Cell(mCollections, row, CollectionNameColumn)->setText(records->Text(QStringLiteral("TutorCollectionName")));
            Cell(mCollections, row, CollectionNameColumn)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            Cell(mCollections, row, TypeColumn)->setText(records->Text(QStringLiteral("TutorCollectionTypeName")));
            Cell(mCollections, row, TypeColumn)->setData(TagRole, records->Integer(QStringLiteral("TutorCollectionType_fID")));
            Cell(mCollections, row, CountColumn)->setText(QString::number(records->Integer(QStringLiteral("RecCount"))));
            Cell(mCollections, row, CountColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    mCollections->ChangeEventEnabled(false);
    SelectRow(mCollections, std::min(selected, mCollections->rowCount() - 1));
    mCollections->ChangeEventEnabled(true);
    mCollections->verticalScrollBar()->setValue(scroll);
    // The collection shown below follows the selection, also when the same row stays selected.
    TutorsCornerCollectionsEditableListBox_ChangeTriggered();
}

// Keeps the title and the lower right list in step with the selected collection. With nothing
// selected the title is blank and the list is emptied. It is also called directly after reloads
// and deletions, which change the selection with events off or may leave the same row selected.
void cc_TutorsCorner::TutorsCornerCollectionsEditableListBox_ChangeTriggered()
{
    const int row = SelectedRow(mCollections);
    mCollectionRecordsLabel->setText(row >= 0 ? Cell(mCollections, row, CollectionNameColumn)->text() : QString());
    RefreshTutorsCornerCollectionRecordsListbox();
}

void cc_TutorsCorner::TutorsCornerCollectionsEditableListBox_ButtonCellClicked(int row, int column)
{
    // Clicks on other columns end here, before the row is selected by code. Below, the type column
    // is handled first and returns, so the rest of the method is the deletion.
    if (row < 0 || row >= mCollections->rowCount() || (column != TypeColumn && column != CollectionTrashColumn))
        return;
    SelectRow(mCollections, row);
    const qint64 collectionId = mCollections->RowTag(row).toLongLong();
    if (column == TypeColumn) {
        QMenu menu(this);
        const qint64 current = CellTag(mCollections, row, TypeColumn).toLongLong();
        if (const auto types = TutorTypesWindow::StoredTypes(TutorTypesWindow::CollectionTypes()))
            for (const TutorTypesWindow::StoredType& type : *types) {
                QAction* item = menu.addAction(type.name);
                item->setData(type.id);
                item->setCheckable(true);
                item->setChecked(type.id == current);
            }
        // The header's height is taken off because mapToGlobal is called on the viewport, which
        // begins below the header, while CellPosition is treated as measured from the top of the
        // list.
        const QPoint at = mCollections->viewport()->mapToGlobal(mCollections->CellPosition(row, TypeColumn)
                                                                - QPoint(0, mCollections->horizontalHeader()->height()));
        // When ChooseFromMenu is set it is asked in place of showing the menu, which lets a choice
        // be made without a popup. The action belongs to the menu, so its text and data must be
        // used before the menu goes out of scope. Null means nothing was chosen.
        QAction* chosen = ChooseFromMenu ? ChooseFromMenu(menu, at) : menu.exec(at);
        if (!chosen)
            return;
        // The cell is changed before the database is, so the old name is kept here for putting
        // back, along with the old id in current.
        const QString previousName = Cell(mCollections, row, TypeColumn)->text();
        Cell(mCollections, row, TypeColumn)->setText(chosen->text());
        Cell(mCollections, row, TypeColumn)->setData(TagRole, chosen->data());
        if (!Module_Database::MainDatabaseExecuteSQL(
                QStringLiteral("UPDATE ud.UserDataTutorCollections SET TutorCollectionType_fID = ? WHERE TutorCollection_ID = ?"),
                QVariantList{chosen->data().toLongLong(), collectionId})) {
            Module_ErrorHandling::MsgBoxGenericError();
            // The cell shows what is stored, not the type that failed to save.
            Cell(mCollections, row, TypeColumn)->setText(previousName);
            Cell(mCollections, row, TypeColumn)->setData(TagRole, current);
        }
        // Repaints the whole viewport because the dot in another column takes its colour from the
        // type cell's tag, and changing the type cell does not by itself redraw the dot.
        mCollections->viewport()->update();
        return;
    }
    MessageDialogSpec spec;
    spec.cautionIcon = true;
    spec.message = QStringLiteral("Are you sure you want to delete the collection '")
                   + Cell(mCollections, row, CollectionNameColumn)->text() + QStringLiteral("'?");
    spec.actionCaption = QStringLiteral("Delete");
    spec.showCancel = true;
    spec.showAlternate = false;
    // Any answer other than the action button keeps the collection, including cancelling.
    if (Platform::TheDialogs().MessageDialog(spec) != DialogButton::Action)
        return;
    try {
        // The links go first and the collection second, in one transaction, so that no links
        // remain to a collection that no longer exists. The tutor records themselves stay in their
        // topics.
        Sqlite::Transaction transaction(TutorsDatabase());
        TutorsDatabase().Execute(QStringLiteral("DELETE FROM ud.UserDataTutorCollectionRecords AS udtcr WHERE TutorCollection_fID = ?"),
                       {collectionId});
        TutorsDatabase().Execute(QStringLiteral("DELETE FROM ud.UserDataTutorCollections WHERE TutorCollection_ID = ?"), {collectionId});
        transaction.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    // Removing the current row can make the table move on to a neighbour. With events off that
    // passing choice loads nothing; the selection is then cleared, and the handler is called to
    // blank the title and the records list.
    mCollections->ChangeEventEnabled(false);
    mCollections->removeRow(row);
    mCollections->ChangeEventEnabled(true);
    SelectRow(mCollections, -1);
    TutorsCornerCollectionsEditableListBox_ChangeTriggered();
}

// Saves a renamed collection under the id in the row tag. On failure the name is read back from
// the database, because the cell already holds the typed text and the old name is no longer in the
// list.
void cc_TutorsCorner::TutorsCornerCollectionsEditableListBox_CellAction(int row, int column)
{
    if (column != CollectionNameColumn || row < 0 || row >= mCollections->rowCount())
        return;
    const qint64 collectionId = mCollections->RowTag(row).toLongLong();
    if (Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataTutorCollections"), QStringLiteral("TutorCollectionName"),
                                                    QStringLiteral("TutorCollection_ID"),
                                                    Cell(mCollections, row, CollectionNameColumn)->text(), collectionId))
        return;
    Platform::TheDialogs().MessageBox(QStringLiteral("Unable to update ud.UserDataTutorCollections\n"
                                                     "cc_TutorsCorner.TutorsCornerCollectionsEditableListBox.CellAction"));
    // The cell goes back to the stored name.
    auto stored = Module_Database::SelectRecordset(
        QStringLiteral("SELECT TutorCollectionName FROM ud.UserDataTutorCollections WHERE TutorCollection_ID = ?"), {collectionId});
    if (stored && stored->RecordCount() > 0) {
        stored->MoveFirst();
        Cell(mCollections, row, CollectionNameColumn)->setText(stored->Text(QStringLiteral("TutorCollectionName")));
    }
}

void cc_TutorsCorner::TutorsCornerNewCollectionPushButton_Pressed()
{
    const QString filter = mCollectionTypeMenu->currentData().toString();
    const bool all = filter.isEmpty() || filter.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0
                     || filter.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0;
    // A collection made while one type is shown gets that type, so it appears in the filtered list
    // at once. With all types shown it gets type 1.
    const qint64 type = all ? 1 : mCollectionTypeMenu->currentData().toLongLong();
    if (!Module_Database::MainDatabaseExecuteSQL(
            QStringLiteral("INSERT INTO ud.UserDataTutorCollections (TutorCollectionName, TutorCollectionType_fID) VALUES (?, ?)"),
            QVariantList{QStringLiteral("New Collection"), type})) {
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    // The list is ordered by collection id, so the newest collection is expected in the last row.
    // Its name cell is opened for editing there, letting the user type over "New Collection"
    // straight away.
    RefreshTutorsCornerCollectionsListbox();
    if (mCollections->rowCount() > 0)
        mCollections->EditCellAt(mCollections->rowCount() - 1, CollectionNameColumn);
}

void cc_TutorsCorner::TutorsCornerCollectionTypePopupMenu_ChangeTriggered(int index)
{
    if (index < 0 || index >= mCollectionTypeMenu->count())
        return;
    const QString tag = mCollectionTypeMenu->itemData(index).toString();
    // Puts the menu back on the stored type before the window opens, without raising a change.
    // Rows without a valid tag are passed over, so the separator cannot match an empty stored
    // value.
    if (tag.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0) {
        const QString stored = Module_Preferences::Store().Text(kCollectionTypePreference);
        for (int row = 0; row < mCollectionTypeMenu->count(); ++row)
            if (mCollectionTypeMenu->itemData(row).isValid()
                && mCollectionTypeMenu->itemData(row).toString().compare(stored, Qt::CaseInsensitive) == 0) {
                mCollectionTypeMenu->SetListIndexOnly(row);
                break;
            }
        EditCollectionTypes();
        return;
    }
    if (tag.isEmpty())
        return;
    // The tag is stored as text and read back by PopulateTutorsCorner on the next arrival. While
    // populating, the reload is left to that method, which ends with it anyway.
    Module_Preferences::Store().Set(kCollectionTypePreference, tag);
    if (!Module_Navigation::mNavigatingToNewTopic)
        RefreshTutorsCornerCollectionsListbox();
}

// ---- Collection records list ----

void cc_TutorsCorner::RefreshTutorsCornerCollectionRecordsListbox()
{
    const int scroll = mCollectionRecords->verticalScrollBar()->value();
    const int selected = SelectedRow(mCollectionRecords);
    // Emptied before the query, unlike the other two lists: after a change of collection, the rows
    // of the previous one must not stay on show under the new title when the query fails.
    mCollectionRecords->EmptyAllRows();
    const int collection = SelectedRow(mCollections);
    if (collection >= 0) {
        auto records = Module_Database::SelectRecordset(
            QStringLiteral("SELECT TutorCollectionRecord_ID, TutorCollection_fID, TutorRecord_fID, FileName, FilePath "
                           "FROM ud.UserDataTutorCollectionRecords INNER JOIN ud.UserDataTutorRecords "
                           "ON TutorRecord_fID = TutorRecord_ID WHERE TutorCollection_fID = ? ORDER BY TutorCollectionRecord_ID"),
            {mCollections->RowTag(collection).toLongLong()});
        if (records)
            for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext()) {
                const int row = mCollectionRecords->rowCount();
                mCollectionRecords->insertRow(row);
                for (int column = 0; column < mCollectionRecords->columnCount(); ++column)
                    Cell(mCollectionRecords, row, column);
                // The tag is the id of the link and not of the tutor record, so removing a row
                // affects this collection alone. The number in the first column is just the
                // position, counted from 1, and is not stored.
                mCollectionRecords->SetRowTag(row, records->Integer(QStringLiteral("TutorCollectionRecord_ID")));
                Cell(mCollectionRecords, row, NumberColumn)->setText(QString::number(row + 1));
                Cell(mCollectionRecords, row, RecordNameColumn)->setText(records->Text(QStringLiteral("FileName")));
                Cell(mCollectionRecords, row, RecordNameColumn)->setData(TagRole, records->Text(QStringLiteral("FilePath")));
            }
    }
    SelectRow(mCollectionRecords, std::min(selected, mCollectionRecords->rowCount() - 1));
    mCollectionRecords->verticalScrollBar()->setValue(scroll);
}

void cc_TutorsCorner::TutorsCornerCollectionRecordsEditableListBox_ButtonCellClicked(int row, int column)
{
    if (row < 0 || row >= mCollectionRecords->rowCount())
        return;
    // The path comes from the tag of the name column, as filled at the last refresh. The disk is
    // checked at the click, so a file that has gone since then is reported instead of being handed
    // to the desktop.
    if (column == OpenRecordColumn) {
        SelectRow(mCollectionRecords, row);
        const QString path = CellTag(mCollectionRecords, row, RecordNameColumn).toString();
        if (path.isEmpty())
            return;
        if (QFileInfo::exists(path))
            Platform::TheDesktop().OpenFile(path);
        else
            Platform::TheDialogs().MessageBox(QStringLiteral("Could not locate file: ") + QDir::toNativeSeparators(path));
        return;
    }
    if (column != RemoveColumn)
        return;
    SelectRow(mCollectionRecords, row);
    // Deletes the link by its own id; the tutor record and its file remain. Reloading the
    // collections list afterwards lowers the record count and also refills this list, which
    // renumbers the rows: after removing 2 of 1, 2, 3 the rows read 1, 2.
    if (!Module_Database::MainDatabaseExecuteSQL(
            QStringLiteral("DELETE FROM ud.UserDataTutorCollectionRecords WHERE TutorCollectionRecord_ID = ?"),
            QVariantList{mCollectionRecords->RowTag(row).toLongLong()})) {
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    mCollectionRecords->removeRow(row);
    RefreshTutorsCornerCollectionsListbox();
}
