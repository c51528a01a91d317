#include "calendar/ui/CalendarContainerControl.h"

#include "app/Module_Global.h"
#include "calendar/Module_Calendar.h"
#include "controls/BlackOnWhite.h"
#include "controls/EdgeLocks.h"
#include "dashboard/Module_Dashboard.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "studyplan/Module_StudyPlan.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The calendar shows three years from its first week.
constexpr int kCalendarDays = 1092;

// A stored number as SQLite compares it; false for NULL, text and blobs, which no day's id
// lies between.
bool StoredNumber(const QVariant& value, double& number)
{
    const int type = value.typeId();
    if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::Double)
        return false;
    number = value.toDouble();
    return true;
}

// Names each day of `records` (ids `dayIds`, ascending) not named yet with the first span of
// `sql` (name, first day id, number of days; in the plan's order) that holds it.
void ClaimDays(std::vector<CalendarRecord>& records, const std::vector<qint64>& dayIds, QString CalendarRecord::*name,
               const QString& sql)
{
    if (dayIds.empty())
        return;
    const auto spans = Module_Database::SelectRecordset(sql);
    if (!spans)
        return;
    std::vector<bool> named(dayIds.size(), false);
    for (const QVariantList& row : spans->Rows()) {
        double first = 0, length = 0;
        if (!StoredNumber(row.at(1), first) || !StoredNumber(row.at(2), length))
            continue;
        const double last = first + length - 1;
        auto day = std::lower_bound(dayIds.begin(), dayIds.end(), first,
                                    [](qint64 id, double bound) { return double(id) < bound; });
        for (; day != dayIds.end() && double(*day) <= last; ++day) {
            const auto index = static_cast<size_t>(day - dayIds.begin());
            if (!named[index]) {
                named[index] = true;
                records[index].*name = row.at(0).toString();
            }
        }
    }
}
constexpr int kRowHeight = 45;

const QColor kWeekendTint(0xEE, 0xFF, 0xF4);
const QColor kEvenMonthTint(0xFE, 0xFD, 0xD5);
// White at transparency 240 of 255: barely there, so odd months read as plain.
const QColor kOddMonthTint(255, 255, 255, 255 - 240);
const QColor kGrid(0xCC, 0xCC, 0xCC);
const QColor kEventBar(0xCC, 0xDD, 0xEE);
const QColor kRed(0xFF, 0, 0);

QFont CalendarFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    // The design's sizes are pixels: the bars are 12 pixels high.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// One bar: a band 12 high whose top is at `top`, with round caps where the run code says.
void DrawBar(QPainter& g, int runCode, double top, int w)
{
    using namespace CalendarRunCodes;
    g.setPen(Qt::NoPen);
    const bool startCap = runCode == First || runCode == Single || runCode == Exam;
    const bool endCap = runCode == Last || runCode == SecondLast || runCode == Single || runCode == Exam;
    if (startCap)
        g.drawEllipse(QRectF(2, top, 12, 12));
    if (endCap)
        g.drawEllipse(QRectF(w - 14, top, 12, 12));
    const double left = startCap ? 8 : 0;
    const double right = endCap ? w - 8 : w;
    g.drawRect(QRectF(left, top, right - left, 12));
}

// The label of a bar: begun on a run's first day, continued one cell to the left on its
// second day, so a two-day name reads across both cells.
void DrawBarLabel(QPainter& g, const QString& label, int runCode, double baseline, int w)
{
    using namespace CalendarRunCodes;
    if (runCode == First || runCode == Single || runCode == Exam)
        g.drawText(QPointF(5, baseline), label);
    else if (runCode == Second || runCode == SecondLast)
        g.drawText(QPointF(5 - w, baseline), label);
}

// The exam day's label, whole within its capped bar however narrow the cell.
void DrawWholeLabel(QPainter& g, const QString& label, double baseline, int w)
{
    const double left = 5;
    const WholeLabelFit fit = FitWholeLabel(label, w - 4 - left);
    g.save();
    g.setFont(fit.font);
    g.translate(left, baseline);
    g.scale(fit.squeeze, 1);
    g.drawText(QPointF(0, 0), label);
    g.restore();
}

} // namespace

WholeLabelFit FitWholeLabel(const QString& label, double room)
{
    WholeLabelFit fit;
    double width = 0;
    for (int pixelSize = 10; pixelSize >= 8; --pixelSize) {
        fit.font = CalendarFont(pixelSize, true);
        width = QFontMetricsF(fit.font).horizontalAdvance(label);
        if (width <= room)
            return fit;
    }
    fit.squeeze = room > 0 && width > 0 ? room / width : 1.0;
    return fit;
}

// ---- Weeks from the stored plan ----

QString CalendarDayText(const QDate& date)
{
    if (date.day() != 1)
        return QString::number(date.day());
    return date.month() == 1 ? QString::number(date.year()) : Module_Calendar::MonthOnly(date);
}

QColor CalendarTopicColour(int position)
{
    using Module_Global::DistinctColorEnum;
    static const DistinctColorEnum colours[] = {
        DistinctColorEnum::Blue,   DistinctColorEnum::Red,     DistinctColorEnum::Cyan,   DistinctColorEnum::Orange,
        DistinctColorEnum::Purple, DistinctColorEnum::Brown,   DistinctColorEnum::Magenta, DistinctColorEnum::Maroon,
        DistinctColorEnum::Grey,   DistinctColorEnum::Olive};
    if (position < 0)
        return QColor(0, 0, 0);
    return Module_Global::DIstinctColor(colours[position % 10]);
}

std::vector<CalendarWeek> BuildCalendarWeeks(const std::vector<CalendarRecord>& records, const QDate& examDay)
{
    using namespace CalendarRunCodes;
    std::vector<CalendarWeek> weeks;
    weeks.reserve(records.size() / 7 + 1);
    int column = 7;   // 7: the next day opens a new row
    QString previousTopic, previousEvent;
    for (const CalendarRecord& record : records) {
        if (column == 7) {
            weeks.emplace_back();
            column = 0;
        }
        CalendarWeek& week = weeks.back();
        CalendarDay& day = week.days[static_cast<size_t>(column)];
        day.date = record.date;
        day.text = CalendarDayText(record.date);
        if (record.date.day() == 1)
            week.monthColumn = column;

        // The day before lies in this row, or at the end of the row above.
        CalendarDay* before = nullptr;
        if (column > 0)
            before = &week.days[static_cast<size_t>(column - 1)];
        else if (weeks.size() > 1)
            before = &weeks[weeks.size() - 2].days[6];

        day.topic = record.topic;
        if (!SameName(record.topic, previousTopic)) {
            if (before && !before->topic.isEmpty())
                before->topicRun += Last;
            if (!record.topic.isEmpty())
                day.topicRun = First;
            previousTopic = record.topic;
        }
        if (before && before->topicRun == First)
            day.topicRun += Second;

        day.event = record.event;
        if (!SameName(record.event, previousEvent)) {
            if (before && !before->event.isEmpty() && before->eventRun != Exam)
                before->eventRun += Last;
            if (!record.event.isEmpty())
                day.eventRun = First;
            previousEvent = record.event;
        }
        if (before && before->eventRun == First)
            day.eventRun += Second;

        // The runs go on across the exam day by the names the plan gives, not "Written".
        if (examDay.isValid() && record.date == examDay) {
            day.event = QStringLiteral("Written");
            day.eventRun = Exam;
        }
        ++column;
    }
    return weeks;
}

// ---- The list ----

class WeekRowList::Model : public QAbstractTableModel {
public:
    explicit Model(WeekRowList& list) : QAbstractTableModel(&list), mList(list) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : mList.RowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return mList.Week(index.row()).days[static_cast<size_t>(index.column())].text;
    }
    void Reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    WeekRowList& mList;
};

namespace {
class WeekRowDelegate : public QStyledItemDelegate {
public:
    explicit WeekRowDelegate(WeekRowList& list) : QStyledItemDelegate(&list), mList(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        mList.PaintCell(*painter, option.rect.size(), index.row(), index.column());
        painter->restore();
    }

private:
    WeekRowList& mList;
};
} // namespace

WeekRowList::WeekRowList(QWidget* parent) : QTableView(parent), mModel(new Model(*this))
{
    setModel(mModel);
    setItemDelegate(new WeekRowDelegate(*this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void WeekRowList::SetWeeks(std::vector<CalendarWeek> weeks)
{
    mModel->Reset([&] { mWeeks = std::move(weeks); });
    // The scroll range follows the new rows now, not at the next layout, so the host can
    // put the scroll position back at once.
    updateGeometries();
}

int WeekRowList::ScrollPosition() const { return verticalScrollBar()->value(); }

void WeekRowList::SetScrollPosition(int row) { verticalScrollBar()->setValue(row); }

// A click on the calendar does nothing: no row is selected and no host is told.
void WeekRowList::mousePressEvent(QMouseEvent* event) { event->accept(); }
void WeekRowList::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void WeekRowList::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void WeekRowList::PaintCell(QPainter& g, QSize cell, int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column > 6)
        return;
    const CalendarWeek& week = Week(row);
    const CalendarDay& day = week.days[static_cast<size_t>(column)];
    const int w = cell.width(), h = cell.height();

    // Weekends in green; weekdays alternate by month so a month's block reads at a glance.
    if (column >= 5)
        g.fillRect(QRect(0, 0, w, h), kWeekendTint);
    else if (day.date.isValid())
        g.fillRect(QRect(0, 0, w, h), day.date.month() % 2 == 0 ? kEvenMonthTint : kOddMonthTint);

    g.setPen(QPen(kGrid, 1));
    g.drawLine(0, h - 1, w - 1, h - 1);
    if (column != 6)
        g.drawLine(w - 1, 0, w - 1, h - 1);

    // One stepped black line between the old month (above, left) and the new one.
    if (const int q = week.monthColumn; q >= 0) {
        g.setPen(QPen(Qt::black, 1));
        if (column < q)
            g.drawLine(0, h - 1, w - 1, h - 1);
        else if (column > q)
            g.drawLine(0, 0, w - 1, 0);
        else {
            g.drawLine(0, 0, w - 1, 0);
            if (q > 0)
                g.drawLine(0, 0, 0, h - 1);
        }
    }

    g.setRenderHint(QPainter::Antialiasing);
    if (!day.topic.isEmpty()) {
        g.setBrush(TopicColour ? TopicColour(day.topic) : QColor(Qt::black));
        DrawBar(g, day.topicRun, h / 2.0 - 6, w);
        g.setFont(CalendarFont(10, true));
        g.setPen(Qt::white);
        DrawBarLabel(g, day.topic, day.topicRun, h / 2.0 + 4, w);
    }
    if (!day.event.isEmpty()) {
        g.setBrush(day.eventRun == CalendarRunCodes::Exam ? kRed : kEventBar);
        DrawBar(g, day.eventRun, 2.0 * h / 3.0, w);
        g.setFont(CalendarFont(10, true));
        g.setPen(day.eventRun == CalendarRunCodes::Exam ? QColor(Qt::white) : QColor(Qt::black));
        if (day.eventRun == CalendarRunCodes::Exam)
            DrawWholeLabel(g, day.event, 2.0 * h / 3.0 + 10, w);
        else
            DrawBarLabel(g, day.event, day.eventRun, 2.0 * h / 3.0 + 10, w);
    }

    // The date text at the top: a day number at the right, a month or year centred in a tab.
    if (day.text.isEmpty())
        return;
    const bool today = day.date.isValid() && day.date == Module_Calendar::TodaysDate().date();
    const bool dayNumber = day.date.isValid() && day.date.day() != 1;
    if (!dayNumber) {
        g.setFont(CalendarFont(10, true));
        const QRectF tab(0, 1, w - 5, 10);
        g.setBrush(today ? kRed : QColor(Qt::white));
        g.setPen(today ? Qt::NoPen : QPen(kRed, 1));
        g.drawRoundedRect(tab, 5, 5);
        g.setPen(today ? QColor(Qt::white) : kRed);
        const double textWidth = QFontMetricsF(g.font()).horizontalAdvance(day.text);
        g.drawText(QPointF((w - textWidth) / 2 - 2, 10), day.text);
        return;
    }
    if (today) {
        g.setPen(Qt::NoPen);
        g.setBrush(kRed);
        g.drawEllipse(QRectF(w - 16, 0, 13, 13));
        g.setFont(CalendarFont(10, true));
        g.setPen(Qt::white);
        const double textWidth = QFontMetricsF(g.font()).horizontalAdvance(day.text);
        g.drawText(QPointF(w - 10 - textWidth / 2, 10), day.text);
        return;
    }
    g.setFont(CalendarFont(10, false));
    g.setPen(palette().color(QPalette::Text));
    const double textWidth = QFontMetricsF(g.font()).horizontalAdvance(day.text);
    g.drawText(QPointF(w - textWidth - 5, 10), day.text);
}

// ---- The container ----

namespace {
class DaysHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        g.fillRect(rect(), QColor(0xDD, 0, 0));
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::white);
        g.setFont(CalendarFont(18, false));
        static const char* const letters[] = {"M", "T", "W", "T", "F", "S", "S"};
        const double column = width() / 7.0;
        for (int i = 0; i < 7; ++i) {
            const QString letter = QString::fromLatin1(letters[i]);
            const double textWidth = QFontMetricsF(g.font()).horizontalAdvance(letter);
            g.drawText(QPointF(column / 2 + column * i - textWidth / 2, height() / 2.0 + 7), letter);
        }
    }
};

QLabel* TitleLabel(QWidget* parent, const QString& text, Qt::Alignment alignment)
{
    QLabel* label = BlackOnWhite::Label(parent, "", text, alignment);
    QFont font = label->font();
    font.setPointSize(20);
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

CalendarContainerControl::CalendarContainerControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CalendarContainerControl"));
    setFocusPolicy(Qt::NoFocus);
    resize(300, 300);
    auto* locks = new EdgeLocks(*this, QSize(300, 300));
    mMonthLabel = TitleLabel(this, QStringLiteral("Month"), Qt::AlignLeft);
    mMonthLabel->setObjectName(QStringLiteral("MonthLabel"));
    locks->Lock(mMonthLabel, QRect(7, 0, 153, 30), EdgeLocks::Left | EdgeLocks::Top);
    mYearLabel = TitleLabel(this, QStringLiteral("Year"), Qt::AlignRight);
    mYearLabel->setObjectName(QStringLiteral("YearLabel"));
    locks->Lock(mYearLabel, QRect(172, 0, 120, 30), EdgeLocks::Right | EdgeLocks::Top);
    mDaysCanvas = new DaysHeader(this);
    mDaysCanvas->setObjectName(QStringLiteral("DaysCanvas"));
    locks->Lock(mDaysCanvas, QRect(0, 40, 300, 40), EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Top);
    mList = new WeekRowList(this);
    mList->setObjectName(QStringLiteral("CalendarListbox"));
    locks->Lock(mList, QRect(0, 80, 300, 220), EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Top | EdgeLocks::Bottom);
    mList->TopicColour = [this](const QString& topic) { return Event1Color(topic); };
    connect(mList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Scrolled(); });
}

QDate CalendarContainerControl::FirstShownDay()
{
    QDate start = Module_Calendar::FirstDayOfWeek(Module_Calendar::TodaysDate().date());
    if (const QDateTime planStart = Module_StudyPlan::StudyPlanStartDate(); planStart.isValid())
        start = std::min(start, Module_Calendar::FirstDayOfWeek(planStart.date()));
    return start;
}

void CalendarContainerControl::PopulateCalendar()
{
    const int scrollPosition = mList->ScrollPosition();
    const QDateTime exam = Module_Dashboard::WrittenExamDate();
    const qint64 start = Module_Calendar::DateID(FirstShownDay());

    // One record per day: where two topics (or two events) claim one day, the first in the
    // plan's order shows, so a day is never listed twice. The days and the two plans are read
    // as three lists and matched here: two searches of the plans for each of the thousand
    // days cost the dashboard a few milliseconds at every switch home.
    std::vector<CalendarRecord> records;
    std::vector<qint64> dayIds;
    if (const auto days = Module_Database::SelectRecordset(
            QStringLiteral("SELECT Date_ID, SQLDate FROM Calendar WHERE Date_ID >= ? ORDER BY Date_ID LIMIT ?"),
            {start, kCalendarDays})) {
        records.reserve(static_cast<size_t>(days->RecordCount()));
        dayIds.reserve(static_cast<size_t>(days->RecordCount()));
        for (const QVariantList& row : days->Rows()) {
            dayIds.push_back(row.at(0).toLongLong());
            records.push_back({QDate::fromString(row.at(1).toString(), Qt::ISODate), QString(), QString()});
        }
    }
    ClaimDays(records, dayIds, &CalendarRecord::topic,
              QStringLiteral("SELECT StudyTopic, StartDate_ID, Duration FROM ud.UserDataEvent1 WHERE TRUE "
                             "ORDER BY SortIndex, Event1_ID"));
    ClaimDays(records, dayIds, &CalendarRecord::event,
              QStringLiteral("SELECT Event2Name, StartDate_ID, Duration FROM ud.UserDataEvent2 WHERE TRUE ORDER BY Event2_ID"));

    // The topic colours follow the order of Event1_ID; read once for the whole fill.
    mTopicPositions.clear();
    if (const auto topics = Module_Database::SelectRecordset(
            QStringLiteral("SELECT StudyTopic FROM ud.UserDataEvent1 WHERE TRUE ORDER BY Event1_ID"))) {
        int position = 0;
        for (const QVariantList& row : topics->Rows()) {
            const QString key = row.at(0).toString().toCaseFolded();
            if (!mTopicPositions.contains(key))
                mTopicPositions.insert(key, position);
            ++position;
        }
    }

    mList->SetWeeks(BuildCalendarWeeks(records, exam.isValid() ? exam.date() : QDate()));
    mList->SetScrollPosition(scrollPosition);
    Scrolled();
}

QColor CalendarContainerControl::Event1Color(const QString& topic) const
{
    return CalendarTopicColour(mTopicPositions.value(topic.toCaseFolded(), -1));
}

void CalendarContainerControl::Scrolled()
{
    const int row = mList->ScrollPosition();
    LastScrollPosition = row;
    if (row < 0 || row >= mList->RowCount())
        return;
    // The week's Sunday names it; a last week cut short by the end of the table is named
    // by its last day.
    const CalendarWeek& week = mList->Week(row);
    for (int column = 6; column >= 0; --column) {
        const QDate date = week.days[static_cast<size_t>(column)].date;
        if (!date.isValid())
            continue;
        mMonthLabel->setText(Module_Calendar::MonthOnlyFull(date));
        mYearLabel->setText(QString::number(date.year()));
        return;
    }
}
