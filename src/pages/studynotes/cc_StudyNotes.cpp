/*
 * Hosts the study note in an HTML viewer and ties the header's tools to it. OpenStudyNote builds
 * the page and starts its load; what needs the loaded page, such as scrolling to a concept,
 * reporting the notice and starting the definitions, waits for
 * StudyNotesHTMLViewer_PostDocComplete. NavigateToConcept and mNoticeInPage carry the request from
 * the one to the other. Clue cards go into a pop-over that looks after itself, while the print
 * viewer is tracked through PrintViewerWRef and dropped when another note opens.
 */
#include "pages/studynotes/cc_StudyNotes.h"

#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "controls/BottomNavigationContainer.h"
#include "controls/GradientCanvas.h"
#include "controls/IconNavButton.h"
#include "controls/SearchAndExportContainerControl.h"
#include "controls/TopNavigationContainer.h"
#include "html/Module_Web.h"
#include "bridge/Module_Global_Definitions.h"
#include "navigation/Module_Navigation.h"
#include "pages/studynotes/Module_StudyNotes.h"
#include "pages/studynotes/PopOverWindow.h"
#include "pages/studynotes/PrintViewer.h"
#include "pages/studynotes/cc_CrypticClue.h"
#include "pages/topics/ListPageFrame.h"
#include "pages/topics/Module_ModalBox.h"
#include "controls/SegmentedButton.h"
#include "platform/Dialogs.h"
#include "platform/Sqlite.h"
#include "practice/setup/TestSetupWindow.h"
#include "store/Module_Database.h"

#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {
// Separate base names for the note on show and the printed one, which are loaded by different
// viewers.
const QString kStudyNotePage = QStringLiteral("StudyNote");
const QString kPrintFile = QStringLiteral("PrintedStudyNote");
} // namespace

cc_StudyNotes::cc_StudyNotes(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_StudyNotes"));
    mFrame = new ListPageFrame(*this, QStringLiteral("StudyNotes"), QStringLiteral("StudyNotesHTMLViewer"), true);
    // The note is not one of the pages the export writes.
    mFrame->SearchBar()->ShowExportButton = false;
    // The object names given here are what the accessors below search for, so a name must be
    // changed in both places.
    QPushButton* test = mFrame->AddPushButton(QStringLiteral("StudyNotesTestPushButton"), QStringLiteral("Test Mode"),
                                              QStringLiteral("Set up a concept test"), {10, 85, 80, 20});
    QPushButton* stats = mFrame->AddPushButton(QStringLiteral("StudyNotesTestStatsPushButton"), QStringLiteral("Test Stats"),
                                               QStringLiteral("View concept test statistics"), {100, 85, 80, 20});
    IconNavButton* clues = mFrame->AddIconButton(QStringLiteral("ibtn_CrypticClues"), iconpuzzle(), QStringLiteral("Cryptic Clue"),
                                                 {530, 85, 20, 20});
    auto* links = new SegmentedButton;
    links->setObjectName(QStringLiteral("sb_ShowInternalLinks"));
    // The order fixes the meaning of the index: 0 (the dash) hides the internal links, 1 (the
    // plus) shows them. OpenStudyNote and sb_ShowInternalLinks_Pressed rely on it.
    links->SetSegments({QString(QChar(0x2013)), QStringLiteral("+")}, 20);
    links->setToolTip(QStringLiteral("Hide/show internal definition links"));
    mFrame->AddTool(links, {585, 84, 40, 24});
    IconNavButton* print = mFrame->AddIconButton(QStringLiteral("ibtn_Print"), iconprinter(), QStringLiteral("Print Study Note"),
                                                 {838, 85, 20, 20}, true);

    connect(test, &QPushButton::clicked, this, Guarded([this] { StudyNotesTestPushButton_Pressed(); }));
    connect(stats, &QPushButton::clicked, this, Guarded([this] { StudyNotesTestStatsPushButton_Pressed(); }));
    connect(clues, &CanvasButton::PostClick, this, Guarded([this] { ibtn_CrypticClues_PostClick(); }));
    connect(links, &SegmentedButton::Pressed, this, GuardedInt([this](int segment) { sb_ShowInternalLinks_Pressed(segment); }));
    connect(print, &CanvasButton::PostClick, this, Guarded([this] { ibtn_Print_PostClick(); }));
    // Fires for every load of the viewer, not only for those begun by OpenStudyNote, so the
    // handler checks what is still pending.
    connect(StudyNotesHTMLViewer(), &AutoFocusHTMLViewer::PostDocComplete, this,
            Guarded([this] { StudyNotesHTMLViewer_PostDocComplete(); }));
    mFrame->BindFontSizeMenu(*this);
}

AutoFocusHTMLViewer* cc_StudyNotes::StudyNotesHTMLViewer() const { return mFrame->Viewer(); }
HeaderGradientCanvas* cc_StudyNotes::StudyNotesHeaderGradientCanvas() const { return mFrame->Header(); }
// Looks the button up by object name on each call; the page keeps no pointer of its own to it.
QPushButton* cc_StudyNotes::StudyNotesTestPushButton() const
{
    return FindControl<QPushButton>(*this, QStringLiteral("StudyNotesTestPushButton"));
}
QPushButton* cc_StudyNotes::StudyNotesTestStatsPushButton() const
{
    return FindControl<QPushButton>(*this, QStringLiteral("StudyNotesTestStatsPushButton"));
}
SegmentedButton* cc_StudyNotes::sb_ShowInternalLinks() const
{
    return FindControl<SegmentedButton>(*this, QStringLiteral("sb_ShowInternalLinks"));
}
TopNavigationContainer* cc_StudyNotes::StudyNotesTopNavigationContainer() const
{
    return FindControl<TopNavigationContainer>(*this, QStringLiteral("StudyNotesTopNavigationContainer"));
}
BottomNavigationContainer* cc_StudyNotes::StudyNotesBottomNavigationContainer() const
{
    return FindControl<BottomNavigationContainer>(*this, QStringLiteral("StudyNotesBottomNavigationContainer"));
}
SearchAndExportContainerControl* cc_StudyNotes::StudyNotesSearchAndExportContainerControl() const { return mFrame->SearchBar(); }
IconNavButton* cc_StudyNotes::ibtn_CrypticClues() const { return FindControl<IconNavButton>(*this, QStringLiteral("ibtn_CrypticClues")); }
IconNavButton* cc_StudyNotes::ibtn_Print() const { return FindControl<IconNavButton>(*this, QStringLiteral("ibtn_Print")); }

void cc_StudyNotes::UpdateCategoryIcons() { StudyNotesTopNavigationContainer()->UpdateCategoryIcons(); }

// Calls a script function of the loaded page, with the factor turned into a script literal first.
// It acts on the page now in the viewer, so a note loaded later is not affected by this call.
void cc_StudyNotes::ChangeFontSize(const QString& factor)
{
    StudyNotesHTMLViewer()->ExecuteJavaScript(QStringLiteral("SN_setBodyFontSize(") + Module_Web::ScriptLiteral(factor) +
                                              QStringLiteral(");"));
}

// ---- The note ----

void cc_StudyNotes::OpenStudyNote(const QString& topicId, const QString& navigateToConcept)
{
    // Must be set before the load starts, since the completion handler reads it. An empty value
    // also discards a target left from an earlier note.
    NavigateToConcept = navigateToConcept;
    // The switch is brought in line with the stored preference only on a change of topic;
    // reopening the same topic leaves it as it stands.
    if (Module_Navigation::mNavigatingToNewTopic)
        sb_ShowInternalLinks()->SetSelectedSegment(Module_Preferences::Store().Boolean(QStringLiteral("SN_linknewwindow")) ? 1 : 0);
    const QString notice = Module_ModalBox::PendingNoticeSN();
    // Remembers that this page carries the notice, so it is reported as shown only after the load
    // and not already when the page is built.
    mNoticeInPage = !notice.isEmpty();
    const QString page = Module_StudyNotes::StudyNotePage(Module_StudyNotes::StudyNoteBlocks(topicId), notice);
    Module_Web::LoadInAppData(*StudyNotesHTMLViewer(), page, Module_Web::TempHTMLFileName(kStudyNotePage));
    // The print viewer belongs to the note before. A print result that still arrives after its
    // deletion is dropped by the viewer's own QPointer check.
    RemovePrintViewer();
}

// Finishes a load in a set order: scroll to the wanted concept, adjust the page's links by script,
// settle the notice, then start the definitions.
void cc_StudyNotes::StudyNotesHTMLViewer_PostDocComplete()
{
    AutoFocusHTMLViewer* viewer = StudyNotesHTMLViewer();
    if (!NavigateToConcept.isEmpty()) {
        // By script, not by address: a new address would be another load of the page.
        viewer->ExecuteJavaScript(QStringLiteral("(function (e) { if (e) { e.scrollIntoView(); } })(document.getElementById(") +
                                  Module_Web::ScriptLiteral(NavigateToConcept) + QStringLiteral("));"));
        // Used once: otherwise the next load of the viewer would jump to the same concept again.
        NavigateToConcept.clear();
    }
    viewer->ExecuteJavaScript(QStringLiteral("toggleLinkGoToSection(true);"));
    // Checks that the viewer really holds the note's page, since another page's completion must
    // not use up the notice. The flag stays set in that case and is tried again at the next
    // completion.
    if (mNoticeInPage && viewer->CurrentPage(Module_Web::TempHTMLFileName(kStudyNotePage))) {
        mNoticeInPage = false;
        Module_ModalBox::NoticeSNShown();
    }
    Module_Global::StartLoadDefinitionsAfterLoad(*viewer, QStringLiteral("cc_StudyNotes.StudyNotesHTMLViewer.PostDocComplete"),
                                                 [this] { StartLoadDefinitions(); });
}

void cc_StudyNotes::StartLoadDefinitions()
{
    // Set before the start, so the viewer is already in place when the definitions work begins.
    Module_Global::SNDefinitionsViewer = StudyNotesHTMLViewer();
    Module_Global::StartLoadDefinitions(&Module_Global::AddSNDefinitionsStudyNotes);
}

// A note is opened by category and topic, so both are looked up from the concept first. The inner
// joins mean that a concept without its group or topic counts as unknown too.
void cc_StudyNotes::GoToSection(qint64 conceptId)
{
    auto rows = Module_Database::MainDatabase->Select(
        QStringLiteral("SELECT Concept_ID, Category_fID, Topic_fID "
                       "FROM Concepts INNER JOIN ConceptGroups ON ConceptGroup_fID = ConceptGroup_ID "
                       "INNER JOIN Topics ON Topic_fID = Topic_ID WHERE Concept_ID = ?"),
        {conceptId});
    if (rows->EndOfFile())
        return;
    Module_StudyNotes::OpenConcept(rows->Integer(QStringLiteral("Category_fID")), rows->Integer(QStringLiteral("Topic_fID")), conceptId);
}

void cc_StudyNotes::sb_ShowInternalLinks_Pressed(int segmentIndex)
{
    const bool show = segmentIndex == 1;
    // Stores the choice under the key that OpenStudyNote reads, then applies it to the page on
    // show without a reload: segment 1 stores true and runs toggleLinkNewWindow(true).
    Module_Preferences::Store().Set(QStringLiteral("SN_linknewwindow"), show);
    StudyNotesHTMLViewer()->ExecuteJavaScript(show ? QStringLiteral("toggleLinkNewWindow(true);") : QStringLiteral("toggleLinkNewWindow(false);"));
}

// ---- Header buttons ----

void cc_StudyNotes::StudyNotesTestPushButton_Pressed() { Module_Test::ShowTestSetupDialog(3); }

void cc_StudyNotes::StudyNotesTestStatsPushButton_Pressed() { PageNavigation::OpenTestStatistics(QStringLiteral("Concept")); }

// Fetches the next clue, fills a card with it and opens the card beside the puzzle button. Without
// a clue the user gets a message and no window is made.
void cc_StudyNotes::ibtn_CrypticClues_PostClick()
{
    const std::optional<Module_StudyNotes::Clue> clue = Module_StudyNotes::NextCrypticClue();
    if (!clue) {
        Platform::TheDialogs().MessageBox(QString::fromLatin1(Module_StudyNotes::NoCluesMessage));
        return;
    }
    // Owned here until the pop-over takes it, so a card whose loading fails is not left behind.
    auto loading = std::make_unique<cc_CrypticClue>();
    // Load must come before the pop-over is built: it gives the card its final height, 360 or 750,
    // and PopOverWindow freezes the size it finds.
    loading->Load(clue->type, clue->prompt, clue->answer, clue->conceptId, clue->counter);
    cc_CrypticClue* card = loading.release();
    // The pop-over owns the card; the page keeps neither.
    auto* popOver = new PopOverWindow(card);
    // The tall diagram cards open to the right of the button, the lower text cards beneath it.
    popOver->ShowAttached(*ibtn_CrypticClues(), cc_CrypticClue::IsDiagram(clue->type) ? PopOverWindow::Side::Right
                                                                                       : PopOverWindow::Side::Below);
    // Opens the explanation that fits the clue: a "significance" clue selects tab 2.
    card->tp_Type()->setCurrentIndex(cc_CrypticClue::TabOfType(clue->type));
}

// ---- The printed note ----

void cc_StudyNotes::ibtn_Print_PostClick() { PrintStudyNote(Module_Navigation::CurrentSelectedTopicId()); }

// The document is built first, so a failure there leaves no idle viewer behind. An existing viewer
// is used again, and if it is printing it keeps the new document until that print ends.
void cc_StudyNotes::PrintStudyNote(const QString& topicId)
{
    const QString document = Module_StudyNotes::PrintedStudyNote(topicId);
    if (!PrintViewerWRef)
        AddPrintViewer();
    PrintViewerWRef->PrintDocument(document, Module_Web::TempHTMLFileName(kPrintFile));
}

// The page is the viewer's parent, so a viewer still open is deleted along with the page. The
// QPointer only watches it and turns null when the viewer deletes itself after a print.
void cc_StudyNotes::AddPrintViewer()
{
    auto* viewer = new PrintViewer(this);
    // Just beyond the page's right edge, never shown.
    viewer->setGeometry(width() + 100, 0, 300, 200);
    viewer->setVisible(false);
    PrintViewerWRef = viewer;
}

void cc_StudyNotes::RemovePrintViewer()
{
    if (PrintViewer* viewer = PrintViewerWRef.data()) {
        viewer->close();
        // Deleted once its own handlers have returned; the page forgets it at once.
        viewer->deleteLater();
        // The QPointer would clear itself only at the actual deletion, which comes later. Until
        // then PrintStudyNote would hand its document to a viewer about to vanish instead of
        // making a new one.
        PrintViewerWRef = nullptr;
    }
}
