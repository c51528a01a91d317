#pragma once
// Page 3: the MCQs of the selected topic, grouped by subtopic and ordered by keyword and year,
// with the answer pool (in the query) and the question pool (hiding ticked MCQs).

#include "mainwindow/ListLayoutInterface.h"
#include "themes/Module_Themes.h"

#include <QWidget>

class AutoFocusHTMLViewer;
class ListPageFrame;
class ProgramPopupMenu;
class TopNavigationContainer;

class cc_MultipleChoiceQuestions : public QWidget,
                                   public ListLayoutInterface,
                                   public TopNavInterface,
                                   public ThemeInterface,
                                   public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit cc_MultipleChoiceQuestions(QWidget* parent = nullptr);

    AutoFocusHTMLViewer* ListLayoutHTMLViewer() override;
    void PopulateListLayout() override;
    void UpdateCategoryIcons() override;
    void SetHTMLColor(const QString& bodyScript, const QString& headerScript) override;
    void ChangeFontSize(const QString& size) override;

    AutoFocusHTMLViewer* MCQHTMLViewer() const;
    ProgramPopupMenu* MCQAnswerPoolPopupMenu() const;
    ProgramPopupMenu* MCQQuestionPoolPopupMenu() const;
    TopNavigationContainer* MCQTopNavigationContainer() const;

private:
    void MCQAnswerPoolPopupMenu_ChangeTriggered(int row);
    void MCQQuestionPoolPopupMenu_ChangeTriggered(int row);
    void MCQHTMLViewer_PostDocComplete();

    ListPageFrame* mFrame = nullptr;
};
