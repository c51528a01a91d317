/*
 * Runs a global search and shows its hits as one HTML page with a segment for each kind of record.
 * LoadSearchResults gets the page and the captions, picks the opening segment and loads the page;
 * once the viewer reports the document complete, a script highlights the search term. Pressing a
 * segment scrolls the page, and messages from the page select the segment in turn, so the two
 * follow each other. A segment's index, its kind number and its place in the record set array are
 * the same number throughout.
 */
#include "search/ui/cc_GlobalSearch.h"

#include "app/GuardedCall.h"
#include "app/Module_Global.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/GradientCanvas.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/SearchAndExportContainerControl.h"
#include "html/Module_Web.h"
#include "navigation/Module_Navigation.h"
#include "pages/topics/ListPageFrame.h"
#include "controls/SegmentedButton.h"
#include "search/Module_GlobalSearch.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace {
// LoadSearchResults loads the hit list under this name, and the viewer's callbacks compare against
// it to tell the hit list from other pages.
const QString kPageFile = QStringLiteral("TempGlobalSearch.html");
}

cc_GlobalSearch::cc_GlobalSearch(QWidget* parent) : QWidget(parent)
{
    // FindControl looks controls up by object name, so the names given in this constructor must
    // match those in the accessors below.
    setObjectName(QStringLiteral("cc_GlobalSearch"));
    // The frame comes first because it supplies the viewer and the search bar that the rest of the
    // constructor configures and connects.
    mFrame = new ListPageFrame(*this, QStringLiteral("GlobalSearch"), QStringLiteral("GlobalSearchAutoFocusHTMLViewer"), false,
                               QStringLiteral("Global Search"));
    // Searching here refills this page and keeps what was typed.
    SearchAndExportContainerControl* bar = mFrame->SearchBar();
    bar->ClearFieldAfterSearch = false;
    bar->GoToGSLayout = false;
    bar->ShowExportButton = true;

    auto* sections = new SegmentedButton;
    sections->setObjectName(QStringLiteral("GlobalSearchSegmentedButton"));
    QStringList captions;
    // Segments are added in kind order; the press handler and LoadSearchResults rely on this when
    // they use an index as a kind.
    for (int kind = 0; kind < Module_GlobalSearch::KindCount; ++kind)
        captions << Module_GlobalSearch::KindLabel(kind);
    sections->SetSegments(captions, 0);
    sections->FitSegmentsToCaptions();
    mFrame->AddTool(sections, {10, 84, 510, 24});
    QPushButton* exit = mFrame->AddPushButton(QStringLiteral("GlobalSearchExitPushButton"), QStringLiteral("Exit"), QString(),
                                              {530, 85, 80, 20});

    connect(sections, &SegmentedButton::Pressed, this,
            GuardedInt([this](int segment) { GlobalSearchSegmentedButton_Pressed(segment); }));
    connect(exit, &QPushButton::clicked, this, Guarded([this] { GlobalSearchExitPushButton_Pressed(); }));
    connect(GlobalSearchAutoFocusHTMLViewer(), &AutoFocusHTMLViewer::PostDocComplete, this,
            Guarded([this] { GlobalSearchAutoFocusHTMLViewer_PostDocComplete(); }));
    // The page can send messages of other types; only the one naming the section in view is
    // parsed.
    connect(GlobalSearchAutoFocusHTMLViewer(), &AutoFocusHTMLViewer::PageMessage, this,
            [this](const QString& type, const QString& json) {
                if (type == QLatin1String(Module_GlobalSearch::ShownSectionMessage))
                    RunGuardedCall([&] { SelectShownSection(json); });
            });
    mFrame->BindFontSizeMenu(*this);
}

AutoFocusHTMLViewer* cc_GlobalSearch::GlobalSearchAutoFocusHTMLViewer() const
{
    return FindControl<AutoFocusHTMLViewer>(*this, QStringLiteral("GlobalSearchAutoFocusHTMLViewer"));
}
SegmentedButton* cc_GlobalSearch::GlobalSearchSegmentedButton() const
{
    return FindControl<SegmentedButton>(*this, QStringLiteral("GlobalSearchSegmentedButton"));
}
SearchAndExportContainerControl* cc_GlobalSearch::GlobalSearchSearchAndExportContainerControl() const
{
    return FindControl<SearchAndExportContainerControl>(*this, QStringLiteral("GlobalSearchSearchAndExportContainerControl"));
}
HeaderFooterCanvas* cc_GlobalSearch::GlobalSearchHeaderCanvas() const
{
    return FindControl<HeaderFooterCanvas>(*this, QStringLiteral("GlobalSearchHeaderCanvas"));
}
HeaderGradientCanvas* cc_GlobalSearch::GlobalSearchHeaderGradientCanvas() const
{
    return FindControl<HeaderGradientCanvas>(*this, QStringLiteral("GlobalSearchHeaderGradientCanvas"));
}
HeaderFooterCanvas* cc_GlobalSearch::GlobalSearchFooterCanvas() const
{
    return FindControl<HeaderFooterCanvas>(*this, QStringLiteral("GlobalSearchFooterCanvas"));
}
QPushButton* cc_GlobalSearch::GlobalSearchExitPushButton() const
{
    return FindControl<QPushButton>(*this, QStringLiteral("GlobalSearchExitPushButton"));
}

// Captions are replaced on each search, so the segments are fitted again to the new text widths
// before one is selected.
void cc_GlobalSearch::LoadSearchResults(const QString& text)
{
    QStringList captions;
    // Fills captions as well as returning the page, so it has to run before the loop that reads
    // them.
    const QString page = Module_GlobalSearch::SearchResultsPage(text, captions);
    SegmentedButton* sections = GlobalSearchSegmentedButton();
    for (int kind = 0; kind < captions.size(); ++kind)
        sections->SetSegmentCaption(kind, captions[kind]);
    sections->FitSegmentsToCaptions();
    // A new hit list opens at its first section: the first kind with hits.
    int first = 0;
    // Counting down leaves the lowest kind with hits in first. With hits in kinds 2 and 4 only,
    // first becomes 4 and then 2. A null or empty record set is passed over, and with no hits at
    // all the first segment, 0, is selected.
    for (int kind = Module_GlobalSearch::KindCount - 1; kind >= 0; --kind) {
        const auto& hits = Module_Database::mGlobalSearchRecordSet[static_cast<size_t>(kind)];
        if (hits && hits->RecordCount() > 0)
            first = kind;
    }
    sections->SetSelectedSegment(first);
    Module_Web::LoadInAppData(*GlobalSearchAutoFocusHTMLViewer(), page, kPageFile);
}

void cc_GlobalSearch::ResetGlobalSearch() { Module_GlobalSearch::ResetGlobalSearch(); }

void cc_GlobalSearch::GlobalSearchAutoFocusHTMLViewer_PostDocComplete()
{
    AutoFocusHTMLViewer* viewer = GlobalSearchAutoFocusHTMLViewer();
    // The viewer reports completion for whatever it has loaded, so the highlight script runs only
    // on the two hit list pages named here.
    if (!viewer->CurrentPage(kPageFile) && !viewer->CurrentPage(QStringLiteral("TempGlobalSearch-1.html")))
        return;
    if (Module_Global::mGlobalSearchTerm.isEmpty())
        return;
    viewer->ExecuteJavaScript(Module_GlobalSearch::HighlightScript(Module_Global::mGlobalSearchTerm));
}

void cc_GlobalSearch::GlobalSearchSegmentedButton_Pressed(int segmentIndex)
{
    // Rejects an index outside the kinds before it reaches the segment control or the scripts.
    if (segmentIndex < 0 || segmentIndex >= Module_GlobalSearch::KindCount)
        return;
    // The segment stays selected, so the user sees which list they went to.
    GlobalSearchSegmentedButton()->SetSelectedSegment(segmentIndex);
    AutoFocusHTMLViewer* viewer = GlobalSearchAutoFocusHTMLViewer();
    viewer->ExecuteJavaScript(Module_GlobalSearch::ChooseSectionScript(segmentIndex));
    viewer->ExecuteJavaScript(Module_GlobalSearch::ScrollScript(segmentIndex));
}

void cc_GlobalSearch::SelectShownSection(const QString& message)
{
    // A message can arrive when another page is loaded; it must not move the selection then.
    if (!GlobalSearchAutoFocusHTMLViewer()->CurrentPage(kPageFile))
        return;
    // Malformed JSON, a missing section or a value that is not text all end as an empty string
    // here, without an exception.
    const QString shown = QJsonDocument::fromJson(message.toUtf8()).object().value(QLatin1String("section")).toString();
    // A word that names no kind gives a negative number and leaves the selection alone. No scroll
    // script is run from here, so following the user's scrolling does not pull the page to the
    // section's start.
    if (const int kind = Module_GlobalSearch::KindOfWord(shown); kind >= 0)
        GlobalSearchSegmentedButton()->SetSelectedSegment(kind);
}

void cc_GlobalSearch::GlobalSearchExitPushButton_Pressed()
{
    // The search is forgotten before the layout changes back to the previous one.
    ResetGlobalSearch();
    Module_Navigation::NavigateTertiaryToPreviousLayout();
}

// Only the body script is used; the second argument, the header script, is ignored because this
// viewer holds just the page body.
void cc_GlobalSearch::SetHTMLColor(const QString& bodyScript, const QString&)
{
    GlobalSearchAutoFocusHTMLViewer()->ExecuteJavaScript(bodyScript);
}

void cc_GlobalSearch::ChangeFontSize(const QString& size)
{
    GlobalSearchAutoFocusHTMLViewer()->ExecuteJavaScript(ListPageFrame::FontSizeScript(size));
}
