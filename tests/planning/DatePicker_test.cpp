// The month picker and the calendar button: the grid of a month, the year range, moving
// between months and years, the four endings with the one answer each sends, where the
// picker opens, and the colours of the day cells and of the button.

#include "PlanningTestSupport.h"

#include "calendar/ui/CalendarNavButton.h"
#include "calendar/ui/DatePickerNavButton.h"
#include "calendar/Module_Calendar.h"
#include "calendar/ui/win_DatePicker.h"
#include "controls/ProgramPopupMenu.h"
#include "themes/Module_Themes.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

using Module_Navigation::ButtonStates;

using PlanningTest::Click;

// The button sits on a small host window, and each date it sends is collected in answers. Tests
// work the picker and then count and compare what arrived, so a missing answer shows up as well as
// a doubled one.
class DatePickerTest : public PlanningTest::Fixture {
protected:
    void SetUp() override
    {
        PlanningTest::Fixture::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        // The host owns the button through Qt's parent link, so the plain pointer is valid only
        // until TearDown resets the host.
        button = new CalendarNavButton(host.get());
        button->move(251, 85);
        host->show();
        QObject::connect(button, &CalendarNavButton::ReceivedDate,
                         [this](CalendarNavButton*, const QDateTime& date) { answers.append(date); });
    }
    void TearDown() override
    {
        host.reset();
        PlanningTest::Fixture::TearDown();
    }
    // Opens the picker through the button, so that its answers reach the list. The reference lasts
    // only as long as that picker: a closed one is deleted by the event loop, and a new call gives
    // another object.
    win_DatePicker& Open(const QDate& date)
    {
        button->SetupDatePicker(Module_Calendar::LocalMidnight(date));
        return *button->DatePicker();
    }
    // Numbers shown in cells first..last, and every other cell hidden.
    static std::vector<int> Shown(const win_DatePicker& picker)
    {
        std::vector<int> cells;
        // Asks for visibility relative to the picker, because some tests fill a picker without
        // showing it and isVisible() would then be false for each cell. Hidden cells become 0, a
        // number no day has.
        for (int index = 0; index < win_DatePicker::CellCount; ++index)
            cells.push_back(picker.CalendarDateButton(index)->isVisibleTo(&const_cast<win_DatePicker&>(picker))
                                ? picker.CalendarDateButton(index)->CaptionText.toInt()
                                : 0);
        return cells;
    }
    // Gives the first highlighted cell, or -1 when the active date is not in the month shown.
    static int Highlighted(const win_DatePicker& picker)
    {
        for (int index = 0; index < win_DatePicker::CellCount; ++index)
            if (picker.CalendarDateButton(index)->IsHighlighted)
                return index;
        return -1;
    }

    std::unique_ptr<QWidget> host;
    CalendarNavButton* button = nullptr;
    QList<QDateTime> answers;
};

TEST_F(DatePickerTest, EachMonthFillsTheGridFromItsWeekdayOn)
{
    // Weeks start on Monday, so firstCell is 0 for Monday and 6 for Sunday, and day d lands in
    // cell firstCell + d - 1. A 31-day month from a Sunday ends in cell 36, the reason for a grid
    // of 37. February of 2000 has 29 days but that of 2100 only 28, as a century year is a leap
    // year only when 400 divides it.
    struct Case { QDate month; int firstCell; int days; };
    const Case cases[] = {
        {QDate(2023, 10, 1), 6, 31},  // a Sunday: the 31st lands in the last cell
        {QDate(2023, 9, 1), 4, 30},   // a Friday
        {QDate(2021, 2, 1), 0, 28},   // a Monday
        {QDate(2024, 2, 1), 3, 29},   {QDate(2000, 2, 1), 1, 29}, {QDate(2100, 2, 1), 0, 28},
        {QDate(2023, 2, 1), 2, 28},
    };
    for (const Case& c : cases) {
        win_DatePicker picker(button);
        // The range is widened before GetDate, because a date past the last year would be moved
        // into that year and the 2100 case would show another month.
        picker.SetStartYear(1990);
        picker.SetEndYear(2110);
        picker.GetDate(c.month);
        std::vector<int> expected(win_DatePicker::CellCount, 0);
        for (int day = 1; day <= c.days; ++day)
            expected[static_cast<size_t>(c.firstCell + day - 1)] = day;
        EXPECT_EQ(Shown(picker), expected) << c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(Highlighted(picker), c.firstCell);
        picker.close();
    }
}

TEST_F(DatePickerTest, TheYearsRunFromTheEarlierOfLastYearAndTheDateToFourYearsAhead)
{
    SetToday(QDate(2024, 6, 20));
    struct Case { QDate date; int first; int last; QDate shown; int highlighted; };
    // With today in 2024 the list ends at 2028 and starts at 2023, or at the date's own year if
    // that is earlier, as for 2019. The highlighted cell follows from the weekday of the 1st: May
    // 2019 starts on a Wednesday, cell 2, so the 10th is cell 2 + 9 = 11.
    const Case cases[] = {
        {QDate(2019, 5, 10), 2019, 2028, QDate(2019, 5, 1), 11},
        {QDate(2024, 3, 10), 2023, 2028, QDate(2024, 3, 1), 13},
        // Beyond the range: the same month of the last year, with nothing highlighted.
        {QDate(2031, 6, 1), 2023, 2028, QDate(2028, 6, 1), -1},
    };
    for (const Case& c : cases) {
        win_DatePicker& picker = Open(c.date);
        EXPECT_EQ(picker.YearPopup()->count(), c.last - c.first + 1);
        EXPECT_EQ(picker.YearPopup()->itemText(0), QString::number(c.first));
        EXPECT_EQ(picker.SelectedMonth(), c.shown);
        EXPECT_EQ(picker.YearPopup()->currentText(), QString::number(c.shown.year()));
        EXPECT_EQ(picker.MonthPopup()->currentIndex(), c.shown.month() - 1);
        EXPECT_EQ(Highlighted(picker), c.highlighted);
        EXPECT_TRUE(picker.windowFlags().testFlag(Qt::Popup));
        EXPECT_EQ(picker.parentWidget(), button);
        picker.CancelButton()->click();
    }
    // Three pickers were cancelled, and each sent one answer.
    EXPECT_EQ(answers.size(), 3);
}

TEST_F(DatePickerTest, MovingBetweenMonthsAndYearsStaysInsideTheRange)
{
    SetToday(QDate(2024, 6, 20));
    win_DatePicker& picker = Open(QDate(2024, 3, 15));
    ASSERT_EQ(picker.StartYear(), 2023);
    ASSERT_EQ(picker.EndYear(), 2028);
    // March 2024 starts on a Friday, cell 4, so the 15th is cell 4 + 14 = 18. Moving on and back
    // changes only the month shown; the active date stays, which is why the highlight goes and
    // returns.
    EXPECT_EQ(Highlighted(picker), 18);
    picker.NextMonthButton()->click();
    EXPECT_EQ(picker.SelectedMonth(), QDate(2024, 4, 1));
    EXPECT_EQ(Highlighted(picker), -1);
    picker.PreviousMonthButton()->click();
    EXPECT_EQ(Highlighted(picker), 18);

    const std::tuple<QDate, bool, QDate> steps[] = {
        {QDate(2023, 1, 1), false, QDate(2023, 12, 1)},  // "<" at the start wraps within the year
        {QDate(2028, 12, 1), true, QDate(2028, 1, 1)},   // ">" at the end likewise
        {QDate(2025, 12, 1), true, QDate(2026, 1, 1)},
    };
    for (const auto& [from, next, to] : steps) {
        // List positions count from the first year, 2023, checked above. The start month is set
        // through the two lists, so the step also relies on them and the selected month staying in
        // agreement.
        picker.YearPopup()->setCurrentIndex(from.year() - 2023);
        picker.MonthPopup()->setCurrentIndex(from.month() - 1);
        ASSERT_EQ(picker.SelectedMonth(), from);
        (next ? picker.NextMonthButton() : picker.PreviousMonthButton())->click();
        EXPECT_EQ(picker.SelectedMonth(), to);
        EXPECT_EQ(picker.YearPopup()->currentText(), QString::number(to.year()));
        EXPECT_EQ(picker.MonthPopup()->currentIndex(), to.month() - 1);
    }
    // "Today" shows this month with today highlighted, and sends nothing.
    picker.CurrentMonthButton()->click();
    EXPECT_EQ(picker.SelectedMonth(), QDate(2024, 6, 1));
    EXPECT_EQ(picker.ActiveDate(), QDate(2024, 6, 20));
    // June 2024 starts on a Saturday, cell 5, which puts the 20th in cell 24. Reading the caption
    // checks that the highlight and the number belong together.
    EXPECT_EQ(picker.CalendarDateButton(Highlighted(picker))->CaptionText, QStringLiteral("20"));
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(DatePickerTest, FourEndingsEachAnswerOnceAndClose)
{
    // A value of -1 in seconds marks the ending that picks a real day. The others expect the two
    // special answers: 0 for clear and 1 for no change.
    struct Ending { const char* name; std::function<void(win_DatePicker&)> act; qint64 seconds; };
    const Ending endings[] = {
        {"a day", [](win_DatePicker& p) { Click(p.CalendarDateButton(12), QPoint(5, 5)); }, -1},
        {"Clear", [](win_DatePicker& p) { p.ClearButton()->click(); }, 0},
        {"Cancel", [](win_DatePicker& p) { p.CancelButton()->click(); }, 1},
        {"Escape",
         [](win_DatePicker& p) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&p, &escape);
         },
         1},
        {"a click elsewhere",
         [](win_DatePicker& p) {
             // The point lies above and to the left of the picker's own area. An open Qt popup
             // receives such outside presses itself, so the event is sent straight to it.
             QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-30, -30), p.mapToGlobal(QPointF(-30, -30)), Qt::LeftButton,
                                 Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(&p, &outside);
         },
         1},
    };
    for (const Ending& ending : endings) {
        answers.clear();
        // August 2025: the 1st is a Friday (cell 4), so cell 12 shows the 9th.
        QPointer<win_DatePicker> picker = &Open(QDate(2025, 8, 20));
        ASSERT_TRUE(picker->isVisible());
        // Return presses no button.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(picker, &enter);
        ASSERT_TRUE(answers.isEmpty()) << ending.name;
        ending.act(*picker);
        ASSERT_EQ(answers.size(), 1) << ending.name;
        if (ending.seconds < 0)
            EXPECT_EQ(answers[0], QDateTime(QDate(2025, 8, 9), QTime(0, 0))) << ending.name;
        else
            EXPECT_EQ(answers[0].toSecsSinceEpoch(), ending.seconds) << ending.name;
        // Closed, and gone once the event loop has run.
        ASSERT_TRUE(picker);
        EXPECT_FALSE(picker->isVisible()) << ending.name;
        // Runs the pending deferred deletions without a full event loop. The answer count is
        // checked again afterwards, since being destroyed must not send a second answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(picker) << ending.name;
        EXPECT_EQ(answers.size(), 1) << ending.name;
    }
    // A second click on the button while a picker is open: the first answers "no change".
    answers.clear();
    // The first picker is still open when the second is requested. Its answer must be the harmless
    // "no change", because a clear would wipe the stored date.
    QPointer<win_DatePicker> first = &Open(QDate(2025, 8, 20));
    Open(QDate(2025, 8, 20));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(CalendarNavButton::IsNoChange(answers[0]));
    EXPECT_NE(button->DatePicker(), first.data());
}

TEST_F(DatePickerTest, ThePickerOpensUnderTheButtonWithTheRightEdgesAligned)
{
    // The right edges meet: 351 + 25 - 213 = 163, and the top is the button's bottom, 285 + 22 =
    // 307. This form takes plain numbers, so it does not depend on where the window system puts
    // the host.
    EXPECT_EQ(CalendarNavButton::PickerPosition(QPoint(100 + 251, 200 + 85), QSize(25, 22), QSize(213, 255)), QPoint(163, 307));
    win_DatePicker& picker = Open(QDate(2024, 3, 15));
    const QPoint buttonOnScreen = button->mapToGlobal(QPoint(0, 0));
    // Where the window system puts a frame round the picker, the frame takes that place.
    const QMargins frame = picker.windowHandle()->frameMargins();
    EXPECT_EQ(picker.geometry().topLeft() - QPoint(frame.left(), frame.top()),
              QPoint(buttonOnScreen.x() + 25 - 213, buttonOnScreen.y() + 22));
    EXPECT_EQ(picker.size(), QSize(213, 255));
    // The layout of the design.
    EXPECT_EQ(picker.CalendarDateButton(0)->geometry(), QRect(13, 56, 24, 22));
    EXPECT_EQ(picker.CalendarDateButton(6)->pos(), QPoint(175, 56));
    EXPECT_EQ(picker.CalendarDateButton(7)->pos(), QPoint(13, 80));
    EXPECT_EQ(picker.CalendarDateButton(36)->pos(), QPoint(40, 176));
    EXPECT_EQ(picker.DayOfWeekLabel(0)->palette().color(QPalette::WindowText), QColor(0x21, 0x00, 0xFF));
    EXPECT_EQ(picker.DayOfWeekLabel(6)->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x02));
    EXPECT_EQ(picker.CalendarDateButton(3)->focusPolicy(), Qt::NoFocus);
    picker.CancelButton()->click();
}

// The image starts out magenta, so a pixel that the widget leaves unpainted fails the colour
// comparisons instead of passing by chance.
QImage Grab(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

TEST_F(DatePickerTest, DayCellsAndTheButtonDrawTheirStates)
{
    // A local object with the host as parent: it leaves scope before TearDown deletes the host and
    // takes itself off the host's children, so it is destroyed once.
    DatePickerNavButton cell(host.get());
    cell.resize(24, 22);
    cell.CaptionText = QStringLiteral("9");
    struct Look { bool highlighted; ButtonStates state; const char* background; const char* caption; const char* outline; };
    // The highlighted rows have no caption colour here because theirs depends on the theme and is
    // checked below. Pressing a highlighted cell keeps its blue ground and shows only in the
    // outline.
    const Look looks[] = {
        {false, ButtonStates::Normal, "#eeeeee", "#000000", "#999999"},
        {false, ButtonStates::MouseOver, "#eeeeee", "#0000ff", "#0000ff"},
        {false, ButtonStates::Pressed, "#dddddd", "#000000", "#0000ff"},
        {true, ButtonStates::Normal, "#4363d8", nullptr, "#999999"},
        {true, ButtonStates::Pressed, "#4363d8", nullptr, "#0000ff"},
    };
    for (const Look& look : looks) {
        cell.IsHighlighted = look.highlighted;
        cell.ButtonState = look.state;
        const QImage image = Grab(cell);
        EXPECT_EQ(image.pixelColor(4, 4).name(), QLatin1String(look.background));
        EXPECT_EQ(image.pixelColor(12, 0).name(), QLatin1String(look.outline));
        if (look.caption) {
            EXPECT_EQ(cell.SetCaptionColor(look.state).name(), QLatin1String(look.caption));
        }
    }
    // The highlighted day takes the theme's active caption colour, unless that colour would
    // vanish on the blue: Classic's blue gives way to white, Calm's yellow stays.
    struct Caption { const char* theme; const char* colour; };
    for (const Caption& c : {Caption{"Classic", "#ffffff"}, Caption{"Calm", "#ffff33"}, Caption{"RARA", "#ffffff"}}) {
        Module_Themes::CurrentTheme = Module_Themes::ThemeByName(QString::fromLatin1(c.theme));
        EXPECT_EQ(cell.GetActiveCaptionColor().name(), QLatin1String(c.colour)) << c.theme;
    }

    struct ButtonLook { bool enabled; ButtonStates state; const char* background; const char* icon; };
    // The last row pairs a disabled button with the pressed state: being disabled wins, with the
    // white ground and a grey icon.
    const ButtonLook buttonLooks[] = {
        {true, ButtonStates::Normal, "#ffffff", "#222222"},  {true, ButtonStates::MouseOver, "#dddddd", "#0000ff"},
        {true, ButtonStates::Pressed, "#cccccc", "#0000dd"}, {false, ButtonStates::Pressed, "#ffffff", "#cccccc"},
    };
    for (const ButtonLook& look : buttonLooks) {
        button->setEnabled(look.enabled);
        button->ButtonState = look.state;
        const QImage image = Grab(*button);
        EXPECT_EQ(image.pixelColor(1, 11).name(), QLatin1String(look.background));
        EXPECT_EQ(image.pixelColor(0, 11).name(), QStringLiteral("#cccccc"));
        EXPECT_EQ(button->IconColor().name(), QLatin1String(look.icon));
        // Somewhere in the icon area the state's colour shows, and only it or the background.
        bool iconShown = false;
        // The scan starts two pixels in to keep off the outline, which has the same #cccccc as the
        // disabled icon and would otherwise satisfy that case without any icon. One pixel of the
        // exact colour is enough.
        for (int y = 2; y < 20; ++y)
            for (int x = 2; x < 23; ++x)
                iconShown = iconShown || image.pixelColor(x, y).name() == QLatin1String(look.icon);
        EXPECT_TRUE(iconShown) << look.icon;
    }
}

} // namespace
