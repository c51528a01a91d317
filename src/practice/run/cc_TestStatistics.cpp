/*
 * Shows the recorded tests of one kind as a list, with a review of the selected test and a chart
 * of the kind's results. Choosing a segment refills the list and selects its last row; the
 * selection loads the review, and the chart is read afresh. The selected segment's index is the
 * kind number the other methods work with, and each row's tag holds the Test_ID by which they
 * reach the database. The record set behind the review stays in mTestRowSet for the export.
 * mFilling marks the time when the list is changed by code, so that those changes are not taken
 * for typed scores.
 */
#include "practice/run/cc_TestStatistics.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "controls/EditableListBox.h"
#include "controls/GraphCanvas.h"
#include "controls/HoverChangingButton.h"
#include "controls/IconNavButton.h"
#include "html/Module_Web.h"
#include "app/GuardedCall.h"
#include "navigation/Module_Navigation.h"
#include "menus/MenuHandlers.h"
#include "pages/topics/ListPageFrame.h"
#include "controls/SegmentedButton.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "practice/run/TestStatistics.h"
#include "store/Module_Database.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QHash>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// The page size for which the numbers in resizeEvent are written; it places everything by the
// difference from these two.
constexpr int DesignWidth = 1180;
constexpr int DesignHeight = 660;

// The selected row; -1 when none (a deleted row leaves a current row but no selection).
int SelectedStatisticsRow(const EditableListBox& list)
{
    return list.selectionModel() && list.selectionModel()->hasSelection() ? list.currentRow() : -1;
}

} // namespace

cc_TestStatistics::cc_TestStatistics(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_TestStatistics"));
    resize(DesignWidth, DesignHeight);

    mChart = new BarChartCanvas(this);
    mChart->setObjectName(QStringLiteral("TestStatisticsBarChartCanvas"));
    mChart->Type = QStringLiteral("Score");
    // The chart is painted from eventFilter, which catches the canvas's paint events.
    mChart->installEventFilter(this);

    mTitle = new HoverChangingButton(this);
    mTitle->setObjectName(QStringLiteral("TestStatisticsHoverChangingButton"));
    mTitle->CaptionText = QStringLiteral("Test Statistics");
    mTitle->HoverCaption = QStringLiteral("Go Back");
    mTitle->CaptionBold = true;
    connect(mTitle, &CanvasButton::PostClick, this, Guarded([] { Module_Navigation::NavigateAuxiliaryToPreviousLayout(); }));

    mList = new EditableListBox(this);
    mList->setObjectName(QStringLiteral("TestStatsListbox"));
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->horizontalHeader()->setSectionsClickable(false);
    mList->horizontalHeader()->setSectionsMovable(false);
    // Only the "edit" cell of an unscored MCQ paper is editable; its item says so.
    mList->EditableColumns = QStringLiteral("3");
    mList->Open();
    // Answers true when it has drawn the cell's text itself, as it does for scores, and false to
    // leave the cell to the list.
    mList->PreCellTextPaint = [this](QPainter& g, const QRect& cell, int row, int column, int x, int y) {
        return TestStatsListbox_PreCellTextPaint(g, cell, row, column, x, y);
    };
    connect(mList, &EditableListBox::ChangeTriggered, this, Guarded([this] { RefreshTestStatsAutoFocusHTMLViewer(); }));
    // Button columns are told apart by their kind, not their number, as the trash column is 3 or 4
    // depending on the tests shown.
    connect(mList, &EditableListBox::ButtonCellClicked, this, [this](int row, int column) {
        if (mList->ButtonKind(column).compare(QLatin1String("trash"), Qt::CaseInsensitive) == 0)
            RunGuardedCall([this, row] { DeleteTest(row); });
    });
    // itemChanged also comes when code sets a cell, so mFilling has to be checked before the
    // change counts as the user's. Row and column are copied at once, so the call does not hold on
    // to the item.
    connect(mList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!mFilling && item)
            RunGuardedCall([this, row = item->row(), column = item->column()] { TestStatsListbox_CellAction(row, column); });
    });

    mRectangle = new QFrame(this);
    mRectangle->setObjectName(QStringLiteral("TestStatsRectangle"));
    mRectangle->setStyleSheet(QStringLiteral("QFrame#TestStatsRectangle { background: #FFFFFF; border: 1px solid #000000; }"));
    mViewer = SpareViewer::TakeOrMake(mRectangle, QStringLiteral("TestStatsAutoFocusHTMLViewer"));
    // A spare viewer may come hidden from where it warmed.
    mViewer->show();
    mViewer->AllowWebpageDisplay = false;
    mViewer->AutoFocusOn = false;
    connect(mViewer, &AutoFocusHTMLViewer::PostDocComplete, this, Guarded([this] { TestStatsAutoFocusHTMLViewer_PostDocComplete(); }));
    // The Edit menu acts on the review while it has the focus, as on the list pages.
    MenuHandlers::BindEditActions(mViewer);

    mSegments = new SegmentedButton(this);
    mSegments->setObjectName(QStringLiteral("TestStatisticsSegmentedButton"));
    // The order is fixed by the kind numbers: index 0 is SAQ, 1 MCQ and 2 concept, and the index
    // is passed on as the kind without translation.
    mSegments->SetSegments({QStringLiteral("SAQs"), QStringLiteral("MCQs"), QStringLiteral("Concepts")}, 83);
    connect(mSegments, &SegmentedButton::Pressed, this, GuardedInt([this](int segment) { RefreshTestStatsListbox(segment); }));

    mExport = new IconNavButton(this);
    mExport->setObjectName(QStringLiteral("ExportTestButton"));
    mExport->IconMask = iconexportfile();
    mExport->setToolTip(QStringLiteral("Export test to file"));
    connect(mExport, &CanvasButton::PostClick, this, Guarded([this] { ExportTestButton_PostClick(); }));

    // Each call continues from the widget the previous one ended with; Qt needs such a chain built
    // in this order.
    setTabOrder(mChart, mTitle);
    setTabOrder(mTitle, mList);
    setTabOrder(mList, mViewer);
    setTabOrder(mViewer, mSegments);
    setTabOrder(mSegments, mExport);
    ListPageFrame::BindFontSizeMenu(*this, *this);
}

// Defaulted here, where Sqlite::RecordSet is a complete type, so that the record set held in
// mTestRowSet can be deleted.
cc_TestStatistics::~cc_TestStatistics() = default;

void cc_TestStatistics::resizeEvent(QResizeEvent*)
{
    // Laid out for 1180 x 660; the list and the review grow with the page, the chart keeps
    // to the bottom left.
    const int grow = width() - DesignWidth;
    // At a height of 760 rise is 100: the list grows from 267 to 367 and the chart's top moves
    // from 364 to 464, so the gap of 10 between them stays. The lower limits below keep sizes from
    // turning negative on a very small page.
    const int rise = height() - DesignHeight;
    mTitle->setGeometry(0, 0, width(), 45);
    mChart->setGeometry(10, 364 + rise, 350, 286);
    mList->setGeometry(10, 87, 350, std::max(60, 267 + rise));
    mRectangle->setGeometry(370, 55, std::max(100, 800 + grow), std::max(100, 595 + rise));
    // Inset by 5 on each side, so the rectangle's border stays visible around the review.
    mViewer->setGeometry(5, 5, mRectangle->width() - 10, mRectangle->height() - 10);
    mSegments->move(60, 57);
    mExport->setGeometry(343, 61, 16, 16);
}

// Painting a widget is allowed only while its paint event is delivered, which is the case here.
// Answering true keeps the canvas from painting itself over the result. Row count and selection
// are read at each paint, so after a change of either mChart->update() is enough to move the ring.
bool cc_TestStatistics::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mChart && event->type() == QEvent::Paint) {
        QPainter g(mChart);
        TestStatistics::PaintChart(g, mChart->size(), mSegments->SelectedSegment(), *mChart, mList->rowCount(), SelectedStatisticsRow(*mList));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the list for the kind, then review and chart. Columns, buttons and the score's place
// all come from one entry of the table below.
void cc_TestStatistics::RefreshTestStatsListbox(int kind)
{
    struct Columns {
        QList<int> widths;   // 0: takes the rest
        QStringList headers;
        QString buttons;
        // -1 for a kind whose list shows no score; it matches no column in
        // TestStatsListbox_PreCellTextPaint.
        int scoreColumn;
    };
    // Indexed by kind. Widths, headers and the comma-separated buttons need one entry per column
    // in each layout. The MCQ score's column 3 is also written in EditableColumns and in
    // TestStatsListbox_CellAction, so moving it means changing all three.
    static const Columns columns[] = {
        {{0, 40, 60, 20}, {QStringLiteral("Test"), QStringLiteral("Q No"), QStringLiteral("Time/Q"), QStringLiteral(" ")}, QStringLiteral(",,,trash"), -1},
        {{0, 40, 60, 60, 20},
         {QStringLiteral("Test"), QStringLiteral("Q No"), QStringLiteral("Time/Q"), QStringLiteral("Score"), QStringLiteral(" ")},
         QStringLiteral(",,,,trash"),
         3},
        {{0, 40, 60, 20}, {QStringLiteral("Test"), QStringLiteral("Q No"), QStringLiteral("Score"), QStringLiteral(" ")}, QStringLiteral(",,,trash"), 2},
    };
    // A number outside 0 to 2 takes the SAQ layout rather than read past the table.
    const Columns& layout = columns[kind >= 0 && kind <= 2 ? kind : 0];
    // A caller may pass a kind other than the selected one. The segment has to follow before a row
    // is selected, because the review reads its kind from there.
    if (mSegments->SelectedSegment() != kind)
        mSegments->SetSelectedSegment(kind);

    // Held until all cells are in place; otherwise a filled-in MCQ score could reach
    // TestStatsListbox_CellAction as if it had been typed.
    mFilling = true;
    mList->horizontalHeader()->show();
    mList->EmptyAllRows();
    mExport->setVisible(kind == 0 || kind == 1);
    mList->setColumnCount(int(layout.headers.size()));
    mList->setHorizontalHeaderLabels(layout.headers);
    int fixed = 0;
    for (int column = 1; column < layout.widths.size(); ++column) {
        mList->setColumnWidth(column, layout.widths.at(column));
        fixed += layout.widths.at(column);
    }
    // All sections are fixed first and column 0 is then set to stretch; the other way round the
    // general call would undo the stretch.
    mList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    mList->SetBuiltInButtonColumns(layout.buttons);
    // Passes the score's column to TestStatsListbox_PreCellTextPaint, which has no access to the
    // layout.
    mList->AllPurposeVariantProperty = layout.scoreColumn;

    // A new QTableWidgetItem is editable by default, so the flags are set without that right; the
    // unscored MCQ paper gets it back further down.
    const auto cell = [](const QString& text, bool right) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    // After a database error there is no record set, and the list stays empty.
    if (auto tests = TestStatistics::TestsOfKind(kind)) {
        // The rows are added before the model is silenced, so the view still learns of them; only
        // the cell changes that follow go unannounced.
        mList->setRowCount(tests->RecordCount());
        // Years of tests are thousands of rows: the cells are set without a change signal
        // each (nothing reads the list before it is whole), and the list drawn once at the
        // end; the texts of a score or time are made once each.
        const QSignalBlocker quiet(mList->model());
        QHash<qint64, QString> times;
        QHash<double, QString> scores;
        const int dateColumn = tests->ColumnIndex(QStringLiteral("TestDateTime"));
        const int idColumn = tests->ColumnIndex(QStringLiteral("Test_ID"));
        const int countColumn = tests->ColumnIndex(QStringLiteral("QuestionCount"));
        const int timeColumn = tests->ColumnIndex(QStringLiteral("TimePerQuestion"));
        const int scoreColumn = tests->ColumnIndex(QStringLiteral("Score"));
        int row = 0;
        for (tests->MoveFirst(); !tests->EndOfFile(); tests->MoveNext(), ++row) {
            mList->setItem(row, 0, cell(tests->Field(dateColumn).toString(), false));
            // The id goes with the row, so it still fits after a deletion has shifted the row
            // numbers.
            mList->SetRowTag(row, tests->Field(idColumn).toLongLong());
            mList->setItem(row, 1, cell(QString::number(tests->Field(countColumn).toLongLong()), true));
            // A concept test has no time, and its column 2 holds the score instead.
            if (kind != 2) {
                const qint64 seconds = tests->Field(timeColumn).toLongLong();
                auto time = times.constFind(seconds);
                if (time == times.constEnd())
                    time = times.insert(seconds, Module_Global::SecsToTimeString(seconds, false, true));
                mList->setItem(row, 2, cell(*time, true));
            }
            if (layout.scoreColumn >= 0) {
                const double score = tests->Field(scoreColumn).toDouble();
                // -1 is a marker stored as such, not a computed score, so comparing it exactly is
                // sound. Only MCQ papers use it, and their cell invites the user to type a score.
                const bool unscored = kind == 1 && score == -1;
                QString text;
                if (unscored) {
                    text = QStringLiteral("edit");
                } else {
                    auto known = scores.constFind(score);
                    if (known == scores.constEnd())
                        known = scores.insert(score, Module_Global::PercentText(score));
                    text = *known;
                }
                QTableWidgetItem* scoreCell = cell(text, true);
                // The unrounded score is kept beside the text, so the colour is chosen by the
                // value and not by the rounded percentage.
                scoreCell->setData(Qt::UserRole, score);
                if (unscored)
                    scoreCell->setFlags(scoreCell->flags() | Qt::ItemIsEditable);
                mList->setItem(row, layout.scoreColumn, scoreCell);
            }
            mList->setItem(row, int(layout.headers.size()) - 1, cell(QString(), false));
        }
        // The silenced model has told the view nothing about its cells, so the repaint is asked
        // for here.
        mList->viewport()->update();
    }
    mFilling = false;
    // The newest test is reviewed; a kind without tests asks for none rather than keep
    // showing a test of another kind.
    if (mList->rowCount() > 0)
        mList->selectRow(mList->rowCount() - 1);
    else
        RefreshTestStatsAutoFocusHTMLViewer();
    ReloadTestStatsChart(kind);
}

// Loads the selected test's review and keeps its rows. It also repaints the chart, whose ring
// follows the selection.
void cc_TestStatistics::RefreshTestStatsAutoFocusHTMLViewer()
{
    const int row = SelectedStatisticsRow(*mList);
    if (row < 0) {
        Module_Web::ShowMessage(*mViewer, QStringLiteral("<p>Select a test from the list on the left to view it</p>"));
        // Without a selection no rows may stay behind, or the export would still find the test
        // shown before.
        mTestRowSet.reset();
        mChart->update();
        return;
    }
    const int kind = mSegments->SelectedSegment();
    std::unique_ptr<Sqlite::RecordSet> rows = TestStatistics::ReviewRows(kind, mList->RowTag(row).toLongLong());
    // The page is built while this function still owns the rows; they move to mTestRowSet
    // afterwards. Both may be without rows after a database error, so the export has to check the
    // member.
    const QString page = TestStatistics::ReviewPage(kind, rows.get());
    // TestStatsAutoFocusHTMLViewer_PostDocComplete recognises the review by this name, so the two
    // must agree.
    Module_Web::LoadInAppData(*mViewer, page, QStringLiteral("TempTestStats.html"));
    mTestRowSet = std::move(rows);
    mChart->update();
}

void cc_TestStatistics::ReloadTestStatsChart(int kind)
{
    const std::optional<TestStatistics::ChartSeries> series = TestStatistics::LoadChartSeries(kind);
    // After a database error the chart keeps the series it had.
    if (!series)
        return;
    // The three lists run in parallel, one entry for each point, and have to be replaced together.
    mChart->TestNo = series->TestNo;
    mChart->TestScore = series->TestScore;
    mChart->TestTPQ = series->TestTPQ;
    mChart->update();
}

void cc_TestStatistics::TestStatsAutoFocusHTMLViewer_PostDocComplete()
{
    // The viewer also shows the message for an empty selection, and the script below is meant for
    // the review alone.
    if (!mViewer->CurrentPage(QStringLiteral("TempTestStats.html")))
        return;
    // A paper's review shows its answers without counting them as a test's.
    const int row = SelectedStatisticsRow(*mList);
    // A paper is known only by the page sign in its first cell, so the text there decides which
    // call is made.
    const bool paper = mSegments->SelectedSegment() == 1 && row >= 0 && mList->item(row, 0) &&
                       mList->item(row, 0)->text().contains(QStringLiteral("📄"));
    mViewer->ExecuteJavaScript(paper ? QStringLiteral("endTest(true);") : QStringLiteral("endTest();"));
}

bool cc_TestStatistics::TestStatsListbox_PreCellTextPaint(QPainter& g, const QRect& cell, int row, int column, int x, int)
{
    // The selected row is left to the list, so its text keeps the look of a selection; so is every
    // column but the score's.
    if (row < 0 || row >= mList->rowCount() || row == SelectedStatisticsRow(*mList) || column != mList->AllPurposeVariantProperty.toInt())
        return false;
    const QTableWidgetItem* item = mList->item(row, column);
    if (!item)
        return false;
    // By the raw score: 0.7 is green, 0.6 black, 0.5 red, and the "edit" cell with its -1 grey.
    g.setPen(TestStatistics::ScoreColour(item->data(Qt::UserRole).toDouble()));
    g.setFont(mList->font());
    g.drawText(cell.adjusted(x, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, item->text());
    return true;
}

// Deletes the test and its answers after the user agrees, then updates list, review and chart
// without refilling the list.
void cc_TestStatistics::DeleteTest(int row)
{
    if (row < 0 || row >= mList->rowCount())
        return;
    const qint64 testId = mList->RowTag(row).toLongLong();
    const QString name = mList->item(row, 0) ? mList->item(row, 0)->text() : QString();
    if (!Module_Global::ShowCustomDialog(QStringLiteral("Delete"), QStringLiteral("Delete the test of ") + name + QStringLiteral("?"),
                                         QStringLiteral("Its score and the answers given in it are removed for good."), true, false,
                                         QString()))
        return;
    try {
        Sqlite::Connection& database = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
        // Both deletes belong to one transaction, so that a failure between them does not leave
        // answers without their test.
        Sqlite::Transaction transaction(database);
        database.Execute(QStringLiteral("DELETE FROM ud.UserDataMyTests WHERE Test_ID = ?"), {testId});
        database.Execute(QStringLiteral("DELETE FROM ud.UserDataTestRecords WHERE Test_fID = ?"), {testId});
        transaction.Commit();
    } catch (const DatabaseError&) {
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    // Asked before the row goes, because removing it shifts the rows below and may move the
    // current one.
    const bool wasSelected = SelectedStatisticsRow(*mList) == row;
    mList->removeRow(row);
    if (wasSelected) {
        // Nothing is selected after the test under review went.
        mList->clearSelection();
        // If clearing the selection has already refreshed the review, mTestRowSet is empty by now
        // and the message need not be loaded again.
        if (mTestRowSet)
            RefreshTestStatsAutoFocusHTMLViewer();
    }
    // Reloaded whichever row was deleted: one test fewer can change the run length and shifts
    // later tests between runs.
    ReloadTestStatsChart(mSegments->SelectedSegment());
}

// Called for a cell change outside a refill, so it first makes sure that the cell is an MCQ score.
void cc_TestStatistics::TestStatsListbox_CellAction(int row, int column)
{
    if (mSegments->SelectedSegment() != 1 || column != 3 || row < 0 || row >= mList->rowCount() || !mList->item(row, column))
        return;
    // "50", "50.0%" and "0.5" all give 0.5. Anything that is no score from 0 to 100 % is refused
    // before the database is touched.
    const std::optional<double> score = TestStatistics::TypedScore(mList->item(row, column)->text());
    if (!score) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Invalid value. Please enter in format like '50.0%' or '0.5'."));
        return;
    }
    try {
        Sqlite::Connection& database = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
        database.Execute(QStringLiteral("UPDATE ud.UserDataMyTests SET Score = ? WHERE Test_ID = ?"), {*score, mList->RowTag(row)});
    } catch (const DatabaseError& error) {
        Platform::TheDialogs().MessageBox(QStringLiteral("An error occurred updating the database. ") + error.Message());
        return;
    }
    // The paper now counts in its run's mean: if the run's other scored test has 0.6 and 0.8 was
    // typed, the point rises from 0.6 to 0.7.
    ReloadTestStatsChart(mSegments->SelectedSegment());
}

void cc_TestStatistics::ExportTestButton_PostClick()
{
    const int segment = mSegments->SelectedSegment();
    // Concept tests have no text export; the button is hidden for them as well.
    if (segment != 0 && segment != 1)
        return;
    const int row = SelectedStatisticsRow(*mList);
    // Needs both the rows of the review and the selected row, whose text supplies the date for the
    // file name.
    if (!mTestRowSet || row < 0 || !mList->item(row, 0)) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Select a test from the list to export it."));
        return;
    }
    const QString name = TestStatistics::ExportName(segment == 0 ? QStringLiteral("SAQ Test ") : QStringLiteral("MCQ Test "),
                                                    mList->item(row, 0)->text());
    // Exports the rows already read for the review, so file and page come from the same reading of
    // the test.
    Module_FileManagement::ExportTextToFile(TestStatistics::ExportText(*mTestRowSet, TestStatistics::KindTest(segment)), QString(),
                                            name + QStringLiteral(".txt"), true);
}

void cc_TestStatistics::ChangeFontSize(const QString& factor) { mViewer->ExecuteJavaScript(ListPageFrame::FontSizeScript(factor)); }
