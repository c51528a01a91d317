#pragma once
// Page 2: the past SAQs of the selected topic in subtopic, pass-rate or paper order, related
// questions grouped behind a group button, with the paper and question pools, the topic's
// pass-rate histogram on the graph button and the ways to the pass-rate and paper pages.

#include "pages/topics/ListLayoutPage.h"
#include "pages/topics/Module_ListRecords.h"

#include <QWidget>

class AutoFocusHTMLViewer;
class IconNavButton;
class ListPageFrame;
class ProgramPopupMenu;
class SegmentedButton;
class TopNavigationContainer;

class cc_ShortAnswerQuestions : public ListLayoutPage {
    Q_OBJECT
public:
    explicit cc_ShortAnswerQuestions(QWidget* parent = nullptr);

    void PopulateListLayout() override;

    AutoFocusHTMLViewer* SAQHTMLViewer() const;
    ProgramPopupMenu* SAQPaperPoolPopupMenu() const;
    ProgramPopupMenu* SAQQuestionPoolPopupMenu() const;
    SegmentedButton* SAQOrderSegmentedButton() const;
    SegmentedButton* sb_QuestionGroups() const;
    IconNavButton* SAQGraphIconNavButton() const;
    TopNavigationContainer* SAQTopNavigationContainer() const;

    // The records the list shows, in its order; the page export writes the page from them.
    Module_ListRecords::RecordList SAQRecords;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SAQOrderSegmentedButton_Pressed(int segment);
    void sb_QuestionGroups_Pressed(int segment);
    void SAQPaperPoolPopupMenu_ChangeTriggered(int row);
    void SAQQuestionPoolPopupMenu_ChangeTriggered(int row);
    void SAQHTMLViewer_PostDocBegin();
    // Fits the order button between the groups button and the graph button, up to 250 wide.
    void ResizeSAQOrderSB();

};
