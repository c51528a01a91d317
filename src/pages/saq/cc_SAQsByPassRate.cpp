/*
 * Builds and drives the page that lists SAQs by pass rate. The constructor creates the controls
 * and connects them, OpenSAQsByPassRate sets the menus from the preferences, builds the HTML from
 * a record set and loads it, and the document-complete handler then applies the question pool and
 * adds the keyword tooltips. A new paper pool goes through that whole path again, while a new
 * question pool only runs a script in the loaded page.
 */
#include "pages/saq/cc_SAQsByPassRate.h"

#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "html/Module_Web.h"
#include "pages/saq/Module_SAQLists.h"
#include "pages/saq/SAQPageScripts.h"
#include "pages/topics/ListPageFrame.h"
#include "pages/topics/Module_ListRecords.h"
#include "pages/topics/Module_SAQs.h"
#include "platform/Sqlite.h"

#include <QPushButton>

using Module_ListRecords::PreferenceIs;
using Module_Navigation::PageEnum;

cc_SAQsByPassRate::cc_SAQsByPassRate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_SAQsByPassRate"));
    mFrame = new ListPageFrame(*this, QStringLiteral("SAQsByPassRate"), QStringLiteral("SAQsByPassRateAutoFocusHTMLViewer"), false,
                               QStringLiteral("Short Answer Questions By Pass Rate"));
    ProgramPopupMenu* papers = mFrame->AddPopupMenu(QStringLiteral("SAQsByPassRatePaperPoolPopupMenu"), {190, 85, 160, 20});
    papers->addItems(SAQPageScripts::PaperPoolRows());
    // No row is selected until OpenSAQsByPassRate sets the menu from the stored preference.
    papers->SetListIndexOnly(-1);
    ProgramPopupMenu* questions = mFrame->AddPopupMenu(QStringLiteral("SAQsByPassRateQuestionPoolPopupMenu"), {360, 85, 160, 20});
    questions->addItems(SAQPageScripts::QuestionPoolRows());
    questions->SetListIndexOnly(-1);
    QPushButton* exit = mFrame->AddPushButton(QStringLiteral("SAQsByPassRateExitPushButton"), QStringLiteral("Exit"), QString(),
                                              {530, 85, 80, 20});
    IconNavButton* graph = mFrame->AddIconButton(QStringLiteral("SAQByPassRateGraphIconNavButton"), icongraph(),
                                                 QStringLiteral("Topic Statistics"), {845, 85, 20, 20}, true);

    connect(exit, &QPushButton::clicked, this, Guarded([] { PageNavigation::GoToPage(PageEnum::SAQs, true); }));
    connect(papers, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int row) {
        // A negative row means that nothing is chosen and must not be stored as a pool.
        if (row < 0)
            return;
        // Stored before reopening, because OpenSAQsByPassRate reads the pool back from the
        // preferences.
        SAQPageScripts::StorePaperPool(row);
        OpenSAQsByPassRate();
    }));
    connect(questions, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int row) {
        if (row >= 0)
            SAQPageScripts::QuestionPoolChosen(*SAQsByPassRateAutoFocusHTMLViewer(), row);
    }));
    connect(graph, &CanvasButton::PostMouseEnter, this, Guarded([this] { Module_SAQs::ShowSAQStatisticsGraph(*this, QStringLiteral("All")); }));
    connect(graph, &CanvasButton::PostMouseExit, this, Guarded([] { Module_SAQs::CloseSAQStatisticsGraph(); }));
    connect(SAQsByPassRateAutoFocusHTMLViewer(), &AutoFocusHTMLViewer::PostDocComplete, this, Guarded([this] { SAQsByPassRateAutoFocusHTMLViewer_PostDocComplete(); }));
    mFrame->BindFontSizeMenu(*this);
}

// Controls are looked up by object name, here and in the accessors below. The names must match
// those given in the constructor, so a rename has to be made in both places.
AutoFocusHTMLViewer* cc_SAQsByPassRate::SAQsByPassRateAutoFocusHTMLViewer() const
{
    return FindControl<AutoFocusHTMLViewer>(*this, QStringLiteral("SAQsByPassRateAutoFocusHTMLViewer"));
}
ProgramPopupMenu* cc_SAQsByPassRate::SAQsByPassRatePaperPoolPopupMenu() const
{
    return FindControl<ProgramPopupMenu>(*this, QStringLiteral("SAQsByPassRatePaperPoolPopupMenu"));
}
ProgramPopupMenu* cc_SAQsByPassRate::SAQsByPassRateQuestionPoolPopupMenu() const
{
    return FindControl<ProgramPopupMenu>(*this, QStringLiteral("SAQsByPassRateQuestionPoolPopupMenu"));
}
QPushButton* cc_SAQsByPassRate::SAQsByPassRateExitPushButton() const
{
    return FindControl<QPushButton>(*this, QStringLiteral("SAQsByPassRateExitPushButton"));
}
IconNavButton* cc_SAQsByPassRate::SAQByPassRateGraphIconNavButton() const
{
    return FindControl<IconNavButton>(*this, QStringLiteral("SAQByPassRateGraphIconNavButton"));
}

void cc_SAQsByPassRate::OpenSAQsByPassRate()
{
    // With neither value stored, the question menu keeps its present index, which is -1 on a new
    // page. The paper menu below instead shows row 0 for anything but NewSyllabus.
    if (PreferenceIs(QStringLiteral("SAQQuestionPool"), QStringLiteral("AllQuestions")))
        SAQsByPassRateQuestionPoolPopupMenu()->SetListIndexOnly(0);
    else if (PreferenceIs(QStringLiteral("SAQQuestionPool"), QStringLiteral("NewQuestions")))
        SAQsByPassRateQuestionPoolPopupMenu()->SetListIndexOnly(1);
    // This also runs from the menu's own ChangeTriggered handler, so the index has to be set
    // without raising that signal, or the page would reopen itself without end.
    SAQsByPassRatePaperPoolPopupMenu()->SetListIndexOnly(PreferenceIs(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus")) ? 1 : 0);
    // Held in a local until the body is built, since SAQsByPassRateBody receives only a raw
    // pointer to the set.
    const auto records = Module_ListRecords::GetMainDatabaseRecordSet(PageEnum::SAQsByPassRate, QString(), QString());
    const QString html = Module_Web::HTMLListLayoutFromTemplate(Module_SAQLists::SAQsByPassRateBody(records.get()), true, QString(),
                                                                QString(), QString());
    // SAQsByPassRateAutoFocusHTMLViewer_PostDocComplete tests for this same file name; if the two
    // differ, the pool and the tooltips are not applied.
    Module_Web::LoadInAppData(*SAQsByPassRateAutoFocusHTMLViewer(), html, QStringLiteral("TempSAQsByPassRate.html"));
}

void cc_SAQsByPassRate::SAQsByPassRateAutoFocusHTMLViewer_PostDocComplete()
{
    AutoFocusHTMLViewer* viewer = SAQsByPassRateAutoFocusHTMLViewer();
    // Documents other than the list lack its rows, so the scripts are kept away from them.
    if (!viewer->CurrentPage(QStringLiteral("TempSAQsByPassRate.html")))
        return;
    // Hiding is done by script inside the loaded document and is lost on a new load, so it is
    // repeated here. All questions needs no call, as nothing is hidden yet.
    if (PreferenceIs(QStringLiteral("SAQQuestionPool"), QStringLiteral("NewQuestions")))
        viewer->ExecuteJavaScript(QStringLiteral("hideCompletedSAQs(true);"));
    Module_Web::AddSAQKeywordTooltips(viewer);
}

void cc_SAQsByPassRate::SetHTMLColor(const QString& bodyScript, const QString&)
{
    SAQsByPassRateAutoFocusHTMLViewer()->ExecuteJavaScript(bodyScript);
}

// Restyles the document already loaded, so the records need not be read again.
void cc_SAQsByPassRate::ChangeFontSize(const QString& size)
{
    SAQsByPassRateAutoFocusHTMLViewer()->ExecuteJavaScript(ListPageFrame::FontSizeScript(size));
}
