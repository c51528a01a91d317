/*
 * Builds the month picker and turns the user's choice into one answer for the button. Two dates
 * drive it: mActiveDate is the highlighted day and mSelectedDate the first of the month on show.
 * The arrows, the menus and Today change these and call Update, which sets the menus and day cells
 * to match. A day, Clear, Cancel, Escape or closing the window leads to Answer, which sends only
 * the first result. The year range must be set before GetDate, since a rebuilt year menu waits for
 * Update to select its row.
 */
#include "calendar/ui/win_DatePicker.h"

#include "calendar/ui/CalendarNavButton.h"
#include "calendar/ui/DatePickerNavButton.h"
#include "calendar/Module_Calendar.h"
#include "controls/ProgramPopupMenu.h"
#include "app/GuardedCall.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

QFont GenevaFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("Geneva"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QPushButton* PushButton(QWidget* parent, const char* name, const QString& caption, const QRect& box)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(box);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Monday to Sunday; the exact colours of the design (the first and last differ slightly).
struct Weekday { const char* text; int left; QRgb colour; };
const Weekday kWeekdays[] = {{"M", 13, 0x2100FF}, {"T", 40, 0x4750FF}, {"W", 67, 0x4750FF}, {"T", 94, 0x4750FF},
                             {"F", 121, 0x4750FF}, {"S", 148, 0xFF0000}, {"S", 175, 0xFF0002}};

} // namespace

// The button is the Qt parent, so the picker is deleted with it at the latest; the pop-up flag
// still makes it a window of its own, placed in screen coordinates.
win_DatePicker::win_DatePicker(CalendarNavButton* button) : QWidget(button, Qt::Popup), mButton(button)
{
    setObjectName(QStringLiteral("win_DatePicker"));
    setWindowTitle(QStringLiteral("Choose a Date"));
    setFixedSize(213, 255);

    mPagePanel = new QStackedWidget(this);
    mPagePanel->setObjectName(QStringLiteral("CalPagePanel"));
    mPagePanel->setGeometry(0, 0, 213, 255);
    auto* page = new QWidget(mPagePanel);
    mPagePanel->addWidget(page);
    mPagePanel->setCurrentIndex(0);

    mCancel = PushButton(page, "CancelButton", QStringLiteral("Cancel"), QRect(119, 226, 80, 20));
    mClear = PushButton(page, "ClearButton", QStringLiteral("Clear"), QRect(14, 226, 80, 20));
    for (int index = 6; index >= 0; --index) {
        const Weekday& weekday = kWeekdays[index];
        auto* label = new QLabel(QString::fromLatin1(weekday.text), page);
        label->setObjectName(QStringLiteral("DayOfWeekLabel"));
        label->setGeometry(weekday.left, 36, 24, 16);
        label->setFont(GenevaFont(10, true));
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(weekday.colour));
        label->setPalette(palette);
        // The slot follows the weekday, not the order of creation, so slot 0 is Monday.
        mDayLabels[static_cast<size_t>(index)] = label;
    }
    mToday = PushButton(page, "CurrentMonthButton", QStringLiteral("Today"), QRect(74, 205, 66, 16));
    mToday->setFont(GenevaFont(10));
    mToday->setToolTip(QStringLiteral("Today"));
    mPrevious = PushButton(page, "PreviousMonthButton", QStringLiteral("<"), QRect(41, 205, 26, 16));
    mPrevious->setToolTip(QStringLiteral("Previous Month"));
    mNext = PushButton(page, "NextMonthButton", QStringLiteral(">"), QRect(147, 205, 26, 16));
    mNext->setToolTip(QStringLiteral("Next Month"));
    for (QPushButton* small : {mPrevious, mNext}) {
        QFont font = small->font();
        font.setPointSize(10);
        small->setFont(font);
    }
    for (int index = CellCount - 1; index >= 0; --index) {
        auto* cell = new DatePickerNavButton(page);
        cell->setObjectName(QStringLiteral("CalendarDateButton"));
        cell->Index = index;
        // Columns lie 27 apart and rows 24 apart, in line with the weekday letters. Index 9 is
        // column 2, row 1: x = 13 + 54 = 67, the left edge of the W, and y = 56 + 24 = 80.
        cell->setGeometry(13 + 27 * (index % 7), 56 + 24 * (index / 7), 24, 22);
        connect(cell, &CanvasButton::PostClick, this,
                [this](CanvasButton* clicked) { RunGuardedCall([&] { CalendarDateButton_PostClick(clicked); }); });
        mCells[static_cast<size_t>(index)] = cell;
    }
    mYearPopup = new ProgramPopupMenu(page);
    mYearPopup->setObjectName(QStringLiteral("YearPopup"));
    mYearPopup->setGeometry(119, 9, 79, 20);
    mYearPopup->setFont(GenevaFont(10));
    mMonthPopup = new ProgramPopupMenu(page);
    mMonthPopup->setObjectName(QStringLiteral("MonthPopup"));
    mMonthPopup->setGeometry(14, 9, 102, 20);
    mMonthPopup->setFont(GenevaFont(10));
    // The year 2000 and the day 1 only carry the month into the name function. Rows must run from
    // January at 0, because Update and MonthPopup_ChangeTriggered convert between row and month by
    // one.
    for (int month = 1; month <= 12; ++month)
        mMonthPopup->addItem(Module_Calendar::MonthOnlyFull(QDate(2000, month, 1)));
    mMonthPopup->SetListIndexOnly(0);

    connect(mCancel, &QPushButton::clicked, this, Guarded([this] { CancelButton_Pressed(); }));
    connect(mClear, &QPushButton::clicked, this, Guarded([this] { ClearButton_Pressed(); }));
    connect(mToday, &QPushButton::clicked, this, Guarded([this] { CurrentMonthButton_Pressed(); }));
    connect(mPrevious, &QPushButton::clicked, this, Guarded([this] { PreviousMonthButton_Pressed(); }));
    connect(mNext, &QPushButton::clicked, this, Guarded([this] { NextMonthButton_Pressed(); }));
    connect(mYearPopup, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int row) { YearPopup_ChangeTriggered(row); }));
    connect(mMonthPopup, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int row) { MonthPopup_ChangeTriggered(row); }));

    // Only these take the focus; the labels and day cells never do.
    QWidget* order[] = {mCancel, mClear, mToday, mPrevious, mNext, mYearPopup, mMonthPopup};
    for (size_t index = 1; index < std::size(order); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);

    // The widest range until the button narrows it.
    mStartYear = 1904;
    mEndYear = 2039;
    LoadYearPopup();
}

void win_DatePicker::SetStartYear(int year)
{
    mStartYear = year;
    LoadYearPopup();
}

void win_DatePicker::SetEndYear(int year)
{
    mEndYear = year;
    LoadYearPopup();
}

// Row r stands for the year mStartYear + r, which Update and YearPopup_ChangeTriggered both rely
// on: in a menu from 2023, row 2 is 2025. An end year before the start year leaves the menu empty.
void win_DatePicker::LoadYearPopup()
{
    // Rebuilding selects rows by itself; that is no choice of the user's. Update selects one.
    const QSignalBlocker quiet(mYearPopup);
    mYearPopup->clear();
    for (int year = mStartYear; year <= mEndYear; ++year)
        mYearPopup->addItem(QString::number(year));
}

void win_DatePicker::GetDate(const QDate& date)
{
    mActiveDate = date;
    // The month on show is held as its first day, so that adding months or years never has to
    // shorten the day, as going from 31 January to February would.
    mSelectedDate = QDate(date.year(), date.month(), 1);
    Update();
    show();
}

// The year is brought into range before the year row, month length and first weekday are worked
// out, since all three depend on it. With years up to 2028, Next from December 2028 makes January
// 2029, which is then shown as January 2028.
void win_DatePicker::Update()
{
    mMonthPopup->SetListIndexOnly(mSelectedDate.month() - 1);
    // The month shown stays inside the years of the menu; the month itself stays.
    if (mSelectedDate.year() < mStartYear)
        mSelectedDate = mSelectedDate.addYears(mStartYear - mSelectedDate.year());
    else if (mSelectedDate.year() > mEndYear)
        mSelectedDate = mSelectedDate.addYears(mEndYear - mSelectedDate.year());
    mYearPopup->SetListIndexOnly(mSelectedDate.year() - mStartYear);

    const int daysInMonth = mSelectedDate.daysInMonth();
    // Monday 1 to Sunday 7: the 1st lies in cell firstWeekday - 1.
    const int firstWeekday = mSelectedDate.dayOfWeek();
    const bool activeMonth = mActiveDate.isValid() && mActiveDate.year() == mSelectedDate.year()
                             && mActiveDate.month() == mSelectedDate.month();
    for (int index = 0; index < CellCount; ++index) {
        DatePickerNavButton* cell = mCells[static_cast<size_t>(index)];
        // In a month of 30 days that begins on a Wednesday, firstWeekday is 3: index 2 gives day
        // 1, index 0 gives -1 and is hidden, and index 31 gives day 30.
        const int day = index + 2 - firstWeekday;
        if (day >= 1 && day <= daysInMonth) {
            cell->CaptionText = QString::number(day);
            cell->setVisible(true);
        } else {
            cell->setVisible(false);
        }
        // Set on hidden cells too, so that a cell highlighted for one month doesn't keep its mark
        // when it returns in another.
        cell->IsHighlighted = activeMonth && day == mActiveDate.day();
        cell->update();
    }
}

void win_DatePicker::PreviousMonthButton_Pressed()
{
    // addMonths crosses the year by itself: January goes back to December of the year before, and
    // Update then applies the range.
    mSelectedDate = mSelectedDate.addMonths(-1);
    Update();
}

void win_DatePicker::NextMonthButton_Pressed()
{
    mSelectedDate = mSelectedDate.addMonths(1);
    Update();
}

void win_DatePicker::CurrentMonthButton_Pressed()
{
    // Today moves the highlight as well as the month but sends no answer; the user still has to
    // click a day.
    mActiveDate = Module_Calendar::TodaysDate().date();
    mSelectedDate = QDate(mActiveDate.year(), mActiveDate.month(), 1);
    Update();
}

void win_DatePicker::YearPopup_ChangeTriggered(int row)
{
    if (row < 0)
        return;
    // The step is the difference between the chosen and the shown year: with a start year of 2023,
    // row 2 and 2028 on show, 2025 - 2028 moves back three years.
    mSelectedDate = mSelectedDate.addYears(mStartYear + row - mSelectedDate.year());
    Update();
}

void win_DatePicker::MonthPopup_ChangeTriggered(int row)
{
    if (row < 0)
        return;
    // The step stays inside the shown year: row 0 while May is on show gives 1 - 5 = -4, which is
    // January.
    mSelectedDate = mSelectedDate.addMonths(row + 1 - mSelectedDate.month());
    Update();
}

void win_DatePicker::CalendarDateButton_PostClick(CanvasButton* cell)
{
    // The caption is the only record of the cell's day. Update writes it for each visible cell,
    // and hidden cells can't be clicked.
    const int day = cell->CaptionText.toInt();
    Answer(Module_Calendar::LocalMidnight(QDate(mSelectedDate.year(), mSelectedDate.month(), day)));
}

void win_DatePicker::ClearButton_Pressed() { Answer(QDateTime::fromSecsSinceEpoch(CalendarNavButton::ClearValue)); }

void win_DatePicker::CancelButton_Pressed() { Answer(QDateTime::fromSecsSinceEpoch(CalendarNavButton::NoChangeValue)); }

void win_DatePicker::Event_Deactivated() { Answer(QDateTime::fromSecsSinceEpoch(CalendarNavButton::NoChangeValue)); }

void win_DatePicker::Answer(const QDateTime& answer)
{
    if (mAnswered)
        return;
    // The flag must be set before SendDate and close. A host that opens another picker while
    // handling the answer calls Event_Deactivated on this one, and close runs closeEvent; either
    // would otherwise send a second answer.
    mAnswered = true;
    if (mButton)
        mButton->SendDate(answer);
    close();
}

void win_DatePicker::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel button's key; Return presses no button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Escape goes through the button's own click, so it takes the same guarded path as the
        // mouse.
        mCancel->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// After a choice mAnswered is already set and this only lets the window go. Otherwise Answer runs
// from here and calls close again, which Qt ignores while a close is under way.
void win_DatePicker::closeEvent(QCloseEvent* event)
{
    // A pop-up closes by itself when the user clicks elsewhere: that is the no-change answer.
    if (!mAnswered)
        RunGuardedCall([this] { Event_Deactivated(); });
    event->accept();
    // The button may still be inside a handler of this window; it goes once that returns.
    deleteLater();
}
