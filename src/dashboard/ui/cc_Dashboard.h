#pragma once
// The home page. Left: the written exam date with its countdown, the open tasks, the topic
// chart and the time-to-exam chart; middle: the progress chart and the study calendar; right:
// ten tiles into the program's sections; a title strip above and a quote strip below.

#include "dashboard/Module_Dashboard.h"

#include <QColor>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <initializer_list>

class BarChartCanvas;
class BarChartHTMLViewer;
class CalendarContainerControl;
class CalendarNavButton;
class CanvasButton;
class EdgeLocks;
class EditableListBox;
class IconCaptionNavButton;
class IconNavButton;
class AddNavButton;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class SegmentedButton;
class TitleNavButton;

class cc_Dashboard : public QWidget, public DashboardInterface {
    Q_OBJECT
public:
    explicit cc_Dashboard(QWidget* parent = nullptr);
    ~cc_Dashboard() override;

    static constexpr int DesignWidth = 1180;
    static constexpr int DesignHeight = 660;
    static constexpr int TileCount = 10;

    // ---- Controls ----
    CalendarContainerControl* DashboardCalendarContainerControl() const { return mCalendar; }
    QLabel* DashboardExamDateLabel() const { return mExamDateLabel; }
    QLabel* DashboardTasksLabel() const { return mTasksLabel; }
    QLabel* DaysToExamLabel() const { return mDaysToExam; }
    CalendarNavButton* ExamDateCalendarNavButton() const { return mExamDateButton; }
    BarChartCanvas* ProgressChartCanvas() const { return mProgressChart; }
    AddNavButton* TaskAddNavButton() const { return mTaskAdd; }
    IconNavButton* TaskExpandNavButton() const { return mTaskExpand; }
    QTimer* TaskListboxTimer() const { return mTaskTimer; }
    EditableListBox* TasksListbox() const { return mTasks; }
    QFrame* TimeToExamRoundRectangle() const { return mTimeToExamFrame; }
    BarChartHTMLViewer* TimeToExamChartHTMLViewer() const { return mTimeToExam; }
    BarChartCanvas* TopicChartCanvas() const { return mTopicChart; }
    QLineEdit* WrittenExamDateTextField() const { return mExamDateField; }
    IconCaptionNavButton* DashboardIconCaptionCanvasButton(int index) const;
    QWidget* QuotesCanvas() const { return mQuotes; }
    QWidget* TitleCanvas() const { return mTitle; }
    TitleNavButton* TitleLogoButton() const { return mLogo; }
    SegmentedButton* TopicChartSegmentedButton() const { return mTopicSelector; }
    SegmentedButton* ProgressChartSegmentedButton() const { return mProgressSelector; }

    // How a task's name is drawn for its due day key: bold on the day, bold red after it.
    struct TaskStyle {
        bool bold;
        QColor colour;
    };
    static TaskStyle TaskNameStyle(qint64 due, qint64 today);

    // The page each tile leads to, by tile index; -1 outside 0 to 9.
    static int TilePage(int index);

    // The text colour of the title and quote strips on the theme's title colour: white
    // where it reads, else the near-black that light themes give their captions.
    static QColor StripTextColour(const QColor& background);

    // ---- The page ----
    // Segments from the categories, saved chart choices selected, the exam date shown.
    void Event_Opening();
    // Charts, calendar (scrolled to this week), quote and tasks, in that order.
    void InitializeDashboard();
    // Shares the middle between the progress chart and the calendar, and the right column's
    // height between the tiles.
    void ResizeDashboard();
    void DashboardIconCaptionCanvasButton_PostClick(CanvasButton* tile);

    // ---- Exam date ----
    void ExamDateCalendarNavButton_PostClick();
    void ExamDateCalendarNavButton_ReceivedDate(const QDateTime& date);
    void UpdateWrittenExamDate(const QDateTime& date) override;

    // ---- Charts, quote ----
    void ReloadProgressChart();
    void ReloadTopicChart();
    void ReloadTimeToExamChart();
    void ProgressChartSegmentedButton_Pressed(int segment);
    void TopicChartSegmentedButton_Pressed(int segment);
    void LoadInspirationalQuotes();
    QStringList InspirationalQuotes;
    QString SelectedQuote;

    // ---- Tasks ----
    void RefreshTasksListbox();
    void TaskAddNavButton_PostClick();
    void TasksListbox_CellAction(int row, int column);
    void TasksListbox_ButtonCellClicked(int row, int column);
    void TaskListboxTimer_Action();
    void TaskExpandNavButton_PostClick();
    void TitleLogoButton_PostClick();
    // The row fading out after its tick, -1 for none; its name's grey level.
    int FadingTaskRow() const { return mTaskListboxCellRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each selector centred 10 points above its chart.
    void PlaceSelectorsOverCharts();
    void CreateControls();
    void BindHandlers();
    void PaintTitle(QPainter& g);
    void PaintQuote(QPainter& g);
    // Whether the stores hold all these tables ("ud." for the user data); read once a page.
    bool Holds(std::initializer_list<const char*> tables);
    // Runs a read of the stores when they hold its tables; a failed read is reported for the
    // first time on this page only.
    void ReportOnce(std::initializer_list<const char*> tables, const std::function<void()>& read);
    void RefillCalendar();
    // Ends a fade: the ticked row goes from the list when asked, and the slot is free.
    void EndFade(bool removeRow);
    // One row of the list: the task's id and UUID as tags, its name, its due day as a tag.
    void SetTaskRow(int row, qint64 taskId, const QString& uuid, const QString& name, qint64 dueDayKey);
    // The title logo's spoken reminder or diversion.
    void PlayRandomPhrase();
    // The hidden animation page, a second after the click.
    void LoadMatrix();
    // The window of every task, completed ones too: one at a time, over the main window.
    void OpenTasksWindow();

    EdgeLocks* mLocks = nullptr;
    QWidget* mTitle = nullptr;
    TitleNavButton* mLogo = nullptr;
    QLabel* mExamDateLabel = nullptr;
    QLineEdit* mExamDateField = nullptr;
    CalendarNavButton* mExamDateButton = nullptr;
    QLabel* mDaysToExam = nullptr;
    QLabel* mTasksLabel = nullptr;
    AddNavButton* mTaskAdd = nullptr;
    IconNavButton* mTaskExpand = nullptr;
    EditableListBox* mTasks = nullptr;
    QTimer* mTaskTimer = nullptr;
    SegmentedButton* mTopicSelector = nullptr;
    BarChartCanvas* mTopicChart = nullptr;
    QFrame* mTimeToExamFrame = nullptr;
    BarChartHTMLViewer* mTimeToExam = nullptr;
    SegmentedButton* mProgressSelector = nullptr;
    BarChartCanvas* mProgressChart = nullptr;
    CalendarContainerControl* mCalendar = nullptr;
    std::array<IconCaptionNavButton*, TileCount> mTiles{};
    QWidget* mQuotes = nullptr;

    bool mOpened = false;
    bool mReadFailureReported = false;
    bool mTablesRead = false;
    QSet<QString> mTables;
    int mTaskListboxCellRow = -1;
    int mTaskListboxCounter = 0;
    QColor mTaskListboxColor = QColor(0, 0, 0);
};
