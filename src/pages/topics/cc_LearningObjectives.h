#pragma once
// Page 1: the learning objectives of the selected topic, grouped by subtopic, with the pool
// that hides ticked objectives and the SAQ keyword glossary on the help icon.

#include "pages/topics/ListLayoutPage.h"

#include <QPointer>
#include <QWidget>

class AutoFocusHTMLViewer;
class IconNavButton;
class ListPageFrame;
class ProgramPopupMenu;
class TopNavigationContainer;
class cc_SAQKeywords;

class cc_LearningObjectives : public ListLayoutPage {
    Q_OBJECT
public:
    explicit cc_LearningObjectives(QWidget* parent = nullptr);

    void PopulateListLayout() override;

    AutoFocusHTMLViewer* LOHTMLViewer() const;
    ProgramPopupMenu* LOPoolPopupMenu() const;
    IconNavButton* ibtn_SAQKeywords() const;
    TopNavigationContainer* LOTopNavigationContainer() const;

    // Shows a freshly filled glossary centred over the page, or removes the one shown.
    void ToggleKeywords(bool show);
    QPointer<cc_SAQKeywords> KeywordContainer;

private:
    void LOHTMLViewer_PostDocBegin();
    void LOPoolPopupMenu_ChangeTriggered(int row);

};
