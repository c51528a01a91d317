/*
 * Lets the user choose a start date, total hours and days of study, then fix the plan and edit its
 * topics and other events. Handlers write through Module_StudyPlan's setters or in a synchronised
 * commit of their own, after which the lists are rebuilt from the database or patched in place.
 * Row and cell tags carry what the texts cannot (UUIDs, event IDs, categories, offsets, day keys),
 * and later edits read them back. Controls must exist before handlers are bound, and handlers
 * before the lists open. Whether the plan is set decides which half of the page can be used.
 */
#include "studyplan/ui/cc_StudyPlan.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "bridge/Module_Web_Bridge.h"
#include "calendar/ui/CalendarContainerControl.h"
#include "calendar/ui/CalendarNavButton.h"
#include "calendar/Module_Calendar.h"
#include "controls/BlackOnWhite.h"
#include "controls/EdgeLocks.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/HomeNavButton.h"
#include "controls/ReorderEditableListBox.h"
#include "controls/RollbackTextField.h"
#include "controls/UpDownArrows.h"
#include "app/GuardedCall.h"
#include "platform/Dialogs.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "studyplan/Module_StudyPlan.h"
#include "sync/Module_Synchronisation.h"
#include "themes/Module_Fonts.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>

namespace {

using namespace Module_StudyPlan;
using E = EdgeLocks::Edge;

// Both names carry the ud. prefix, which keeps them apart from the plain Event1 table that
// ResetStudyPlan copies its template topics from.
const QString kTopicTable = QStringLiteral("ud.UserDataEvent1");
const QString kEventTable = QStringLiteral("ud.UserDataEvent2");

// Fetches the connection anew at each call, so no handler keeps a reference to it beyond its own
// run.
Sqlite::Connection& Main() { return *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase"); }

// The whole number a field's text begins with; 0 for none.
qint64 WholeNumber(const QString& text)
{
    // Converting a double outside the integer's range is undefined in C++, so only magnitudes
    // below 1e15 are converted. NaN fails the comparison as well and gives 0. Within the range the
    // fraction is cut off, not rounded: 12.9 gives 12.
    const double number = Module_Global::LeadingNumber(text);
    return std::fabs(number) < 1e15 ? static_cast<qint64>(number) : 0;
}

using BlackOnWhite::Label;
using Module_Synchronisation::LogOrNote;

// The Qt parent owns the field, as it does the controls from the other makers below, so nothing on
// this page deletes one.
QLineEdit* ReadOnlyField(QWidget* parent, const char* name, Qt::Alignment alignment)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    // Shown values: a click may select them for copying, but Tab passes them by.
    field->setFocusPolicy(Qt::ClickFocus);
    field->setAlignment(alignment);
    BlackOnWhite::Apply(field);
    return field;
}

// With `digits` of 4 the pattern lets the user type nothing or up to 9999, and an empty text later
// reads as 0 through WholeNumber. A `digits` of 0 leaves out the validator: hours per day needs a
// decimal point, which a digits-only pattern would refuse.
RollbackTextField* NumberField(QWidget* parent, const char* name, int digits)
{
    auto* field = new RollbackTextField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAlignment(Qt::AlignRight);
    BlackOnWhite::Apply(field);
    // At most that many digits; no letters.
    if (digits > 0)
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), field));
    return field;
}

QPushButton* PushButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // An auto-default button inside a dialog answers the Enter key; switched off, Enter in one of
    // the number fields cannot press a button by accident.
    button->setAutoDefault(false);
    return button;
}

UpDownArrows* Arrows(QWidget* parent, const char* name, const QString& tooltip)
{
    auto* arrows = new UpDownArrows(parent);
    arrows->setObjectName(QString::fromLatin1(name));
    arrows->setToolTip(tooltip);
    return arrows;
}

// Gives both lists the same four columns (name, start date, duration, trash), so the handlers can
// rely on one set of column numbers. `editable` lists the columns that take typing: "0" for the
// topics, whose dates are changed with the arrows, and "0,1,2" for the other events.
template <typename List>
List* ListBox(QWidget* parent, const char* name, const QString& firstHeading, const QString& editable)
{
    auto* list = new List(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setColumnCount(4);
    list->setHorizontalHeaderLabels({firstHeading, QStringLiteral("Start Date"), QStringLiteral("Duration"), QStringLiteral(" ")});
    list->EditableColumns = editable;
    list->SetBuiltInButtonColumns(QStringLiteral(",,,trash"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView* header = list->horizontalHeader();
    // Only the name column stretches. The other three are fixed at 100 + 80 + 20 = 200 pixels, so
    // the name gets whatever the list has beyond that.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    // Row order carries meaning here (the plan's order, or the event ID), so the headings neither
    // show a sort nor take clicks.
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    list->setColumnWidth(1, 100);
    list->setColumnWidth(2, 80);
    list->setColumnWidth(3, 20);
    return list;
}

// The lists read best in a monospaced font, when one of these is installed.
bool UseListFont(EditableListBox& list)
{
    // The first installed name wins, and the list keeps its point size. When neither font is there
    // the answer is false, and the PostOpen handlers then align the date columns to the left
    // instead of the right.
    for (const QString& name : {QStringLiteral("Andale Mono"), QStringLiteral("Courier New")}) {
        if (!Module_Fonts::FontAvailable(name))
            continue;
        QFont font(name);
        font.setPointSize(list.font().pointSize());
        list.setFont(font);
        return true;
    }
    return false;
}

// Writes a cell's text, making the item first where the table has none yet. The default `tag` is
// invalid and leaves the cell's present tag alone; the refused-date branch of
// Event2Listbox_CellAction relies on this to rewrite the text without losing the day key.
void SetCell(EditableListBox& list, int row, int column, const QString& text, const QVariant& tag = {})
{
    QTableWidgetItem* cell = list.item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        list.setItem(row, column, cell);
    }
    cell->setText(text);
    if (tag.isValid())
        list.SetCellTag(row, column, tag);
}

// Alignment is a property of the items, not of the column, so this has to run again after every
// rebuild of the rows. Cells without an item are passed over.
void AlignDateColumns(EditableListBox& list, bool right)
{
    for (int row = 0; row < list.rowCount(); ++row)
        for (int column : {1, 2})
            if (QTableWidgetItem* cell = list.item(row, column))
                cell->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// Answers the first fully selected row, or -1 when there is none, so a caller has to test the
// result before using it to read tags.
int SelectedPlanRow(const EditableListBox& list)
{
    const QModelIndexList rows = list.selectionModel() ? list.selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Draws a cell's text as the list would, in the colour and weight given.
void DrawCellText(QPainter& g, const QRect& cell, const EditableListBox& list, int row, int column, const QColor& colour,
                  bool bold)
{
    const QTableWidgetItem* item = list.item(row, column);
    if (!item)
        return;
    QFont font = list.font();
    font.setBold(bold);
    g.setFont(font);
    g.setPen(colour);
    // Four pixels stay free at either side. The text is shortened with the same font it is drawn
    // in, as a bold name needs more room than a plain one.
    const QRect area = cell.adjusted(4, 0, -4, 0);
    const QString text = QFontMetrics(font).elidedText(item->text(), Qt::ElideRight, area.width());
    // Only the horizontal part of the item's alignment counts; an item without one is drawn from
    // the left. The vertical position is centred in either case.
    const auto alignment = Qt::Alignment(item->textAlignment()) & Qt::AlignHorizontal_Mask;
    g.drawText(area, (alignment ? alignment : Qt::AlignLeft) | Qt::AlignVCenter, text);
}

// Keys of an event span: first..first + max(duration - 1, 0).
qint64 SpanEnd(qint64 first, qint64 duration) { return first + std::max<qint64>(duration - 1, 0); }

} // namespace

cc_StudyPlan::cc_StudyPlan(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_StudyPlan"));
    resize(DesignWidth, DesignHeight);
    setFocusPolicy(Qt::NoFocus);
    // The white palette set below shows only because the widget fills its own background.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The order matters: the handlers connect to controls that must exist, and the lists' PostOpen
    // handlers have to be connected before Open is called further down.
    CreateControls();
    BindHandlers();
    // The lists take their fonts and the topic list its reorder source before any fill.
    mTopicList->Open();
    mEvent2List->Open();
}

// Rectangles are page coordinates at the design size, each paired with the edges the control keeps
// to. For the topic list, its editor, the calendar and the topic Add button, ResizeStudyPlan
// recomputes the horizontal part, so their widths or x positions given here last only until a
// resize event.
void cc_StudyPlan::CreateControls()
{
    mLocks = new EdgeLocks(*this, QSize(DesignWidth, DesignHeight));
    const int LT = E::Left | E::Top;

    mEvent2Add = PushButton(this, "Event2AddPushButton", QStringLiteral("Add"));
    mLocks->Lock(mEvent2Add, QRect(260, 630, 80, 20), E::Left | E::Bottom);
    // Hidden, like the event label and the instructions further down, until ToggleStudyPlanButtons
    // finds the plan set.
    mEvent2Add->hide();
    mEvent2List = ListBox<EditableListBox>(this, "Event2Listbox", QStringLiteral("Event"), QStringLiteral("0,1,2"));
    mLocks->Lock(mEvent2List, QRect(10, 525, 330, 99), LT | E::Bottom);
    mEvent2List->setEnabled(false);
    mReset = PushButton(this, "ResetStudyPlanPushButton", QStringLiteral("Reset"));
    mLocks->Lock(mReset, QRect(173, 375, 80, 20), LT);

    // The editor of the selected topic: its start group keeps to the left edge, its duration
    // group to the right edge, as the canvas widens with the page.
    mSelectedCanvas = new QWidget(this);
    mSelectedCanvas->setObjectName(QStringLiteral("SelectedEvent1Canvas"));
    mLocks->Lock(mSelectedCanvas, QRect(350, 55, 445, 70), LT);
    auto* editor = new EdgeLocks(*mSelectedCanvas, QSize(445, 70));
    // The editor's controls are children of the canvas, so their positions count from its corner.
    // inCanvas turns page coordinates into canvas ones: the start field at 384, 97 less the origin
    // 350, 55 lands at 34, 42. If the canvas rectangle above moves, this origin has to move with
    // it.
    const QPoint origin(350, 55);
    const auto inCanvas = [&](QRect box) { return box.translated(-origin); };
    const int TR = E::Top | E::Right;
    mSelectedLabel = Label(mSelectedCanvas, "StudyPlanSelectedEventLabel", QStringLiteral("SelectedEventLabel"));
    // The topic's name takes the editor's whole top line, so long names show whole.
    editor->Lock(mSelectedLabel, inCanvas(QRect(355, 55, 430, 20)), LT | E::Right);
    mSelectedStartLabel = Label(mSelectedCanvas, "StudyPlanSelectedEventStartDateLabel", QStringLiteral("Start Date"));
    editor->Lock(mSelectedStartLabel, inCanvas(QRect(355, 75, 85, 20)), LT);
    mSelectedStartField = ReadOnlyField(mSelectedCanvas, "StudyPlanSelectedEventStartDateTextField", Qt::AlignCenter);
    editor->Lock(mSelectedStartField, inCanvas(QRect(384, 97, 140, 22)), LT);
    mSelectedWeeksField = ReadOnlyField(mSelectedCanvas, "StudyPlanSelectedEventDurationWeeksTextField", Qt::AlignRight);
    editor->Lock(mSelectedWeeksField, inCanvas(QRect(628, 97, 30, 22)), TR);
    mSelectedWeeksLabel = Label(mSelectedCanvas, "StudyPlanSelectedEventDurationWeeksLabel", QStringLiteral("weeks"));
    editor->Lock(mSelectedWeeksLabel, inCanvas(QRect(659, 98, 40, 20)), TR);
    mSelectedDaysField = ReadOnlyField(mSelectedCanvas, "StudyPlanSelectedEventDurationDaysTextField", Qt::AlignRight);
    editor->Lock(mSelectedDaysField, inCanvas(QRect(723, 97, 30, 22)), TR);
    mSelectedDaysLabel = Label(mSelectedCanvas, "StudyPlanSelectedEventDurationDaysLabel1", QStringLiteral("days"));
    editor->Lock(mSelectedDaysLabel, inCanvas(QRect(754, 98, 32, 20)), TR);
    mSelectedDurationLabel = Label(mSelectedCanvas, "StudyPlanSelectedEventDurationLabel", QStringLiteral("Duration"));
    editor->Lock(mSelectedDurationLabel, inCanvas(QRect(613, 75, 125, 20)), TR);
    mStartWeeksArrows = Arrows(mSelectedCanvas, "StudyPlanSelectedEventStartDateWeeksUpDownArrows", QStringLiteral("Change by 1 week"));
    editor->Lock(mStartWeeksArrows, inCanvas(QRect(353, 95, 15, 26)), LT);
    mStartDaysArrows = Arrows(mSelectedCanvas, "StudyPlanSelectedEventStartDateDaysUpDownArrows", QStringLiteral("Change by 1 day"));
    editor->Lock(mStartDaysArrows, inCanvas(QRect(368, 95, 15, 26)), LT);
    mDurationWeeksArrows = Arrows(mSelectedCanvas, "StudyPlanSelectedEventDurationWeeksUpDownArrows", QStringLiteral("Change by 1 week"));
    editor->Lock(mDurationWeeksArrows, inCanvas(QRect(612, 95, 15, 26)), TR);
    mDurationDaysArrows = Arrows(mSelectedCanvas, "StudyPlanSelectedEventDurationDayssUpDownArrows", QStringLiteral("Change by 1 day"));
    editor->Lock(mDurationDaysArrows, inCanvas(QRect(707, 95, 15, 26)), TR);

    mSet = PushButton(this, "SetStudyPlanPushButton", QStringLiteral("Set Plan"));
    mLocks->Lock(mSet, QRect(260, 375, 80, 20), LT);
    mAverage = PushButton(this, "StudyPlanAverageBevelButton", QStringLiteral("Average"));
    mAverage->setToolTip(QStringLiteral("A template based on College recommendations"));
    mLocks->Lock(mAverage, QRect(120, 197, 110, 22), LT);
    mCalendar = new CalendarContainerControl(this);
    mCalendar->setObjectName(QStringLiteral("StudyPlanCalendarContainerControl"));
    mLocks->Lock(mCalendar, QRect(805, 45, 365, 579), LT | E::Right | E::Bottom);
    mDaysLabel = Label(this, "StudyPlanDaysOfStudyLabel", QStringLiteral("Days of Study"), Qt::AlignRight);
    mLocks->Lock(mDaysLabel, QRect(21, 323, 111, 20), LT);
    mEfficient = PushButton(this, "StudyPlanEfficientBevelButton", QStringLiteral("Efficient"));
    mEfficient->setToolTip(QStringLiteral("This template assumes that when you study, it is effective study"));
    mLocks->Lock(mEfficient, QRect(10, 197, 110, 22), LT);
    mEvent2Label = Label(this, "StudyPlanEvent2Label", QStringLiteral("Add other events here, eg refresher courses"));
    mLocks->Lock(mEvent2Label, QRect(20, 500, 318, 22), LT);
    mEvent2Label->hide();
    mHeader = new HeaderFooterCanvas(this);
    mHeader->setObjectName(QStringLiteral("StudyPlanHeaderFooterCanvas"));
    mHeader->Title = QStringLiteral("Study Plan");
    mLocks->Lock(mHeader, QRect(0, 0, DesignWidth, 45), LT | E::Right);
    // A child of the header, not of the page, so its geometry counts from the header's corner.
    mHome = new HomeNavButton(mHeader);
    mHome->setObjectName(QStringLiteral("StudyPlanHomeNavButton"));
    mHome->ID = QStringLiteral("0");
    mHome->setFocusPolicy(Qt::NoFocus);
    mHome->setGeometry(0, 0, 45, 45);
    mHoursPerDayLabel = Label(this, "StudyPlanHoursPerDayLabel", QStringLiteral("Hours Per Day"), Qt::AlignRight);
    mLocks->Lock(mHoursPerDayLabel, QRect(21, 271, 111, 20), LT);
    mInstructions = Label(this, "StudyPlanInstructionsLabel",
                          QStringLiteral("Tailor the study plan to suit your needs\n• Drag study topics to reorder them\n"
                                         "• Use the arrows to change start date/duration\n• Edit/delete/add study topics"));
    mInstructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mInstructions->setWordWrap(true);
    mLocks->Lock(mInstructions, QRect(20, 415, 320, 79), LT);
    mInstructions->hide();
    mTopicList = ListBox<ReorderEditableListBox>(this, "StudyPlanListBox", QStringLiteral("Topic"), QStringLiteral("0"));
    mLocks->Lock(mTopicList, QRect(350, 126, 444, 498), LT | E::Bottom);
    mMoreTime = PushButton(this, "StudyPlanMoreTimeBevelButton", QStringLiteral("More Time"));
    mMoreTime->setToolTip(QStringLiteral("You may need more time if you have other, unavoidable commitments, eg married "
                                         "with kids and you don't want to get divorced"));
    mLocks->Lock(mMoreTime, QRect(230, 197, 110, 22), LT);
    mNoticeRectangle = new QFrame(this);
    mNoticeRectangle->setObjectName(QStringLiteral("StudyPlanNoticeRectangle"));
    mNoticeRectangle->setStyleSheet(QStringLiteral("#StudyPlanNoticeRectangle { border: 1px solid black; background: white; }"));
    mLocks->Lock(mNoticeRectangle, QRect(10, 97, 330, 80), LT);
    mNoticeLabel = Label(mNoticeRectangle, "StudyPlanNoticeLabel",
                         QStringLiteral("The official College recommendation is 1000hrs of study.\r"
                                        "500-800hrs may be enough IF you study efficiently and effectively."),
                         Qt::AlignHCenter);
    mNoticeLabel->setWordWrap(true);
    // The label lies inside the notice rectangle, so the rectangle's corner is taken off its page
    // position: 30, 103 less 10, 97 gives 20, 6.
    mNoticeLabel->setGeometry(QRect(30, 103, 290, 70).translated(-10, -97));

    mStartDateButton = new CalendarNavButton(this);
    mStartDateButton->setObjectName(QStringLiteral("StudyPlanStartDateCalendarNavButton"));
    mLocks->Lock(mStartDateButton, QRect(241, 55, 25, 22), LT);
    mStartDateLabel = Label(this, "StudyPlanStartDateLabel", QStringLiteral("Start Date"), Qt::AlignRight);
    mLocks->Lock(mStartDateLabel, QRect(14, 56, 80, 20), LT);
    mStartDateField = ReadOnlyField(this, "StudyPlanStartDateTextField", Qt::AlignCenter);
    mStartDateField->setPlaceholderText(QStringLiteral("Not Set"));
    mLocks->Lock(mStartDateField, QRect(99, 55, 143, 22), LT);
    // The date field covers 99 + 143 = 242 pixels from the left, and the button starts at 241.
    // Raising the button keeps it whole where the two overlap.
    mStartDateButton->raise();
    mTotalHoursField = NumberField(this, "StudyPlanTotalHoursTextField", 4);
    mLocks->Lock(mTotalHoursField, QRect(166, 239, 129, 22), LT);
    mTotalHoursLabel = Label(this, "SudyPlanTotalHoursLabel", QStringLiteral("Total Hours"), Qt::AlignRight);
    mLocks->Lock(mTotalHoursLabel, QRect(21, 239, 111, 20), LT);
    mDaysField = NumberField(this, "StudyPlanDaysOfStudyTextField", 4);
    mLocks->Lock(mDaysField, QRect(166, 323, 129, 22), LT);
    mWeeksOfStudyLabel = Label(this, "WeeksOfStudyLabel", QString(), Qt::AlignRight);
    // The two result lines end under their fields and may reach further left than the fields.
    mLocks->Lock(mWeeksOfStudyLabel, QRect(100, 345, 195, 20), LT);
    mHoursPerDayField = NumberField(this, "StudyPlanHoursPerDayTextField", 0);
    mLocks->Lock(mHoursPerDayField, QRect(166, 271, 129, 22), LT);
    mHoursPerWeekLabel = Label(this, "HoursPerWeekLabel", QString(), Qt::AlignRight);
    mLocks->Lock(mHoursPerWeekLabel, QRect(100, 294, 195, 20), LT);
    mAddTopic = PushButton(this, "btn_AddEvent1", QStringLiteral("Add"));
    mLocks->Lock(mAddTopic, QRect(715, 630, 80, 20), E::Left | E::Bottom);

    // Keyboard order of the settings column.
    QWidget* order[] = {mStartDateField, mEfficient, mAverage, mMoreTime, mTotalHoursField, mHoursPerDayField,
                        mDaysField,      mReset,     mSet,     mTopicList, mEvent2List,     mEvent2Add,       mAddTopic};
    // setTabOrder puts the second widget right after the first, so the pairs have to run from
    // front to back; a new control belongs in the array at its place in the chain.
    for (size_t index = 1; index < std::size(order); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);
}

// Handlers for the user's actions are wired through the Guarded wrappers, and a new one should be
// too. The PostOpen handlers and the paint callbacks are attached directly.
void cc_StudyPlan::BindHandlers()
{
    connect(mEvent2Add, &QPushButton::clicked, this, Guarded([this] { Event2AddPushButton_Pressed(); }));
    connect(mEvent2List, &EditableListBox::CellFocusReceived, this,
            [this](int row, int column) { RunGuardedCall([&] { Event2Listbox_CellFocusReceived(row, column); }); });
    connect(mEvent2List, &EditableListBox::CellAction, this,
            [this](int row, int column) { RunGuardedCall([&] { Event2Listbox_CellAction(row, column); }); });
    connect(mEvent2List, &EditableListBox::ButtonCellClicked, this,
            [this](int row, int column) { RunGuardedCall([&] { Event2Listbox_ButtonCellClicked(row, column); }); });
    connect(mEvent2List, &EditableListBox::PostOpen, this, [this] {
        mEventDatesRight = UseListFont(*mEvent2List);
        AlignDateColumns(*mEvent2List, mEventDatesRight);
    });
    // The stripes stay as they are under the selection, and every text is black.
    mEvent2List->PostCellBackgroundPaint = [](QPainter&, const QRect&, int, int) { return true; };
    // Answering true stands for a text that has been drawn here. The topic list's callback below
    // answers false where the list is to draw the text itself.
    mEvent2List->PreCellTextPaint = [this](QPainter& g, const QRect& cell, int row, int column, int, int) {
        DrawCellText(g, cell, *mEvent2List, row, column, Qt::black, false);
        return true;
    };

    connect(mReset, &QPushButton::clicked, this, Guarded([this] { ResetStudyPlanPushButton_Pressed(); }));
    connect(mSet, &QPushButton::clicked, this, Guarded([this] { SetStudyPlanPushButton_Pressed(); }));
    connect(mEfficient, &QPushButton::clicked, this, Guarded([this] { StudyPlanEfficientBevelButton_Pressed(); }));
    connect(mAverage, &QPushButton::clicked, this, Guarded([this] { StudyPlanAverageBevelButton_Pressed(); }));
    connect(mMoreTime, &QPushButton::clicked, this, Guarded([this] { StudyPlanMoreTimeBevelButton_Pressed(); }));
    // All eight arrow signals end in two methods that take a step in days: the week arrows pass 7
    // or -7, the day arrows 1 or -1.
    connect(mStartWeeksArrows, &UpDownArrows::UpPressed, this, Guarded([this] { StudyPlanSelectedEventStartDateChange(7); }));
    connect(mStartWeeksArrows, &UpDownArrows::DownPressed, this, Guarded([this] { StudyPlanSelectedEventStartDateChange(-7); }));
    connect(mStartDaysArrows, &UpDownArrows::UpPressed, this, Guarded([this] { StudyPlanSelectedEventStartDateChange(1); }));
    connect(mStartDaysArrows, &UpDownArrows::DownPressed, this, Guarded([this] { StudyPlanSelectedEventStartDateChange(-1); }));
    connect(mDurationWeeksArrows, &UpDownArrows::UpPressed, this, Guarded([this] { StudyPlanSelectedEventDurationChange(7); }));
    connect(mDurationWeeksArrows, &UpDownArrows::DownPressed, this, Guarded([this] { StudyPlanSelectedEventDurationChange(-7); }));
    connect(mDurationDaysArrows, &UpDownArrows::UpPressed, this, Guarded([this] { StudyPlanSelectedEventDurationChange(1); }));
    connect(mDurationDaysArrows, &UpDownArrows::DownPressed, this, Guarded([this] { StudyPlanSelectedEventDurationChange(-1); }));

    connect(mTopicList, &EditableListBox::ChangeTriggered, this, Guarded([this] { StudyPlanShowSelectedEvent(); }));
    connect(mTopicList, &EditableListBox::CellAction, this,
            [this](int row, int column) { RunGuardedCall([&] { StudyPlanListBox_CellAction(row, column); }); });
    connect(mTopicList, &EditableListBox::ButtonCellClicked, this,
            [this](int row, int column) { RunGuardedCall([&] { StudyPlanListBox_ButtonCellClicked(row, column); }); });
    connect(mTopicList, &ReorderEditableListBox::PostDragReorderRows, this,
            GuardedInt([this](int row) { StudyPlanListBox_PostDragReorderRows(row); }));
    connect(mTopicList, &EditableListBox::PostOpen, this, [this] {
        // Tells the list where a dragged order belongs: topics are identified by UUID, the value
        // RefreshStudyPlanListbox puts in the row tags, and ordered by SortIndex, the column
        // ReadTopics sorts by. If either name changed here alone, a drag and the next refresh
        // would disagree.
        mTopicList->SourceDatabase = Module_Database::MainDatabase;
        mTopicList->SourcePrimaryKeyColumnName = QStringLiteral("UUID");
        mTopicList->SourceSortColumnName = QStringLiteral("SortIndex");
        mTopicList->SourceTableName = kTopicTable;
        mTopicDatesRight = UseListFont(*mTopicList);
        AlignDateColumns(*mTopicList, mTopicDatesRight);
    });
    // An unselected topic's name is drawn bold in its category's colour.
    mTopicList->PreCellTextPaint = [this](QPainter& g, const QRect& cell, int row, int column, int, int) {
        // Other columns and the selected row are left to the list's own drawing, so a coloured
        // name does not have to be read against the selection colour. The category is taken from
        // the tag of column 0.
        if (column != 0 || SelectedPlanRow(*mTopicList) == row)
            return false;
        DrawCellText(g, cell, *mTopicList, row, column, CategoryColour(mTopicList->CellTag(row, 0).toLongLong()), true);
        return true;
    };

    connect(mStartDateButton, &CanvasButton::PostClick, this,
            [this](CanvasButton* button) { RunGuardedCall([&] { StudyPlanStartDateCalendarNavButton_PostClick(button); }); });
    connect(mStartDateButton, &CalendarNavButton::ReceivedDate, this, [this](CalendarNavButton* button, const QDateTime& date) {
        RunGuardedCall([&] { StudyPlanStartDateCalendarNavButton_ReceivedDate(button, date); });
    });
    // Total hours and days of study are stored when their text changes. Hours per day waits until
    // the focus leaves the field, since taking it up recomputes the days and then rewrites this
    // same field.
    connect(mTotalHoursField, &RollbackTextField::TextChanged, this, Guarded([this] { StudyPlanTotalHoursTextField_TextChanged(); }));
    connect(mDaysField, &RollbackTextField::TextChanged, this, Guarded([this] { StudyPlanDaysOfStudyTextField_TextChanged(); }));
    connect(mHoursPerDayField, &RollbackTextField::FocusLost, this, Guarded([this] { StudyPlanHoursPerDayTextField_FocusLost(); }));
    connect(mAddTopic, &QPushButton::clicked, this, Guarded([this] { btn_AddEvent1_Pressed(); }));
}

void cc_StudyPlan::showEvent(QShowEvent* event)
{
    // The opening step runs once, from the first show or the first fill, whichever comes earlier;
    // PopulateStudyPlan makes the same test.
    if (!mOpened)
        Event_Opening();
    QWidget::showEvent(event);
}

void cc_StudyPlan::Event_Opening()
{
    // Set before the work begins, so nothing called from here can start the opening a second time.
    mOpened = true;
    // Without an active app the notice keeps the wording given in CreateControls; with one, the
    // "Notice" entry of its study plan values takes its place.
    if (Module_Global::ActiveApp)
        mNoticeLabel->setText(Module_Global::App_().StudyPlan[QStringLiteral("Notice")].toString());
    if (const QDateTime start = StudyPlanStartDate(); start.isValid())
        mStartDateField->setText(Module_Calendar::CustomDate(start));
}

void cc_StudyPlan::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeStudyPlan();
}

// Shares the width to the right of the topic list's left edge equally between the list and the
// calendar, leaving 10 pixels between them and 10 at the page's edge. For a page 1180 wide and a
// list starting at 350, each gets (1180 - 10 - 350 - 10) / 2 = 405, and the calendar starts at 350
// + 405 + 10 = 765.
void cc_StudyPlan::ResizeStudyPlan()
{
    const int margin = 10;
    const int left = mTopicList->x();
    const double half = ((width() - margin) - left - margin) / 2.0;
    mTopicList->resize(static_cast<int>(half), mTopicList->height());
    // The editor sits above the list and takes the same width, which moves its duration group
    // along with the list's right edge.
    mSelectedCanvas->resize(static_cast<int>(half), mSelectedCanvas->height());
    mCalendar->setGeometry(static_cast<int>(left + half + margin), mCalendar->y(), static_cast<int>(half), mCalendar->height());
    // Keeps the button's right edge in line with that of the list.
    mAddTopic->move(static_cast<int>(left + half - mAddTopic->width()), mAddTopic->y());
}

// ---- The page ----

void cc_StudyPlan::PopulateStudyPlan()
{
    // A fill may come before the page is first shown. From here the order matters: the settings
    // are filled, then the days are shared out over the topics, and only then is the topic list
    // read, so that it shows the durations just stored.
    if (!mOpened)
        Event_Opening();
    if (const QDateTime start = StudyPlanStartDate(); start.isValid())
        mStartDateField->setText(Module_Calendar::CustomDate(start));
    mTotalHoursField->InitialText(QString::number(StudyPlanTotalHours()));
    // The days go through their own handling: shared out over the topics while the plan is not
    // set (recording only what that changes: a fill is no choice of the user's), and shown as
    // months and hours per day.
    const qint64 days = StudyPlanDaysOfStudy();
    mDaysField->InitialText(QString::number(days));
    ShareOutStudyPlanDays();
    ShowLengthAndHoursPerDay(days);
    SetStudyPlanHoursPerDay(HoursPerDay(StudyPlanTotalHours(), StudyPlanDaysOfStudy()));
    ToggleStudyPlanButtons();
    // With `false` this refresh stores no start days. Where the shares were stored anew,
    // ShareOutStudyPlanDays has already refreshed the shown page with `true`, which did store
    // them.
    RefreshStudyPlanListbox(false);
    RefreshEvent2Listbox();
    // Clearing a selection leaves the table's current cell where it was, so that is reset too.
    // StudyPlanShowSelectedEvent then brings the editor to its "No Selection" state.
    mTopicList->clearSelection();
    mTopicList->setCurrentCell(-1, -1);
    mEvent2List->clearSelection();
    StudyPlanShowSelectedEvent();
    mCalendar->PopulateCalendar();
}

// The page has two states. While the plan is not set, the settings can be changed and the topics
// only looked at; once it is set, the settings are locked and the lists, the Add buttons and Reset
// come into use. The state is read from the store at each call, so a change must be stored before
// this runs.
void cc_StudyPlan::ToggleStudyPlanButtons()
{
    const bool set = StudyPlanSet();
    for (QWidget* setting : std::initializer_list<QWidget*>{mSet, mStartDateField, mStartDateButton, mEfficient, mAverage,
                                                             mMoreTime, mTotalHoursField, mHoursPerDayField, mDaysField})
        setting->setEnabled(!set);
    mReset->setEnabled(set);
    mTopicList->setEnabled(set);
    mEvent2List->setEnabled(set);
    for (QWidget* planPart : std::initializer_list<QWidget*>{mInstructions, mEvent2Label, mEvent2Add, mEvent2List, mAddTopic})
        planPart->setVisible(set);
}

// ---- Settings ----

void cc_StudyPlan::ShowStudyPlanStartDate(const QDateTime& date) { mStartDateField->setText(Module_Calendar::CustomDate(date)); }

// SetStudyPlanTotalHours calls this after storing, also when the number was typed into this very
// field. The text then becomes the stored number: a typed "007" turns into "7".
void cc_StudyPlan::ShowStudyPlanTotalHours(qint64 hours) { mTotalHoursField->InitialText(QString::number(hours)); }

void cc_StudyPlan::ShowStudyPlanDaysOfStudy(qint64 days) { mDaysField->InitialText(QString::number(days)); }

void cc_StudyPlan::ShowStudyPlanHoursPerDay(double hours)
{
    // The weekly figure comes from the unrounded hours, not from the text shown here. 1000 hours
    // over 300 days is 3.333, shown as "3.3", and the week reads "23.3"; seven times the rounded
    // text would give 23.1.
    mHoursPerDayField->setText(Module_StudyPlan::HoursText(hours));
    QFont font = mHoursPerWeekLabel->font();
    font.setPointSize(10);
    mHoursPerWeekLabel->setFont(font);
    mHoursPerWeekLabel->setText(Module_StudyPlan::HoursText(hours * 7.0) + QStringLiteral(" hours per week"));
}

void cc_StudyPlan::StudyPlanStartDateCalendarNavButton_PostClick(CanvasButton*)
{
    // The picker opens on the stored start day, or on today when the plan has none yet.
    const QDateTime start = StudyPlanStartDate();
    mStartDateButton->SetupDatePicker(start.isValid() ? start : Module_Calendar::TodaysDate());
}

void cc_StudyPlan::StudyPlanStartDateCalendarNavButton_ReceivedDate(CalendarNavButton*, const QDateTime& date)
{
    // Two special answers have to be sorted out before the date is used as a day: "no change"
    // leaves the store alone, and "clear" stores a null date, which means the plan has no start. A
    // real date loses its time of day first.
    if (CalendarNavButton::IsNoChange(date))
        return;
    SetStudyPlanStartDate(CalendarNavButton::IsClear(date) ? QDateTime() : Module_Calendar::DateOnly(date));
}

void cc_StudyPlan::ApplyPreset(const QString& hoursKey, const QString& daysKey)
{
    auto& presets = Module_Global::App_().StudyPlan;
    // Hours go in before days, because storing the days ends in a refresh of the page and the
    // hours per day need both values.
    SetStudyPlanTotalHours(presets[hoursKey].toLongLong());
    SetStudyPlanDaysOfStudy(presets[daysKey].toLongLong());
    // Reads the days back instead of using the preset, so after a failed write the line shows the
    // days still stored.
    ShowLengthAndHoursPerDay(StudyPlanDaysOfStudy());
}

void cc_StudyPlan::StudyPlanEfficientBevelButton_Pressed()
{
    ApplyPreset(QStringLiteral("EfficientHours"), QStringLiteral("EfficientDays"));
}

void cc_StudyPlan::StudyPlanAverageBevelButton_Pressed() { ApplyPreset(QStringLiteral("AverageHours"), QStringLiteral("AverageDays")); }

void cc_StudyPlan::StudyPlanMoreTimeBevelButton_Pressed() { ApplyPreset(QStringLiteral("MoreHours"), QStringLiteral("MoreDays")); }

void cc_StudyPlan::StudyPlanTotalHoursTextField_TextChanged()
{
    // An emptied field stores 0. The hours per day are then worked out from the stored values, and
    // HoursPerDay answers 0 for 0 days, so no division by zero can come of it.
    SetStudyPlanTotalHours(WholeNumber(mTotalHoursField->text()));
    SetStudyPlanHoursPerDay(HoursPerDay(StudyPlanTotalHours(), StudyPlanDaysOfStudy()));
}

void cc_StudyPlan::StudyPlanDaysOfStudyTextField_TextChanged() { ApplyDaysOfStudy(WholeNumber(mDaysField->text())); }

void cc_StudyPlan::ApplyDaysOfStudy(qint64 days)
{
    // Has to come first: ShowLengthAndHoursPerDay reads the stored days for its quotient and takes
    // only the length text from its argument.
    SetStudyPlanDaysOfStudy(days);
    ShowLengthAndHoursPerDay(days);
}

void cc_StudyPlan::ShowLengthAndHoursPerDay(qint64 days)
{
    QFont font = mWeeksOfStudyLabel->font();
    font.setPointSize(10);
    mWeeksOfStudyLabel->setFont(font);
    // Months count as 30 days each, so 200 days read "6 months, 20 days", and 0 days leave the
    // line empty.
    mWeeksOfStudyLabel->setText(LengthOfStudyText(days));
    SetStudyPlanHoursPerDay(HoursPerDay(StudyPlanTotalHours(), StudyPlanDaysOfStudy()));
}

void cc_StudyPlan::StudyPlanHoursPerDayTextField_FocusLost()
{
    // Passing through the field changes nothing: its text shows a rounded quotient, which
    // read back would move the days of study.
    if (mHoursPerDayField->text() == mHoursPerDayField->PreviousValue)
        return;
    const double hours = Module_Global::LeadingNumber(mHoursPerDayField->text());
    // Written as a negated test so that NaN would be refused together with 0 and negative numbers.
    // The former text comes back, and the division below cannot meet a zero.
    if (!(hours > 0)) {
        mHoursPerDayField->setText(mHoursPerDayField->PreviousValue);
        return;
    }
    // What is stored is the days, not the hours per day: 1000 hours at 3 a day give 333.33,
    // rounded to 333 days. ApplyDaysOfStudy then rewrites the field from the stored values, 1000 /
    // 333 = 3.003, shown as "3.0".
    const qint64 days = std::llround(static_cast<double>(StudyPlanTotalHours()) / hours);
    mDaysField->InitialText(QString::number(days));
    ApplyDaysOfStudy(days);
    // The rewritten text becomes the one to compare with, so leaving the field again without
    // typing counts as no change.
    mHoursPerDayField->PreviousValue = mHoursPerDayField->text();
}

void cc_StudyPlan::SetStudyPlanPushButton_Pressed()
{
    // Both conditions are checked against the stored settings, not the texts of the fields. A plan
    // needs a start day and at least one day of study.
    const bool hasStart = StudyPlanStartDate().isValid();
    const qint64 days = StudyPlanDaysOfStudy();
    if (hasStart && days > 0) {
        SetStudyPlanSet(true);
        // The buttons need no call here, since SetStudyPlanSet has the shown page toggle them
        // itself. The calendar is not part of that and is filled separately.
        mCalendar->PopulateCalendar();
        return;
    }
    QString explanation;
    if (!hasStart)
        explanation += QStringLiteral("The study plan start date is not set\n");
    // Not an else: with neither setting in place, both explanations appear in the same dialog.
    if (days <= 0)
        explanation += QStringLiteral("You are trying to finish studying in less than a day - idiot!");
    MessageDialogSpec spec;
    spec.message = QStringLiteral("Could not set study plan");
    spec.explanation = explanation;
    spec.cautionIcon = true;
    spec.showCancel = false;
    Platform::TheDialogs().MessageDialog(spec);
}

void cc_StudyPlan::ResetStudyPlanPushButton_Pressed()
{
    MessageDialogSpec spec;
    spec.message = QStringLiteral("Do you really want to reset your study plan?");
    spec.explanation = QStringLiteral("You will need to set it up again from scratch");
    spec.actionCaption = QStringLiteral("Reset");
    spec.cautionIcon = true;
    spec.showCancel = true;
    // Nothing has been touched up to this point, so any answer but the action button leaves the
    // plan as it is.
    if (Platform::TheDialogs().MessageDialog(spec) == DialogButton::Action)
        ResetStudyPlan();
}

void cc_StudyPlan::ResetStudyPlan()
{
    const QString deleteTopics = QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE TRUE");
    // The copy names no UUID column; each topic gets its UUID in the loop below. Event1_ID is
    // copied from the template instead of being assigned anew, which lets the logged updates find
    // the same topics by that ID.
    const QString copyTemplate = QStringLiteral("INSERT INTO ud.UserDataEvent1 (Event1_ID, StudyTopic, Category, ")
                                 + QStringLiteral("Duration, HoursRequired, SortIndex, Offset, StartDate_ID) ")
                                 + QStringLiteral("SELECT Event1_ID, StudyTopic, Category, ")
                                 + QStringLiteral("Duration, HoursRequired, SortIndex, Offset, StartDate_ID ")
                                 + QStringLiteral("FROM Event1 WHERE TRUE");
    const QString deleteEvents = QStringLiteral("DELETE FROM ud.UserDataEvent2 WHERE TRUE");
    // All or nothing, with every copied topic given its UUID before anyone can see it, and
    // recorded for the other device in the same commit.
    try {
        Sqlite::Connection& main = Main();
        // The scope of this object is the scope of the change: an exception that leaves the block
        // before Commit gives up everything written since this line. The statements below
        // therefore have to stay inside it.
        Module_Synchronisation::SyncedWrite write;
        std::vector<std::pair<qint64, QString>> uuids;
        main.Execute(deleteTopics);
        main.Execute(copyTemplate);
        // Listed after the copy, so these are the new topics. Each ID is kept with its UUID,
        // because the log entries are written only after all the local statements have run.
        const auto ids = main.Select(QStringLiteral("SELECT Event1_ID FROM ud.UserDataEvent1 WHERE TRUE ORDER BY Event1_ID"));
        for (const QVariantList& row : ids->Rows()) {
            const QString uuid = Module_Synchronisation::NewUUID();
            main.Execute(QStringLiteral("UPDATE ud.UserDataEvent1 SET UUID = ? WHERE Event1_ID = ?"), {uuid, row.at(0)});
            uuids.emplace_back(row.at(0).toLongLong(), uuid);
        }
        main.Execute(deleteEvents);
        // The other device replays the same steps in the same order.
        using Module_Synchronisation::LogSyncChange;
        LogOrNote(LogSyncChange(QStringLiteral("executeSQL"), kTopicTable, deleteTopics), deleteTopics);
        LogOrNote(LogSyncChange(QStringLiteral("executeSQL"), kTopicTable, copyTemplate), copyTemplate);
        // Later edits are logged by UUID, so both devices must hold the same one for each topic.
        // Each is therefore sent as a value; making new ones over there would give different
        // UUIDs.
        for (const auto& [id, uuid] : uuids)
            LogOrNote(LogSyncChange(QStringLiteral("update"), kTopicTable, QStringLiteral("UUID"), uuid, QStringLiteral("Event1_ID"), id),
                      QStringLiteral("Update ud.UserDataEvent1 UUID"));
        LogOrNote(LogSyncChange(QStringLiteral("executeSQL"), kEventTable, deleteEvents), deleteEvents);
        // The plan's settings go back with it, in the same change and under the same stamp.
        auto& presets = Module_Global::App_().StudyPlan;
        SetStudyPlanStartDate(QDateTime());
        SetStudyPlanTotalHours(presets[QStringLiteral("EfficientHours")].toLongLong());
        // When a set plan is reset it still counts as set here, so this stores the days without
        // sharing them out. The flag falls in the next step, and PopulateStudyPlan shares the days
        // out after the commit. Swapping the two calls would do the sharing inside this write.
        SetStudyPlanDaysOfStudy(presets[QStringLiteral("EfficientDays")].toLongLong());
        SetStudyPlanSet(false);
        write.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    PopulateStudyPlan();
}

// ---- Study topics ----

QColor cc_StudyPlan::CategoryColour(qint64 category)
{
    using Module_Global::DistinctColorEnum;
    // Categories 1 to 5 have a colour of their own, and any other number is drawn black, including
    // the 0 that ReadTopics gives for an empty category. Topics added on this page start in
    // category 5 and so appear in olive.
    switch (category) {
    case 1: return Module_Global::DIstinctColor(DistinctColorEnum::Blue);
    case 2: return Module_Global::DIstinctColor(DistinctColorEnum::Green);
    case 3: return Module_Global::DIstinctColor(DistinctColorEnum::Purple);
    case 4: return Module_Global::DIstinctColor(DistinctColorEnum::Red);
    case 5: return Module_Global::DIstinctColor(DistinctColorEnum::Olive);
    default: return QColor(0, 0, 0);
    }
}

void cc_StudyPlan::RefreshStudyPlanListbox(bool store)
{
    // Scroll position and selection are noted before the rows go and are put back afterwards. The
    // selection is kept by row number, not by topic, so after a change of order the same row may
    // hold another topic; the drag handler selects again for that reason.
    const int scroll = mTopicList->verticalScrollBar()->value();
    const int selected = SelectedPlanRow(*mTopicList);
    bool read = false;
    const std::vector<Topic> topics = ReadTopics(&read);
    // A failed query leaves the rows as they are instead of emptying the list.
    if (!read)
        return;
    const QDateTime start = StudyPlanStartDate();
    // Stays empty without a start date, which leaves the date cells blank and nothing to store.
    // With a start on 1 March, offsets of 0 and 2 and durations of 7 and 3 days, the topics start
    // on 1 March and 10 March: 1 + 7 = 8, plus the gap of 2.
    std::vector<QDate> starts;
    if (start.isValid())
        starts = LaidOutStartDates(topics, start.date());
    {
        // The rebuild is no change of the user's selection; the editor is refilled once below.
        const QSignalBlocker quiet(mTopicList);
        mTopicList->EmptyAllRows();
        mTopicList->setRowCount(static_cast<int>(topics.size()));
        for (int row = 0; row < static_cast<int>(topics.size()); ++row) {
            const Topic& topic = topics[static_cast<size_t>(row)];
            // The tags set in this loop are what other methods work with: the category picks the
            // name's colour, the row's UUID identifies the topic in edits and deletes, and the
            // plain number of days lies behind the formatted duration.
            SetCell(*mTopicList, row, 0, topic.name, topic.category);
            mTopicList->SetRowTag(row, topic.uuid);
            SetCell(*mTopicList, row, 1, starts.empty() ? QString() : Module_Calendar::CustomShortDate(starts[static_cast<size_t>(row)]),
                    topic.offset);
            SetCell(*mTopicList, row, 2, Module_Global::WeekAndDayFormat(topic.duration, true), topic.duration);
            SetCell(*mTopicList, row, 3, QString());
        }
        AlignDateColumns(*mTopicList, mTopicDatesRight);
        mTopicList->verticalScrollBar()->setValue(scroll);
        // The list may have become shorter, so the former row is selected only if it still exists.
        if (selected >= 0 && selected < mTopicList->rowCount())
            mTopicList->selectRow(selected);
    }
    StudyPlanShowSelectedEvent();
    // Storing comes last and writes only day keys that differ from those read above, so a refresh
    // that moves nothing leaves the table and the log untouched.
    if (store && start.isValid() && !StoreStartDates(topics, starts))
        Module_ErrorHandling::MsgBoxGenericError();
}

void cc_StudyPlan::btn_AddEvent1_Pressed()
{
    // Made here and not by the database, since the same value has to go into the table and into
    // the logged statement.
    const QString uuid = Module_Synchronisation::NewUUID();
    const QString insert = QStringLiteral(
        "INSERT INTO ud.UserDataEvent1(StudyTopic, Category, Duration, SortIndex, Offset, UUID) VALUES(?, ?, ?, ?, ?, ?)");
    try {
        Module_Synchronisation::SyncedWrite write;
        // The sort index of 1000 places the topic behind those with a smaller one. Two topics
        // added in a row both have 1000, and ReadTopics then orders them by Event1_ID. With offset
        // 0 and a duration of 1, the topic takes the first day after the topic before it ends.
        Main().Execute(insert, {QStringLiteral("NewTopic"), 5, 1, 1000, 0, uuid});
        // The insert goes to the other device before the start days that name the new row.
        LogOrNote(Module_Synchronisation::LogSyncChange(
                      QStringLiteral("insert"), kTopicTable,
                      QStringLiteral("INSERT INTO ud.UserDataEvent1(StudyTopic, Category, Duration, SortIndex, Offset, UUID) VALUES(")
                          + QStringLiteral("'NewTopic', 5, 1, 1000, 0, '") + uuid + QStringLiteral("')")),
                  insert);
        write.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message());
        Platform::TheDialogs().MessageBox(QStringLiteral("Failed to insert new study topic"));
        return;
    }
    // The insert gives no start day. This refresh works it out from the plan's start date and
    // stores it before the calendar is filled.
    RefreshStudyPlanListbox(true);
    mCalendar->PopulateCalendar();
}

void cc_StudyPlan::StudyPlanListBox_CellAction(int row, int column)
{
    // Only the name is edited in this list. The row is checked too, since its tag and text are
    // read next.
    if (column != 0 || row < 0 || row >= mTopicList->rowCount())
        return;
    const QString uuid = mTopicList->RowTag(row).toString();
    // The cell already holds the name as typed, so this is the new text and not the stored one.
    const QString name = mTopicList->item(row, 0) ? mTopicList->item(row, 0)->text() : QString();
    const QString update = QStringLiteral("UPDATE ud.UserDataEvent1 SET StudyTopic = ? WHERE UUID = ?");
    try {
        Module_Synchronisation::SyncedWrite write;
        Main().Execute(update, {name, uuid});
        LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), kTopicTable, QStringLiteral("StudyTopic"), name,
                                                        QStringLiteral("UUID"), uuid),
                  Module_Global::Concatenate(QStringLiteral(", "), "cc_StudyPlan.StudyPlanListBox.CellAction", update));
        write.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
        return;
    }
    // A new name moves no dates, so the list need not be rebuilt; the editor above it shows the
    // name a second time and is refreshed.
    StudyPlanShowSelectedEvent();
    mCalendar->PopulateCalendar();
}

void cc_StudyPlan::StudyPlanListBox_ButtonCellClicked(int row, int column)
{
    if (column != 3 || row < 0 || row >= mTopicList->rowCount())
        return;
    const QString uuid = mTopicList->RowTag(row).toString();
    try {
        Module_Synchronisation::SyncedWrite write;
        Main().Execute(QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE UUID = ?"), {uuid});
        // The local statement binds the UUID as a parameter, while the log is handed a finished
        // statement as text, so the UUID is written into it.
        LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("delete"), kTopicTable,
                                                        QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE UUID = '") + uuid
                                                            + QStringLiteral("'")),
                  QStringLiteral("Delete ud.UserDataEvent1 UUID '") + uuid + QStringLiteral("'"));
        write.Commit();
    } catch (const DatabaseError& error) {
        // The row stays, in the list and in the table; nothing is logged.
        Module_ErrorHandling::LogReport(error);
        return;
    }
    // Runs only after the commit, so a row disappears from the list when its topic is really gone
    // from the table.
    mTopicList->removeRow(row);
    mCalendar->PopulateCalendar();
}

void cc_StudyPlan::StudyPlanListBox_PostDragReorderRows(int newRow)
{
    // Reads the topics back in SortIndex order, so the dragged order must be in the table by the
    // time this handler runs. The new start days are stored here, ahead of the calendar and the
    // list.
    SetEvent1StartDates();
    mCalendar->PopulateCalendar();
    RefreshStudyPlanListbox(true);
    // The refresh has put the selection back by row number, which after a drag may point at a
    // different topic. Selecting the new row makes the editor follow the topic that was moved.
    if (newRow >= 0 && newRow < mTopicList->rowCount())
        mTopicList->selectRow(newRow);
}

void cc_StudyPlan::StudyPlanShowSelectedEvent()
{
    // The editor is filled from the list's cells and tags, not from the database, so a caller that
    // changed the table has to refresh the list first.
    const int row = SelectedPlanRow(*mTopicList);
    QFont font = mSelectedLabel->font();
    QPalette palette = mSelectedLabel->palette();
    UpDownArrows* arrows[] = {mStartWeeksArrows, mStartDaysArrows, mDurationWeeksArrows, mDurationDaysArrows};
    if (row < 0) {
        font.setBold(false);
        palette.setColor(QPalette::WindowText, QColor(0xCC, 0xCC, 0xCC));
        mSelectedLabel->setText(QStringLiteral("No Selection"));
        mSelectedStartField->clear();
        mSelectedWeeksField->clear();
        mSelectedDaysField->clear();
    } else {
        font.setBold(true);
        palette.setColor(QPalette::WindowText, Qt::black);
        const qint64 duration = mTopicList->CellTag(row, 2).toLongLong();
        mSelectedLabel->setText(mTopicList->item(row, 0) ? mTopicList->item(row, 0)->text() : QString());
        mSelectedStartField->setText(mTopicList->item(row, 1) ? mTopicList->item(row, 1)->text() : QString());
        // The tag holds the duration in plain days, split here into whole weeks and the rest: 17
        // days show as 2 weeks and 3 days.
        mSelectedWeeksField->setText(QString::number(duration / 7));
        mSelectedDaysField->setText(QString::number(duration % 7));
    }
    mSelectedLabel->setFont(font);
    mSelectedLabel->setPalette(palette);
    // Without a selected topic there is nothing to step, so the arrows are switched off.
    for (UpDownArrows* pair : arrows)
        pair->setEnabled(row >= 0);
}

void cc_StudyPlan::StudyPlanSelectedEventDurationChange(qint64 days) { StepSelectedTopic(QStringLiteral("Duration"), days); }

// A topic has no start date of its own to set; the arrows change its Offset, the gap after the
// topic before it. Every later topic is laid out from this one and moves by the same number of
// days.
void cc_StudyPlan::StudyPlanSelectedEventStartDateChange(qint64 days) { StepSelectedTopic(QStringLiteral("Offset"), days); }

void cc_StudyPlan::StepSelectedTopic(const QString& column, qint64 days)
{
    const int row = SelectedPlanRow(*mTopicList);
    if (row < 0)
        return;
    const QString uuid = mTopicList->RowTag(row).toString();
    // Fixed column names only; a step never takes the value below 0.
    const QString update = column == QLatin1String("Duration")
                               ? QStringLiteral("UPDATE ud.UserDataEvent1 SET Duration=MAX(IFNULL(Duration, 0) + ?, 0) WHERE UUID = ?")
                               : QStringLiteral("UPDATE ud.UserDataEvent1 SET Offset=MAX(IFNULL(Offset, 0) + ?, 0) WHERE UUID = ?");
    // The step and the value it left are recorded in one commit, before the start days that
    // follow from it.
    const bool stepped = CommitWithRecord([&] {
        // The step is added in SQL to the stored number, with null taken as 0, and held at 0 from
        // below: a duration of 3 stepped back by a week gives MAX(3 - 7, 0) = 0.
        if (!Module_Database::MainDatabaseExecuteSQL(update, {days, uuid}))
            return false;
        // The floor can make the result differ from the step asked for, so the value is read back
        // and logged as it now stands. A logged value can be applied twice without harm, where a
        // logged step would add up.
        const auto rows = Main().Select(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ud.UserDataEvent1 WHERE UUID = ?"),
                                        {uuid});
        const qint64 stored = rows->EndOfFile() ? 0 : rows->Integer(column);
        LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), kTopicTable, column, stored, QStringLiteral("UUID"), uuid),
                  update);
        return true;
    });
    if (!stepped) {
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    // The step shifts the topic itself or those after it. The refresh lays all of them out again
    // and stores the start days that changed, and the calendar follows once they are stored.
    RefreshStudyPlanListbox(true);
    mCalendar->PopulateCalendar();
}

// ---- Other events ----

void cc_StudyPlan::RefreshEvent2Listbox()
{
    const int scroll = mEvent2List->verticalScrollBar()->value();
    // Holds for the whole method, so the cells written below are not reported by the list as
    // changes.
    const QSignalBlocker quiet(mEvent2List);
    mEvent2List->EmptyAllRows();
    const auto rows = Module_Database::SelectRecordset(
        QStringLiteral("SELECT Event2_ID, Event2Name, Duration, StartDate_ID, UUID FROM ud.UserDataEvent2 ORDER BY Event2_ID"));
    if (!rows)
        return;
    mEvent2List->setRowCount(rows->RecordCount());
    int row = 0;
    for (const QVariantList& record : rows->Rows()) {
        const qint64 start = record.at(3).toLongLong();
        const qint64 duration = record.at(2).toLongLong();
        // An event goes by two names: the UUID in this tag identifies it in the log for the other
        // device, and Event2_ID in the row tag finds it in the local table. Edits and deletes need
        // both.
        SetCell(*mEvent2List, row, 0, record.at(1).toString(), record.at(4).toString());
        mEvent2List->SetRowTag(row, record.at(0).toLongLong());
        SetCell(*mEvent2List, row, 1, start > 0 ? Module_Calendar::CustomShortDate(Module_Calendar::DateOfID(start)) : QString(),
                start);
        // The text is at least 1, and the tag is the key of the event's last day: a start of 100
        // with 3 days gives 102, and a duration of 1 or less gives 100 itself. OverlappingEvent
        // compares these tags, not the texts.
        SetCell(*mEvent2List, row, 2, QString::number(std::max<qint64>(duration, 1)), SpanEnd(start, duration));
        SetCell(*mEvent2List, row, 3, QString());
        ++row;
    }
    AlignDateColumns(*mEvent2List, mEventDatesRight);
    mEvent2List->verticalScrollBar()->setValue(scroll);
}

void cc_StudyPlan::Event2AddPushButton_Pressed()
{
    const QString uuid = Module_Synchronisation::NewUUID();
    try {
        Module_Synchronisation::SyncedWrite write;
        // The event starts out with neither a name nor a date; the user types both into the list
        // afterwards.
        Main().Execute(QStringLiteral("INSERT INTO ud.UserDataEvent2 (Duration, UUID) VALUES (?, ?)"), {1, uuid});
        const QString logged = QStringLiteral("INSERT INTO ud.UserDataEvent2 (Duration, UUID) VALUES (1, '") + uuid + QStringLiteral("')");
        LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("insert"), kEventTable, logged), logged);
        write.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message());
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    RefreshEvent2Listbox();
    // The refresh orders events by Event2_ID, and the last row is taken for the one just added;
    // its name cell opens for typing at once. The result is -1 when the refresh brought no rows,
    // and there is then nothing to edit.
    const int last = mEvent2List->rowCount() - 1;
    if (last < 0)
        return;
    mEvent2List->setCurrentCell(last, 0);
    mEvent2List->editItem(mEvent2List->item(last, 0));
}

void cc_StudyPlan::Event2Listbox_CellFocusReceived(int row, int column)
{
    // The hints and the validator belong to the editor of the cell being typed in; without an open
    // editor there is nothing to prepare.
    QLineEdit* editor = mEvent2List->CellEditor(row, column);
    if (!editor)
        return;
    static const char* const hints[] = {"Event Name", "DD/MM/YYYY", "Duration in days"};
    editor->setPlaceholderText(column >= 0 && column < 3 ? QString::fromLatin1(hints[column]) : QString());
    // Up to three digits, so no more than 999 days can be typed. An empty text passes, and
    // Event2Listbox_CellAction turns it into 1. The editor owns the validator, which goes when the
    // editor does.
    if (column == 2)
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), editor));
}

// Answers the row of an event that shares a day with first..last, or -1. Spans meet when each
// begins no later than the other ends: 10..14 and 14..16 share day 14, while 10..13 and 14..16 do
// not. The event's own row is skipped, or it would block itself. The search runs upwards, so of
// several hits the one furthest down is reported.
int cc_StudyPlan::OverlappingEvent(int row, qint64 first, qint64 last) const
{
    for (int other = mEvent2List->rowCount() - 1; other >= 0; --other) {
        if (other == row)
            continue;
        const qint64 otherFirst = mEvent2List->CellTag(other, 1).toLongLong();
        // An event without a date blocks nothing.
        if (otherFirst == 0)
            continue;
        if (first <= mEvent2List->CellTag(other, 2).toLongLong() && otherFirst <= last)
            return other;
    }
    return -1;
}

// Puts the stored value back into a cell after a refused edit, text and tag alike, so the list
// agrees with the table again. When the table cannot be read, the cell goes blank and its tag
// becomes 0.
void cc_StudyPlan::RestoreEventCell(int row, int column)
{
    const qint64 id = mEvent2List->RowTag(row).toLongLong();
    qint64 storedStart = 0, storedDuration = 0;
    bool read = false;
    try {
        const auto rows = Main().Select(QStringLiteral("SELECT StartDate_ID, Duration FROM ud.UserDataEvent2 WHERE Event2_ID = ?"), {id});
        if (!rows->EndOfFile()) {
            storedStart = rows->Integer(QStringLiteral("StartDate_ID"));
            storedDuration = rows->Integer(QStringLiteral("Duration"));
        }
        read = true;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    if (column == 1) {
        // The 0 passed for an unread or undated event is a valid tag, so SetCell does replace the
        // old one with it; OverlappingEvent then passes the event over.
        SetCell(*mEvent2List, row, 1,
                read && storedStart != 0 ? Module_Calendar::CustomShortDate(Module_Calendar::DateOfID(storedStart)) : QString(),
                read ? storedStart : 0);
        return;
    }
    SetCell(*mEvent2List, row, 2, read ? QString::number(storedDuration) : QString());
    // The last day follows from the first one in column 1's tag, which a refused duration has not
    // touched: a first day of 100 and 5 stored days give 104.
    mEvent2List->SetCellTag(row, 2, read ? mEvent2List->CellTag(row, 1).toLongLong() + storedDuration - 1 : 0);
}

void cc_StudyPlan::Event2Listbox_CellAction(int row, int column)
{
    if (row < 0 || row >= mEvent2List->rowCount())
        return;
    const qint64 id = mEvent2List->RowTag(row).toLongLong();
    const QString uuid = mEvent2List->CellTag(row, 0).toString();
    const QString text = mEvent2List->item(row, column) ? mEvent2List->item(row, column)->text() : QString();
    // Writes one column and its log entry in one commit, finding the row by Event2_ID locally and
    // by UUID in the log. The type of the value picks the overload: text for the name, a whole
    // number for the start day and the duration.
    const auto store = [&](const QString& storedColumn, const QVariant& value) {
        const bool written = CommitWithRecord([&] {
            const bool updated = value.typeId() == QMetaType::QString
                                     ? Module_Database::UpdateMainDatabasePrepared(kEventTable, storedColumn, QStringLiteral("Event2_ID"),
                                                                                   value.toString(), id)
                                     : Module_Database::UpdateMainDatabasePrepared(kEventTable, storedColumn, QStringLiteral("Event2_ID"),
                                                                                   value.toLongLong(), id);
            if (updated)
                LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), kEventTable, storedColumn, value,
                                                                QStringLiteral("UUID"), uuid),
                          QStringLiteral("Update ud.UserDataEvent2 ") + storedColumn);
            return updated;
        });
        if (!written)
            Platform::TheDialogs().MessageBox(QStringLiteral("Error updating database"));
    };

    if (column == 0) {
        store(QStringLiteral("Event2Name"), text);
    } else if (column == 1) {
        const QDate date = Module_Calendar::ReadDayMonthYear(text);
        // Day keys after 1904 only: 0 means "no date" in this table.
        if (!date.isValid() || Module_Calendar::DateID(date) <= 0) {
            // The tag still holds the last accepted day, so the text can be rebuilt from it
            // without a query, and an event that had no date goes blank again. No tag is passed,
            // which leaves the key in place.
            const qint64 kept = mEvent2List->CellTag(row, 1).toLongLong();
            SetCell(*mEvent2List, row, 1, kept > 0 ? Module_Calendar::CustomShortDate(Module_Calendar::DateOfID(kept)) : QString());
            Platform::TheDialogs().MessageBox(QStringLiteral("The entered date is invalid."));
            return;
        }
        const qint64 first = Module_Calendar::DateID(date);
        const qint64 duration = mEvent2List->item(row, 2) ? WholeNumber(mEvent2List->item(row, 2)->text()) : 0;
        SetCell(*mEvent2List, row, 1, Module_Calendar::CustomShortDate(date));
        // An empty or zero duration still takes up the first day, because SpanEnd never ends
        // before it starts.
        const qint64 last = SpanEnd(first, duration);
        if (const int other = OverlappingEvent(row, first, last); other >= 0) {
            Platform::TheDialogs().MessageBox(QStringLiteral("Error. Date cannot overlap with other event ")
                                              + (mEvent2List->item(other, 0) ? mEvent2List->item(other, 0)->text() : QString()));
            RestoreEventCell(row, 1);
            return;
        }
        // The tags change only once the overlap check has passed. Until then they hold the former
        // span, so a refused date needs just its own cell restored.
        mEvent2List->SetCellTag(row, 1, first);
        mEvent2List->SetCellTag(row, 2, last);
        store(QStringLiteral("StartDate_ID"), first);
    } else if (column == 2) {
        // An event lasts at least one day: an empty text or 0 becomes 1, and the cell is rewritten
        // to show it.
        const qint64 duration = std::max<qint64>(1, WholeNumber(text));
        SetCell(*mEvent2List, row, 2, QString::number(duration));
        const qint64 first = mEvent2List->CellTag(row, 1).toLongLong();
        // For an event that has no date yet, `first` is 0 and the span counts from there: 5 days
        // give 0..4. The date branch works the last day out again once a date is typed.
        const qint64 last = SpanEnd(first, duration);
        if (const int other = OverlappingEvent(row, first, last); other >= 0) {
            Platform::TheDialogs().MessageBox(QStringLiteral("Error. Date cannot overlap with other event ")
                                              + (mEvent2List->item(other, 0) ? mEvent2List->item(other, 0)->text() : QString()));
            RestoreEventCell(row, 2);
            return;
        }
        mEvent2List->SetCellTag(row, 2, last);
        store(QStringLiteral("Duration"), duration);
    }
    // Reached after an accepted edit of any column; the refused ones have returned above and leave
    // the calendar as it was.
    mCalendar->PopulateCalendar();
}

void cc_StudyPlan::Event2Listbox_ButtonCellClicked(int row, int column)
{
    if (column != 3 || row < 0 || row >= mEvent2List->rowCount())
        return;
    // Both names of the event are read before anything is deleted: the ID for the local delete,
    // the UUID for the logged one.
    const qint64 id = mEvent2List->RowTag(row).toLongLong();
    const QString uuid = mEvent2List->CellTag(row, 0).toString();
    const bool deleted = CommitWithRecord([&] {
        if (!Module_Database::MainDatabaseExecuteSQL(QStringLiteral("DELETE FROM ud.UserDataEvent2 WHERE Event2_ID = ?"), {id}))
            return false;
        LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("delete"), kEventTable,
                                                        QStringLiteral("DELETE FROM ud.UserDataEvent2 WHERE UUID = '") + uuid
                                                            + QStringLiteral("'")),
                  QStringLiteral("Delete ud.UserDataEvent2 UUID '") + uuid + QStringLiteral("'"));
        return true;
    });
    if (!deleted) {
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    // The row goes only after the commit succeeded; on a failure it stays in the list along with
    // its tags, and the delete can be tried again.
    mEvent2List->removeRow(row);
    mCalendar->PopulateCalendar();
}
