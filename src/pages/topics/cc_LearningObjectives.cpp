/*
 * Fills the objectives page from the main database and hides completed objectives by script inside
 * the viewer. PopulateListLayout puts the whole list into the viewer, whatever the pool; the
 * LOPool preference then decides what is hidden, both when a document begins and when the menu
 * changes. Because of this a change of pool needs no new query. The help icon works apart from the
 * list: entering it builds a glossary widget over the page and leaving it removes that widget.
 */
#include "pages/topics/cc_LearningObjectives.h"

#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/TopNavigationContainer.h"
#include "pages/topics/ListPageFrame.h"
#include "pages/topics/Module_ListBodies.h"
#include "pages/topics/Module_ModalBox.h"
#include "pages/topics/cc_SAQKeywords.h"
#include "platform/Sqlite.h"

using Module_ListRecords::PreferenceIs;

cc_LearningObjectives::cc_LearningObjectives(QWidget* parent) : ListLayoutPage(parent)
{
    setObjectName(QStringLiteral("cc_LearningObjectives"));
    // The accessors below find the controls by object name, so a name given here and the one in
    // its accessor must change together.
    mFrame = new ListPageFrame(*this, QStringLiteral("LO"), QStringLiteral("LOHTMLViewer"), true);
    ProgramPopupMenu* pool = mFrame->AddPopupMenu(QStringLiteral("LOPoolPopupMenu"), {360, 85, 160, 20});
    pool->addItems({QStringLiteral("All Objectives"), QStringLiteral("New Objectives")});
    // No row is chosen yet; PopulateListLayout sets it from the preference on arriving at a new
    // topic.
    pool->SetListIndexOnly(-1);
    IconNavButton* help = mFrame->AddIconButton(QStringLiteral("ibtn_SAQKeywords"), iconhelp(),
                                                QStringLiteral("Keyword meaning"), {530, 85, 20, 20});
    help->ID = QStringLiteral("0");

    connect(pool, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int value) { LOPoolPopupMenu_ChangeTriggered(value); }));
    connect(help, &CanvasButton::PostMouseEnter, this, Guarded([this] { ToggleKeywords(true); }));
    connect(help, &CanvasButton::PostMouseExit, this, Guarded([this] { ToggleKeywords(false); }));
    // Asked for as the document begins, as on the question lists: the hiding goes in with the body.
    connect(LOHTMLViewer(), &AutoFocusHTMLViewer::PostDocBegin, this, Guarded([this] { LOHTMLViewer_PostDocBegin(); }));
    mFrame->BindFontSizeMenu(*this);
}

AutoFocusHTMLViewer* cc_LearningObjectives::LOHTMLViewer() const { return FindControl<AutoFocusHTMLViewer>(*this, QStringLiteral("LOHTMLViewer")); }
ProgramPopupMenu* cc_LearningObjectives::LOPoolPopupMenu() const { return FindControl<ProgramPopupMenu>(*this, QStringLiteral("LOPoolPopupMenu")); }
IconNavButton* cc_LearningObjectives::ibtn_SAQKeywords() const { return FindControl<IconNavButton>(*this, QStringLiteral("ibtn_SAQKeywords")); }
TopNavigationContainer* cc_LearningObjectives::LOTopNavigationContainer() const
{
    return FindControl<TopNavigationContainer>(*this, QStringLiteral("LOTopNavigationContainer"));
}

void cc_LearningObjectives::PopulateListLayout()
{
    const QString topicId = Module_Navigation::CurrentSelectedTopicId();
    // The menu is set from the preference only on arrival at a new topic; a refill of the same
    // topic leaves its row as it stands.
    if (Module_Navigation::mNavigatingToNewTopic)
        LOPoolPopupMenu()->SetListIndexOnly(PreferenceIs(QStringLiteral("LOPool"), QStringLiteral("New")) ? 1 : 0);
    const auto records = Module_ListRecords::GetMainDatabaseRecordSet(Module_Navigation::PageEnum::LearningObjectives, topicId, QString());
    // A failed query has been reported; the page shows its empty state rather than a stale list.
    const bool hasRecords = records && records->RecordCount() > 0;
    // The notice is handed over as a function and not called here, because calling it uses the
    // notice up even if no box is shown.
    Module_ListBodies::ShowListPage(*LOHTMLViewer(), hasRecords, hasRecords ? Module_ListBodies::LOListBody(*records) : QString(),
                                    &Module_ModalBox::NoticeLO);
}

void cc_LearningObjectives::LOHTMLViewer_PostDocBegin()
{
    AutoFocusHTMLViewer* viewer = LOHTMLViewer();
    // The page name is checked because hideCompletedLOs is meant for the list page, and the viewer
    // may be beginning another document.
    if (viewer->CurrentPage(QStringLiteral("TempListLayout.html")) && PreferenceIs(QStringLiteral("LOPool"), QStringLiteral("New")))
        viewer->ExecuteJavaScript(QStringLiteral("hideCompletedLOs(true);"));
}

void cc_LearningObjectives::LOPoolPopupMenu_ChangeTriggered(int row)
{
    // Row 1 stores New and any other row stores All. The script then acts on the list already
    // loaded, and the stored value serves the next document.
    const bool newOnly = row == 1;
    Module_Preferences::Store().Set(QStringLiteral("LOPool"), newOnly ? QStringLiteral("New") : QStringLiteral("All"));
    LOHTMLViewer()->ExecuteJavaScript(newOnly ? QStringLiteral("hideCompletedLOs(true);") : QStringLiteral("hideCompletedLOs(false);"));
}

void cc_LearningObjectives::ToggleKeywords(bool show)
{
    if (!show) {
        if (KeywordContainer)
            KeywordContainer->deleteLater();
        KeywordContainer = nullptr;
        return;
    }
    // Removing first keeps one glossary at a time, even if the pointer enters twice without a
    // leave between.
    ToggleKeywords(false);
    auto* glossary = new cc_SAQKeywords(this);
    // Stored before Fill, which can throw on a failed query, so that the next removal still finds
    // the widget.
    KeywordContainer = glossary;
    // Fill may change the height, so it must precede the centring. On a page 1000 wide and 700
    // high, a glossary 600 by 500 lands at 200, 100.
    glossary->Fill();
    // Truncated toward zero, so a page narrower than the glossary gives a negative offset.
    glossary->move(static_cast<int>((width() - glossary->width()) / 2.0), static_cast<int>((height() - glossary->height()) / 2.0));
    glossary->show();
    glossary->raise();
}

