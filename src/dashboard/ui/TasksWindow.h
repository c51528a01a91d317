#pragma once
// The window of every to-do task, open and completed: tick, rename and re-date in place,
// delete with the row's trash button, add, and clear all or only the completed tasks. Each
// change is stored as it is made (Module_Tasks). An ordinary window beside the main one; it
// announces its closing so the dashboard can reload its own list.

#include <QColor>
#include <QWidget>

class EditableListBox;
class QPainter;
class QPushButton;

class TasksWindow : public QWidget {
    Q_OBJECT
public:
    explicit TasksWindow(QWidget* parent = nullptr);

    EditableListBox* TasksListbox() const { return mList; }
    QPushButton* NewTaskPushButton() const { return mNew; }
    QPushButton* ClosePushButton() const { return mClose; }
    QPushButton* ClearAllPushButton() const { return mClearAll; }
    QPushButton* ClearAllPushButton1() const { return mClearCompleted; }

    // Reloads the whole list, oldest task first; a failed query keeps the rows shown.
    void RefreshTasksListbox();

    void TasksListbox_CellAction(int row, int column);
    // A press and release on the same trash cell.
    void TasksListbox_ButtonCellClicked(int row, int column);
    bool TasksListbox_PreCellTextPaint(QPainter& g, const QRect& cell, int row, int column, int x, int y);
    void NewTaskPushButton_Pressed();
    void ClosePushButton_Pressed();
    void ClearAllPushButton_Pressed();
    void ClearAllPushButton1_Pressed();

    // How a task's name and due date are written: completed tasks grey, open ones due today
    // bold, overdue ones bold red.
    struct TextStyle {
        QColor colour;
        bool bold = false;
        bool operator==(const TextStyle&) const = default;
    };
    static TextStyle TaskTextStyle(bool completed, qint64 dueDayKey, qint64 todayKey);

    // The list's columns.
    static constexpr int CheckColumn = 0, NameColumn = 1, DueColumn = 2, TrashColumn = 3;

signals:
    void Closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class TaskDelete { All = 0, Completed = 1 };
    void DeleteTasks(TaskDelete kind);
    void AddRow(qint64 taskId, const QString& uuid, const QString& name, qint64 dueDayKey, bool completed);
    bool IsTicked(int row) const;

    EditableListBox* mList = nullptr;
    QPushButton* mNew = nullptr;
    QPushButton* mClose = nullptr;
    QPushButton* mClearAll = nullptr;
    QPushButton* mClearCompleted = nullptr;
    // Set while the program itself fills or changes check boxes, so only the user's ticks act.
    bool mFilling = false;
};
