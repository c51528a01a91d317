/*
 * Shows a web page in a viewer above a busy wheel and a status line, and adds definition links to
 * pages that carry concepts. Both DisplayPage overloads set ShowURLAddress and then hand the page
 * to the viewer, whose signals come back to the three TempHTMLViewer handlers. The begin handler
 * reads that flag to decide whether wheel and address appear, and the complete handler hides the
 * wheel and may schedule the definitions thread. That thread's update handler later asks the
 * DefinitionsHost for ConceptIds and the viewer, so the ids must be written before the page
 * finishes loading.
 */
#include "bridge/HTMLViewerContainer.h"

#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "controls/HoverChangingButton.h"
#include "html/Module_Web.h"
#include "bridge/Module_Global_Definitions.h"
#include "navigation/PageNavigation.h"
#include "platform/Reachability.h"
#include "bridge/TempLayouts.h"
#include "menus/MenuHandlers.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWebEnginePage>

namespace {

// What the definitions handler asks of the container, kept apart because the container's own
// ConceptIds is a list, not a function.
class DefinitionsHost : public QObject, public Module_Global::RelatedConceptsHost {
public:
    // The container is also the QObject parent, so the host is destroyed with it.
    // SNDefinitionsLayout is a QPointer and then turns null, which the update handler tests before
    // it uses the host.
    explicit DefinitionsHost(HTMLViewerContainer* container) : QObject(container), mContainer(container) {}
    QList<qint64> ConceptIds() const override { return mContainer->ConceptIds; }
    QObject* TempHTMLViewer() const override { return mContainer->TempHTMLViewer(); }

private:
    HTMLViewerContainer* mContainer;
};

} // namespace

HTMLViewerContainer::HTMLViewerContainer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HTMLViewerContainer"));
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setHorizontalSpacing(2);
    layout->setVerticalSpacing(2);
    mViewer = SpareViewer::TakeOrMake(this, QStringLiteral("TempHTMLViewer"));
    mViewer->AllowWebpageDisplay = true;
    mViewer->AutoFocusOn = false;
    layout->addWidget(mViewer, 0, 0, 1, 2);
    layout->setRowStretch(0, 1);
    mWheel = new QProgressBar(this);
    mWheel->setObjectName(QStringLiteral("HTMLProgressWheel"));
    // An equal minimum and maximum of 0 puts a QProgressBar into its busy state, since the length
    // of a load is not known.
    mWheel->setRange(0, 0);
    mWheel->setTextVisible(false);
    mWheel->setFixedSize(16, 16);
    layout->addWidget(mWheel, 1, 0);
    mStatus = new QLabel(this);
    mStatus->setObjectName(QStringLiteral("StatusLabel"));
    // An address can hold a file or folder name the user chose.
    mStatus->setTextFormat(Qt::PlainText);
    mStatus->setFixedHeight(17);
    mStatus->setStyleSheet(QStringLiteral("color: #000000;"));
    mStatus->hide();
    layout->addWidget(mStatus, 1, 1);
    layout->setColumnStretch(1, 1);
    mDefinitionsHost = new DefinitionsHost(this);

    // With the container as context object, Qt drops these connections when the container goes,
    // even if the viewer lives longer.
    connect(mViewer, &AutoFocusHTMLViewer::PostDocBegin, this, [this](AutoFocusHTMLViewer* viewer, const QString& url) {
        RunGuardedCall([&] { TempHTMLViewer_PostDocBegin(viewer, url); });
    });
    connect(mViewer, &AutoFocusHTMLViewer::PostDocComplete, this,
            [this](AutoFocusHTMLViewer* viewer) { RunGuardedCall([&] { TempHTMLViewer_PostDocComplete(viewer); }); });
    connect(mViewer, &AutoFocusHTMLViewer::PostError, this, [this](AutoFocusHTMLViewer* viewer, const HTMLViewerError& error) {
        RunGuardedCall([&] { TempHTMLViewer_PostError(viewer, error); });
    });
    AddMenuHandlers();
}

void HTMLViewerContainer::AddMenuHandlers()
{
    // The page rescales itself and leaves the command to the application, which stores the size.
    const std::pair<const char*, const char*> sizes[] = {{"FontSizeSmallItem", "0.8"}, {"FontSizeDefaultItem", "1"},
                                                         {"FontSizeLargeItem", "1.2"}, {"FontSizeLargerItem", "1.4"}};
    for (const auto& [name, factor] : sizes)
        MenuHandlers::Bind(this, QString::fromLatin1(name), [this, factor = QString::fromLatin1(factor)] {
            // Tested when the command is chosen, not when it is bound, because the same container
            // shows pages that take the font size and pages that do not.
            if (FontSizeChangeable())
                ChangeFontSize(factor);
            return false;
        });
    // The Edit items act on this viewer while it has the focus.
    MenuHandlers::BindEditActions(mViewer);
}

void HTMLViewerContainer::DisplayPage(const QString& url, bool showAddress)
{
    // Nothing is behind a placeholder address: the page says so instead of the engine's error.
    if (const QString host = QUrl(url).host(); Reachability::IsPlaceholderHost(host)) {
        // Cleared first, so that loading the message does not bring up the wheel and the
        // placeholder address.
        ShowURLAddress = false;
        Module_Web::ShowMessage(*mViewer, QStringLiteral("<p>This file is not available: its address, ") + host.toHtmlEscaped() +
                                              QStringLiteral(", is a placeholder, not configured in this edition.</p>"));
        return;
    }
    // Set before the load starts, because TempHTMLViewer_PostDocBegin reads it when the document
    // begins.
    ShowURLAddress = showAddress;
    // Model answers are PDFs: every viewer shows them with the engine's own viewer.
    mViewer->LoadNewURL(url);
}

void HTMLViewerContainer::DisplayPage(const QString& html, const QString& fileName, bool showAddress)
{
    ShowURLAddress = showAddress;
    Module_Web::LoadInAppData(*mViewer, html, fileName);
}

void HTMLViewerContainer::ChangeFontSize(const QString& factor)
{
    // The factor becomes a quoted script argument as it stands: "1.2" gives
    // SN_setBodyFontSize('1.2');. It must therefore be a plain number without quotes.
    mViewer->ExecuteJavaScript(QStringLiteral("SN_setBodyFontSize('") + factor + QStringLiteral("');"));
}

bool HTMLViewerContainer::FontSizeChangeable() const
{
    // Without a main window or a temporary header there is no caption to tell the page by, so the
    // answer is no.
    PageNavigation::Window* window = PageNavigation::MainWindow();
    TempHeaderContainer* header = window ? window->TempHeaderBar() : nullptr;
    if (!header)
        return false;
    const QString caption = header->ReturnButton()->CaptionText;
    return caption.compare(QLatin1String("Related Concepts"), Qt::CaseInsensitive) == 0
        || caption.compare(QLatin1String("Examiner's Report"), Qt::CaseInsensitive) == 0;
}

void HTMLViewerContainer::TempHTMLViewer_PostDocBegin(AutoFocusHTMLViewer*, const QString& url)
{
    // The flag belongs to the container, not to one load: a document begun later by a link in the
    // page follows it too.
    if (!ShowURLAddress)
        return;
    mWheel->show();
    mStatus->setText(url);
    mStatus->setToolTip(url);
    mStatus->show();
}

void HTMLViewerContainer::TempHTMLViewer_PostDocComplete(AutoFocusHTMLViewer*)
{
    // Hidden before the early return, so the wheel stops for pages without definition links as
    // well. The status line keeps the address.
    mWheel->hide();
    if (!Module_Preferences::Store().Boolean(QStringLiteral("SN_linknewwindow")) || ConceptIds.isEmpty())
        return;
    // The start is delayed and dropped if the viewer has moved to another document by then or a
    // definitions thread is running.
    Module_Global::StartLoadDefinitionsAfterLoad(*mViewer, QStringLiteral("HTMLViewerContainer.TempHTMLViewer.PostDocComplete"),
                                                 [this] { StartLoadDefinitions(); });
}

void HTMLViewerContainer::TempHTMLViewer_PostError(AutoFocusHTMLViewer*, const HTMLViewerError& error)
{
    mWheel->hide();
    Module_ErrorHandling::LogDebugError(error.message);
}

void HTMLViewerContainer::StartLoadDefinitions()
{
    // Must be set before the thread starts: its update handler finds the concepts and the viewer
    // through this pointer alone.
    Module_Global::SNDefinitionsLayout = mDefinitionsHost;
    Module_Global::StartLoadDefinitions(&Module_Global::AddSNDefinitionsRelatedConcepts);
}
