#include "bugreport/BR_clsBugReporter.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

bool IsQuietEnd(const std::exception& error)
{
    return dynamic_cast<const EndException*>(&error) || dynamic_cast<const ThreadEndException*>(&error);
}

} // namespace

QStringList BR_clsBugReporter::StackLines(const std::exception& error)
{
    QStringList lines;
    if (auto* ours = dynamic_cast<const TarnwickError*>(&error))
        lines = ours->Stack();
    for (QString& line : lines)
        if (line.startsWith(QLatin1String("Sub ")))
            line.remove(0, 4);
    return lines;
}

void BR_clsBugReporter::Report(const std::exception& error, const QString& location, const QString& message)
{
    if (IsQuietEnd(error))
        return;
    const QStringList stack = StackLines(error);
    QString where = location;
    if (where.isEmpty() && !stack.isEmpty())
        where = stack.first();
    QString text = message.isEmpty() ? ErrorMessage(error) : message;
    const QString reportText = QStringList{QStringLiteral("RuntimeException: ") + RuntimeErrorTypeName(error),
                                           where, text, stack.join(QLatin1Char('\n'))}
                                   .join(QLatin1Char('\n'));
    ShowPrompt(QStringLiteral("An Error Occurred"),
               QStringLiteral("An error occurred that may cause the application to be unstable.  You may want to "
                              "restart the application.\n\nPlease help us fix this bug by reporting it."),
               reportText);
}

void BR_clsBugReporter::Report(const QString& type, const QString& location, const QString& message)
{
    const QString reportText = QStringList{type, location, QString(), message}.join(QLatin1Char('\n'));
    ShowPrompt(type, location, reportText);
}

void BR_clsBugReporter::ShowPrompt(const QString& message, const QString& explanation, const QString& reportText)
{
    MessageDialogSpec spec;
    spec.message = message;
    spec.explanation = explanation;
    spec.cautionIcon = true;
    spec.actionCaption = QStringLiteral("OK");
    spec.showCancel = false;
    spec.showAlternate = true;
    spec.alternateCaption = QStringLiteral("Report Error");
    if (Platform::TheDialogs().MessageDialog(spec) == DialogButton::Alternate)
        BR_winBugReporter::ShowModal(reportText, *this);
}

namespace BR_winBugReporter {

void ShowModal(const QString& reportText, const BR_clsBugReporter& reporter)
{
    QDialog window;
    window.setObjectName(QStringLiteral("BR_winBugReporter"));
    window.setWindowTitle(reporter.sProductName + QStringLiteral(" Bug Report"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Please send this report to %1.").arg(reporter.sEmailAddress.toHtmlEscaped())));
    auto* details = new QPlainTextEdit(reportText);
    details->setObjectName(QStringLiteral("ta_Report"));
    details->setReadOnly(true);
    layout->addWidget(details);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);
    window.resize(560, 380);
    Platform::TheDialogs().ExecModal(window);
}

} // namespace BR_winBugReporter
