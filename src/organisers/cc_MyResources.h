#pragma once
// The My Resources page: the user's own files per syllabus topic, copied into the flat folder
// "My Resources" of the resources folder, each with a note; the selected file is shown beside
// the list in a plain document view or handed to its default application.

#include "themes/Module_Themes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class DocumentViewer;
class EditableListBox;
class HeaderGradientCanvas;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class SearchAndExportContainerControl;
class TopNavigationContainer;

class cc_MyResources : public QWidget, public TopNavInterface {
    Q_OBJECT
public:
    explicit cc_MyResources(QWidget* parent = nullptr);

    // Cell tags of the list: the copy's path in column 0 (empty when it cannot be had), its
    // existence at the last reload in column 1, the note in column 2.
    static constexpr int FileTagRole = Qt::UserRole + 1;

    // True from handing a file to the viewer until a document begins there.
    bool WaitingForDocumentBegin = false;
    // The watch of the latest file handed to the viewer; a replaced watch never fires.
    QPointer<QTimer> DocumentBeginTimer;
    // How long a file may take to begin showing before the page offers to open it outside.
    // The engine reports a file it will not show by ending its load at once; the watch only
    // catches a load that never begins, and a busy engine can take well over 200 ms to begin.
    static inline int DocumentBeginWatchMilliseconds = 5000;

    TopNavigationContainer* MyResourcesTopNavigationContainer() const { return mTopNavigation; }
    HeaderGradientCanvas* MyResourcesHeaderGradientCanvas() const { return mHeader; }
    SearchAndExportContainerControl* MyResourcesSearchAndExportContainerControl() const { return mSearch; }
    EditableListBox* MyResourcesListBox() const { return mList; }
    QPushButton* MyResourcesShowPushButton() const { return mShow; }
    QPushButton* MyResourcesOpenPushButton() const { return mOpen; }
    QPushButton* MyResourcesNewPushButton() const { return mNew; }
    QLabel* MyResourcesNotesLabel() const { return mNotesLabel; }
    QPlainTextEdit* MyResourcesNotesTextArea() const { return mNotes; }
    QWidget* MyResourcesRectangle() const { return mRectangle; }
    DocumentViewer* MyResourcesHTMLViewer() const { return mViewer; }
    QWidget* MyResourcesBottomNavigationContainer() const { return mBottomNavigation; }

    // Records.
    void RefreshMyResourcesListbox();
    // Copies the file or folder into the My Resources folder and files it under the topic;
    // false only when the user cancelled the copy.
    bool MyResourcesAddNew(qint64 topicId, const QString& item);

    // The viewer.
    void ShowSelectedDocumentExternally(bool open);
    void ToggleControls(bool enabled);
    static QString MyResourcesExternalLoadMessage(const QString& name);
    static QString MyResourcesExternalOpenMessage(const QString& name);
    static QString MyResourcesInstructions();
    void TimerRun(QTimer* timer);
    void UpdateCategoryIcons() override;

    // Handlers, public so that tests can raise them as the controls do.
    void MyResourcesListBox_ChangeTriggered();
    void MyResourcesListBox_DropObject(const QStringList& items);
    void MyResourcesListBox_MouseUp(int x, int y);
    bool MyResourcesListBox_DragReorderRows(int newPosition, int parentRow);
    bool MyResourcesListBox_PreCellTextPaint(QPainter& g, int row, int column, int x, int y);
    void MyResourcesListBox_PostOpen();
    void MyResourcesNewPushButton_Pressed();
    void MyResourcesNotesTextArea_TextChanged();
    void MyResourcesOpenPushButton_Pressed();
    void MyResourcesShowPushButton_Pressed();
    void MyResourcesHTMLViewer_PostDocBegin();
    void MyResourcesHTMLViewer_PostError(int number);

    // The My Resources folder, made when missing; empty when it cannot be had (reported).
    static QString MyResourcesFolder();

private:
    // The selected row's copy, or empty; -1 rows answer empty.
    QString RowFile(int row) const;
    QString RowNote(int row) const;
    void ShowMessage(const QString& html);

    TopNavigationContainer* mTopNavigation = nullptr;
    HeaderGradientCanvas* mHeader = nullptr;
    SearchAndExportContainerControl* mSearch = nullptr;
    EditableListBox* mList = nullptr;
    QPushButton* mShow = nullptr;
    QPushButton* mOpen = nullptr;
    QPushButton* mNew = nullptr;
    QLabel* mNotesLabel = nullptr;
    QPlainTextEdit* mNotes = nullptr;
    QWidget* mRectangle = nullptr;
    DocumentViewer* mViewer = nullptr;
    QWidget* mBottomNavigation = nullptr;
};
