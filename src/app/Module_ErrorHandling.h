#pragma once
// The program's error convention: a helper that catches an error it cannot deal with hands
// it to LogReport (the bug reporter's prompt) and returns its failure value; expected
// failures go to the silent diagnostic hook LogDebugError.

#include <QString>
#include <exception>
#include <functional>

namespace Module_ErrorHandling {

void LogReport(const std::exception& error, const QString& text = QString());
// The diagnostic hook. It does nothing but tell a watcher, if one is set; callable from any thread.
void LogDebugError(const QString& message, bool failure = false, const std::exception* error = nullptr);
// Sets the watcher (tests use it to see what was noted; it runs on the noting thread) and
// answers the one it replaces.
using DebugWatcher = std::function<void(const QString& message)>;
DebugWatcher SetDebugWatcher(DebugWatcher watcher);
void MsgBoxGenericError();
QString RuntimeErrorType(const std::exception& error);

// Fill a bug reporter with the edition's details and report.
void ReportBug(const std::exception& error);
void ReportBug(const QString& type, const QString& location, const QString& message);

} // namespace Module_ErrorHandling

namespace Module_Debug {
// Writes the open windows and their controls to the system log.
void GetClassNames();
}
