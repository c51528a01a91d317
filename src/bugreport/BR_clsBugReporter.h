#pragma once
// The way into the bug reporter: one reporter per error asks the user whether to report it
// and, on "Report Error", opens the report window with the error's type, place and cleaned
// call stack. Nothing is sent or written unless the user chooses it, and whatever goes wrong
// while reporting, the program runs on.

#include <QDateTime>
#include <QString>
#include <exception>

class BR_clsBugReporter {
public:
    QDateTime dtOccurred;
    QString sCompanyName;
    QString sEmailAddress;
    QString sProductName;

    void Report(const std::exception& error, const QString& location, const QString& message);
    void Report(const QString& type, const QString& location, const QString& details);

    // The full class name of the error, namespaces joined by dots.
    static QString TypeOfException(const std::exception& error);

private:
    // The two-button question; answers 1 for "OK", 3 for "Report Error", 0 otherwise.
    int ErrorMessage(const QString& title, const QString& explanation);
    void OpenWindow(const QString& type, const QString& location, const QString& message, const QString& stack);
    // The last resort when reporting itself failed: a plain notice, and nothing escapes.
    static void ReportingFailed(const QString& what) noexcept;
};
