/*
 * Keeps the shared settings object and search text, and puts small yes/no functions over the
 * platform dialogs, the desktop and the preference store. The three download checks build a folder
 * path and meet in one helper, which does the name checks and the disk lookup. Two pieces of state
 * must be set before use: the settings object, without which most model-answer lookups throw, and
 * the main window lookup, without which centring does nothing.
 */
#include "app/Module_Global.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Preferences.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QClipboard>
#include <QShortcut>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <QUrlQuery>


namespace Module_Global {

// Written once by App::SetProgramSettings and the opening step; see the header.
std::unique_ptr<AppClass> ActiveApp;
QString mGlobalSearchTerm;

AppClass& App_() { return *RequireObject(ActiveApp.get(), "Module_Global.ActiveApp"); }

// True only for the action button. Cancel and the alternate button both give false, so a caller
// cannot tell them apart by the result.
bool ShowCustomDialog(const QString& actionCaption, const QString& message, const QString& explanation,
                      bool cautionIcon, bool showAlternate, const QString& alternateCaption)
{
    MessageDialogSpec spec;
    spec.actionCaption = actionCaption;
    spec.message = message;
    spec.explanation = explanation;
    spec.cautionIcon = cautionIcon;
    spec.showCancel = true;
    spec.showAlternate = showAlternate;
    spec.alternateCaption = alternateCaption;
    return Platform::TheDialogs().MessageDialog(spec) == DialogButton::Action;
}

// Lines of an e-mail that the dialog shows whole; a longer one scrolls.
constexpr int MailShownInFull = 15;

// False means the system did not open the address, even when the user then copied it from the
// dialog.
bool OpenAddressOrShowIt(const QString& url)
{
    if (Platform::TheDesktop().OpenURL(url))
        return true;
    const QUrl address(url);
    MessageDialogSpec spec;
    spec.icon = DialogIcon::Caution;
    spec.selectableText = true;
    spec.cancelCaption = QStringLiteral("Close");
    QString shown;
    if (address.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
        const QUrlQuery query(address);
        shown = QStringLiteral("To: ") + address.path(QUrl::FullyDecoded) + QStringLiteral("\nSubject: ")
            + query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded) + QStringLiteral("\n\n")
            + query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        spec.message = QStringLiteral("No mail program opened the e-mail");
        spec.explanation = QStringLiteral("Copy it and send it from your own e-mail:\n\n") + shown;
        // A long one (a bug report's call stack) would make the dialog taller than a small
        // screen: it shows in a scrolling box below its address and subject.
        if (shown.count(QLatin1Char('\n')) > MailShownInFull) {
            // Sections 0 to 1 are the "To:" and "Subject:" lines. Those two and the blank line
            // hold three line breaks, so a 13-line body gives 3 + 12 = 15 and is still shown
            // whole, while a 14-line body gives 16 and comes here.
            spec.explanation = QStringLiteral("Copy it and send it from your own e-mail:\n\n") + shown.section(QLatin1Char('\n'), 0, 1)
                + QStringLiteral("\n\nShow Details shows the whole e-mail.");
            spec.details = shown;
        }
        spec.actionCaption = QStringLiteral("Copy E-mail");
    } else {
        shown = url;
        spec.message = QStringLiteral("No browser opened the page");
        spec.explanation = QStringLiteral("Copy its address and open it in a browser:\n\n") + shown;
        spec.actionCaption = QStringLiteral("Copy Address");
    }
    // Copies the full text, not the explanation, which may have been cut to the address and
    // subject.
    if (Platform::TheDialogs().MessageDialog(spec) == DialogButton::Action)
        QGuiApplication::clipboard()->setText(shown);
    return false;
}

namespace {
QWidget* (*gMainWindowLookup)() = nullptr;
}

void SetMainWindowLookup(QWidget* (*lookup)()) { gMainWindowLookup = lookup; }

void CentreOverMainWindow(QWidget& window)
{
    const QWidget* mainWindow = gMainWindowLookup ? gMainWindowLookup() : nullptr;
    if (!mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    // Both sizes include the window frame, because move() places the frame's corner. With the main
    // window at left 100 and 1000 wide, a window 400 wide lands at 100 + 300 = 400.
    window.move(CentredPosition(main, window.frameGeometry().size()));
}

void CloseOnEscape(QWidget& window)
{
    // The window owns the shortcut and so outlives it, which keeps the reference captured below
    // valid.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, &window, [&window] { window.close(); });
}

namespace {

// Joint end of the download checks; an empty name, a refused name or an empty folder path all
// count as not present.
bool FilePresent(const QStringList& folders, const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    // The name comes from a link: only a plain file name may be looked up.
    if (!Module_FileManagement::IsSafeFileName(fileName))
        return false;
    const QString folder = Module_FileManagement::DocAppResourcesSubfolder(folders);
    // An empty path must stop here, since QDir would take it as the current directory and look
    // there.
    if (folder.isEmpty())
        return false;
    return QFileInfo::exists(QDir(folder).filePath(fileName));
}

} // namespace

bool ModelAnswerDownloaded(ModelAnswerEnum source, const QString& fileName)
{
    // Answered before App_() is reached, so an empty name gives false even while the settings are
    // not built.
    if (fileName.isEmpty())
        return false;
    QString sourceFolder;
    switch (source) {
    case ModelAnswerEnum::First: sourceFolder = App_().ModelAnswers[QStringLiteral("ModelAnswer1Name")]; break;
    case ModelAnswerEnum::Second: sourceFolder = App_().ModelAnswers[QStringLiteral("ModelAnswer2Name")]; break;
    // Value 2 lies between the second and third answers, so 3 reads "ModelAnswer3Name". This
    // folder name is fixed and needs no settings.
    case ModelAnswerEnum::UserSubmitted: sourceFolder = QStringLiteral("User Submitted"); break;
    case ModelAnswerEnum::Third: sourceFolder = App_().ModelAnswers[QStringLiteral("ModelAnswer3Name")]; break;
    case ModelAnswerEnum::Fourth: sourceFolder = App_().ModelAnswers[QStringLiteral("ModelAnswer4Name")]; break;
    }
    return FilePresent({QStringLiteral("Model Answers"), sourceFolder}, fileName);
}

bool ResourceDownloaded(const QString& folder, const QString& subfolder, const QString& fileName)
{
    return FilePresent({folder, subfolder}, fileName);
}

bool StudyNoteLinkDownloaded(const QString& subfolder, const QString& fileName)
{
    return FilePresent({QStringLiteral("Study Notes"), subfolder}, fileName);
}

bool OpenPDFsExternal()
{
    // Anything but "True" in some letter case, an empty text included, counts as false.
    return Module_Preferences::Store().Text(QStringLiteral("OpenPDFsExternal")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void SetOpenPDFsExternal(bool external)
{
    // The model-answers settings tab, when it is on show, watches the preference.
    Module_Preferences::Store().Set(QStringLiteral("OpenPDFsExternal"), external ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace Module_Global
