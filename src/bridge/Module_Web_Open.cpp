// Opening what page buttons ask for: model answers, question supplements, user-submitted
// answers, examiners' reports and study-note links, from a downloaded copy or the address,
// inside the program or outside it.

#include "bridge/Module_Web_Bridge.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/HoverChangingButton.h"
#include "html/Module_Web.h"
#include "bridge/HTMLViewerContainer.h"
#include "bridge/ProgramScheme.h"
#include "navigation/PageNavigation.h"
#include "bridge/TempLayouts.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>

namespace Module_Web {

namespace {

bool Matches(const QString& text, const char* expected)
{
    return text.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// Expects a path that is already canonical and resolves only the folder. The added slash keeps
// "/data/Notes2/a.pdf" from counting as inside "/data/Notes". A file or folder that does not exist
// has an empty canonical path and gives false.
bool InsideFolder(const QString& canonicalPath, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && !canonicalPath.isEmpty() && canonicalPath.startsWith(root + QLatin1Char('/'));
}

// A model-answer source of the SAQ rows: "ma1" to "ma4".
struct ModelAnswerSource {
    Module_Global::ModelAnswerEnum number;
    // Key into the application's ModelAnswers map; the value found there serves both as the
    // caption and as the download folder's name.
    const char* nameKey;
};

// The two arrays are matched by position, so they must keep the same order and length. The result
// points into static storage and stays valid; it is null for a kind other than the four.
const ModelAnswerSource* SourceOfKind(const QString& kind)
{
    static const ModelAnswerSource sources[] = {
        {Module_Global::ModelAnswerEnum::First, "ModelAnswer1Name"},
        {Module_Global::ModelAnswerEnum::Second, "ModelAnswer2Name"},
        {Module_Global::ModelAnswerEnum::Third, "ModelAnswer3Name"},
        {Module_Global::ModelAnswerEnum::Fourth, "ModelAnswer4Name"},
    };
    static const char* const kinds[] = {"ma1", "ma2", "ma3", "ma4"};
    for (int i = 0; i < 4; ++i)
        if (Matches(kind, kinds[i]))
            return &sources[i];
    return nullptr;
}

QString SourceName(const ModelAnswerSource& source)
{
    const auto& names = Module_Global::App_().ModelAnswers;
    const auto found = names.find(QLatin1String(source.nameKey));
    return found == names.end() ? QString() : found->second;
}

// The downloaded copy of a model answer, or empty when there is none.
QString DownloadedModelAnswer(const ModelAnswerSource& source, const QString& fileName)
{
    const QString name = SourceName(source);
    // The source name becomes a folder name in the path below, so it is checked before it is used
    // to build one.
    if (!Module_FileManagement::IsSafeFileName(name) || !Module_Global::ModelAnswerDownloaded(source.number, fileName))
        return {};
    const QString folder = Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Model Answers"), name});
    return folder.isEmpty() ? QString() : QDir(folder).filePath(fileName);
}

// Prefers the downloaded copy and falls back to the address only when there is none.
void OpenModelAnswerOutside(const ModelAnswerSource& source, const QString& fileName, const QString& link)
{
    const QString copy = DownloadedModelAnswer(source, fileName);
    if (!copy.isEmpty())
        OpenContainedFile(QFileInfo(copy).absolutePath(), fileName);
    else
        OpenExternalAddress(link);
}

QString SupplementFolder()
{
    return Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Supplements"), QStringLiteral("SAQ Supplements")});
}

// Plain concatenation: no separator is inserted, so the configured base address has to end with
// its own.
QString SupplementAddress(const QString& fileName)
{
    return Module_Global::App_().Get(AppClass::URL::QuestionSupplements) + URLify(fileName);
}

void UnableToOpen(const std::exception& error)
{
    Module_ErrorHandling::LogReport(error);
    Platform::TheDialogs().MessageBox(QStringLiteral("Unable to open the file"));
}

// The meaning of link depends on kind: an address for a model answer, a file name for a
// supplement, the SAQ's identifier for an examiner's report. Outside opening is settled first;
// only what remains sets up the temporary layout. NilObjectError is left to OpenSAQModelAnswer.
void OpenSAQModelAnswerUnguarded(const QString& kind, const QString& link)
{
    // Without its folder the user has been told why (a folder refused in plain words).
    if (Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Model Answers")}).isEmpty())
        return;
    // The plug-in check is made only when the preference does not already send PDFs outside.
    bool outside = Module_Global::OpenPDFsExternal();
    if (!outside)
        outside = Module_Utilities::MacAdobePluginsInstalled();

    const ModelAnswerSource* source = SourceOfKind(kind);
    const bool supplement = Matches(kind, "QS");
    if (outside && source) {
        OpenModelAnswerOutside(*source, Module_Global::FileNameFromURL(link), link);
        return;
    }
    // A downloaded supplement is shown inside only as a PDF, which runs none of its scripts:
    // any other file (a page among them) opens in the application the system has for it.
    const bool downloadedSupplement =
        supplement && Module_Global::ResourceDownloaded(QStringLiteral("Supplements"), QStringLiteral("SAQ Supplements"), link);
    // Overrides the preference, so the block below handles this file and the inside viewer never
    // receives it.
    if (downloadedSupplement && !link.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        outside = true;
    if (outside && supplement) {
        if (downloadedSupplement)
            OpenContainedFile(SupplementFolder(), link);
        else
            OpenExternalAddress(SupplementAddress(link));
        return;
    }

    // The caption is chosen before the window is touched, so an unknown kind returns with the
    // current page still in place.
    QString caption;
    if (Matches(kind, "ER"))
        caption = QStringLiteral("Examiner's Report");
    else if (source)
        caption = SourceName(*source);
    else if (Matches(kind, "US"))
        caption = QStringLiteral("User Submitted");
    else if (supplement)
        caption = QStringLiteral("Question Supplement");
    else
        return;   // no page sends other kinds; nothing to show

    QString modelAnswerCopy;
    if (source) {
        // Web pages are never shown inside the program.
        if (!QUrl(link).path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            // The test looks at the path alone, so a query after ".pdf" does not turn a PDF into a
            // web page here.
            OpenModelAnswerOutside(*source, Module_Global::FileNameFromURL(link), link);
            return;
        }
        modelAnswerCopy = DownloadedModelAnswer(*source, Module_Global::FileNameFromURL(link));
        // With neither a downloaded copy nor a web address there is nothing to show; refusing
        // here, before the layout changes, leaves the user on the current page.
        if (modelAnswerCopy.isEmpty() && !Platform::IsWebAddress(link)) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("Refused to show the model answer address ") + link);
            Platform::TheDialogs().MessageBox(QStringLiteral("Unable to open the file"));
            return;
        }
    }

    PageNavigation::Window* window = RequireObject(PageNavigation::MainWindow(), "App.MainWindow");
    // Read before the temporary layout is set up, because the index of the panel showing now is
    // handed to it as the place to return to.
    const int returnIndex = RequireObject(window->LayoutPanel(), "TarnwickWindow.LayoutPanel")->currentIndex();
    if (Matches(kind, "US"))
        window->InitializeTempLayoutUSModelAnswer(returnIndex);
    else
        window->InitializeTempLayout(returnIndex);
    TempHeaderContainer* header = RequireObject(window->TempHeaderBar(), "TarnwickWindow.mTempHeaderBar");
    HoverChangingButton* button = RequireObject(header->ReturnButton(), "TempHeaderContainer.ReturnButton");
    button->CaptionText = caption;
    button->HoverCaption = QStringLiteral("Go Back");
    button->CaptionBold = true;
    button->update();

    if (Matches(kind, "US")) {
        window->OpenUserSubmittedSAQAnswer(link);
        return;
    }
    HTMLViewerContainer* container = RequireObject(window->TempHTMLViewerContainer(), "TarnwickWindow.mTempHTMLViewer");
    if (Matches(kind, "ER")) {
        // For this kind link is the SAQ's identifier, which ERBlock looks up in the database.
        QString page = HTMLFromTemplate(ERBlock(link), QStringLiteral("ExaminersReport.css"), QStringLiteral("StudyNote.js"));
        const QString rule = QStringLiteral("body {font-size:") +
                             ERFontFactor(Module_Preferences::Store().Text(QStringLiteral("CSSFontSize"))) +
                             QStringLiteral("em;}");
        // The font rule takes the place of the first marker in the template, 9 being the marker's
        // length; the size "Large" gives "body {font-size:1.2em;}". A page without the marker
        // keeps its own size.
        const qsizetype at = page.indexOf(QLatin1String("/*[css]*/"));
        if (at >= 0)
            page.replace(at, 9, rule);
        container->DisplayPage(page, QStringLiteral("TempExaminersReport.html"), false);
        return;
    }
    if (supplement) {
        if (downloadedSupplement) {
            const QString folder = SupplementFolder();
            // The path is resolved first and then compared with the folder, so a link that leads
            // elsewhere, through ".." or a symbolic link, loads nothing.
            const QString file = QFileInfo(QDir(folder).filePath(link)).canonicalFilePath();
            if (!folder.isEmpty() && InsideFolder(file, folder)) {
                container->ShowURLAddress = false;
                RequireObject(container->TempHTMLViewer(), "HTMLViewerContainer.TempHTMLViewer")->LoadNewPage(file);
            }
        } else {
            container->DisplayPage(SupplementAddress(link), true);
        }
        return;
    }
    // A model answer that is a PDF.
    if (!modelAnswerCopy.isEmpty())
        container->DisplayPage(QUrl::fromLocalFile(modelAnswerCopy).toString(), true);
    else
        container->DisplayPage(link, true);
}

} // namespace

// Both conditions must hold: an html or htm ending, taken from the path without any query, and an
// address that ProgramScheme maps to a file.
bool IsProgramPage(const QUrl& url)
{
    const QString suffix = QFileInfo(url.path()).suffix();
    return (suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0 ||
            suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0) &&
           !ProgramScheme::FileOf(url).isEmpty();
}

// The address is checked in the form received and converted for the system only after it passes. A
// refusal is logged and returns false without telling the user; otherwise the result is the
// desktop's own.
bool OpenExternalAddress(const QString& address)
{
    if (!Platform::IsOpenableURL(address)) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Refused to hand this address to the system: ") + address);
        return false;
    }
    return Platform::TheDesktop().OpenURL(Platform::SystemForm(address));
}

// Checks the name, then the place it resolves to, since a harmless name can still be a symbolic
// link out of the folder. Missing files and directories give false too, and nothing is shown to
// the user.
bool OpenContainedFile(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || !Module_FileManagement::IsSafeFileName(fileName))
        return false;
    const QString file = QFileInfo(QDir(folder).filePath(fileName)).canonicalFilePath();
    if (!InsideFolder(file, folder) || !QFileInfo(file).isFile())
        return false;
    return Platform::TheDesktop().OpenFile(file);
}

// The text goes straight into a CSS em value. Any other size name, an empty one included, gives
// the neutral factor 1.
QString ERFontFactor(const QString& sizeName)
{
    if (Matches(sizeName, "Small"))
        return QStringLiteral("0.8");
    if (Matches(sizeName, "Large"))
        return QStringLiteral("1.2");
    if (Matches(sizeName, "Larger"))
        return QStringLiteral("1.4");
    return QStringLiteral("1");
}

// Only NilObjectError is turned into a log entry and a message; other exceptions pass to the
// caller.
void OpenSAQModelAnswer(const QString& kind, const QString& link)
{
    try {
        OpenSAQModelAnswerUnguarded(kind, link);
    } catch (const NilObjectError& error) {
        UnableToOpen(error);
    }
}

void OpenStudyNoteLink(const QString& linkType, const QString& link)
{
    try {
        if (Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Study Notes")}).isEmpty())
            return;   // the user has been told why
        // The download is looked up by the file name at the end of the link, while the full link
        // is kept for opening the address when there is no copy.
        const QString fileName = Module_Global::FileNameFromURL(link);
        // The link type names a folder: only a plain name may.
        if (Module_FileManagement::IsSafeFileName(linkType) && Module_Global::StudyNoteLinkDownloaded(linkType, fileName)) {
            // Reached only after linkType has passed the name check, as it becomes a folder below
            // "Study Notes" here. The return keeps the address from being opened as well.
            OpenContainedFile(Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Study Notes"), linkType}), fileName);
            return;
        }
        OpenExternalAddress(link);
    } catch (const NilObjectError& error) {
        UnableToOpen(error);
    }
}

} // namespace Module_Web
