/*
 * Answers the script dialogs of a page without opening a window, so each call returns at once and
 * the script runs on. Every dialog it turns down goes through Note into the debug log; only the
 * engine's question about leaving a page gets a yes, and that one is not logged.
 */
#include "bridge/QuietDialogsPage.h"

#include "app/Module_ErrorHandling.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

void Note(const char* kind, const QUrl& origin, const QString& message)
{
    // One arg call fills all three places, so a "%2" inside a page's message stays as it is. The
    // page decides how long its message is; 300 characters of it are kept.
    Module_ErrorHandling::LogDebugError(QStringLiteral("A page's %1 was not shown (%2): %3")
                                            .arg(QLatin1String(kind), origin.toString(), message.left(300)));
}

} // namespace

void QuietDialogsPage::javaScriptAlert(const QUrl& securityOrigin, const QString& message)
{
    Note("alert", securityOrigin, message);
}

bool QuietDialogsPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    // The engine asks the same way whether a page may be left: it always may.
    if (message == QCoreApplication::translate("QWebEnginePage",
                                               "Are you sure you want to leave this page? Changes that you made may not be saved."))
        return true;
    Note("confirm", securityOrigin, message);
    return false;
}

bool QuietDialogsPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString&, QString*)
{
    Note("prompt", securityOrigin, message);
    // The result string stays untouched: with false the script's prompt() gives null.
    return false;
}
