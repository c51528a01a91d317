/*
 * Shows the MCQs of the selected topic and refills the page whenever one of its two pool menus
 * changes. A menu handler stores its choice as a preference and asks for a refill;
 * PopulateListLayout then shows a kept body or builds one, and the hiding script runs as the list
 * document begins. The flag mNavigatingToNewTopic ties these together: while it is set,
 * PopulateListLayout initialises the menus and their handlers stay silent. The buttons lead away
 * to the test setup, the test statistics and the exam papers.
 */
#include "pages/topics/cc_MultipleChoiceQuestions.h"

#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/TopNavigationContainer.h"
#include "pages/topics/ListPageFrame.h"
#include "practice/setup/TestSetupWindow.h"
#include "pages/topics/Module_ListBodies.h"
#include "pages/topics/Module_MCQs.h"
#include "pages/topics/Module_ModalBox.h"

#include <QPushButton>

using Module_ListRecords::PreferenceIs;
using Module_Navigation::PageEnum;

cc_MultipleChoiceQuestions::cc_MultipleChoiceQuestions(QWidget* parent) : ListLayoutPage(parent)
{
    setObjectName(QStringLiteral("cc_MultipleChoiceQuestions"));
    // Controls are looked up by object name in the accessors below, so the names given in this
    // constructor must match theirs exactly.
    mFrame = new ListPageFrame(*this, QStringLiteral("MCQ"), QStringLiteral("MCQHTMLViewer"), true);
    QPushButton* test = mFrame->AddPushButton(QStringLiteral("MCQTestPushButton"), QStringLiteral("Test Mode"),
                                              QString(), {10, 85, 80, 20});
    QPushButton* stats = mFrame->AddPushButton(QStringLiteral("MCQTestStatsPushButton"), QStringLiteral("Test Stats"),
                                               QString(), {100, 85, 80, 20});
    ProgramPopupMenu* answers = mFrame->AddPopupMenu(QStringLiteral("MCQAnswerPoolPopupMenu"), {190, 85, 160, 20});
    ProgramPopupMenu* questions = mFrame->AddPopupMenu(QStringLiteral("MCQQuestionPoolPopupMenu"), {360, 85, 160, 20});
    IconNavButton* papers = mFrame->AddIconButton(QStringLiteral("ibtn_ExamPapers"), iconSAQ2(),
                                                  QStringLiteral("View MCQs by exam paper"), {560, 85, 20, 20});

    // These handlers capture nothing from the page, but the page is still the context object, so
    // the connections end when it is destroyed.
    connect(test, &QPushButton::clicked, this, Guarded([] { Module_Test::ShowTestSetupDialog(2); }));
    connect(stats, &QPushButton::clicked, this, Guarded([] { PageNavigation::OpenTestStatistics(QStringLiteral("MCQ")); }));
    connect(answers, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int value) { MCQAnswerPoolPopupMenu_ChangeTriggered(value); }));
    connect(questions, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int value) { MCQQuestionPoolPopupMenu_ChangeTriggered(value); }));
    connect(papers, &CanvasButton::PostClick, this, Guarded([] { PageNavigation::GoToPage(PageEnum::ExamPaper, true, {{QStringLiteral("Section"), QStringLiteral("mcq")}}); }));
    // Asked for as the document begins, the hiding runs as soon as the list is in: a list
    // taking its body in place draws without the completed questions from its first frame.
    connect(MCQHTMLViewer(), &AutoFocusHTMLViewer::PostDocBegin, this, Guarded([this] { MCQHTMLViewer_PostDocBegin(); }));
    mFrame->BindFontSizeMenu(*this);
}

AutoFocusHTMLViewer* cc_MultipleChoiceQuestions::MCQHTMLViewer() const
{
    return FindControl<AutoFocusHTMLViewer>(*this, QStringLiteral("MCQHTMLViewer"));
}
ProgramPopupMenu* cc_MultipleChoiceQuestions::MCQAnswerPoolPopupMenu() const
{
    return FindControl<ProgramPopupMenu>(*this, QStringLiteral("MCQAnswerPoolPopupMenu"));
}
ProgramPopupMenu* cc_MultipleChoiceQuestions::MCQQuestionPoolPopupMenu() const
{
    return FindControl<ProgramPopupMenu>(*this, QStringLiteral("MCQQuestionPoolPopupMenu"));
}
TopNavigationContainer* cc_MultipleChoiceQuestions::MCQTopNavigationContainer() const
{
    return FindControl<TopNavigationContainer>(*this, QStringLiteral("MCQTopNavigationContainer"));
}

void cc_MultipleChoiceQuestions::PopulateListLayout()
{
    // The ID is held as text, and toLongLong gives 0 for text that is not a number.
    const qint64 topicId = Module_Navigation::CurrentSelectedTopicId().toLongLong();
    // A refill of the same topic skips this, so the row the user has just picked is not set again
    // under them.
    if (Module_Navigation::mNavigatingToNewTopic) {
        Module_MCQs::InitialiseMCQAnswerPoolPopupMenu(*MCQAnswerPoolPopupMenu(), Module_MCQs::pumMCQEnum::Topic, topicId);
        Module_MCQs::InitialiseMCQQuestionPoolPopupMenu(*MCQQuestionPoolPopupMenu());
    }
    // The page needs its records only to build the body: the body alone is kept (on the
    // ten-times bank its records would hold a few megabytes more).
    Module_ListBodies::ShowKeptOrBuilt(
        *MCQHTMLViewer(), PageEnum::MCQs, topicId,
        [&] {
            Module_ListBodies::BuiltList built;
            built.records = Module_ListRecords::GetRecords(PageEnum::MCQs, {{QStringLiteral("Topic_ID"), topicId}});
            // The order of steps matters: the keyword IDs are added before the sort, which orders
            // the list by keyword and year, and the body is written from the sorted records.
            Module_ListRecords::AddKeywordfID(built.records, Module_ListRecords::KeywordType::MCQ, topicId);
            Module_ListBodies::SortMCQs(built.records);
            built.body = Module_ListBodies::MCQListBody(built.records);
            return built;
        },
        false, &Module_ModalBox::NoticeMCQ);
}

void cc_MultipleChoiceQuestions::MCQAnswerPoolPopupMenu_ChangeTriggered(int row)
{
    // PopulateListLayout sets up the menus during navigation. Without this check a change raised
    // by that setup could overwrite the preference and ask for a refill in the middle of the first
    // fill.
    if (Module_Navigation::mNavigatingToNewTopic)
        return;
    // The array follows the menu's rows: row 0 stores All, 1 NoAnswer and 2 NoReason. The range
    // check below must grow with it, since the row is used directly as an index; -1, no selection,
    // is dropped there.
    static const QString pools[] = {QStringLiteral("All"), QStringLiteral("NoAnswer"), QStringLiteral("NoReason")};
    if (row < 0 || row > 2)
        return;
    Module_Preferences::Store().Set(QStringLiteral("MCQAnswerPool"), pools[row]);
    PageNavigation::RefillCurrentPage();
}

// Row 1 stores NewQuestions and any other row from 0 up stores AllQuestions. The page is refilled
// even though this pool only hides questions: the new document runs the hiding script, or leaves
// it out, by the preference just stored, so the preference must be set before the refill.
void cc_MultipleChoiceQuestions::MCQQuestionPoolPopupMenu_ChangeTriggered(int row)
{
    if (Module_Navigation::mNavigatingToNewTopic || row < 0)
        return;
    Module_Preferences::Store().Set(QStringLiteral("MCQQuestionPool"),
                                    row == 1 ? QStringLiteral("NewQuestions") : QStringLiteral("AllQuestions"));
    PageNavigation::RefillCurrentPage();
}

void cc_MultipleChoiceQuestions::MCQHTMLViewer_PostDocBegin()
{
    // Only the hiding call is needed. A list that begins under AllQuestions gets no script and so
    // shows every question it holds. The page name is checked because the viewer may be beginning
    // another document.
    AutoFocusHTMLViewer* viewer = MCQHTMLViewer();
    if (viewer->CurrentPage(QStringLiteral("TempListLayout.html")) &&
        PreferenceIs(QStringLiteral("MCQQuestionPool"), QStringLiteral("NewQuestions")))
        viewer->ExecuteJavaScript(QStringLiteral("hideCompletedMCQs(true);"));
}

