/*
 * Shows one past paper of a chosen section as a web page, with controls to change paper and
 * section. PopulatePaper is the way in: it sets up the controls when asked, settles which paper to
 * open and hands over to the method for that section, which reads the records, builds the HTML and
 * loads it into the viewer. The paper menu and the section buttons come back to PopulatePaper
 * through their handlers. The records last shown are kept in mPaperRowSet or mVivaRecords.
 */
#include "papers/cc_ExamPaper.h"

#include "app/Module_ErrorHandling.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "controls/GradientCanvas.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "html/Module_Web.h"
#include "pages/topics/ListPageFrame.h"
#include "pages/topics/Module_ListBodies.h"
#include "pages/topics/Module_SAQs.h"
#include "controls/SegmentedButton.h"
#include "papers/Module_ExamPapers.h"
#include "platform/Sqlite.h"

#include <QPushButton>

using Module_ExamPapers::Section;
using Module_Navigation::PageEnum;

cc_ExamPaper::cc_ExamPaper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_ExamPaper"));
    mFrame = new ListPageFrame(*this, QStringLiteral("ExamPaper"), QStringLiteral("hv_ExamPaper"), false,
                               QStringLiteral("Exam Paper"));
    mFrame->Header()->setObjectName(QStringLiteral("ExamPaperGradientHeader"));
    mFrame->BottomBar()->setObjectName(QStringLiteral("ExamPaperFooter"));
    ProgramPopupMenu* papers = mFrame->AddPopupMenu(QStringLiteral("pum_Paper"), {10, 85, 170, 20});
    QPushButton* exit = mFrame->AddPushButton(QStringLiteral("btn_Exit"), QStringLiteral("Exit"), QString(), {530, 85, 80, 20});
    auto* sections = new SegmentedButton;
    sections->setObjectName(QStringLiteral("sb_Section"));
    // The order has to follow the values of Section: segment numbers are cast to Section and back
    // throughout this class, and sb_Section_Pressed accepts 0 to 2.
    sections->SetSegments({QStringLiteral("SAQs"), QStringLiteral("MCQs"), QStringLiteral("Vivas")}, 66);
    sections->setToolTip(QStringLiteral("Choose section"));
    mFrame->AddTool(sections, {635, 84, 200, 24}, true);
    IconNavButton* graph = mFrame->AddIconButton(QStringLiteral("nbtn_SAQGraph"), icongraph(), QStringLiteral("Paper Statistics"),
                                                 {845, 85, 20, 20}, true);

    connect(exit, &QPushButton::clicked, this, Guarded([this] { btn_Exit_Pressed(); }));
    connect(papers, &ProgramPopupMenu::ChangeTriggered, this, GuardedInt([this](int row) { pum_Paper_ChangeTriggered(row); }));
    connect(sections, &SegmentedButton::Pressed, this, GuardedInt([this](int segment) { sb_Section_Pressed(segment); }));
    // The graph shows while the pointer is over the button, without a click. mPaperName is read at
    // that moment, so it belongs to the paper opened last.
    connect(graph, &CanvasButton::PostMouseEnter, this, Guarded([this] { Module_SAQs::ShowSAQStatisticsGraph(*this, mPaperName); }));
    connect(graph, &CanvasButton::PostMouseExit, this, Guarded([] { Module_SAQs::CloseSAQStatisticsGraph(); }));
    connect(hv_ExamPaper(), &AutoFocusHTMLViewer::PostDocComplete, this, Guarded([this] { hv_ExamPaper_PostDocComplete(); }));
    mFrame->BindFontSizeMenu(*this);
}

cc_ExamPaper::~cc_ExamPaper() = default;

// The controls are looked up by object name on each call rather than held as pointers. A name
// given in the constructor and the one used here have to change together.
HeaderFooterCanvas* cc_ExamPaper::ExamPaperHeaderCanvas() const
{
    return FindControl<HeaderFooterCanvas>(*this, QStringLiteral("ExamPaperHeaderCanvas"));
}
ProgramPopupMenu* cc_ExamPaper::pum_Paper() const { return FindControl<ProgramPopupMenu>(*this, QStringLiteral("pum_Paper")); }
QPushButton* cc_ExamPaper::btn_Exit() const { return FindControl<QPushButton>(*this, QStringLiteral("btn_Exit")); }
SegmentedButton* cc_ExamPaper::sb_Section() const { return FindControl<SegmentedButton>(*this, QStringLiteral("sb_Section")); }
IconNavButton* cc_ExamPaper::nbtn_SAQGraph() const { return FindControl<IconNavButton>(*this, QStringLiteral("nbtn_SAQGraph")); }
AutoFocusHTMLViewer* cc_ExamPaper::hv_ExamPaper() const
{
    return FindControl<AutoFocusHTMLViewer>(*this, QStringLiteral("hv_ExamPaper"));
}

// `initialise` rebuilds the menu and the section buttons first. It is false when the paper menu
// itself made the choice, as the controls are then right already.
void cc_ExamPaper::PopulatePaper(const QString& section, const QString& paper, bool initialise)
{
    // A copy, because InitializeLayout may replace the paper asked for with another from the
    // section's list.
    QString chosen = paper;
    if (initialise)
        InitializeLayout(section, chosen);
    const std::optional<Section> kind = Module_ExamPapers::SectionFromKey(section);
    if (!kind || chosen.isEmpty()) {
        // No section, or one without papers: nothing to open.
        SetHeaderTitle(QStringLiteral("Exam Paper"));
        Module_Web::ShowMessage(*hv_ExamPaper(), QString::fromLatin1(Module_ListBodies::EmptyListMessage));
        return;
    }
    // Set after the checks, so that a request without a section or paper leaves the last name in
    // place for the statistics graph.
    mPaperName = chosen;
    switch (*kind) {
    case Section::SAQ: OpenSAQPaper(chosen); break;
    case Section::MCQ: OpenMCQPaper(chosen); break;
    case Section::Viva: OpenVivaPaper(chosen); break;
    }
}

void cc_ExamPaper::InitializeLayout(const QString& section, QString& paper)
{
    const std::optional<Section> kind = Module_ExamPapers::SectionFromKey(section);
    // -1 leaves no segment selected when the section key is unknown.
    sb_Section()->SetSelectedSegment(kind ? static_cast<int>(*kind) : -1);
    // An empty `kind` compares unequal to any section, so the button is hidden then too.
    nbtn_SAQGraph()->setVisible(kind == Section::SAQ);
    ProgramPopupMenu* menu = pum_Paper();
    {
        // Clearing and refilling the menu changes its current row. With signals blocked, this
        // cannot reach pum_Paper_ChangeTriggered and open a paper halfway through the setup.
        const QSignalBlocker quiet(menu);
        menu->clear();
    }
    if (!kind)
        return;
    const std::optional<QStringList> papers = Module_ExamPapers::PaperList(*kind);
    if (!papers) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("cc_ExamPaper.InitializeLayout: the paper list could not be read"));
        return;
    }
    if (papers->isEmpty())
        return;
    {
        const QSignalBlocker quiet(menu);
        menu->addItems(*papers);
    }
    // `paper` is changed here and nowhere earlier; the returns above leave it as it was passed in.
    // It is settled before the row is looked up, so the menu shows the same paper that
    // PopulatePaper goes on to open.
    paper = Module_ExamPapers::SettlePaper(*papers, paper);
    menu->SetListIndexOnly(Module_ExamPapers::PaperRow(*papers, paper));
}

void cc_ExamPaper::ChangeFontSize(const QString& factor)
{
    // Works on the page already shown, so the records are not read again.
    hv_ExamPaper()->ExecuteJavaScript(ListPageFrame::FontSizeScript(factor));
}

void cc_ExamPaper::SetHeaderTitle(const QString& title)
{
    HeaderFooterCanvas* header = ExamPaperHeaderCanvas();
    header->Title = title;
    header->update();
}

// The common last step of the three sections. The file name tells the pages apart later:
// hv_ExamPaper_PostDocComplete asks the viewer for it.
void cc_ExamPaper::ShowPaperPage(const QString& title, const QString& html, const QString& fileName)
{
    SetHeaderTitle(title);
    Module_Web::LoadInAppData(*hv_ExamPaper(), html, fileName);
}

void cc_ExamPaper::OpenSAQPaper(const QString& paper)
{
    std::unique_ptr<Sqlite::RecordSet> records = Module_ListRecords::SAQsOfPaper(paper);
    const QString html = Module_Web::HTMLListLayoutFromTemplate(Module_ExamPapers::SAQPaperBody(records.get()), false, QString(),
                                                                QString(), QString());
    ShowPaperPage(Module_ExamPapers::PaperTitle(Section::SAQ, paper), html, Module_ExamPapers::PaperFileName(Section::SAQ));
    // Handed over last: the body is built from `records`, which is empty after the move.
    mPaperRowSet = std::move(records);
}

// Follows the same steps as OpenSAQPaper with another query, and stores its record set in the same
// field, so that holds whichever of the two sections was opened last.
void cc_ExamPaper::OpenMCQPaper(const QString& paper)
{
    std::unique_ptr<Sqlite::RecordSet> records =
        Module_ListRecords::GetMainDatabaseRecordSet(PageEnum::MCQsByPaper, QString(), paper);
    const QString html = Module_Web::HTMLListLayoutFromTemplate(Module_ExamPapers::MCQPaperBody(records.get()), false, QString(),
                                                                QString(), QString());
    ShowPaperPage(Module_ExamPapers::PaperTitle(Section::MCQ, paper), html, Module_ExamPapers::PaperFileName(Section::MCQ));
    mPaperRowSet = std::move(records);
}

// Three outcomes: a failed query leaves the title, page and mVivaRecords alone; an empty result
// sets the title and shows the message for an empty list; otherwise the page is built.
void cc_ExamPaper::OpenVivaPaper(const QString& paper)
{
    std::optional<Module_ListRecords::RecordList> records =
        Module_ListRecords::TryGetRecords(PageEnum::ExamPaper, {{QStringLiteral("Paper"), paper}, {QStringLiteral("Type"), QStringLiteral("viva")}});
    // A failed query has been reported; the page keeps what it showed.
    if (!records)
        return;
    const QString title = Module_ExamPapers::PaperTitle(Section::Viva, paper);
    if (records->empty()) {
        SetHeaderTitle(title);
        Module_Web::ShowMessage(*hv_ExamPaper(), QString::fromLatin1(Module_ListBodies::EmptyListMessage));
    } else {
        const QString html = Module_Web::HTMLListLayoutFromTemplate(Module_ExamPapers::VivaPaperBody(*records), false, QString(),
                                                                    QString(), QString());
        ShowPaperPage(title, html, Module_ExamPapers::PaperFileName(Section::Viva));
    }
    // Reached with an empty list as well, so the vivas of an earlier paper do not stay behind. The
    // move comes after VivaPaperBody has read the list.
    mVivaRecords = std::move(*records);
}

QString cc_ExamPaper::SelectedSectionKey() const
{
    const int segment = sb_Section()->SelectedSegment();
    // With no segment selected the section falls back to SAQ, which keeps -1 from being cast to a
    // Section.
    return Module_ExamPapers::SectionKey(segment >= 0 ? static_cast<Section>(segment) : Section::SAQ);
}

void cc_ExamPaper::btn_Exit_Pressed()
{
    PageNavigation::GoToPage(Module_Navigation::SafeReturnPage(Module_Navigation::PreviousPage), true);
}

void cc_ExamPaper::pum_Paper_ChangeTriggered(int row)
{
    // A menu without a current row reports -1, and there is no paper to open.
    if (row < 0)
        return;
    PopulatePaper(SelectedSectionKey(), pum_Paper()->itemText(row), false);
}

void cc_ExamPaper::sb_Section_Pressed(int segment)
{
    if (segment < 0 || segment > 2)
        return;
    ProgramPopupMenu* menu = pum_Paper();
    // Read before PopulatePaper clears the menu. Passing the name on lets the new section settle
    // on the same examination; an empty name asks for none in particular.
    const QString paper = menu->currentIndex() >= 0 ? menu->currentText() : QString();
    PopulatePaper(Module_ExamPapers::SectionKey(static_cast<Section>(segment)), paper, true);
}

void cc_ExamPaper::hv_ExamPaper_PostDocComplete()
{
    AutoFocusHTMLViewer* viewer = hv_ExamPaper();
    // The viewer also reports messages and other sections' pages as complete. Both tests are
    // needed so that tooltips go just to a loaded SAQ paper while its section is still selected.
    if (sb_Section()->SelectedSegment() == static_cast<int>(Section::SAQ) &&
        viewer->CurrentPage(Module_ExamPapers::PaperFileName(Section::SAQ)))
        Module_Web::AddSAQKeywordTooltips(viewer);
}
