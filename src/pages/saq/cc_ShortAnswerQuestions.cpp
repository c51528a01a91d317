/*
 * Runs the SAQ page of a topic: its toolbar, its list and the choices that alter the list.
 * PopulateListLayout restores the controls from the preferences on a new topic, then shows the
 * list, giving a builder that fetches, sorts and renders the records. Changing the order or the
 * paper pool stores the choice and refills the page; changing the question pool or the group state
 * only runs a script in the loaded document. The document-begin handler applies those two choices
 * again after a load.
 */
#include "pages/saq/cc_ShortAnswerQuestions.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/TopNavigationContainer.h"
#include "pages/saq/Module_SAQLists.h"
#include "pages/saq/SAQPageScripts.h"
#include "pages/topics/ListPageFrame.h"
#include "practice/setup/TestSetupWindow.h"
#include "pages/topics/Module_ListBodies.h"
#include "pages/topics/Module_ModalBox.h"
#include "pages/topics/Module_SAQs.h"
#include "controls/SegmentedButton.h"

#include <QPushButton>

using Module_ListRecords::PreferenceIs;
using Module_Navigation::PageEnum;

cc_ShortAnswerQuestions::cc_ShortAnswerQuestions(QWidget* parent) : ListLayoutPage(parent)
{
    setObjectName(QStringLiteral("cc_ShortAnswerQuestions"));
    mFrame = new ListPageFrame(*this, QStringLiteral("SAQ"), QStringLiteral("SAQHTMLViewer"), true);
    QPushButton* test = mFrame->AddPushButton(QStringLiteral("SAQTestPushButton"), QStringLiteral("Test Mode"),
                                              QStringLiteral("Set up an SAQ test"), {10, 85, 80, 20});
    QPushButton* stats = mFrame->AddPushButton(QStringLiteral("SAQTestStatsPushButton"), QStringLiteral("Test Stats"),
                                               QStringLiteral("View SAQ test statistics"), {100, 85, 80, 20});
    ProgramPopupMenu* papers = mFrame->AddPopupMenu(QStringLiteral("SAQPaperPoolPopupMenu"), {190, 85, 160, 20});
    papers->addItems(SAQPageScripts::PaperPoolRows());
    // Left without a selection until PopulateListLayout sets the stored pool; the change handlers
    // ignore a negative row.
    papers->SetListIndexOnly(-1);
    ProgramPopupMenu* questions = mFrame->AddPopupMenu(QStringLiteral("SAQQuestionPoolPopupMenu"), {360, 85, 160, 20});
    questions->addItems(SAQPageScripts::QuestionPoolRows());
    questions->SetListIndexOnly(-1);
    IconNavButton* graph = mFrame->AddIconButton(QStringLiteral("SAQGraphIconNavButton"), icongraph(),
                                                 QStringLiteral("Topic Statistics"), {845, 85, 20, 20}, true);
    auto* order = new SegmentedButton;
    order->setObjectName(QStringLiteral("SAQOrderSegmentedButton"));
    // The position of a segment is its meaning: 0, 1 and 2 must match the orders array in
    // SAQOrderSegmentedButton_Pressed and the index chosen in PopulateListLayout.
    order->SetSegments({QStringLiteral("Subtopic"), QStringLiteral("Pass Rate"), QStringLiteral("Paper")}, 66);
    order->setToolTip(QStringLiteral("Choose sort order"));
    mFrame->AddTool(order, {635, 84, 200, 24});
    IconNavButton* byPassRate = mFrame->AddIconButton(QStringLiteral("ibtn_SAQsByPassRate"), iconLO(),
                                                      QStringLiteral("View all SAQs by pass rate"), {530, 85, 20, 20});
    IconNavButton* examPapers = mFrame->AddIconButton(QStringLiteral("ibtn_ExamPapers"), iconSAQ2(),
                                                      QStringLiteral("View SAQs by exam paper"), {560, 85, 20, 20});
    auto* groups = new SegmentedButton;
    groups->setObjectName(QStringLiteral("sb_QuestionGroups"));
    // Segment 0, the dash, collapses and segment 1, the plus, expands, as QuestionGroupsPressed
    // expects.
    groups->SetSegments({QString(QChar(0x2013)), QStringLiteral("+")}, 20);
    groups->setToolTip(QStringLiteral("Expand/collapse related SAQ groups"));
    mFrame->AddTool(groups, {585, 84, 40, 24});

    connect(test, &QPushButton::clicked, this, Guarded([] { Module_Test::ShowTestSetupDialog(1); }));
    connect(stats, &QPushButton::clicked, this, Guarded([] { PageNavigation::OpenTestStatistics(QStringLiteral("SAQ")); }));
    connect(papers, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int value) { SAQPaperPoolPopupMenu_ChangeTriggered(value); }));
    connect(questions, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int value) { SAQQuestionPoolPopupMenu_ChangeTriggered(value); }));
    connect(graph, &CanvasButton::PostMouseEnter, this, Guarded([this] { Module_SAQs::ShowSAQStatisticsGraph(*this, QStringLiteral("Topic")); }));
    connect(graph, &CanvasButton::PostMouseExit, this, Guarded([] { Module_SAQs::CloseSAQStatisticsGraph(); }));
    connect(order, &SegmentedButton::Pressed, this, GuardedInt([this](int value) { SAQOrderSegmentedButton_Pressed(value); }));
    connect(groups, &SegmentedButton::Pressed, this, GuardedInt([this](int value) { sb_QuestionGroups_Pressed(value); }));
    connect(byPassRate, &CanvasButton::PostClick, this, Guarded([] { PageNavigation::GoToPage(PageEnum::SAQsByPassRate, true); }));
    connect(examPapers, &CanvasButton::PostClick, this, Guarded([] { PageNavigation::GoToPage(PageEnum::ExamPaper, true, {{QStringLiteral("Section"), QStringLiteral("saq")}}); }));
    // Asked for as the document begins, the hiding and the keyword notes run as soon as the list
    // is in: a list taking its body in place draws with them at once.
    connect(SAQHTMLViewer(), &AutoFocusHTMLViewer::PostDocBegin, this, Guarded([this] { SAQHTMLViewer_PostDocBegin(); }));
    mFrame->BindFontSizeMenu(*this);
    // Comes last because it looks up the group switch, the order switch and the graph button,
    // which must all exist by then.
    ResizeSAQOrderSB();
}

// The accessors find controls by object name, so the strings must stay equal to those used when
// the controls are created.
AutoFocusHTMLViewer* cc_ShortAnswerQuestions::SAQHTMLViewer() const
{
    return FindControl<AutoFocusHTMLViewer>(*this, QStringLiteral("SAQHTMLViewer"));
}
ProgramPopupMenu* cc_ShortAnswerQuestions::SAQPaperPoolPopupMenu() const
{
    return FindControl<ProgramPopupMenu>(*this, QStringLiteral("SAQPaperPoolPopupMenu"));
}
ProgramPopupMenu* cc_ShortAnswerQuestions::SAQQuestionPoolPopupMenu() const
{
    return FindControl<ProgramPopupMenu>(*this, QStringLiteral("SAQQuestionPoolPopupMenu"));
}
SegmentedButton* cc_ShortAnswerQuestions::SAQOrderSegmentedButton() const
{
    return FindControl<SegmentedButton>(*this, QStringLiteral("SAQOrderSegmentedButton"));
}
SegmentedButton* cc_ShortAnswerQuestions::sb_QuestionGroups() const
{
    return FindControl<SegmentedButton>(*this, QStringLiteral("sb_QuestionGroups"));
}
IconNavButton* cc_ShortAnswerQuestions::SAQGraphIconNavButton() const
{
    return FindControl<IconNavButton>(*this, QStringLiteral("SAQGraphIconNavButton"));
}
TopNavigationContainer* cc_ShortAnswerQuestions::SAQTopNavigationContainer() const
{
    return FindControl<TopNavigationContainer>(*this, QStringLiteral("SAQTopNavigationContainer"));
}

// Reads the order from the preferences rather than from the switch, so the handlers have to store
// a choice before they ask for a refill.
void cc_ShortAnswerQuestions::PopulateListLayout()
{
    const qint64 topicId = Module_Navigation::CurrentSelectedTopicId().toLongLong();
    const bool byPassRate = PreferenceIs(QStringLiteral("SAQOrder"), QStringLiteral("PassRate"));
    const bool byPaper = PreferenceIs(QStringLiteral("SAQOrder"), QStringLiteral("Paper"));
    // The controls are restored only on the way to a new topic. On a refill after a press or a
    // menu choice they already show what the user picked. While the flag is set the segment
    // handlers return at once, so setting a segment here cannot store a preference or start
    // another refill.
    if (Module_Navigation::mNavigatingToNewTopic) {
        SAQOrderSegmentedButton()->SetSelectedSegment(byPassRate ? 1 : (byPaper ? 2 : 0));
        sb_QuestionGroups()->SetSelectedSegment(PreferenceIs(QStringLiteral("QuestionGroups"), QStringLiteral("Expand")) ? 1 : 0);
        SAQPaperPoolPopupMenu()->SetListIndexOnly(PreferenceIs(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus")) ? 1 : 0);
        SAQQuestionPoolPopupMenu()->SetListIndexOnly(
            PreferenceIs(QStringLiteral("SAQQuestionPool"), QStringLiteral("NewQuestions")) ? 1 : 0);
    }
    // Pass rate and paper orders run across subtopics, so subtopic headings would break up the
    // list.
    const bool singleGroup = byPassRate || byPaper;
    // The builder captures locals by reference and may therefore run only while this method is
    // still active. The records returned are kept in SAQRecords, so they belong to the list being
    // shown.
    SAQRecords = Module_ListBodies::ShowKeptOrBuilt(
        *SAQHTMLViewer(), PageEnum::SAQs, topicId,
        [&] {
            Module_ListBodies::BuiltList built;
            built.records = Module_ListRecords::GetRecords(PageEnum::SAQs, {{QStringLiteral("Topic_ID"), topicId}});
            if (!singleGroup) {
                // Must come before the sort, which reads QuestionGroup_fID and treats a record
                // without it as ungrouped. In the other two orders the records stay as GetRecords
                // returned them, since sorting here would undo the pass rate or paper order.
                Module_ListRecords::AddSAQQuestionGroupfID(built.records);
                Module_SAQLists::SortSAQs(built.records);
            }
            built.body = Module_SAQLists::SAQListBody(built.records, singleGroup);
            return built;
        },
        true, &Module_ModalBox::NoticeSAQ);
}

void cc_ShortAnswerQuestions::SAQOrderSegmentedButton_Pressed(int segment)
{
    // Ignores a segment set by PopulateListLayout while it restores the controls; only a press by
    // the user should change the preference.
    if (Module_Navigation::mNavigatingToNewTopic)
        return;
    static const QString orders[] = {QStringLiteral("Subtopic"), QStringLiteral("PassRate"), QStringLiteral("Paper")};
    // Checked before the array is indexed, as it has just three entries.
    if (segment < 0 || segment > 2)
        return;
    // Stored first, because the refill reads SAQOrder back: segment 1 stores PassRate, which
    // PopulateListLayout then turns into a single group.
    Module_Preferences::Store().Set(QStringLiteral("SAQOrder"), orders[segment]);
    PageNavigation::RefillCurrentPage();
}

void cc_ShortAnswerQuestions::sb_QuestionGroups_Pressed(int segment)
{
    if (Module_Navigation::mNavigatingToNewTopic)
        return;
    SAQPageScripts::QuestionGroupsPressed(*SAQHTMLViewer(), segment);
}

// The pool decides which records are fetched, so the list has to be filled again, unlike a change
// of question pool, which hides rows already present.
void cc_ShortAnswerQuestions::SAQPaperPoolPopupMenu_ChangeTriggered(int row)
{
    if (row < 0)
        return;
    SAQPageScripts::StorePaperPool(row);
    PageNavigation::RefillCurrentPage();
}

void cc_ShortAnswerQuestions::SAQQuestionPoolPopupMenu_ChangeTriggered(int row)
{
    if (row < 0)
        return;
    SAQPageScripts::QuestionPoolChosen(*SAQHTMLViewer(), row);
}

void cc_ShortAnswerQuestions::SAQHTMLViewer_PostDocBegin()
{
    AutoFocusHTMLViewer* viewer = SAQHTMLViewer();
    // The viewer can begin other documents too; the scripts belong to the list alone.
    if (!viewer->CurrentPage(QStringLiteral("TempListLayout.html")))
        return;
    // Both parts end in a semicolon, so they can be joined and run in one call. New questions with
    // collapsed groups gives hideCompletedSAQs(true);toggleAllQuestionGroups(false); while all
    // questions with expanded groups gives an empty script and no call.
    QString script;
    if (PreferenceIs(QStringLiteral("SAQQuestionPool"), QStringLiteral("NewQuestions")))
        script = QStringLiteral("hideCompletedSAQs(true);");
    if (PreferenceIs(QStringLiteral("QuestionGroups"), QStringLiteral("Collapse")))
        script += QStringLiteral("toggleAllQuestionGroups(false);");
    if (!script.isEmpty())
        viewer->ExecuteJavaScript(script);
    Module_Web::AddSAQKeywordTooltips(viewer);
}

// The gap between the group switch and the graph button can change with the size of the page, so
// the order switch is fitted again.
void cc_ShortAnswerQuestions::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeSAQOrderSB();
}

// Fits the order switch between the group switch and the graph button, with a margin of 10 on both
// sides and its right edge held at the graph. With the groups at x 585, 40 wide, and the graph at
// 845, start is 635 and end 835, so the width is 200, a segment gets 200 / 3 - 2 = 64 and the
// switch stands at 635.
void cc_ShortAnswerQuestions::ResizeSAQOrderSB()
{
    SegmentedButton* groups = sb_QuestionGroups();
    SegmentedButton* order = SAQOrderSegmentedButton();
    IconNavButton* graph = SAQGraphIconNavButton();
    const int start = groups->x() + groups->width() + 10;
    const int end = graph->x() - 10;
    // The cap keeps the switch from stretching on a wide page. With the graph at 1045 the gap is
    // 400, the width stays 250, a segment gets 81 and the switch moves to 785, next to the graph.
    const int width = std::min(end - start, 250);
    const int segmentWidth = static_cast<int>(static_cast<double>(width) / order->SegmentCount() - 2);
    // A very narrow gap can give zero or a negative width, so a segment keeps at least 1.
    order->SetSegmentWidth(std::max(segmentWidth, 1));
    order->move(end - width, order->y());
}

