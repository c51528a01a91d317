#pragma once
// Page 3: the MCQs of the selected topic, grouped by subtopic and ordered by keyword and year,
// with the answer pool (in the query) and the question pool (hiding ticked MCQs).

#include "pages/topics/ListLayoutPage.h"

#include <QWidget>

class AutoFocusHTMLViewer;
class ListPageFrame;
class ProgramPopupMenu;
class TopNavigationContainer;

class cc_MultipleChoiceQuestions : public ListLayoutPage {
    Q_OBJECT
public:
    explicit cc_MultipleChoiceQuestions(QWidget* parent = nullptr);

    void PopulateListLayout() override;

    AutoFocusHTMLViewer* MCQHTMLViewer() const;
    ProgramPopupMenu* MCQAnswerPoolPopupMenu() const;
    ProgramPopupMenu* MCQQuestionPoolPopupMenu() const;
    TopNavigationContainer* MCQTopNavigationContainer() const;

private:
    void MCQAnswerPoolPopupMenu_ChangeTriggered(int row);
    void MCQQuestionPoolPopupMenu_ChangeTriggered(int row);
    void MCQHTMLViewer_PostDocBegin();

};
