#pragma once
// The bug-report controller: turns an exception into the error prompt and, on request, the
// report window from which the user mails or saves a report.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>

class BR_clsBugReporter {
public:
    QString sCompanyName;
    QString sProductName;
    QString sEmailAddress;
    QDateTime dtOccurred;

    void Report(const std::exception& error, const QString& location, const QString& message);
    void Report(const QString& type, const QString& location, const QString& message);

    // The readable call-stack lines of an exception ("Sub " prefixes removed).
    static QStringList StackLines(const std::exception& error);

private:
    void ShowPrompt(const QString& message, const QString& explanation, const QString& reportText);
};

// The report window. Its full form (system details, the user's description, mail and save)
// grows with the bug reporter itself.
class QDialog;
namespace BR_winBugReporter {
void ShowModal(const QString& reportText, const BR_clsBugReporter& reporter);
}
