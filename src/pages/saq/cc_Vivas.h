#pragma once
// Page 4: the viva opening questions of the selected topic, grouped by subtopic and by
// keyword, with the paper pool and the switch that collapses the keyword groups.

#include "pages/topics/ListLayoutPage.h"
#include "pages/topics/Module_ListRecords.h"

#include <QWidget>

class AutoFocusHTMLViewer;
class ListPageFrame;
class ProgramPopupMenu;
class SegmentedButton;
class TopNavigationContainer;

class cc_Vivas : public ListLayoutPage {
    Q_OBJECT
public:
    explicit cc_Vivas(QWidget* parent = nullptr);

    void PopulateListLayout() override;

    AutoFocusHTMLViewer* VivaHTMLViewer() const;
    ProgramPopupMenu* VivaPaperPoolPopupMenu() const;
    SegmentedButton* sb_QuestionGroups() const;
    TopNavigationContainer* VivaTopNavigationContainer() const;

    // The records of the last fill in list order; the page export writes the page from them.
    Module_ListRecords::RecordList VivaRecords;

private:
    void VivaHTMLViewer_PostDocComplete();

};
