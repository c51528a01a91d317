/*
 * Keeps a per-topic collection of the user's files: each added item is copied into one resources
 * folder, recorded in the database and listed with an editable note. Adding runs from copy to
 * insert to a rebuild of the list; selecting a row loads its file into the viewer, and a load that
 * fails or never begins ends in a message pointing to the Open button. The list cells carry the
 * working state, namely record id, file path, presence and note, which the other handlers read
 * back instead of querying again. The constructor loads no rows, so RefreshMyResourcesListbox has
 * to run once a topic is selected.
 */
#include "organisers/cc_MyResources.h"

#include "app/AppClass.h"
#include "app/FileTypes.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Utilities.h"
#include "bridge/DocumentViewer.h"
#include "controls/AnchoredLayout.h"
#include "controls/BottomNavigationContainer.h"
#include "controls/EditableListBox.h"
#include "controls/GradientCanvas.h"
#include "controls/SearchAndExportContainerControl.h"
#include "controls/TopNavigationContainer.h"
#include "html/Module_Web.h"
#include "app/GuardedCall.h"
#include "navigation/Module_Navigation.h"
#include "organisers/ResourceCopier.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// Each column's cell also carries hidden data under FileTagRole: the name cell the full path, the
// exists cell a bool, and the trash cell the row's note. Moving a column means moving its data
// with it.
constexpr int NameColumn = 0;
constexpr int FileExistsColumn = 1;
constexpr int TrashColumn = 2;

// Wording for messages only; the real path comes from MyResourcesFolder.
QString ResourcesFolderText()
{
    return QStringLiteral("Documents/") + Module_Global::App_().Name + QStringLiteral(" Resources/My Resources");
}

// The copy a row names inside the folder; empty for a name that is not one plain file name
// (the store is the user's, but a name must never lead outside the folder).
QString ChildOf(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || !Module_FileManagement::IsSafeFileName(name))
        return {};
    return QDir(folder).filePath(name);
}

// Throws rather than handing back a null, so callers can use the reference without a check.
Sqlite::Connection& ResourcesDatabase()
{
    if (!Module_Database::MainDatabase)
        throw NilObjectError(QStringLiteral("The database is not open"));
    return *Module_Database::MainDatabase;
}

// The name an item was filed under: empty when the copy failed or the user cancelled it.
struct Added {
    QString name;
    // Tells a cancelled copy from a failed one, since the name is empty in both cases. A cancel
    // stops a drop of several files; a failure does not.
    bool cancelled = false;
};

// Copies the item into the folder under a name of its own (see ResourceCopier). The same file
// already there is not copied again; a different one of the same name stays, and the copy
// takes the next free name.
Added CopyIntoFolder(const QString& item, const QString& folder, QWidget* parent)
{
    const QFileInfo source(item);
    // A source that has vanished counts as a failed copy, not a cancelled one.
    if (!source.exists())
        return {};
    const QString name = source.fileName();
    const QString existing = QDir(folder).filePath(name);
    // Only plain files are compared, so a folder is copied again under a free name each time.
    // Adding the same unchanged file twice therefore gives two records that name one copy, which
    // is why deleting a record counts the others first.
    if (source.isFile() && Module_FileManagement::SameFileContent(item, existing))
        return {name};
    const QString freeName = Module_FileManagement::FreeChildName(folder, name);
    switch (ResourceCopier::CopyInto(item, folder, freeName, parent)) {
    case ResourceCopier::Outcome::Copied: return {freeName};
    case ResourceCopier::Outcome::Cancelled: return {QString(), true};
    case ResourceCopier::Outcome::Failed: break;
    }
    return {};
}

// Gives -1 when nothing is selected. It reads the selection, not the current cell, and the first
// item is enough because the list allows a single selected row.
int SelectedRow(const EditableListBox& list)
{
    const QList<QTableWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

} // namespace

// Builds the page on a 1110 x 660 design and then connects the handlers, which run through the
// guarded call wrappers except for the cell painter.
cc_MyResources::cc_MyResources(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_MyResources"));
    resize(1110, 660);
    auto* layout = new AnchoredLayout(*this, QSize(1110, 660));
    using A = AnchoredLayout;

    mTopNavigation = new TopNavigationContainer(this);
    mTopNavigation->setObjectName(QStringLiteral("MyResourcesTopNavigationContainer"));
    layout->Add(mTopNavigation, QRect(0, 0, 1110, 75), A::Left | A::Top | A::Right);

    mHeader = new HeaderGradientCanvas(this);
    mHeader->setObjectName(QStringLiteral("MyResourcesHeaderGradientCanvas"));
    layout->Add(mHeader, QRect(0, 75, 1110, 40), A::Left | A::Top | A::Right);
    mSearch = new SearchAndExportContainerControl(mHeader);
    mSearch->setObjectName(QStringLiteral("MyResourcesSearchAndExportContainerControl"));
    mSearch->ShowExportButton = false;
    mSearch->ClearFieldAfterSearch = true;
    mSearch->GoToGSLayout = true;
    // The place is given in page coordinates even though the header is the parent: 75 is the
    // header's own top edge, and 870 + 240 reaches the right edge at 1110.
    layout->Add(mSearch, QRect(870, 75, 240, 40), A::Top | A::Right);

    mList = new EditableListBox(this);
    mList->setObjectName(QStringLiteral("MyResourcesListBox"));
    mList->setColumnCount(3);
    mList->setHorizontalHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Exists"), QStringLiteral(" ")});
    // One entry per column, so the two empty ones matter: they put the trash button in the third
    // column, TrashColumn.
    mList->SetBuiltInButtonColumns(QStringLiteral(",,trash"));
    mList->DropFileEnabled = true;
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->SetRowDragging(true);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    mList->horizontalHeader()->setSectionResizeMode(FileExistsColumn, QHeaderView::Fixed);
    mList->horizontalHeader()->setSectionResizeMode(TrashColumn, QHeaderView::Fixed);
    mList->horizontalHeader()->setSectionsClickable(false);
    mList->setColumnWidth(FileExistsColumn, 45);
    mList->setColumnWidth(TrashColumn, 20);
    mList->verticalHeader()->setDefaultSectionSize(22);
    layout->Add(mList, QRect(8, 127, 340, 270), A::Left | A::Top);

    // Makes a button owned by the page, placed at a fixed spot from the top left.
    const auto button = [&](const char* name, const QString& caption, const QString& tip, const QRect& place) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setToolTip(tip);
        layout->Add(made, place, A::Left | A::Top);
        return made;
    };
    mShow = button("MyResourcesShowPushButton", QStringLiteral("Show"), QStringLiteral("Show in the file manager"),
                   QRect(90, 405, 80, 20));
    mOpen = button("MyResourcesOpenPushButton", QStringLiteral("Open"), QStringLiteral("Open file in default application"),
                   QRect(180, 405, 80, 20));
    mNew = button("MyResourcesNewPushButton", QStringLiteral("New"), QStringLiteral("Add a new resource"),
                  QRect(270, 405, 80, 20));
    mNew->setDefault(true);
    // Show and Open need a selected row; ToggleControls enables them together with the notes box.
    // New stays usable throughout.
    mShow->setEnabled(false);
    mOpen->setEnabled(false);

    mNotesLabel = new QLabel(QStringLiteral("Notes"), this);
    mNotesLabel->setObjectName(QStringLiteral("MyResourcesNotesLabel"));
    mNotesLabel->setStyleSheet(QStringLiteral("color: #000000;"));
    layout->Add(mNotesLabel, QRect(10, 414, 68, 20), A::Left | A::Top);
    mNotes = new QPlainTextEdit(this);
    mNotes->setObjectName(QStringLiteral("MyResourcesNotesTextArea"));
    mNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mNotes->setEnabled(false);
    layout->Add(mNotes, QRect(10, 435, 340, 180), A::Left | A::Top | A::Bottom);

    mRectangle = new QWidget(this);
    mRectangle->setObjectName(QStringLiteral("MyResourcesRectangle"));
    mRectangle->setAttribute(Qt::WA_StyledBackground);
    mRectangle->setStyleSheet(QStringLiteral("#MyResourcesRectangle { background: #FFFFFF; border: 1px solid #000000; }"));
    layout->Add(mRectangle, QRect(360, 125, 740, 490), A::All);
    mViewer = new DocumentViewer(mRectangle, QStringLiteral("MyResourcesHTMLViewer"));
    // Inset by 5 pixels on each side so the frame's border stays visible: 360 + 5 = 365 across,
    // and 740 - 10 = 730 wide.
    layout->Add(mViewer, QRect(365, 130, 730, 480), A::All);

    mBottomNavigation = new BottomNavigationContainer(this);
    mBottomNavigation->setObjectName(QStringLiteral("MyResourcesBottomNavigationContainer"));
    layout->Add(mBottomNavigation, QRect(0, 625, 1110, 35), A::Left | A::Bottom | A::Right);

    // Runs before the connections below, so emptying the notes box here cannot reach the handler
    // that saves notes.
    ToggleControls(false);

    connect(mList, &EditableListBox::ChangeTriggered, this, Guarded([this] { MyResourcesListBox_ChangeTriggered(); }));
    connect(mList, &EditableListBox::DropObject, this,
            [this](const QStringList& files, Qt::DropAction) { RunGuardedCall([&] { MyResourcesListBox_DropObject(files); }); });
    connect(mList, &EditableListBox::MouseUp, this,
            [this](int x, int y) { RunGuardedCall([&] { MyResourcesListBox_MouseUp(x, y); }); });
    connect(mList, &EditableListBox::DragReorderRows, this, [this](int newPosition, int parentRow) {
        RunGuardedCall([&] { MyResourcesListBox_DragReorderRows(newPosition, parentRow); });
    });
    connect(mList, &EditableListBox::PostOpen, this, Guarded([this] { MyResourcesListBox_PostOpen(); }));
    // A callback with a result rather than a signal: the handler's bool goes back to the list.
    mList->PreCellTextPaint = [this](QPainter& g, const QRect&, int row, int column, int x, int y) {
        return MyResourcesListBox_PreCellTextPaint(g, row, column, x, y);
    };
    connect(mNew, &QPushButton::clicked, this, Guarded([this] { MyResourcesNewPushButton_Pressed(); }));
    connect(mOpen, &QPushButton::clicked, this, Guarded([this] { MyResourcesOpenPushButton_Pressed(); }));
    connect(mShow, &QPushButton::clicked, this, Guarded([this] { MyResourcesShowPushButton_Pressed(); }));
    connect(mNotes, &QPlainTextEdit::textChanged, this, Guarded([this] { MyResourcesNotesTextArea_TextChanged(); }));
    connect(mViewer, &DocumentViewer::PostDocBegin, this, Guarded([this] { MyResourcesHTMLViewer_PostDocBegin(); }));
    connect(mViewer, &DocumentViewer::PostError, this, GuardedInt([this](int number) { MyResourcesHTMLViewer_PostError(number); }));
}

// Asks for the folder on each call instead of keeping it. The result can be empty, which callers
// have to check.
QString cc_MyResources::MyResourcesFolder()
{
    return Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("My Resources")});
}

// ---- Records ----

void cc_MyResources::RefreshMyResourcesListbox()
{
    // Rebuilding the rows would lose the scroll position, so it is saved here and put back at the
    // end.
    const int scroll = mList->verticalScrollBar()->value();
    auto records = Module_Database::SelectRecordset(
        QStringLiteral("SELECT Resource_ID, ResourceName, Note FROM ud.UserDataMyResources WHERE Topic_fID = ? "
                       "ORDER BY Resource_ID"),
        {Module_Navigation::CurrentSelectedTopicId()});
    // When the query fails the old rows stay as they are, selection included.
    if (!records) {
        mList->verticalScrollBar()->setValue(scroll);
        return;
    }
    // The cleared selection reaches the viewer as any other: the instructions show.
    mList->setCurrentCell(-1, -1);
    mList->clearSelection();
    mList->setRowCount(0);
    for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext()) {
        const int row = mList->rowCount();
        mList->insertRow(row);
        const QString name = records->Text(QStringLiteral("ResourceName"));
        auto* nameCell = new QTableWidgetItem(name);
        nameCell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        mList->setItem(row, NameColumn, nameCell);
        // The record id travels as the row's tag; deleting, reordering and saving a note all find
        // their record through it.
        mList->SetRowTag(row, records->Integer(QStringLiteral("Resource_ID")));
        // The folder is looked up anew for every row: it can come and go between rows.
        const QString file = ChildOf(MyResourcesFolder(), name);
        const QFileInfo info(file);
        nameCell->setData(FileTagRole, file);
        auto* existsCell = new QTableWidgetItem;
        existsCell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        // A link whose target is gone fails exists() but is still an entry in the folder, so it is
        // counted as present. Deleting a record uses the same test.
        existsCell->setData(FileTagRole, !file.isEmpty() && (info.exists() || info.isSymLink()));
        mList->setItem(row, FileExistsColumn, existsCell);
        auto* noteCell = new QTableWidgetItem;
        noteCell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        // The trash column shows no text of its own, so its cell holds the note. RowNote reads it
        // from here.
        noteCell->setData(FileTagRole, records->Text(QStringLiteral("Note")));
        mList->setItem(row, TrashColumn, noteCell);
    }
    mList->verticalScrollBar()->setValue(scroll);
    // A list that had no selection raised no change; a new page still shows the instructions.
    MyResourcesListBox_ChangeTriggered();
}

// Files one item under the topic. False means only that the user cancelled the copy; errors are
// reported here and still give true, so a drop of several items goes on to the next one.
bool cc_MyResources::MyResourcesAddNew(qint64 topicId, const QString& item)
{
    // Rows without a topic would be listed nowhere.
    if (topicId <= 0) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Please choose a topic before adding a resource."));
        return true;
    }
    const QString folder = MyResourcesFolder();
    // Checked before copying, so that a missing folder gets its own message instead of a general
    // copy error.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("There was an error accessing the folder ") + ResourcesFolderText());
        return true;
    }
    const Added added = CopyIntoFolder(item, folder, this);
    if (added.cancelled)
        return false;
    const QString name = added.name;
    if (name.isEmpty()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Error copying ") + QFileInfo(item).fileName() + QStringLiteral(" to ")
                                          + QDir::toNativeSeparators(folder));
        return true;
    }
    try {
        // Stores the name the copy was given, which may differ from the source's name. No path is
        // stored; it is rebuilt from the folder at each refresh.
        ResourcesDatabase().Execute(QStringLiteral("INSERT INTO ud.UserDataMyResources(Topic_fID, ResourceName) VALUES(?, ?)"),
                       {topicId, name});
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
        Module_ErrorHandling::MsgBoxGenericError();
    }
    RefreshMyResourcesListbox();
    return true;
}

void cc_MyResources::MyResourcesNewPushButton_Pressed()
{
    const QString file = Platform::TheDialogs().OpenFile(QString(), FileTypes::DialogFilters(QStringList{MRFileTypes::All()}), QString());
    // An empty path means no file was chosen.
    if (file.isEmpty())
        return;
    MyResourcesAddNew(Module_Navigation::CurrentSelectedTopicId().toLongLong(), file);
}

void cc_MyResources::MyResourcesListBox_DropObject(const QStringList& items)
{
    // Read once, so that all items of the drop land under the same topic. A missing topic converts
    // to 0, which MyResourcesAddNew turns down.
    const qint64 topicId = Module_Navigation::CurrentSelectedTopicId().toLongLong();
    // A cancelled copy ends the whole drop.
    for (const QString& item : items)
        if (!MyResourcesAddNew(topicId, item))
            return;
}

// Handles the trash button: after confirmation it deletes the record, then the copied file if no
// other record names it, then the row.
void cc_MyResources::MyResourcesListBox_MouseUp(int x, int y)
{
    const int row = mList->rowAt(y);
    const int column = mList->columnAt(x);
    // A click below the last row gives row -1, and clicks in the other columns are left to the
    // list.
    if (row < 0 || row >= mList->rowCount() || column != TrashColumn)
        return;
    const QString name = mList->item(row, NameColumn)->text();
    if (!Module_Global::ShowCustomDialog(QStringLiteral("Delete"), name, QStringLiteral("Do you want to remove this record?"),
                                         true, false, QString()))
        return;
    const qint64 id = mList->RowTag(row).toLongLong();
    bool fileStillNamed = true;
    try {
        // The count runs after the delete and in the same transaction, so it covers just the
        // remaining records, in every topic. With two records naming a.pdf it gives 1 and the file
        // stays; with one it gives 0 and the file goes. The file is touched only after the commit,
        // because removing it cannot be rolled back.
        Sqlite::Transaction transaction(ResourcesDatabase());
        ResourcesDatabase().Execute(QStringLiteral("DELETE FROM ud.UserDataMyResources WHERE Resource_ID = ?"), {id});
        // Several rows may name one copy; it goes with the last of them.
        auto others = ResourcesDatabase().Select(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMyResources WHERE ResourceName = ?"), {name});
        fileStillNamed = others->Rows().at(0).at(0).toLongLong() > 0;
        transaction.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
        // On a database error both the file and the row are kept, so the list still shows the
        // record.
        return;
    }
    const QString file = RowFile(row);
    const QFileInfo info(file);
    if (!fileStillNamed && !file.isEmpty() && (info.exists() || info.isSymLink())) {
        // Only a real folder is removed with its contents. A link to a folder also reports
        // isDir(), but must be removed as a link so that its target is left alone.
        const bool removed = info.isDir() && !info.isSymLink() ? QDir(file).removeRecursively() : QFile::remove(file);
        if (!removed)
            Module_ErrorHandling::LogReport(IOError(QStringLiteral("Unable to delete ") + file));
    }
    mList->removeRow(row);
}

// Moves the current row to the new position by rewriting the stored records, then rebuilds the
// list from them. The result is true on every path, failures included.
bool cc_MyResources::MyResourcesListBox_DragReorderRows(int newPosition, int)
{
    const int oldPosition = mList->currentRow();
    const int rows = mList->rowCount();
    if (oldPosition < 0 || oldPosition >= rows || oldPosition == newPosition)
        return true;
    // A drop below the last row is pulled back to it: with 3 rows, position 3 becomes 2. The check
    // above guarantees at least one row, so the range is valid.
    newPosition = std::clamp(newPosition, 0, rows - 1);
    QVariantList ids;
    QStringList names, notes;
    for (int row = 0; row < rows; ++row) {
        ids.append(mList->RowTag(row));
        names.append(mList->item(row, NameColumn)->text());
        notes.append(RowNote(row));
    }
    // Names and notes move among the ids, which keep their ascending order: the order of a
    // topic's rows is the order of their ids.
    names.move(oldPosition, newPosition);
    notes.move(oldPosition, newPosition);
    try {
        Sqlite::Transaction transaction(ResourcesDatabase());
        // With ids 4, 7, 9 holding A, B, C, moving row 0 to 2 stores B, C, A under the same ids. A
        // Resource_ID thus marks a place in the order and does not stay with one file. The
        // transaction matters because a half-finished pass could store one name twice and lose
        // another.
        for (int j = 0; j < rows; ++j)
            ResourcesDatabase().Execute(QStringLiteral("UPDATE ud.UserDataMyResources SET ResourceName = ?, Note = ? WHERE Resource_ID = ?"),
                           {names[j], notes[j], ids[j]});
        transaction.Commit();
    } catch (const DatabaseError& error) {
        Platform::TheDialogs().MessageBox(error.Message());
        return true;
    }
    RefreshMyResourcesListbox();
    // The rebuild dropped the selection, so the moved row is picked again at its new place.
    mList->setCurrentCell(newPosition, NameColumn);
    return true;
}

// Saves the note on each change of the text; there is no separate save step.
void cc_MyResources::MyResourcesNotesTextArea_TextChanged()
{
    const int row = SelectedRow(*mList);
    // Without a selected row there is no record to write to. This also covers ToggleControls
    // emptying the box after the selection is cleared.
    if (row < 0)
        return;
    const QString text = mNotes->toPlainText();
    // The cell is updated only once the database has taken the text. The two must agree, because
    // reordering writes notes back from the cells, and a stale cell would overwrite a newer note.
    if (Module_Database::UpdateMainDatabasePrepared(QStringLiteral("ud.UserDataMyResources"), QStringLiteral("Note"),
                                                    QStringLiteral("Resource_ID"), text, mList->RowTag(row).toLongLong()))
        mList->item(row, TrashColumn)->setData(FileTagRole, text);
    else
        Module_ErrorHandling::LogDebugError(QStringLiteral("unable to save Note\ncc_MyResources.MyResourcesNotesTextArea.TextChanged"));
}

void cc_MyResources::MyResourcesListBox_PostOpen()
{
    if (QTableWidgetItem* header = mList->horizontalHeaderItem(FileExistsColumn))
        header->setTextAlignment(Qt::AlignCenter);
}

// Draws the tick or cross of the exists column and returns true; for other cells it draws nothing
// and returns false.
bool cc_MyResources::MyResourcesListBox_PreCellTextPaint(QPainter& g, int row, int column, int x, int y)
{
    if (row < 0 || row >= mList->rowCount() || column != FileExistsColumn)
        return false;
    // Uses the presence found at the last refresh, so painting does no disk access.
    const bool exists = mList->item(row, FileExistsColumn)->data(FileTagRole).toBool();
    g.setPen(Module_Global::DIstinctColor(exists ? 10 : 6));
    const QString mark = exists ? QStringLiteral("\u2713") : QStringLiteral("\u2718");
    // Centred in the column, on the text's baseline.
    const int width = QFontMetrics(g.font()).horizontalAdvance(mark);
    // In the 45 pixel column a mark 11 wide starts at (45 - 11) / 2 = 17, unless the list's own
    // text start x lies further right.
    g.drawText(QPoint(std::max(x, (mList->columnWidth(FileExistsColumn) - width) / 2), y + QFontMetrics(g.font()).ascent() / 2), mark);
    return true;
}

// ---- The viewer ----

QString cc_MyResources::RowFile(int row) const
{
    // Gives an empty path for any row outside the list, -1 included, so the result of SelectedRow
    // can be passed in directly.
    if (row < 0 || row >= mList->rowCount() || !mList->item(row, NameColumn))
        return {};
    return mList->item(row, NameColumn)->data(FileTagRole).toString();
}

QString cc_MyResources::RowNote(int row) const
{
    if (row < 0 || row >= mList->rowCount() || !mList->item(row, TrashColumn))
        return {};
    return mList->item(row, TrashColumn)->data(FileTagRole).toString();
}

void cc_MyResources::ShowMessage(const QString& html) { Module_Web::ShowMessage(*mViewer, html); }

// Brings the viewer, the notes box and the buttons in line with the selection.
void cc_MyResources::MyResourcesListBox_ChangeTriggered()
{
    const int row = SelectedRow(*mList);
    // The list's spare property remembers the row last shown, so repeated signals do not reload
    // the file. A rebuild ends with -1 stored here, so picking the same row number afterwards
    // loads it afresh.
    if (mList->AllPurposeVariantProperty.isValid() && mList->AllPurposeVariantProperty.toInt() == row)
        return;
    if (row < 0) {
        ShowMessage(MyResourcesInstructions());
        ToggleControls(false);
    } else {
        const QString file = RowFile(row);
        const QFileInfo info(file);
        // In this mode merely selecting a row opens its file in the default application, and the
        // viewer shows only a message.
        if (Module_Global::OpenPDFsExternal() || Module_Utilities::MacAdobePluginsInstalled()) {
            ShowSelectedDocumentExternally(true);
        } else if (!file.isEmpty() && info.exists()) {
            // Set before the load starts, because PostDocBegin clears it and may arrive as soon as
            // loading begins.
            WaitingForDocumentBegin = true;
            // Drops the watch on the previously selected file, which could otherwise run out
            // during this load. Deleting a null pointer is harmless the first time.
            delete DocumentBeginTimer.data();
            auto* timer = new QTimer(this);
            timer->setSingleShot(true);
            timer->setInterval(DocumentBeginWatchMilliseconds);
            connect(timer, &QTimer::timeout, this, Guarded([this, timer] { TimerRun(timer); }));
            DocumentBeginTimer = timer;
            timer->start();
            mViewer->LoadNewPage(file);
        } else {
            // The name is put into HTML, so characters such as < and & have to be escaped.
            ShowMessage(QStringLiteral("Error: Could not locate file ") + mList->item(row, NameColumn)->text().toHtmlEscaped());
        }
        // Also done when the file is missing, so its note can still be read and edited.
        ToggleControls(true);
    }
    mList->AllPurposeVariantProperty = row;
}

// The document has started, so the watch timer, if still running, will find nothing to do.
void cc_MyResources::MyResourcesHTMLViewer_PostDocBegin() { WaitingForDocumentBegin = false; }

// Runs when the watch time is over. It acts only for the newest timer and only if no document has
// begun, and then offers the Open button instead.
void cc_MyResources::TimerRun(QTimer* timer)
{
    if (timer != DocumentBeginTimer.data() || !WaitingForDocumentBegin)
        return;
    ShowSelectedDocumentExternally(false);
    timer->stop();
}

void cc_MyResources::MyResourcesHTMLViewer_PostError(int number)
{
    if (number == 0 || number == 204)
        return;
    // Stops the failed load first, so that it does not compete with the message shown next.
    mViewer->CancelLoad();
    ShowSelectedDocumentExternally(false);
}

// With open false it only tells the user to press Open, which suits a failed or slow load; with
// true it also starts the default application.
void cc_MyResources::ShowSelectedDocumentExternally(bool open)
{
    const int row = SelectedRow(*mList);
    if (row < 0)
        return;
    const QString name = mList->item(row, NameColumn)->text();
    if (!open) {
        ShowMessage(MyResourcesExternalLoadMessage(name));
        return;
    }
    ShowMessage(MyResourcesExternalOpenMessage(name));
    const QString file = RowFile(row);
    // An empty path means the folder was not available or the stored name was not a plain file
    // name, so there is no path to show in the message.
    if (file.isEmpty())
        Module_ErrorHandling::MsgBoxGenericError();
    else if (QFileInfo::exists(file))
        Platform::TheDesktop().OpenFile(file);
    else
        Platform::TheDialogs().MessageBox(QStringLiteral("Error: Could not open ") + QDir::toNativeSeparators(file));
}

QString cc_MyResources::MyResourcesExternalLoadMessage(const QString& name)
{
    return QStringLiteral("<p>Press the 'Open' button to view ") + name.toHtmlEscaped()
           + QStringLiteral(" in the default application</p>");
}

QString cc_MyResources::MyResourcesExternalOpenMessage(const QString& name)
{
    return QStringLiteral("<p>") + name.toHtmlEscaped() + QStringLiteral(" is being opened in the default application</p>");
}

QString cc_MyResources::MyResourcesInstructions()
{
    return QStringLiteral("<p>This section is intended to be used as a study-related dropbox.</p>"
                          "<p>Any useful resources that you come across, you can add into the database for easy access. "
                          "The imported files will be copied to the location '/Documents/")
           + Module_Global::App_().Name.toHtmlEscaped()
           + QStringLiteral(" Resources/My Resources/'.</p>"
                            "<p>Add files by either hitting the 'New' button, or dragging a file from "
                            "your file manager"
                            " into the listbox on the left.</p>"
                            "<p>PDF documents and most picture and video format files can be displayed within ")
           + Module_Global::App_().Name.toHtmlEscaped()
           + QStringLiteral(". Other file types will be opened by their default application.</p>");
}

// Enabling expects a selected row, whose note is loaded into the box; disabling empties the box.
void cc_MyResources::ToggleControls(bool enabled)
{
    mNotes->setEnabled(enabled);
    mNotes->setStyleSheet(enabled ? QStringLiteral("QPlainTextEdit { background: #FFFFFF; color: #000000; }")
                                  : QStringLiteral("QPlainTextEdit { background: #EEEEEE; color: #000000; }"));
    // Setting the text writes the same note back once through the change handler.
    mNotes->setPlainText(enabled ? RowNote(SelectedRow(*mList)) : QString());
    mOpen->setEnabled(enabled);
    mShow->setEnabled(enabled);
}

// Opens the file in the default application whatever the viewer is showing. Presence is checked
// again here, since the file may have gone after the list was filled.
void cc_MyResources::MyResourcesOpenPushButton_Pressed()
{
    const int row = SelectedRow(*mList);
    if (row < 0)
        return;
    const QString file = RowFile(row);
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Unable to open ") + mList->item(row, NameColumn)->text());
        return;
    }
    Platform::TheDesktop().OpenFile(file);
}

void cc_MyResources::MyResourcesShowPushButton_Pressed()
{
    const int row = SelectedRow(*mList);
    const QString file = RowFile(row);
    // Covers both no selection and a row without a usable path; neither gives a message.
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file))
        Module_FileManagement::HiliteOnDesktop(file);
    else
        Platform::TheDialogs().MessageBox(QStringLiteral("Could not locate file: ") + QDir::toNativeSeparators(file));
}

void cc_MyResources::UpdateCategoryIcons() { mTopNavigation->UpdateCategoryIcons(); }
