/*
 * Asks the user whether to report an error and, if so, opens the report window with its details.
 * Both Report overloads take the same path: ErrorMessage shows the question, and only the answer 3
 * leads on to OpenWindow. The overload for exceptions first works out the stack and a location. A
 * failure on the way ends in ReportingFailed, so reporting an error does not throw a new one at
 * the caller.
 */
#include "bugreport/BR_clsBugReporter.h"

#include "bugreport/BR_StackCleaner.h"
#include "bugreport/BR_winBugReporter.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace {

bool IsQuietEnd(const std::exception& error)
{
    // These two exception types end Report at once, with no dialog.
    return dynamic_cast<const EndException*>(&error) || dynamic_cast<const ThreadEndException*>(&error);
}

} // namespace

QString BR_clsBugReporter::TypeOfException(const std::exception& error) { return RuntimeErrorTypeName(error); }

int BR_clsBugReporter::ErrorMessage(const QString& title, const QString& explanation)
{
    MessageDialogSpec spec;
    spec.message = title;
    spec.explanation = explanation;
    spec.cautionIcon = true;
    spec.icon = DialogIcon::Caution;
    spec.actionCaption = QStringLiteral("OK");
    spec.showCancel = false;
    spec.showAlternate = true;
    spec.alternateCaption = QStringLiteral("Report Error");
    // Returns 1 for OK, 3 for Report Error and 0 for cancel; both callers test for 3 alone.
    switch (Platform::TheDialogs().MessageDialog(spec)) {
    case DialogButton::Action: return 1;
    case DialogButton::Alternate: return 3;
    case DialogButton::Cancel: return 0;
    }
    return 0;
}

void BR_clsBugReporter::OpenWindow(const QString& type, const QString& location, const QString& message, const QString& stack)
{
    // The window is local and destroyed on return, so its product fields are set before askToSend
    // and not after.
    BR_winBugReporter window;
    window.sCompanyName = sCompanyName;
    window.sProductName = sProductName;
    window.sEmailAddress = sEmailAddress;
    window.dtOccured = dtOccurred;
    window.askToSend(type, location, message, stack);
}

void BR_clsBugReporter::Report(const std::exception& error, const QString& location, const QString&)
{
    if (IsQuietEnd(error))
        return;
    try {
        const QStringList frames = BR_StackCleaner::CleanStack(error);
        QString where = location;
        // Without a given location the innermost frame stands in, less its "Sub ": "Sub Foo.Bar(
        // string )" gives "Foo.Bar( string )". A Function line stays whole.
        if (where.isEmpty() && !frames.isEmpty()) {
            where = frames.first();
            if (const qsizetype sub = where.indexOf(QLatin1String("Sub ")); sub >= 0)
                where.remove(sub, 4);
        }
        if (ErrorMessage(QStringLiteral("An Error Occurred"),
                         QStringLiteral("An error occurred that may cause the application to be unstable.  You may want to "
                                        "restart the application.\n\nPlease help us fix this bug by reporting it."))
            != 3)
            return;
        // The error's own words travel with the report: they often say more than its type.
        OpenWindow(QStringLiteral("RuntimeException: ") + TypeOfException(error), where, ::ErrorMessage(error),
                   frames.join(QLatin1Char('\n')));
    } catch (const std::exception& failure) {
        ReportingFailed(::ErrorMessage(failure));
    } catch (...) {
        ReportingFailed(QString());
    }
}

void BR_clsBugReporter::Report(const QString& type, const QString& location, const QString& details)
{
    try {
        // Here the type is the dialog's title and the location its explanation. The details take
        // the place of the stack.
        if (ErrorMessage(type, location) != 3)
            return;
        OpenWindow(type, location, QString(), details);
    } catch (const std::exception& failure) {
        ReportingFailed(::ErrorMessage(failure));
    } catch (...) {
        ReportingFailed(QString());
    }
}

void BR_clsBugReporter::ReportingFailed(const QString& what) noexcept
{
    // An exception leaving a noexcept function ends the program, so even a failing message box is
    // caught here.
    try {
        Platform::TheDialogs().MessageBox(QStringLiteral("An error occurred, and it could not be reported")
                                          + (what.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + what));
    } catch (...) {
        // Nothing is left to tell the user with; the program runs on.
    }
}
