/*
 * Routes errors to a message box, an installed bug reporter or a debug watcher. LogReport passes
 * through ReportBug, which tests for a full disk before it turns to the reporter. Reporter and
 * watcher are replaceable callbacks whose setters return the previous one, so a caller can put it
 * back. A separate routine writes the visible windows and their controls to the system log.
 */
#include "app/Module_ErrorHandling.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QApplication>
#include <QWidget>
#include <mutex>
#include <syslog.h>

namespace Module_ErrorHandling {

namespace {
// Set by the application as it starts, read on the event-loop thread.
BugReporter gReporter;
} // namespace

void LogReport(const std::exception& error, const QString&)
{
    ReportBug(error);
}

namespace {
std::mutex gWatcherLock;
DebugWatcher gWatcher;   // set by tests
} // namespace

void LogDebugError(const QString& message, bool, const std::exception*)
{
    // The watcher runs with the lock held, so it must not call LogDebugError or SetDebugWatcher
    // itself: std::mutex is not recursive. In return, a replaced watcher is no longer running once
    // SetDebugWatcher returns.
    const std::lock_guard<std::mutex> lock(gWatcherLock);
    if (gWatcher)
        gWatcher(message);
}

DebugWatcher SetDebugWatcher(DebugWatcher watcher)
{
    const std::lock_guard<std::mutex> lock(gWatcherLock);
    std::swap(gWatcher, watcher);
    return watcher;
}

void MsgBoxGenericError()
{
    Platform::TheDialogs().MessageBox(QStringLiteral("An error occurred."));
}

QString RuntimeErrorType(const std::exception& error) { return RuntimeErrorTypeName(error); }

QString DiskFullMessage(const QString& what)
{
    return QStringLiteral("The disk is full: ") + what +
           QStringLiteral(" was not saved.\n\nMake some room on the disk (empty the trash, or delete or move files you no "
                          "longer need), then try again.");
}

namespace {
int gDiskFullTold = 0;   // event-loop thread
}

void TellDiskFull(const QString& what)
{
    // Counted before the box opens, so code that runs while it is up already sees the change.
    ++gDiskFullTold;
    Platform::TheDialogs().MessageBox(DiskFullMessage(what));
}

int DiskFullToldCount() { return gDiskFullTold; }

void ReportBug(const std::exception& error)
{
    // Stands ahead of the reporter check, so a full disk is told even with no reporter installed.
    if (IsDiskFull(error)) {
        TellDiskFull(QStringLiteral("your last change"));
        return;
    }
    if (gReporter)
        gReporter(&error, QString(), QString(), QString());
}

void ReportBug(const QString& type, const QString& location, const QString& message)
{
    if (gReporter)
        gReporter(nullptr, type, location, message);
}

BugReporter SetBugReporter(BugReporter reporter)
{
    std::swap(gReporter, reporter);
    return reporter;
}

} // namespace Module_ErrorHandling

namespace Module_Debug {

void GetClassNames()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible())
            continue;
        syslog(LOG_INFO, "%s", window->windowTitle().toUtf8().constData());
        // The search is recursive and does not test visibility, so hidden and nested controls are
        // logged too.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Keeps what follows the last "::", so a class A::B is logged as B.
            const QString line = control->objectName() + QLatin1Char('\t')
                + QString::fromLatin1(control->metaObject()->className()).section(QStringLiteral("::"), -1);
            syslog(LOG_INFO, "%s", line.toUtf8().constData());
        }
    }
}

} // namespace Module_Debug
