/*
 * Fills a page with the vivas of the selected topic and keeps the records behind it. The
 * constructor builds the tools and connects their signals. PopulateListLayout sets the tools from
 * the stored preferences when the topic changes, then fetches, sorts and groups the records and
 * hands the list to the viewer. Once the viewer reports the document complete, a script folds the
 * question groups if the preference asks for it. Controls are found again by object name, so the
 * names given in the constructor and in the accessors must agree.
 */
#include "pages/saq/cc_Vivas.h"

#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/TopNavigationContainer.h"
#include "pages/saq/Module_SAQLists.h"
#include "pages/saq/SAQPageScripts.h"
#include "pages/topics/ListPageFrame.h"
#include "pages/topics/Module_ListBodies.h"
#include "pages/topics/Module_ModalBox.h"
#include "controls/SegmentedButton.h"

using Module_ListRecords::PreferenceIs;
using Module_Navigation::PageEnum;

cc_Vivas::cc_Vivas(QWidget* parent) : ListLayoutPage(parent)
{
    setObjectName(QStringLiteral("cc_Vivas"));
    mFrame = new ListPageFrame(*this, QStringLiteral("Viva"), QStringLiteral("VivaHTMLViewer"), true);
    ProgramPopupMenu* papers = mFrame->AddPopupMenu(QStringLiteral("VivaPaperPoolPopupMenu"), {190, 85, 160, 20});
    papers->addItems(SAQPageScripts::PaperPoolRows());
    // No row is chosen yet; PopulateListLayout picks one from the preference.
    papers->SetListIndexOnly(-1);
    IconNavButton* examPapers = mFrame->AddIconButton(QStringLiteral("ibtn_ExamPapers"), iconSAQ2(),
                                                      QStringLiteral("View vivas by exam paper"), {560, 85, 20, 20});
    auto* groups = new SegmentedButton;
    groups->setObjectName(QStringLiteral("sb_QuestionGroups"));
    // Segment 0 is the dash (collapse) and segment 1 the plus (expand); PopulateListLayout relies
    // on this order when it turns the preference into a segment.
    groups->SetSegments({QString(QChar(0x2013)), QStringLiteral("+")}, 20);
    groups->setToolTip(QStringLiteral("Expand/collapse related viva groups"));
    mFrame->AddTool(groups, {585, 84, 40, 24});

    connect(papers, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([](int row) {
        if (row < 0)
            return;
        // Stored before the refill, so that the list is rebuilt with the new choice already in
        // place.
        SAQPageScripts::StorePaperPool(row);
        PageNavigation::RefillCurrentPage();
    }));
    connect(examPapers, &CanvasButton::PostClick, this, Guarded([] { PageNavigation::GoToPage(PageEnum::ExamPaper, true, {{QStringLiteral("Section"), QStringLiteral("viva")}}); }));
    connect(groups, &SegmentedButton::Pressed, this, GuardedInt([this](int segment) {
        // PopulateListLayout sets the segment while this flag is up; the test keeps a signal from
        // that time from being handled as a press by the user.
        if (!Module_Navigation::mNavigatingToNewTopic)
            SAQPageScripts::QuestionGroupsPressed(*VivaHTMLViewer(), segment);
    }));
    connect(VivaHTMLViewer(), &AutoFocusHTMLViewer::PostDocComplete, this, Guarded([this] { VivaHTMLViewer_PostDocComplete(); }));
    mFrame->BindFontSizeMenu(*this);
}

AutoFocusHTMLViewer* cc_Vivas::VivaHTMLViewer() const { return FindControl<AutoFocusHTMLViewer>(*this, QStringLiteral("VivaHTMLViewer")); }
ProgramPopupMenu* cc_Vivas::VivaPaperPoolPopupMenu() const
{
    return FindControl<ProgramPopupMenu>(*this, QStringLiteral("VivaPaperPoolPopupMenu"));
}
SegmentedButton* cc_Vivas::sb_QuestionGroups() const { return FindControl<SegmentedButton>(*this, QStringLiteral("sb_QuestionGroups")); }
TopNavigationContainer* cc_Vivas::VivaTopNavigationContainer() const
{
    return FindControl<TopNavigationContainer>(*this, QStringLiteral("VivaTopNavigationContainer"));
}

void cc_Vivas::PopulateListLayout()
{
    const QString topicId = Module_Navigation::CurrentSelectedTopicId();
    // Only a move to a new topic resets the tools; a refill of the same topic leaves them as the
    // user set them. Any pool but NewSyllabus gives row 0, and any group preference but Expand
    // gives segment 0.
    if (Module_Navigation::mNavigatingToNewTopic) {
        VivaPaperPoolPopupMenu()->SetListIndexOnly(PreferenceIs(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus")) ? 1 : 0);
        sb_QuestionGroups()->SetSelectedSegment(PreferenceIs(QStringLiteral("QuestionGroups"), QStringLiteral("Expand")) ? 1 : 0);
    }
    Module_ListRecords::RecordList records =
        Module_ListRecords::GetRecords(PageEnum::Vivas, {{QStringLiteral("Topic_ID"), topicId}});
    Module_ListRecords::AddKeywordfID(records, Module_ListRecords::KeywordType::Viva, topicId.toLongLong());
    Module_SAQLists::SortVivas(records);
    Module_SAQLists::GroupVivas(records);
    Module_ListBodies::ShowListPage(*VivaHTMLViewer(), !records.empty(), Module_SAQLists::VivaListBody(records),
                                    &Module_ModalBox::NoticeViva);
    // Moved last, because the empty test and the list body above still read the records.
    VivaRecords = std::move(records);
}

void cc_Vivas::VivaHTMLViewer_PostDocComplete()
{
    AutoFocusHTMLViewer* viewer = VivaHTMLViewer();
    // The script is run only when one of the two list documents is loaded and only for Collapse;
    // otherwise the groups stay as the document shows them.
    if ((viewer->CurrentPage(QStringLiteral("TempListLayout.html")) || viewer->CurrentPage(QStringLiteral("TempListLayout-1.html"))) &&
        PreferenceIs(QStringLiteral("QuestionGroups"), QStringLiteral("Collapse")))
        viewer->ExecuteJavaScript(QStringLiteral("toggleAllQuestionGroups(false);"));
}

