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
// "The disk is full: <what> was not saved." and what the user can do about it.
QString DiskFullMessage(const QString& what);
void TellDiskFull(const QString& what);
// How many times a full disk was told: a window that would add a failure message of its own
// leaves it out when the count moved during the write.
int DiskFullToldCount();
QString RuntimeErrorType(const std::exception& error);

// Hands the error to the bug reporter, which fills in the edition's details and asks the user;
// a full disk is told as such instead.
void ReportBug(const std::exception& error);
void ReportBug(const QString& type, const QString& location, const QString& message);

// The bug reporter stands above everything that reports, so the application installs it as it
// starts (every test and benchmark runs inside one too). It is given the error, or else a type,
// a place and a message. Answers the one it replaces; without one nothing is reported.
using BugReporter = std::function<void(const std::exception* error, const QString& type, const QString& location,
                                       const QString& message)>;
BugReporter SetBugReporter(BugReporter reporter);

} // namespace Module_ErrorHandling

namespace Module_Debug {
// Writes the open windows and their controls to the system log.
void GetClassNames();
}
