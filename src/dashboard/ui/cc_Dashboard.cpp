/*
 * Builds and runs the start page: exam date and countdown, open tasks, three charts, calendar,
 * page tiles and a quote. The constructor makes the controls and binds them; Event_Opening then
 * sets the selectors and the exam date once, and InitializeDashboard loads the data blocks. Many
 * reads go through ReportOnce, which leaves a block alone when its tables are absent and keeps one
 * failed block from stopping the next. A ticked task fades out on a timer before its row goes; the
 * fading row's index, its grey level and the timer belong together and are reset by EndFade.
 */
#include "dashboard/ui/cc_Dashboard.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Utilities.h"
#include "app/Pictures.h"
#include "dashboard/ui/BarChartHTMLViewer.h"
#include "calendar/ui/CalendarContainerControl.h"
#include "calendar/ui/CalendarNavButton.h"
#include "calendar/Module_Calendar.h"
#include "controls/AddNavButton.h"
#include "controls/BlackOnWhite.h"
#include "controls/EdgeLocks.h"
#include "controls/EditableListBox.h"
#include "controls/GraphCanvas.h"
#include "controls/IconCaptionNavButton.h"
#include "controls/IconNavButton.h"
#include "controls/TitleNavButton.h"
#include "dashboard/ui/DashboardCharts.h"
#include "dashboard/Module_Dashboard.h"
#include "dashboard/Module_Tasks.h"
#include "dashboard/StudyReminders.h"
#include "dashboard/ui/TasksWindow.h"
#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"
#include "controls/SegmentedButton.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "themes/Module_Themes.h"
#include "themes/ThemeClass.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>

namespace {

using E = EdgeLocks::Edge;
using Module_Navigation::PageEnum;

// The page number is cast to PageEnum on a click and does not follow the order of the tiles: the
// eighth leads to 14, the ninth to 12. The icon is a function, so the picture is fetched when the
// tile is made and not during static initialisation.
struct Tile {
    const char* caption;
    const QImage* (*icon)();
    int page;
};

// The order here is the order on the page from the top, and also the start of the tab order.
const Tile kTiles[cc_Dashboard::TileCount] = {
    {"Learning Objectives", &iconLO, 1},   {"Short Answer Questions", &iconSAQ2, 2}, {"Multiple Choice Questions", &iconMCQ, 3},
    {"Vivas", &iconviva, 4},               {"My Resources", &iconmyresources, 5},   {"Study Notes", &iconstudynotes, 6},
    {"Study Plan", &iconstudyplan, 7},     {"Tutors Corner", &icontutor, 14},       {"Paper Analysis", &iconpaperanalysis, 12},
    {"Account Settings", &iconaccountsettings, 15},
};

using BlackOnWhite::Label;

// A canvas the page paints itself.
class PaintedCanvas : public QWidget {
public:
    // The functions passed in capture the page. That holds because the canvas is a child of the
    // page and goes with it.
    PaintedCanvas(QWidget* parent, const char* name, std::function<void(QPainter&)> paint)
        : QWidget(parent), mPaint(std::move(paint))
    {
        setObjectName(QString::fromLatin1(name));
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        RunGuardedCall([&] { mPaint(g); });
    }

private:
    std::function<void(QPainter&)> mPaint;
};

// The themed background of the title and quote strips.
void StripBackground(QPainter& g, const QWidget& canvas)
{
    // A picture theme repeats its picture along the strip, a colour theme fills it with the title
    // colour, and without a theme it is black.
    const auto theme = Module_Themes::CurrentTheme;
    if (theme && theme->IsPictureTheme) {
        Module_Global::DrawRepeatingPicture(g, theme->GetCatBtnPic(false), 150);
        return;
    }
    g.fillRect(canvas.rect(), theme ? theme->GetTitleHeaderColor() : QColor(0, 0, 0));
}

// The strips' text; picture themes' pictures are made for white text.
QColor StripText()
{
    const auto theme = Module_Themes::CurrentTheme;
    // White also serves when there is no theme, since StripBackground then fills with black.
    return theme && !theme->IsPictureTheme ? cc_Dashboard::StripTextColour(theme->GetTitleHeaderColor()) : QColor(0xFF, 0xFF, 0xFF);
}

// Three segments of 65 make up the 195 that both selectors are given in CreateControls. No segment
// is selected (-1) until Event_Opening applies the stored choice.
SegmentedButton* Selector(QWidget* parent, const char* name, const QStringList& captions)
{
    auto* selector = new SegmentedButton(parent);
    selector->setObjectName(QString::fromLatin1(name));
    selector->SetSegments(captions, 65);
    selector->SetSelectedSegment(-1);
    return selector;
}

// The segment a stored chart choice names; 0 for a text that is no number.
int StoredSegment(const QString& stored) { return static_cast<int>(stored.trimmed().toLongLong()); }

qint64 TodayKey() { return Module_Calendar::DateID(Clock::Now()); }

} // namespace

// The handlers need the controls, so they are bound second. The data blocks wait for
// InitializeDashboard, apart from the time-to-exam chart, which CreateControls already starts.
cc_Dashboard::cc_Dashboard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Dashboard"));
    resize(DesignWidth, DesignHeight);
    CreateControls();
    BindHandlers();
    mTasks->Open();
}

cc_Dashboard::~cc_Dashboard() = default;

// With today at 200, a task due on 199 is bold red, one due on 200 bold black and one due on 201
// plain black. There is no style for completed tasks, as this list loads only open ones.
cc_Dashboard::TaskStyle cc_Dashboard::TaskNameStyle(qint64 due, qint64 today)
{
    if (due < today)
        return {true, QColor(0xFF, 0x00, 0x00)};
    return {due == today, QColor(0x00, 0x00, 0x00)};
}

// An index outside the table gives -1, which the click handler takes as nowhere to go.
int cc_Dashboard::TilePage(int index) { return index >= 0 && index < TileCount ? kTiles[index].page : -1; }

IconCaptionNavButton* cc_Dashboard::DashboardIconCaptionCanvasButton(int index) const
{
    return index >= 0 && index < TileCount ? mTiles[static_cast<size_t>(index)] : nullptr;
}

// Makes each control once, at its place in the design size, with the edges it is tied to. The
// widths of the progress chart and calendar and the heights of the tiles are only starting values,
// which ResizeDashboard replaces.
void cc_Dashboard::CreateControls()
{
    mLocks = new EdgeLocks(*this, QSize(DesignWidth, DesignHeight));
    const int LT = E::Left | E::Top;

    // The time-to-exam chart is made and started first: it draws in the render process, so its
    // page comes (and its bars start growing) while the rest of the page is made and filled.
    mTimeToExamFrame = new QFrame(this);
    mTimeToExamFrame->setObjectName(QStringLiteral("TimeToExamRoundRectangle"));
    mTimeToExamFrame->setStyleSheet(QStringLiteral("QFrame#TimeToExamRoundRectangle { background: #FFFFFF; border: 1px solid #CCCCCC; }"));
    mLocks->Lock(mTimeToExamFrame, QRect(10, 435, 330, 180), E::Left | E::Bottom);
    mTimeToExam = new BarChartHTMLViewer(mTimeToExamFrame);
    mTimeToExam->setObjectName(QStringLiteral("TimeToExamChartHTMLViewer"));
    (new EdgeLocks(*mTimeToExamFrame, QSize(330, 180)))->Lock(mTimeToExam, QRect(5, 5, 320, 170), LT | E::Right | E::Bottom);
    // The date goes in before the reload, so that the first drawing already has it. This is also
    // the page's first call of Holds and so the one that reads the table lists.
    mTimeToExam->ExamDate = Holds({"ud.UserDataGlobal"}) ? Module_Dashboard::WrittenExamDate() : QDateTime();
    ReloadTimeToExamChart();

    mTitle = new PaintedCanvas(this, "TitleCanvas", [this](QPainter& g) { PaintTitle(g); });
    mLocks->Lock(mTitle, QRect(0, 0, 1180, 75), LT | E::Right);
    mLogo = new TitleNavButton(mTitle);
    mLogo->setObjectName(QStringLiteral("TitleLogoButton"));
    // The logo is a child of the strip, so the position counts from the strip's corner: 15 above,
    // 45 of logo and 15 below fill its height of 75.
    mLogo->setGeometry(15, 15, 45, 45);
    mLogo->setFocusPolicy(Qt::NoFocus);

    mExamDateLabel = Label(this, "DashboardExamDateLabel", QStringLiteral("Written Exam"), Qt::AlignRight);
    mLocks->Lock(mExamDateLabel, QRect(8, 85, 88, 22), LT);
    mExamDateField = new QLineEdit(this);
    mExamDateField->setObjectName(QStringLiteral("WrittenExamDateTextField"));
    // The field only displays. A new date comes in through the calendar button and
    // ExamDateCalendarNavButton_ReceivedDate.
    mExamDateField->setReadOnly(true);
    mExamDateField->setAlignment(Qt::AlignCenter);
    mExamDateField->setPlaceholderText(QStringLiteral("Not Set"));
    mExamDateField->setFocusPolicy(Qt::NoFocus);
    BlackOnWhite::Apply(mExamDateField);
    mLocks->Lock(mExamDateField, QRect(98, 85, 154, 22), LT);
    mExamDateButton = new CalendarNavButton(this);
    mExamDateButton->setObjectName(QStringLiteral("ExamDateCalendarNavButton"));
    mLocks->Lock(mExamDateButton, QRect(251, 85, 25, 22), LT);
    mDaysToExam = Label(this, "DaysToExamLabel", QString(), Qt::AlignHCenter);
    mLocks->Lock(mDaysToExam, QRect(78, 107, 194, 25), LT);

    mTasksLabel = Label(this, "DashboardTasksLabel", QStringLiteral("Tasks"), Qt::AlignLeft);
    mLocks->Lock(mTasksLabel, QRect(14, 119, 55, 20), LT);
    mTaskAdd = new AddNavButton(this);
    mTaskAdd->setObjectName(QStringLiteral("TaskAddNavButton"));
    mTaskAdd->setToolTip(QStringLiteral("Add new task"));
    mLocks->Lock(mTaskAdd, QRect(288, 119, 22, 22), LT);
    mTaskExpand = new IconNavButton(this);
    mTaskExpand->setObjectName(QStringLiteral("TaskExpandNavButton"));
    mTaskExpand->setToolTip(QStringLiteral("Expand task list"));
    mTaskExpand->IconMask = iconexpand();
    mLocks->Lock(mTaskExpand, QRect(315, 119, 25, 22), LT);
    mTasks = new EditableListBox(this);
    mTasks->setObjectName(QStringLiteral("TasksListbox"));
    mTasks->setColumnCount(3);
    mTasks->EditableColumns = QStringLiteral("1");
    // The third entry puts the trash button in column 2, the column that
    // TasksListbox_ButtonCellClicked checks for.
    mTasks->SetBuiltInButtonColumns(QStringLiteral(",,trash"));
    mTasks->horizontalHeader()->hide();
    mTasks->verticalHeader()->hide();
    mTasks->setSelectionMode(QAbstractItemView::SingleSelection);
    mTasks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTasks->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mTasks->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    mTasks->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    mTasks->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    mTasks->setColumnWidth(0, 20);
    mTasks->setColumnWidth(2, 20);
    mLocks->Lock(mTasks, QRect(10, 141, 330, 60), LT | E::Bottom);
    mTaskTimer = new QTimer(this);
    mTaskTimer->setObjectName(QStringLiteral("TaskListboxTimer"));
    // Sets only the pace; a tick in the list starts the timer. A fade takes 50 steps, from 0 to
    // 250 by fives, so about 200 milliseconds at the least.
    mTaskTimer->setInterval(4);

    // These captions stand in until Event_Opening puts the category names in their place.
    mTopicSelector = Selector(this, "TopicChartSegmentedButton", {QStringLiteral("Cat1"), QStringLiteral("Cat2"), QStringLiteral("Cat3")});
    mLocks->Lock(mTopicSelector, QRect(78, 213, 195, 24), E::Left | E::Bottom);
    mTopicChart = new BarChartCanvas(this);
    mTopicChart->setObjectName(QStringLiteral("TopicChartCanvas"));
    // The page paints this canvas and the progress chart from its own eventFilter.
    mTopicChart->installEventFilter(this);
    mLocks->Lock(mTopicChart, QRect(8, 247, 330, 180), E::Left | E::Bottom);

    mProgressSelector = Selector(this, "ProgressChartSegmentedButton", {QStringLiteral("LOs"), QStringLiteral("SAQs"), QStringLiteral("MCQs")});
    mLocks->Lock(mProgressSelector, QRect(391, 85, 195, 24), LT);
    mProgressChart = new BarChartCanvas(this);
    mProgressChart->setObjectName(QStringLiteral("ProgressChartCanvas"));
    mProgressChart->installEventFilter(this);
    mLocks->Lock(mProgressChart, QRect(350, 119, 290, 496), LT | E::Bottom);

    mCalendar = new CalendarContainerControl(this);
    mCalendar->setObjectName(QStringLiteral("DashboardCalendarContainerControl"));
    mCalendar->setFocusPolicy(Qt::NoFocus);
    mLocks->Lock(mCalendar, QRect(650, 79, 280, 536), LT | E::Bottom);

    for (int index = 0; index < TileCount; ++index) {
        auto* tile = new IconCaptionNavButton(this);
        tile->setObjectName(QStringLiteral("DashboardIconCaptionCanvasButton"));
        tile->Index = index;
        tile->CaptionText = QString::fromLatin1(kTiles[index].caption);
        tile->IconMask = kTiles[index].icon();
        tile->setFocusPolicy(Qt::StrongFocus);
        // Tiles start 40 apart, so the last one (index 9) has its top at 85 + 40 * 9 = 445.
        // ResizeDashboard then spreads them over the height there is.
        mLocks->Lock(tile, QRect(940, 85 + 40 * index, 230, 40), E::Top | E::Right);
        mTiles[static_cast<size_t>(index)] = tile;
    }

    mQuotes = new PaintedCanvas(this, "QuotesCanvas", [this](QPainter& g) { PaintQuote(g); });
    mLocks->Lock(mQuotes, QRect(0, 625, 1180, 35), E::Left | E::Right | E::Bottom);

    // Tiles first, then the exam-date button, the task controls and the selectors.
    QWidget* order[] = {mTiles[0], mTiles[1], mTiles[2], mTiles[3], mTiles[4], mTiles[5], mTiles[6], mTiles[7], mTiles[8],
                        mTiles[9], mExamDateButton, mTaskAdd, mTaskExpand, mTasks, mTopicSelector, mProgressSelector};
    // Each step links a widget to the one before it in the array. The tiles are listed there one
    // by one, so a change of TileCount has to be carried over by hand.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Handlers that read or write data run inside guarded calls, because an exception must not pass
// through Qt's signal delivery.
void cc_Dashboard::BindHandlers()
{
    for (IconCaptionNavButton* tile : mTiles)
        connect(tile, &CanvasButton::PostClick, this,
                [this](CanvasButton* clicked) { RunGuardedCall([&] { DashboardIconCaptionCanvasButton_PostClick(clicked); }); });
    connect(mExamDateButton, &CanvasButton::PostClick, this, [this](CanvasButton*) { RunGuardedCall([this] { ExamDateCalendarNavButton_PostClick(); }); });
    connect(mExamDateButton, &CalendarNavButton::ReceivedDate, this, [this](CalendarNavButton*, const QDateTime& date) {
        RunGuardedCall([&] { ExamDateCalendarNavButton_ReceivedDate(date); });
    });
    connect(mTaskExpand, &CanvasButton::PostClick, this, [this](CanvasButton*) { RunGuardedCall([this] { TaskExpandNavButton_PostClick(); }); });
    connect(mLogo, &CanvasButton::PostClick, this, [this](CanvasButton*) { RunGuardedCall([this] { TitleLogoButton_PostClick(); }); });
    connect(mTaskAdd, &CanvasButton::PostClick, this, [this](CanvasButton*) { RunGuardedCall([this] { TaskAddNavButton_PostClick(); }); });
    connect(mTasks, &EditableListBox::CellAction, this,
            [this](int row, int column) { RunGuardedCall([&] { TasksListbox_CellAction(row, column); }); });
    connect(mTasks, &EditableListBox::ButtonCellClicked, this,
            [this](int row, int column) { RunGuardedCall([&] { TasksListbox_ButtonCellClicked(row, column); }); });
    // A tick is a cell action of the check-box column.
    connect(mTasks, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The code fills check boxes with the list's signals blocked, so a change of column 0 that
        // arrives here is a tick by the user. New code that sets such cells has to block the
        // signals too.
        if (item->column() == 0 && !mTasks->signalsBlocked())
            RunGuardedCall([&] { TasksListbox_CellAction(item->row(), 0); });
    });
    // A newly added task has an empty name, so this hint shows in its editor until something is
    // typed.
    connect(mTasks, &EditableListBox::CellFocusReceived, this, [this](int row, int column) {
        if (QLineEdit* editor = mTasks->CellEditor(row, column); editor && column == 1)
            editor->setPlaceholderText(QStringLiteral("New Task"));
    });
    // The name shows how the task stands against its due day; the check box and the trash
    // button are the list's own.
    mTasks->PreCellTextPaint = [this](QPainter& g, const QRect& cell, int row, int column, int x, int) {
        if (row < 0 || row >= mTasks->rowCount() || column != 1)
            return false;
        const QString text = mTasks->item(row, column) ? mTasks->item(row, column)->text() : QString();
        QFont font = mTasks->font();
        QColor colour;
        // The fading row takes the grey of the current timer step. Its due day no longer matters,
        // so the bold and red styles are passed over.
        if (row == mTaskListboxCellRow) {
            colour = mTaskListboxColor;
        } else {
            const TaskStyle style = TaskNameStyle(mTasks->CellTag(row, 1).toLongLong(), TodayKey());
            font.setBold(style.bold);
            colour = style.colour;
        }
        // Font, pen and clip are put back afterwards, so that they do not carry over into cells
        // drawn later with the same painter.
        g.save();
        g.setFont(font);
        g.setPen(colour);
        const QRect room(x, 0, cell.width() - x - 2, cell.height());
        g.setClipRect(cell);
        g.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, room.width()));
        g.restore();
        return true;
    };
    connect(mTaskTimer, &QTimer::timeout, this, [this] { RunGuardedCall([this] { TaskListboxTimer_Action(); }); });
    connect(mTopicSelector, &SegmentedButton::Pressed, this, GuardedInt([this](int segment) { TopicChartSegmentedButton_Pressed(segment); }));
    connect(mProgressSelector, &SegmentedButton::Pressed, this,
            GuardedInt([this](int segment) { ProgressChartSegmentedButton_Pressed(segment); }));
}

// Draws the two charts in place of their canvases: returning true ends the paint event here, so
// the canvas's own paintEvent does not run. Other events take their normal way.
bool cc_Dashboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && (watched == mTopicChart || watched == mProgressChart)) {
        auto* chart = static_cast<BarChartCanvas*>(watched);
        // Qt allows painting on a widget only during its paint event. This filter runs while that
        // event is being delivered, so a painter may be opened on the canvas.
        QPainter g(chart);
        RunGuardedCall([&] {
            if (chart == mTopicChart)
                DashboardCharts::PaintTopic(g, *chart, chart->width(), chart->height());
            else
                DashboardCharts::PaintProgress(g, *chart, chart->width(), chart->height());
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void cc_Dashboard::showEvent(QShowEvent* event)
{
    // The opening step runs once the main window has embedded the page.
    if (!mOpened)
        RunGuardedCall([this] { Event_Opening(); });
    QWidget::showEvent(event);
}

void cc_Dashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeDashboard();
}

// ---- The page ----

void cc_Dashboard::Event_Opening()
{
    // Set before the work, so an error further down does not make the next show run the opening
    // again. InitializeDashboard tests the same flag, and whichever of it and showEvent comes
    // first does the opening.
    mOpened = true;
    QStringList shortNames;
    // If the table is absent or the read fails, the names stay empty and the selector keeps the
    // captions it has.
    ReportOnce({"Categories"}, [&] {
        const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")
                              ->Select(QStringLiteral("SELECT CategoryShortName FROM Categories WHERE TRUE ORDER BY CategoryOrder"));
        for (const QVariantList& row : rows->Rows())
            shortNames.append(row.at(0).toString());
    });
    // The larger of the two counts decides. With three segments and the names A and B the captions
    // become A, B and Cat3; with five names there are five segments.
    QStringList captions;
    for (int i = 0; i < std::max<int>(mTopicSelector->SegmentCount(), shortNames.size()); ++i)
        captions.append(i < shortNames.size() ? shortNames[i] : mTopicSelector->SegmentCaption(i));
    mTopicSelector->SetSegments(captions, 63);
    // Long category names widen their segments, as far as the chart is wide.
    mTopicSelector->FitSegmentsToCaptions(mTopicChart->width());
    // Its fitted width is kept from here on; every layout puts it back over its chart.
    mLocks->Keep(mTopicSelector);
    PlaceSelectorsOverCharts();
    // The stored choice is applied after the segments have been set, so that it falls on the final
    // set.
    mTopicSelector->SetSelectedSegment(StoredSegment(Module_Dashboard::TopicChartType()));
    mProgressSelector->SetSelectedSegment(StoredSegment(Module_Dashboard::ProgressChartType()));
    UpdateWrittenExamDate(Holds({"ud.UserDataGlobal"}) ? Module_Dashboard::WrittenExamDate() : QDateTime());
}

// Opens the page first if no show has done so, because the chart selectors and captions are set
// there. The blocks are then loaded one after the other, the tasks last.
void cc_Dashboard::InitializeDashboard()
{
    if (!mOpened)
        Event_Opening();
    ReloadProgressChart();
    ReloadTimeToExamChart();
    ReloadTopicChart();
    RefillCalendar();
    LoadInspirationalQuotes();
    const QDate monday = Module_Calendar::FirstDayOfWeek(Module_Calendar::TodaysDate().date());
    // The rows searched here are those RefillCalendar has just made, so the search has to come
    // after it. The view moves to the row whose first day is the first day of this week; if no row
    // matches, the scroll position stays.
    WeekRowList* weeks = mCalendar->CalendarListbox();
    for (int row = 0; row < weeks->RowCount(); ++row)
        if (weeks->Week(row).days[0].date == monday) {
            weeks->SetScrollPosition(row);
            mCalendar->Scrolled();
            break;
        }
    RefreshTasksListbox();
}

// Centres each selector over its chart with a gap of 10. A chart at 8, 247 that is 330 wide and a
// selector of 195 by 24 give x = 67 + 8 = 75, the half pixel being cut off, and y = 247 - 24 - 10
// = 213. It reads the charts' geometry, so it must run after they have been moved or resized.
void cc_Dashboard::PlaceSelectorsOverCharts()
{
    const auto centreOver = [](SegmentedButton* selector, QWidget* chart) {
        selector->move(static_cast<int>((chart->width() - selector->width()) / 2.0) + chart->x(), chart->y() - selector->height() - 10);
    };
    centreOver(mTopicSelector, mTopicChart);
    centreOver(mProgressSelector, mProgressChart);
}

// Shares the width between the progress chart and the calendar, then the height among the tiles.
// It starts from the left edges of the chart and the first tile, and the selectors are placed in
// between because they depend on the new chart width.
void cc_Dashboard::ResizeDashboard()
{
    // A resize can arrive before the controls exist, and then there is nothing to lay out.
    if (!mProgressChart || !mTiles[0])
        return;
    const double C = mProgressChart->x(), T = mTiles[0]->x();
    // With the chart at 350 and the tiles at 940 this is (930 - 350 - 10) / 2 = 285: the chart
    // ends at 635, the calendar runs from 645 to 930, and gaps of 10 remain on both sides of it.
    const double h = ((T - 10) - C - 10) / 2;
    mProgressChart->resize(static_cast<int>(h), mProgressChart->height());
    mCalendar->setGeometry(static_cast<int>(C + h + 10), mCalendar->y(), static_cast<int>(h), mCalendar->height());
    // A page opened before it had its size (at a start) would otherwise keep the topic
    // selector where that size put it, inside its chart.
    PlaceSelectorsOverCharts();
    const double H = height(), B = mTiles[0]->y();
    // The count is the divisor below, so zero ends the method here, with the charts and selectors
    // already placed.
    const int N = mTiles[0]->SetCount();
    if (N <= 0)
        return;
    // 45 pixels stay free at the bottom, where the quote strip takes 35. A height of 660 with the
    // first tile at 85 and ten tiles gives (660 - 45 - 85) / 10 = 53 for each.
    const double s = (H - 45 - B) / N;
    for (int i = 0; i < N && i < TileCount; ++i) {
        IconCaptionNavButton* tile = mTiles[static_cast<size_t>(i)];
        // Each top is worked out from the first tile and not from the one above, so cut-off
        // fractions do not add up. With s at 53.4 the tile of index 3 starts at 85 + 160.2, cut to
        // 245; adding up whole heights of 53 would give 244.
        const int top = i == 0 ? tile->y() : static_cast<int>(B + i * s);
        tile->setGeometry(tile->x(), top, tile->width(), static_cast<int>(s));
    }
    // The last tile takes the rest, so the column ends exactly 45 above the bottom whatever the
    // casts have cut off.
    IconCaptionNavButton* last = mTiles[static_cast<size_t>(std::min(N, TileCount) - 1)];
    last->resize(last->width(), static_cast<int>(H - 45 - last->y()));
}

void cc_Dashboard::DashboardIconCaptionCanvasButton_PostClick(CanvasButton* tile)
{
    // A null tile is treated like an index out of range: both give -1 and no page change.
    const int page = TilePage(tile ? tile->Index : -1);
    if (page < 0)
        return;
    // Queued: this page goes once the click has ended.
    PageNavigation::GoToPage(static_cast<PageEnum>(page), true);
}

// ---- Exam date ----

void cc_Dashboard::ExamDateCalendarNavButton_PostClick()
{
    const QDateTime exam = Module_Dashboard::WrittenExamDate();
    mExamDateButton->SetupDatePicker(exam.isValid() ? exam : Module_Calendar::TodaysDate());
}

// Two values are messages and not dates: 1 second after the epoch leaves everything as it is, and
// 0 clears the exam date. Other values are stored through DateOnly.
void cc_Dashboard::ExamDateCalendarNavButton_ReceivedDate(const QDateTime& date)
{
    const qint64 seconds = date.toSecsSinceEpoch();
    if (seconds == 1)
        return;
    Module_Dashboard::SetWrittenExamDate(seconds == 0 ? QDateTime() : Module_Calendar::DateOnly(date));
    RefillCalendar();
}

// Keeps the date field, the countdown and the time-to-exam chart in step. An invalid date empties
// the first two and is still handed to the chart, which would otherwise keep the old one.
void cc_Dashboard::UpdateWrittenExamDate(const QDateTime& date)
{
    if (!date.isValid()) {
        mExamDateField->clear();
        mDaysToExam->clear();
    } else {
        mExamDateField->setText(Module_Calendar::CustomDate(date));
        const qint64 days = Module_Calendar::DaysFromToday(date);
        QFont font = mDaysToExam->font();
        QPalette palette = mDaysToExam->palette();
        // From the exam day on, at 0 days or fewer, the countdown is bold, red and 16 points;
        // before that it is plain black in the application's font size. Both looks are set in
        // full, because the label keeps the font and palette of the date shown before.
        font.setBold(days <= 0);
        font.setPointSize(days <= 0 ? 16 : QFont().pointSize());
        palette.setColor(QPalette::WindowText, days <= 0 ? QColor(0xFF, 0, 0) : QColor(0, 0, 0));
        mDaysToExam->setFont(font);
        mDaysToExam->setPalette(palette);
        mDaysToExam->setText(Module_Dashboard::CountdownText(days));
    }
    mTimeToExam->ExamDate = date;
    mTimeToExam->Reload();
}

// ---- Charts, quote ----

bool cc_Dashboard::Holds(std::initializer_list<const char*> tables)
{
    if (!mTablesRead) {
        // Set before the read, so a failed or impossible read is not tried again: the set stays
        // empty, and later questions that name a table get false. Tables made after this point are
        // not seen either.
        mTablesRead = true;
        // One look at both stores' table lists serves the whole page.
        if (Module_Database::MainDatabase) {
            // One statement covers both stores, so without an attached user store it fails as a
            // whole, and blocks that need only main tables stay empty too.
            try {
                const auto rows = Module_Database::MainDatabase->Select(
                    QStringLiteral("SELECT name FROM main.sqlite_master WHERE type IN ('table', 'view') UNION ALL "
                                   "SELECT 'ud.' || name FROM ud.sqlite_master WHERE type IN ('table', 'view')"));
                for (const QVariantList& row : rows->Rows())
                    mTables.insert(row.at(0).toString().toLower());
            } catch (const DatabaseError& error) {
                Module_ErrorHandling::LogDebugError(QStringLiteral("cc_Dashboard: no user data attached\n") + error.Message());
            }
        }
    }
    for (const char* table : tables)
        if (!mTables.contains(QString::fromLatin1(table).toLower()))
            return false;
    return true;
}

// Database errors end here, so the caller goes on to its next block. Other exceptions pass through
// to the guarded call around the handler.
void cc_Dashboard::ReportOnce(std::initializer_list<const char*> tables, const std::function<void()>& read)
{
    // A store without the block's tables (a bank without that content) leaves it empty.
    if (!Holds(tables))
        return;
    try {
        read();
    } catch (const DatabaseError& error) {
        // A failed read leaves its block as it was, with one report per page.
        if (!mReadFailureReported)
            Module_ErrorHandling::LogReport(error);
        else
            Module_ErrorHandling::LogDebugError(error.Message());
        mReadFailureReported = true;
    }
}

// Needs all four tables. It only checks that they are there and, unlike the chart reloads, catches
// no errors itself.
void cc_Dashboard::RefillCalendar()
{
    if (Holds({"Calendar", "ud.UserDataGlobal", "ud.UserDataEvent1", "ud.UserDataEvent2"}))
        mCalendar->PopulateCalendar();
}

// For an unknown kind the table list is empty, so the check passes and the reload itself turns the
// kind away, keeping the data.
void cc_Dashboard::ReloadProgressChart()
{
    const QString kind = Module_Dashboard::ProgressChartType();
    ReportOnce(DashboardCharts::KindTables(kind), [&] { DashboardCharts::ReloadProgress(*mProgressChart, kind); });
}

// The kind comes from the progress chart's choice and only the category from this chart's own
// selector, so both charts show the same kind of item.
void cc_Dashboard::ReloadTopicChart()
{
    const QString kind = Module_Dashboard::ProgressChartType();
    ReportOnce(DashboardCharts::KindTables(kind),
               [&] { DashboardCharts::ReloadTopic(*mTopicChart, kind, Module_Dashboard::TopicChartType()); });
}

void cc_Dashboard::ReloadTimeToExamChart()
{
    // ReadCounts is given a function for its errors. That function throws the error again inside a
    // ReportOnce without tables, which brings errors met within the counting under the same rule
    // of one report per page.
    ReportOnce({"ud.UserDataLO", "ud.UserDataSAQ", "ud.UserDataMCQ"},
               [this] { mTimeToExam->ReadCounts([this](const DatabaseError& error) { ReportOnce({}, [&] { throw error; }); }); });
    // Outside the ReportOnce, so the chart is also reloaded when the tables are absent or the
    // counts could not be read.
    mTimeToExam->Reload();
}

// The choice is stored first because the reloads read it back from Module_Dashboard. Both charts
// count this kind, so both are reloaded; a change of category needs only the topic chart.
void cc_Dashboard::ProgressChartSegmentedButton_Pressed(int segment)
{
    Module_Dashboard::SetProgressChartType(QString::number(segment));
    ReloadTopicChart();
    ReloadProgressChart();
}

void cc_Dashboard::TopicChartSegmentedButton_Pressed(int segment)
{
    Module_Dashboard::SetTopicChartType(QString::number(segment));
    ReloadTopicChart();
}

void cc_Dashboard::LoadInspirationalQuotes()
{
    // The index is drawn from 0 to the count less one, so 0 to 39 for 40 quotes. An empty list
    // would make the upper end -1, which is why the draw is skipped then.
    ReportOnce({"InspirationalQuotes"}, [this] {
        const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")
                              ->Select(QStringLiteral("SELECT Quote FROM InspirationalQuotes ORDER BY Quote_ID"));
        for (const QVariantList& row : rows->Rows())
            InspirationalQuotes.append(row.at(0).toString());
        // An empty table leaves the strip without a quote.
        if (!InspirationalQuotes.isEmpty())
            SelectedQuote = InspirationalQuotes[static_cast<qsizetype>(Clock::RandomBetween(0, InspirationalQuotes.size() - 1))];
    });
    mQuotes->update();
}

// White is preferred, not merely the better of the two: it stays as long as its contrast reaches
// 3. On a white strip the ratio is 1, so the text becomes nearly black.
QColor cc_Dashboard::StripTextColour(const QColor& background)
{
    const QColor white(0xFF, 0xFF, 0xFF);
    return Module_Global::ContrastRatio(white, background) >= 3.0 ? white : QColor(0x11, 0x11, 0x11);
}

void cc_Dashboard::PaintTitle(QPainter& g)
{
    StripBackground(g, *mTitle);
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(36);
    g.setFont(font);
    g.setPen(StripText());
    const int ascent = static_cast<int>(QFontMetricsF(font).ascent());
    const QString name = Module_Global::ActiveApp ? Module_Global::ActiveApp->Name : QString();
    // The name starts 15 to the right of the logo, which ends at 60. The baseline centres the
    // ascent: in a strip 75 high with an ascent of 35 it lies at (75 + 35) / 2 = 55, leaving 20
    // above and 20 below.
    g.drawText(QPointF(75, (mTitle->height() + ascent) / 2.0), name);
}

void cc_Dashboard::PaintQuote(QPainter& g)
{
    StripBackground(g, *mQuotes);
    Module_Navigation::CentreWrapText(g, mQuotes->width(), mQuotes->height(), SelectedQuote, 12, StripText(), false, 5);
}

// ---- Tasks ----

void cc_Dashboard::RefreshTasksListbox()
{
    // Stays null if the table is absent or the read fails. A query that finds no open tasks still
    // gives a record set, and then the list is emptied.
    std::unique_ptr<Sqlite::RecordSet> rows;
    ReportOnce({"ud.UserDataTasks"}, [&] {
        // A task whose Completed is NULL counts as open.
        rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")
                   ->Select(QStringLiteral("SELECT Task_ID, TaskName, ") + QStringLiteral("DueDate_ID, UUID ")
                            + QStringLiteral("FROM ud.UserDataTasks WHERE IFNULL(Completed, 0) < 1 ") + QStringLiteral("ORDER BY Task_ID"));
    });
    // A failed read keeps the rows shown.
    if (!rows)
        return;
    // A reload ends any fade: its row index would name another task now.
    EndFade(false);
    // Holds to the end of the method, so that setting the new check boxes is not taken for ticks,
    // which would write to the store and start a fade.
    const QSignalBlocker quiet(mTasks);
    mTasks->EmptyAllRows();
    // SetTaskRow fills rows but does not add them, so they have to exist before the loop.
    mTasks->setRowCount(rows->RecordCount());
    int row = 0;
    // The fields come in the order of the SELECT: id, name, due day, UUID. SetTaskRow takes the
    // UUID before the name.
    for (const QVariantList& record : rows->Rows())
        SetTaskRow(row++, record.at(0).toLongLong(), record.at(3).toString(), record.at(1).toString(), record.at(2).toLongLong());
}

// Fills a row that must already exist, while the caller holds the list's signals blocked. The due
// day key is a tag of the name cell, since this list has no date column and the name's colour
// depends on it.
void cc_Dashboard::SetTaskRow(int row, qint64 taskId, const QString& uuid, const QString& name, qint64 dueDayKey)
{
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    check->setCheckState(Qt::Unchecked);
    mTasks->setItem(row, 0, check);
    mTasks->SetRowTag(row, taskId);
    mTasks->SetCellTag(row, 0, uuid);
    mTasks->setItem(row, 1, new QTableWidgetItem(name));
    mTasks->SetCellTag(row, 1, dueDayKey);
    mTasks->setItem(row, 2, new QTableWidgetItem);
}

void cc_Dashboard::TaskAddNavButton_PostClick()
{
    const auto task = Module_Tasks::AddTask(TodayKey() + 7, QStringLiteral("cc_Dashboard.TaskAddNavButton.PostClick"));
    if (!task)
        return;
    // A fading row is removed before the row count is taken; if it went later, the new task would
    // move up and its index would be wrong.
    EndFade(true);
    const int row = mTasks->rowCount();
    {
        // The block ends before the editor is opened below, because the signals of the focus and
        // of the finished edit have to get through.
        const QSignalBlocker quiet(mTasks);
        mTasks->setRowCount(row + 1);
        SetTaskRow(row, task->taskId, task->uuid, QString(), task->dueDayKey);
    }
    mTasks->setCurrentCell(row, 1);
    mTasks->editItem(mTasks->item(row, 1));
}

// Reads the new value from the cell and the task's id and UUID from the tags SetTaskRow has set.
// Rows out of range and the trash column are ignored.
void cc_Dashboard::TasksListbox_CellAction(int row, int column)
{
    if (row < 0 || row >= mTasks->rowCount() || (column != 0 && column != 1))
        return;
    const qint64 id = mTasks->RowTag(row).toLongLong();
    const QString key = mTasks->CellTag(row, 0).toString();
    bool written = false;
    if (column == 1) {
        const QString name = mTasks->item(row, 1) ? mTasks->item(row, 1)->text() : QString();
        written = Module_Tasks::UpdateTask(id, key, Module_Tasks::TaskColumn::TaskName, name);
    } else {
        const bool done = mTasks->item(row, 0) && mTasks->item(row, 0)->checkState() == Qt::Checked;
        if (done) {
            mTaskListboxCellRow = row;
            mTaskTimer->start();
        }
        written = Module_Tasks::UpdateTask(id, key, Module_Tasks::TaskColumn::Completed, done ? 1 : 0);
    }
    // Not stored, so nothing went to the other computer either.
    if (!written)
        Platform::TheDialogs().MessageBox(QStringLiteral("Unable to update ud.UserDataTasks\ncc_Dashboard.TasksListbox.CellAction"));
}

void cc_Dashboard::TasksListbox_ButtonCellClicked(int row, int column)
{
    if (column != 2 || row < 0 || row >= mTasks->rowCount())
        return;
    // The store comes first: if the deletion is refused, the rows and a running fade stay as they
    // are.
    if (!Module_Tasks::DeleteTask(mTasks->RowTag(row).toLongLong(), mTasks->CellTag(row, 0).toString(),
                                  QStringLiteral("cc_Dashboard.TasksListbox.MouseUp")))
        return;
    // A fade ends with any change of the list, so its row index never names another task.
    if (row == mTaskListboxCellRow) {
        // The clicked row is the fading one, so the fade only stops here and the row is removed
        // once, by the last line.
        EndFade(false);
    } else {
        // The index is saved because EndFade resets it. If row 2 is fading and row 5 is clicked,
        // row 2 goes first and the clicked task moves up to row 4; if row 7 is fading, it stays at
        // row 5.
        const int fading = mTaskListboxCellRow;
        EndFade(true);
        if (fading >= 0 && fading < row)
            --row;
    }
    mTasks->removeRow(row);
}

// Each step raises the three colour parts by 5, from black towards light grey. At 250 the row is
// removed, which also keeps the value within the 255 that QColor accepts.
void cc_Dashboard::TaskListboxTimer_Action()
{
    if (mTaskListboxCellRow < 0)
        return;
    mTaskListboxCounter += 5;
    mTaskListboxColor = QColor(mTaskListboxCounter, mTaskListboxCounter, mTaskListboxCounter);
    // Nothing is drawn here; the repaint makes the list's paint hook pick up the new colour for
    // the fading row.
    mTasks->viewport()->update();
    if (mTaskListboxCounter >= 250)
        EndFade(true);
}

// Brings timer, row index and counter back to rest together, so the next fade starts from black.
// Pass true to remove the faded row, and false where the caller replaces the rows or removes that
// row itself. With no fade running the index is -1 and no row is removed.
void cc_Dashboard::EndFade(bool removeRow)
{
    if (removeRow && mTaskListboxCellRow >= 0 && mTaskListboxCellRow < mTasks->rowCount())
        mTasks->removeRow(mTaskListboxCellRow);
    mTaskTimer->stop();
    mTaskListboxCellRow = -1;
    mTaskListboxCounter = 0;
}

void cc_Dashboard::TaskExpandNavButton_PostClick() { OpenTasksWindow(); }

namespace {
// The one tasks window; it outlives the page that opened it, as a window of the program.
QPointer<TasksWindow> gTasksWindow;
}

void cc_Dashboard::OpenTasksWindow()
{
    // Closing the old window emits its Closing signal, so its last changes reach the page before a
    // new window is made. Qt deletes it later on, and by then the pointer already names the new
    // window.
    if (gTasksWindow)
        gTasksWindow->close();
    QWidget* mainWindow = PageNavigation::MainWindowWidget();
    auto* window = new TasksWindow(mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (mainWindow) {
        const QRect frame = mainWindow->geometry();
        // A main window 1200 wide with its left edge at 100 puts a window of 600 at 100 + 300 =
        // 400.
        window->move(frame.left() + (frame.width() - window->width()) / 2, frame.top() + (frame.height() - window->height()) / 2);
    }
    // The page's open tasks show the window's changes; a page not on show loads them when shown.
    connect(window, &TasksWindow::Closing, this, [this] {
        // The page is the context of this connection, so the connection ends with the page, even
        // if the tasks window stays open longer.
        if (Module_Navigation::mSelectedPrimaryLayout == this)
            RunGuardedCall([this] { RefreshTasksListbox(); });
    });
    gTasksWindow = window;
    window->show();
}

// ---- Title logo ----

void cc_Dashboard::TitleLogoButton_PostClick() { PlayRandomPhrase(); }

// Only the Animation result leads on to another page; with other results the page stays.
void cc_Dashboard::PlayRandomPhrase()
{
    if (StudyReminders::PlayRandomPhrase() == StudyReminders::Diversion::Animation)
        LoadMatrix();
}

// The page is the context of the one-second timer, so if it is destroyed in the meantime the
// switch does not happen.
void cc_Dashboard::LoadMatrix()
{
    // The switch replaces this page, so it goes through the queued navigation.
    QTimer::singleShot(1000, this, [] { PageNavigation::GoToPage(Module_Navigation::PageEnum::Animation, true); });
}
