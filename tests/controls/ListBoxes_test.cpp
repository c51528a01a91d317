/*
 * Drives the editable list box and its reordering variant with synthetic key, mouse, drag and drop
 * events, and calls their painting code directly on small images. The plain list leaves decisions
 * to its host, so those tests collect what its signals report. The reordering list also writes row
 * positions to a database, and its tests compare the stored order, the change log and the message
 * boxes after a drag. In both variants a drop leaves the table's rows where they were.
 */
#include "support/TarnwickTest.h"

#include "app/Module_Preferences.h"
#include "controls/ReorderEditableListBox.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QPainter>
#include <QScrollBar>
#include <sqlite3.h>

namespace {

class ListBoxesTest : public TarnwickTest {};

void Fill(EditableListBox& list, int rows, int columns)
{
    list.setColumnCount(columns);
    list.setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            list.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1,%2").arg(r).arg(c)));
}

// The release reports no button as held, as Qt does once the last button is up. Delivery is
// synchronous, so a test can check the outcome on the next line. Positions are in the target's own
// coordinates.
void Mouse(QWidget* target, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, at, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// Paints the background of one cell into a 40 by 20 image, without showing the list. The row may
// lie past the last one, and a pixel left unpainted comes back magenta.
QColor CellPixel(EditableListBox& list, int row, int column, QPoint at)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    list.PaintCellBackground(painter, QRect(0, 0, 40, 20), row, column);
    return image.pixelColor(at);
}

} // namespace

TEST_F(ListBoxesTest, TabWalksTheEditableColumns)
{
    EditableListBox list;
    Fill(list, 3, 5);
    // The blank after the comma must not matter: the first case below reaches column 3.
    list.EditableColumns = QStringLiteral("1, 3");
    list.Open();
    // Each case gives the cell where Tab is pressed, the shift state, whether an editor opens and
    // where. Shift walks backwards: from (1, 1) nothing editable lies to the left, so it goes to
    // row 0 and its last editable column, 3. The -1 values are placeholders, as the target is
    // compared only when an editor opened.
    struct Case { int row, column; bool shift; bool opened; int toRow, toColumn; } cases[] = {
        {0, 1, false, true, 0, 3},
        {0, 3, false, true, 1, 1},   // no column to the right: next row
        {2, 3, false, true, 2, 1},   // last row: back to the same row's first
        {1, 1, true, true, 0, 3},    // previous row from its last column
        {1, 3, true, true, 1, 1},
        {0, 1, true, false, -1, -1}, // first row, nothing to the left
    };
    for (const Case& c : cases) {
        // CellKeyDown receives its cell as arguments and does not depend on the current one.
        // Starting from (0, 0), which is no case's target, shows that the call itself moved the
        // current cell.
        list.setCurrentCell(0, 0);
        EXPECT_EQ(list.CellKeyDown(c.row, c.column, Qt::Key_Tab, c.shift), c.opened) << c.row << "," << c.column;
        if (c.opened) {
            EXPECT_EQ(list.currentRow(), c.toRow);
            EXPECT_EQ(list.currentColumn(), c.toColumn);
            // A moved current cell is not enough: an editor widget has to be open in it.
            EXPECT_NE(list.indexWidget(list.currentIndex()), nullptr);
        }
        list.setCurrentCell(0, 0);
    }
    EXPECT_FALSE(list.CellKeyDown(0, 1, Qt::Key_A, false));

    // Without EditableColumns no column counts as editable, so Tab is left unhandled.
    EditableListBox none;
    Fill(none, 2, 2);
    none.Open();
    EXPECT_FALSE(none.CellKeyDown(0, 0, Qt::Key_Tab, false));
    EXPECT_FALSE(none.IsEditableColumn(0));
}

TEST_F(ListBoxesTest, ButtonKindsShadingAndHover)
{
    EditableListBox list;
    Fill(list, 3, 4);
    // Entries match columns by position, so the leading comma leaves column 0 without a button.
    // The array keeps capitals and blanks as given.
    list.SetBuiltInButtonColumns(QStringLiteral(",Trash, trash,popup"));
    EXPECT_EQ(list.BuiltInButtonArray, (QStringList{QString(), QStringLiteral("Trash"), QStringLiteral(" trash"), QStringLiteral("popup")}));

    // Shading alternates, also below the last row.
    EXPECT_EQ(CellPixel(list, 0, 0, {1, 1}), QColor(0xF3, 0xF6, 0xFA));
    EXPECT_EQ(CellPixel(list, 1, 0, {1, 1}), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(CellPixel(list, 4, 1, {1, 1}), QColor(0xF3, 0xF6, 0xFA));

    // The delete icon: black, red only in the cell under the mouse.
    auto hasColour = [&](int row, int column, QColor colour) {
        // One exact match is enough, so blended tones along the icon's edges do not affect the
        // result.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        list.PaintCellBackground(painter, QRect(0, 0, 40, 20), row, column);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    // Set directly instead of through mouse moves. Both rows checked below have a trash icon in
    // column 1, so the row alone decides between red and black.
    list.HoverRow = 1;
    list.HoverColumn = 1;
    EXPECT_TRUE(hasColour(1, 1, QColor(0xFF, 0, 0)));
    EXPECT_FALSE(hasColour(0, 1, QColor(0xFF, 0, 0)));
    EXPECT_TRUE(hasColour(0, 1, QColor(0, 0, 0)));
    EXPECT_FALSE(hasColour(5, 1, QColor(0, 0, 0)));  // past the last row: shading only
    EXPECT_EQ(CellPixel(list, 0, 3, {35, 3}), QColor(0x99, 0x99, 0x99));  // pop-up arrow

    // The host paints only cells without a drawn button.
    QList<int> hostColumns;
    list.PostCellBackgroundPaint = [&](QPainter&, const QRect&, int, int column) { hostColumns.append(column); return true; };
    for (int column = 0; column < 4; ++column)
        CellPixel(list, 0, column, {0, 0});
    // Columns 1 to 3 hold "Trash", " trash" and "popup". None of them reaches the host's hook, so
    // the capital and the leading blank must not stop an entry from being recognised as a button.
    EXPECT_EQ(hostColumns, QList<int>{0});
}

TEST_F(ListBoxesTest, ButtonCellsTakeThePressAndActOnTheSameCell)
{
    EditableListBox list;
    Fill(list, 3, 3);
    // The columns start at x = 0, 100 and 200, so 10 falls in the ordinary column, 150 in the
    // invisible one and 220 in the trash column.
    list.setColumnWidth(0, 100);
    list.setColumnWidth(1, 100);
    list.setColumnWidth(2, 40);
    list.SetBuiltInButtonColumns(QStringLiteral(",invisible,trash"));
    list.resize(300, 200);
    list.show();
    // Stored as (column, row), so QPoint(2, 1) below means row 1, column 2.
    QList<QPoint> clicked;
    QObject::connect(&list, &EditableListBox::ButtonCellClicked, [&](int row, int column) { clicked.append({column, row}); });
    int changes = 0;
    QObject::connect(&list, &EditableListBox::ChangeTriggered, [&] { ++changes; });

    QWidget* viewport = list.viewport();
    const int rowHeight = list.rowHeight(0);
    // Viewport coordinates leave out the header, so row 1 starts at one row height; the 3 moves
    // the point just inside the row.
    const QPoint trashRow1(220, rowHeight + 3), trashRow2(220, 2 * rowHeight + 3);
    Mouse(viewport, QEvent::MouseButtonPress, trashRow1);
    Mouse(viewport, QEvent::MouseButtonRelease, trashRow1);
    Mouse(viewport, QEvent::MouseButtonPress, trashRow1);
    Mouse(viewport, QEvent::MouseButtonRelease, trashRow2);  // released on another cell: nothing
    // Two presses on row 1 give one click, since the second was released over row 2. A click needs
    // press and release in the same cell.
    EXPECT_EQ(clicked, QList<QPoint>{QPoint(2, 1)});
    Mouse(viewport, QEvent::MouseButtonPress, {150, 3});       // invisible: selects nothing
    Mouse(viewport, QEvent::MouseButtonRelease, {150, 3});
    EXPECT_EQ(list.selectedItems().size(), 0);
    // The counter has run since before the trash presses, so this covers them as well as the
    // invisible cell.
    EXPECT_EQ(changes, 0);
    Mouse(viewport, QEvent::MouseButtonPress, {10, rowHeight + 3});  // an ordinary cell selects
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_GE(changes, 1);

    // Hover follows the cell; moves within one cell only raise PreMouseMove.
    int moves = 0;
    QObject::connect(&list, &EditableListBox::PreMouseMove, [&] { ++moves; });
    Mouse(viewport, QEvent::MouseMove, {10, 3});
    Mouse(viewport, QEvent::MouseMove, {12, 4});
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(list.HoverRow, 0);
    EXPECT_EQ(list.HoverColumn, 0);
    // Sent to the list, not to its viewport as the mouse events were. A HoverRow of -1 means that
    // no cell is under the mouse.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&list, &leave);
    EXPECT_EQ(list.HoverRow, -1);

    // Emptying raises nothing and switches the event back on.
    list.ChangeEventEnabled(false);
    changes = 0;
    list.EmptyAllRows();
    EXPECT_EQ(changes, 0);
    // The counter is not reset after this, so the single change expected below also shows that
    // refilling the rows raises none.
    Fill(list, 2, 3);
    list.selectRow(1);
    EXPECT_EQ(changes, 1);
}

TEST_F(ListBoxesTest, CellPositionCountsColumnsRowsAndHeader)
{
    EditableListBox list;
    Fill(list, 30, 3);
    // The style's minimum section size could override the 20 pixel column, so it is lowered before
    // the width is set. The rows get the same treatment below.
    list.horizontalHeader()->setMinimumSectionSize(1);
    list.setColumnWidth(0, 20);
    list.setColumnWidth(1, 100);
    list.verticalHeader()->setDefaultSectionSize(20);
    list.verticalHeader()->setMinimumSectionSize(1);
    for (int r = 0; r < 30; ++r)
        list.setRowHeight(r, 20);
    list.horizontalHeader()->setFixedHeight(22);
    list.resize(300, 200);
    list.show();
    // The scroll bar counts rows, not pixels, so row 3 becomes the top one. The cell (5, 2) is
    // then at x = 20 + 100 = 120 and y = 22 for the header + (5 - 3) * 20 = 62.
    list.verticalScrollBar()->setValue(3);
    EXPECT_EQ(list.CellPosition(5, 2), QPoint(120, 62));
}

namespace {

// Gives each test a list of three rows, A, B and C, whose stored positions start as 4, 4 and 9.
// SetUp makes the set-up complete, so a test that wants a refusal has to break one part of it.
class ReorderTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        db = Sqlite::Connection::OpenMemory();
        // The attached database is a file, although the main one is in memory. A second connection
        // can therefore open it and see what has been committed, which the test of the log relies
        // on.
        db->Attach(HomePath() + QStringLiteral("/ud.db"), QStringLiteral("ud"), QByteArray());
        db->Execute(QStringLiteral("CREATE TABLE ud.UserDataEvent1 (UUID TEXT PRIMARY KEY, SortIndex INTEGER)"));
        // Gaps and duplicates before the drag.
        for (auto [key, sort] : {std::pair{"A", 4}, {"B", 4}, {"C", 9}})
            db->Execute(QStringLiteral("INSERT INTO ud.UserDataEvent1 VALUES (?, ?)"), {QString::fromLatin1(key), sort});
        list.setColumnCount(1);
        list.setRowCount(3);
        for (int row = 0; row < 3; ++row) {
            list.setItem(row, 0, new QTableWidgetItem(QString(QChar('A' + row))));
            // Links the list row to its record: the tag is the UUID inserted above, and the
            // position is stored under that key.
            list.SetRowTag(row, QString(QChar('A' + row)));
        }
        // The name appears in the message shown when the list is not set up for reordering.
        list.setObjectName(QStringLiteral("StudyPlanListBox"));
        // The order is written where its record for the other computer is kept.
        Module_Database::MainDatabase = db;
        list.SourceDatabase = db;
        list.SourcePrimaryKeyColumnName = QStringLiteral("UUID");
        list.SourceSortColumnName = QStringLiteral("SortIndex");
        list.SourceTableName = QStringLiteral("ud.UserDataEvent1");
        // Collects the positions reported after a successful reorder. It has to stay empty when
        // nothing was written.
        QObject::connect(&list, &ReorderEditableListBox::PostDragReorderRows, [this](int position) { reported.append(position); });
    }

    // Sorts by key and not by position, so the text reads as a map from key to position. Before a
    // drag it is "A=4 B=4 C=9".
    QString StoredOrder()
    {
        QStringList keys;
        auto records = db->Select(QStringLiteral("SELECT UUID, SortIndex FROM ud.UserDataEvent1 ORDER BY UUID"));
        for (const auto& row : records->Rows())
            keys.append(row[0].toString() + QLatin1Char('=') + row[1].toString());
        return keys.join(QLatin1Char(' '));
    }

    // The list and Module_Database hold this same connection object. That identity is a condition
    // for writing: the list refuses once MainDatabase is a different connection.
    std::shared_ptr<Sqlite::Connection> db;
    ReorderEditableListBox list;
    QList<int> reported;
};

} // namespace

TEST_F(ReorderTest, DragWritesEveryRowsPositionInOneTransaction)
{
    // newPosition is the row's index in the finished order. Moving A from 0 to 2 gives B, C, A,
    // hence B=0, C=1 and A=2. The list is not rebuilt between cases, so each one starts again from
    // the shown order A, B, C, whatever was stored by the case before.
    struct Case { int selected; int newPosition; const char* stored; } cases[] = {
        {0, 2, "A=2 B=0 C=1"},  // first row below the last
        {1, 1, "A=0 B=1 C=2"},  // dropped at its own index: still rewritten
        {2, 0, "A=1 B=2 C=0"},
    };
    for (const Case& c : cases) {
        list.setCurrentCell(c.selected, 0);
        EXPECT_TRUE(list.DragReorderRows(c.newPosition, -1));
        EXPECT_EQ(StoredOrder(), QString::fromLatin1(c.stored));
        EXPECT_EQ(reported.last(), c.newPosition);
    }
    EXPECT_EQ(reported.size(), 3);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    // The list itself moves no row: the host rebuilds.
    EXPECT_EQ(list.item(0, 0)->text(), QStringLiteral("A"));
}

TEST_F(ReorderTest, DatabaseErrorKeepsTheStoredOrderAndSaysSo)
{
    // The trigger refuses only C, while A and B could be updated. RAISE(ABORT) undoes just the
    // failing statement and leaves the transaction open, so the old order comes back only if the
    // list rolls the whole transaction back.
    db->Execute(QStringLiteral("CREATE TRIGGER ud.refuse BEFORE UPDATE ON UserDataEvent1 WHEN NEW.UUID = 'C' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString before = StoredOrder();
    WatchedChangeLog changeLog;
    list.setCurrentCell(0, 0);
    // The return value is true although nothing was stored. A caller learns of the failure from
    // the message box and from PostDragReorderRows staying silent, not from the result.
    EXPECT_TRUE(list.DragReorderRows(2, -1));
    EXPECT_EQ(StoredOrder(), before);  // A and B were rolled back with C
    // A record left here would tell the other computer about positions that were never stored on
    // this one.
    EXPECT_TRUE(changeLog.changes.empty());
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("An error occurred.")});
    EXPECT_EQ(list.item(0, 0)->text(), QStringLiteral("A"));
}

TEST_F(ReorderTest, MissingOrUnknownSetUpNeverWrites)
{
    const QString before = StoredOrder();
    // The fixture creates only ud.UserDataEvent1. An empty table name and an unknown one have to
    // end in the same message, before anything is written.
    for (const char* table : {"", "ud.UserDataLO"}) {
        list.SourceTableName = QString::fromLatin1(table);
        dialogs->messageBoxes.clear();
        list.setCurrentCell(0, 0);
        EXPECT_TRUE(list.DragReorderRows(2, -1));
        EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("StudyPlanListBox is not set up properly to allow ReorderRows")});
    }
    // A list writing past the main connection would commit its order apart from its record.
    list.SourceTableName = QStringLiteral("ud.UserDataEvent1");
    // Only MainDatabase changes; the list keeps the old connection, with its table intact, so the
    // mismatch alone must cause the refusal. StoredOrder also still reads the old connection.
    Module_Database::MainDatabase = Sqlite::Connection::OpenMemory();
    dialogs->messageBoxes.clear();
    EXPECT_TRUE(list.DragReorderRows(2, -1));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("StudyPlanListBox is not set up properly to allow ReorderRows")});
    EXPECT_EQ(StoredOrder(), before);
    EXPECT_TRUE(reported.isEmpty());
}

namespace {

// Sends one drag event at the middle of a row of the list's viewport; true when accepted.
template <typename Event>
bool SendDrag(EditableListBox& list, const QMimeData* data, int row, Qt::DropActions actions)
{
    // visualRect gives viewport coordinates, which is why the event goes to the viewport and not
    // to the list. The list has to be sized and shown beforehand, so that its rows are laid out.
    const QRect cell = list.visualRect(list.model()->index(row, 0));
    Event event(cell.center(), actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &event);
    return event.isAccepted();
}

} // namespace

TEST_F(ReorderTest, DraggingARowWithTheMouseStoresTheOrderAndLogsItInOneCommit)
{
    // Each log call reads the stored value through a second connection: it still sees the old
    // position only if the order is not committed before its record, so that a crash keeps
    // both or neither.
    struct Logged { int value; QString key; QVariant seenByOthers; bool inTransaction; QString table; QString column; };
    QList<Logged> logged;
    WatchedChangeLog changeLog;
    // Runs during the reorder itself, once for each row, so it can look at the database at the
    // moment a record is made.
    changeLog.onChange = [&](const Module_Synchronisation::SyncChange& change) {
        EXPECT_EQ(change.form, Module_Synchronisation::SyncChange::Form::Cell);
        EXPECT_EQ(change.statementType, QStringLiteral("update"));
        EXPECT_EQ(change.keyColumn, QStringLiteral("UUID"));
        // This connection opens the file as its main database, so the table is named without the
        // ud prefix. It sees committed values only.
        auto other = Sqlite::Connection::Open(HomePath() + QStringLiteral("/ud.db"), QByteArray());
        auto seen = other->Select(QStringLiteral("SELECT SortIndex FROM UserDataEvent1 WHERE UUID = ?"), {change.keyValue});
        // sqlite3_get_autocommit returns 0 while an explicit transaction is open.
        logged.append({change.value.toInt(), change.keyValue.toString(), seen->Rows().at(0).at(0), sqlite3_get_autocommit(db->Handle()) == 0,
                       change.table, change.column});
    };
    list.resize(300, 200);
    list.show();
    list.setCurrentCell(0, 0);
    // The model hands over ownership of the data object, so the test has to free it.
    std::unique_ptr<QMimeData> rows(list.model()->mimeData({list.model()->index(0, 0)}));
    ASSERT_TRUE(rows);

    // Enter, move and drop follow the order in which Qt delivers a real drag.
    EXPECT_TRUE(SendDrag<QDragEnterEvent>(list, rows.get(), 0, Qt::MoveAction));
    EXPECT_TRUE(SendDrag<QDragMoveEvent>(list, rows.get(), 2, Qt::MoveAction));
    const QRect last = list.visualRect(list.model()->index(2, 0));
    // Built here because the drop action is read after delivery, while SendDrag reports only
    // whether an event was accepted.
    QDropEvent drop(last.center(), Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &drop);

    EXPECT_TRUE(drop.isAccepted());
    // Qt's item views remove the dragged rows themselves when a drag ends as a move. Reporting
    // IgnoreAction keeps row A in the table until the host rebuilds it.
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);  // the list moves no row; the host rebuilds
    EXPECT_EQ(list.item(0, 0)->text(), QStringLiteral("A"));
    EXPECT_EQ(StoredOrder(), QStringLiteral("A=2 B=0 C=1"));
    EXPECT_EQ(reported, QList<int>{2});
    ASSERT_EQ(logged.size(), 3);
    // The records come in the new order, so the index j is also the new position. The second array
    // holds what the other connection still sees for B, C and A. As even the third record finds
    // the old value 4, no row was committed early.
    const char* keys[] = {"B", "C", "A"};
    const int before[] = {4, 9, 4};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(logged[j].value, j);
        EXPECT_EQ(logged[j].key, QString::fromLatin1(keys[j]));
        EXPECT_EQ(logged[j].seenByOthers.toInt(), before[j]) << "the order was committed before its record";
        EXPECT_TRUE(logged[j].inTransaction);
        EXPECT_EQ(logged[j].table, QStringLiteral("ud.UserDataEvent1"));
        EXPECT_EQ(logged[j].column, QStringLiteral("SortIndex"));
    }

    // Rows of another list are not a reorder of this one.
    ReorderEditableListBox other;
    other.setColumnCount(1);
    other.setRowCount(1);
    other.setItem(0, 0, new QTableWidgetItem(QStringLiteral("X")));
    // These rows come from the same kind of model and carry the same data format, so the format
    // alone cannot tell the list that they are foreign.
    std::unique_ptr<QMimeData> foreign(other.model()->mimeData({other.model()->index(0, 0)}));
    QDropEvent foreignDrop(last.center(), Qt::MoveAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &foreignDrop);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(StoredOrder(), QStringLiteral("A=2 B=0 C=1"));
}

TEST_F(ListBoxesTest, DroppedFilesReachTheHostOnlyWhenEnabled)
{
    WriteFile(HomePath() + QStringLiteral("/notes.pdf"), "pdf");
    QMimeData files;
    // Two local files surround a web address, which must be left out without losing the file after
    // it. The second file is never created, so paths are passed on without a check that they
    // exist. Its name also shows that a blank arrives as a blank.
    files.setUrls({QUrl::fromLocalFile(HomePath() + QStringLiteral("/notes.pdf")),
                   QUrl(QStringLiteral("https://example.org/page")),
                   QUrl::fromLocalFile(HomePath() + QStringLiteral("/Chapter 2.docx"))});
    QMimeData webOnly;
    webOnly.setUrls({QUrl(QStringLiteral("https://example.org/page"))});

    for (bool enabled : {false, true}) {
        EditableListBox list;
        Fill(list, 2, 2);
        list.DropFileEnabled = enabled;
        list.resize(200, 120);
        list.show();  // opening applies the drop setting
        QStringList received;
        QObject::connect(&list, &EditableListBox::DropObject, [&](const QStringList& paths, Qt::DropAction) { received += paths; });

        QDragEnterEvent enter(QPoint(10, 30), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), enabled);
        // Sent even when the enter event was refused, so a disabled list must also ignore a drop
        // that reaches it directly.
        QDropEvent drop(QPoint(10, 30), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &drop);
        QDropEvent web(QPoint(10, 30), Qt::CopyAction, &webOnly, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &web);

        if (enabled)
            EXPECT_EQ(received, (QStringList{HomePath() + QStringLiteral("/notes.pdf"), HomePath() + QStringLiteral("/Chapter 2.docx")}));
        else
            EXPECT_TRUE(received.isEmpty());
        EXPECT_EQ(list.rowCount(), 2);  // the host decides what a file becomes
    }
}

TEST_F(ListBoxesTest, APlainListHandsItsRowDragsAndFinishedEditsToTheHost)
{
    EditableListBox list;
    list.setColumnCount(2);
    list.setRowCount(3);
    for (int row = 0; row < 3; ++row)
        list.setItem(row, 0, new QTableWidgetItem(QString(QChar('A' + row))));
    list.EditableColumns = QStringLiteral("1");
    // File drops and row dragging are both switched on, so accepting files must not swallow the
    // list's own row drags.
    list.DropFileEnabled = true;
    list.SetRowDragging(true);
    list.resize(300, 200);
    list.show();
    QList<int> dragged;
    // On the plain list this is a signal, and the host does the reordering. The reordering list is
    // called by the same name and returns a bool.
    QObject::connect(&list, &EditableListBox::DragReorderRows, [&](int position, int parent) {
        EXPECT_EQ(parent, -1);
        dragged.append(position);
    });
    list.setCurrentCell(0, 0);
    std::unique_ptr<QMimeData> rows(list.model()->mimeData({list.model()->index(0, 0)}));
    EXPECT_TRUE(SendDrag<QDragEnterEvent>(list, rows.get(), 0, Qt::MoveAction));
    QDropEvent drop(list.visualRect(list.model()->index(2, 0)).center(), Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &drop);
    EXPECT_EQ(dragged, QList<int>{2});
    EXPECT_EQ(list.item(0, 0)->text(), QStringLiteral("A"));  // the host moves rows, not the list

    // An edit that ends reaches the host with its cell; one abandoned with Escape does not.
    QList<QPoint> actions;
    QObject::connect(&list, &EditableListBox::CellAction, [&](int row, int column) { actions.append(QPoint(column, row)); });
    // Column 1 was given no items, so finishing this edit has to create one before its text can be
    // read back.
    list.EditCellAt(1, 1);
    ASSERT_NE(list.ActiveTextControl(), nullptr);
    list.ActiveTextControl()->setText(QStringLiteral("typed"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list.ActiveTextControl(), &enter);
    // The editor commits through a queued call.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(actions, QList<QPoint>{QPoint(1, 1)});
    EXPECT_EQ(list.item(1, 1)->text(), QStringLiteral("typed"));
    // Nothing is typed before Escape. The count of 1 below is the earlier edit's, so the abandoned
    // one added no action.
    list.EditCellAt(2, 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(list.ActiveTextControl(), &escape);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(actions.size(), 1);
    EXPECT_EQ(list.ActiveTextControl(), nullptr);
}

TEST_F(ListBoxesTest, AFocusedCheckBoxCellWithoutTextDrawsNoFocusFrame)
{
    // The dashboard's task rows: a check-box column too narrow for the style's focus frame,
    // which it would draw beside the box, over the task's name.
    EditableListBox list;
    list.setColumnCount(2);
    list.setRowCount(1);
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    check->setCheckState(Qt::Unchecked);
    list.setItem(0, 0, check);
    list.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Read renal chapter")));
    list.setColumnWidth(0, 20);
    list.resize(200, 100);

    // Paints one cell through the list's delegate with chosen state flags and returns the whole
    // image, so that two states can be compared pixel by pixel.
    auto paint = [&](int column, QStyle::State extra) {
        QImage image(80, 24, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(&list);
        // The list is never shown in this test, so the enabled and active states are set
        // explicitly.
        option.state |= QStyle::State_Enabled | QStyle::State_Active | extra;
        // The check-box cell gets 20 of the image's 80 pixels. A focus frame drawn beside the box
        // would land in the magenta area and make the two images differ.
        option.rect = QRect(0, 0, column == 0 ? 20 : 80, 24);
        list.itemDelegate()->paint(&painter, option, list.model()->index(0, column));
        return image;
    };
    // Some styles draw the focus frame only when the focus came from the keyboard, so both flags
    // are needed for the text cell to show one.
    const QStyle::State focused = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    EXPECT_EQ(paint(0, focused), paint(0, {}));
    // A cell with text keeps its focus frame.
    EXPECT_NE(paint(1, focused), paint(1, {}));
}
