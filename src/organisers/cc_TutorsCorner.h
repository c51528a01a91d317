#pragma once
// The tutor's corner page: references to the tutor's own files, kept where they lie, filed by
// syllabus topic and section (record type), grouped into typed collections, and counted per
// topic and category. Files are never copied, moved or deleted here.

#include "controls/CanvasButton.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class AnchoredLayout;
class EditableListBox;
class HeaderFooterCanvas;
class HelpTagContainerControl;
class HomeNavButton;
class IconNavButton;
class ProgramPopupMenu;
class QAction;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;

// One syllabus topic down the page's left edge with its record count in the chosen section.
class TutorsCornerCanvasButton : public CanvasButton {
    Q_OBJECT
public:
    using CanvasButton::CanvasButton;

    QString CatID;
    qint64 RecordCount = 0;
    QString TopicName;

    void LoadValues(const QString& id, const QString& catID, const QString& topicName);
    // Recounts the topic's records in the selected section; keeps the count when that fails.
    void GetRecordCount();

    int CaptionFontSize() const override { return 0; }
    QColor GetActiveColor() const override { return SetBgdColor(Module_Navigation::ButtonStates::Normal); }
    bool GetActiveState() const override;
    QString GetDisplayCaption() const override;
    QColor SetBgdColor(Module_Navigation::ButtonStates state) const override;

protected:
    void DrawBackground(QPainter& g, const QColor& colour) override;
    void DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset) override;
    void DrawCaption(QPainter& g, const QColor& colour, int margin) override;
    void SetSelectedID(const QString& id) override;
};

class cc_TutorsCorner : public QWidget {
    Q_OBJECT
public:
    explicit cc_TutorsCorner(QWidget* parent = nullptr);

    // Whether the records list shows file paths in place of comments.
    bool DisplayFilePaths = false;
    QStringList TutorsCornerCatNameArray;
    QStringList TutorsCornerRecCountArray;

    // Cell tags of the lists.
    static constexpr int TagRole = Qt::UserRole + 1;

    // Controls.
    EditableListBox* TutorsCornerAddEditableListBox() const { return mRecords; }
    QPushButton* TutorsCornerAddPushButton() const { return mAdd; }
    EditableListBox* TutorsCornerCollectionRecordsEditableListBox() const { return mCollectionRecords; }
    QLabel* TutorsCornerCollectionRecordsLabel() const { return mCollectionRecordsLabel; }
    EditableListBox* TutorsCornerCollectionsEditableListBox() const { return mCollections; }
    QLabel* TutorsCornerCollectionsLabel() const { return mCollectionsLabel; }
    HeaderFooterCanvas* TutorsCornerHeaderCanvas() const { return mHeader; }
    IconNavButton* TutorsCornerHelpIconNavButton() const { return mHelp; }
    HomeNavButton* TutorsCornerHomeNavButton() const { return mHome; }
    QPushButton* TutorsCornerNewCollectionPushButton() const { return mNewCollection; }
    QLabel* TutorsCornerRecordTypeLabel() const { return mRecordTypeLabel; }
    ProgramPopupMenu* TutorsCornerRecordTypePopupMenu() const { return mRecordTypeMenu; }
    TutorsCornerCanvasButton* TutorsCornerTopicCanvasButton(int index) const;
    int TutorsCornerTopicCanvasButtonCount() const { return static_cast<int>(mTopicButtons.size()); }
    QWidget* TutorsCornerTotalsCanvas() const { return mTotals; }
    ProgramPopupMenu* TutorsCornerCollectionTypePopupMenu() const { return mCollectionTypeMenu; }
    QLabel* TutorsCornerRecordsLabel() const { return mRecordsLabel; }

    // Population and layout.
    void PopulateTutorsCorner();
    void ResizeTutorsCorner();
    // The colour of a collection type's dot, by its id alone.
    static QColor CollectionTypeColor(qint64 typeId);

    // Topic buttons and totals.
    void InitializeTutorsCornerButtons();
    void RefreshTutorsCornerButtons();
    void UpdateTutorRecordsTotals(qint64 recordType);
    void TutorsCornerTotalsCanvas_Paint(QPainter& g);

    // Lists.
    void RefreshTutorsCornerAddListbox();
    void RefreshTutorsCornerCollectionsListbox();
    void RefreshTutorsCornerCollectionRecordsListbox();
    // Files one record; false (after saying why) when nothing was filed.
    bool TutorsCornerAddNew(qint64 recordType, qint64 topic, const QString& item);
    void FindMissingTutorRecordFile(qint64 recordId);
    void EditRecordTypes();
    void EditCollectionTypes();

    // Handlers, public so that tests can raise them as the controls do.
    void TutorsCornerHelpIconNavButton_PostClick();
    void TutorsCornerTopicCanvasButton_PostClick();
    void TutorsCornerRecordTypePopupMenu_ChangeTriggered(int index);
    void TutorsCornerCollectionTypePopupMenu_ChangeTriggered(int index);
    void TutorsCornerAddEditableListBox_PreMouseMove(double x, double y);
    void TutorsCornerAddEditableListBox_ButtonCellClicked(int row, int column);
    void TutorsCornerAddEditableListBox_CellFocusReceived(int row, int column);
    void TutorsCornerAddEditableListBox_CellAction(int row, int column);
    void TutorsCornerAddEditableListBox_DropObject(const QStringList& items);
    void TutorsCornerAddPushButton_Pressed();
    void TutorsCornerCollectionsEditableListBox_ChangeTriggered();
    void TutorsCornerCollectionsEditableListBox_ButtonCellClicked(int row, int column);
    void TutorsCornerCollectionsEditableListBox_CellAction(int row, int column);
    void TutorsCornerNewCollectionPushButton_Pressed();
    void TutorsCornerCollectionRecordsEditableListBox_ButtonCellClicked(int row, int column);

    // Shows the menu at a point on the screen and answers the chosen item, or null when the
    // user dismissed it; tests stand in for the user.
    static inline std::function<QAction*(QMenu& menu, const QPoint& at)> ChooseFromMenu;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TutorsCornerCanvasButton* NewTopicButton();
    // Files the items one by one; answers how many were filed.
    int AddItems(const QStringList& items);
    void SelectRow(EditableListBox* list, int row);

    AnchoredLayout* mLayout = nullptr;
    HeaderFooterCanvas* mHeader = nullptr;
    HomeNavButton* mHome = nullptr;
    IconNavButton* mHelp = nullptr;
    std::vector<QPointer<TutorsCornerCanvasButton>> mTopicButtons;
    QLabel* mRecordsLabel = nullptr;
    QLabel* mRecordTypeLabel = nullptr;
    ProgramPopupMenu* mRecordTypeMenu = nullptr;
    QWidget* mTotals = nullptr;
    EditableListBox* mRecords = nullptr;
    QLabel* mCollectionsLabel = nullptr;
    QLabel* mCollectionTypesLabel = nullptr;
    ProgramPopupMenu* mCollectionTypeMenu = nullptr;
    QPushButton* mNewCollection = nullptr;
    QLabel* mCollectionRecordsLabel = nullptr;
    QPushButton* mAdd = nullptr;
    EditableListBox* mCollections = nullptr;
    EditableListBox* mCollectionRecords = nullptr;
    QPointer<HelpTagContainerControl> mHelpTagContainerControl;
    // Parallel to TutorsCornerCatNameArray, for a strip too narrow for the full names.
    QStringList mCategoryShortNames;
};
