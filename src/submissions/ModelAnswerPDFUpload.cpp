// The PDF half of the SAQ model-answer window: the user's own model answer uploaded as a
// multipart form with its details.

#include "submissions/UserSubmittedSAQUpdateWindow.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "calendar/Module_Calendar.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/HttpClient.h"
#include "submissions/MultipartForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QRegularExpression>

namespace SubmissionParts = UserSubmittedWindowParts;

namespace {

// Whether the file starts as a PDF does: "%PDF-" within its first kilobyte.
bool LooksLikePDF(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(1024).contains("%PDF-");
}

} // namespace

QString UserSubmittedSAQUpdateWindow::TooLargeMessage(qint64 bytes)
{
    return QStringLiteral("Your file is ") + Module_Global::FormatNumber(double(bytes) / 1048576.0, QStringLiteral("###.0##")) +
           QStringLiteral("MB in size. Only files up to 3MB are accepted.");
}

QString UserSubmittedSAQUpdateWindow::MediumDate(const QDate& date)
{
    // The locale's long date without its weekday and with the month abbreviated: "18 Dec 2026"
    // or "Dec 18, 2026", as the locale orders them.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

void UserSubmittedSAQUpdateWindow::PDFSelectionPushButton_Pressed()
{
    const QString path = Platform::TheDialogs().OpenFile(QStringLiteral("Select your model answer"),
                                                         {QStringLiteral("PDF files (*.pdf)")}, QString());
    // A cancelled dialog drops an earlier choice.
    SelectedPDF = path;
    mPDFSelectionTextField->setText(path.isEmpty() ? QString() : QDir::toNativeSeparators(path));
}

void UserSubmittedSAQUpdateWindow::UploadModelAnswerPDF()
{
    // One upload at a time: a press while one is under way sends nothing more.
    if (PDFUploadConnection->IsBusy())
        return;
    const AppClass& app = Module_Global::App_();
    const QString address = app.Get(AppClass::URL::ModelAnswerUpload);
    const QFileInfo file(SelectedPDF);
    if (SelectedPDF.isEmpty() || !file.isFile()) {
        SubmissionParts::Tell(QStringLiteral("No PDF file selected"));
        return;
    }
    if (file.size() > MaximumPDFBytes) {
        SubmissionParts::Tell(TooLargeMessage(file.size()));
        return;
    }
    if (!LooksLikePDF(SelectedPDF)) {
        SubmissionParts::Tell(QStringLiteral("%1 is not a PDF file. Only pdf format is accepted.").arg(file.fileName()));
        return;
    }
    const QList<MultipartField> fields = {
        {QStringLiteral("activeApp"), app.Name, {}},
        {QStringLiteral("passkey"), app.PHPPasskey, {}},
        {QStringLiteral("topicFolder"), TopicFolder, {}},
        {QStringLiteral("saqId"), QString::number(SAQ_ID), {}},
        {QStringLiteral("nickname"), mNicknameTextField->text(), {}},
        {QStringLiteral("dateSubmitted"), MediumDate(Module_Calendar::TodaysDate().date()), {}},
        {QStringLiteral("fileToUpload"), {}, SelectedPDF},
    };
    HttpRequest request = SubmissionParts::Post(address, {}, {});
    try {
        MultipartForm::SetFormData(request, fields, QString());
    } catch (const IOError& error) {
        // Gone or unreadable since it was chosen: nothing is sent.
        SubmissionParts::Tell(error.Message());
        return;
    }
    PDFUploadConnection->Send(request);
    ToggleStatusBars(true, QStringLiteral("pdf"), QString());
}

void UserSubmittedSAQUpdateWindow::PDFUploadConnection_SendingProgressed(qint64 sent, qint64 total)
{
    QString totalText = QStringLiteral("[unknown]");
    if (total != -1) {
        if (total > 0)
            mPDFUploadProgressBar->setValue(int(double(sent) / double(total) * 100));
        totalText = QString::number(total);
    }
    mPDFUploadStatusLabel->setText(QStringLiteral("Sending file: ") + QString::number(sent) + QStringLiteral(" of ") + totalText +
                                   QStringLiteral(" bytes sent"));
}

void UserSubmittedSAQUpdateWindow::PDFUploadConnection_Finished(const HttpResult& result)
{
    if (result.outcome != HttpResult::Outcome::Reply && result.outcome != HttpResult::Outcome::Error)
        return;
    ToggleStatusBars(false, QStringLiteral("pdf"), QString());
    if (result.outcome == HttpResult::Outcome::Error) {
        SubmissionParts::TellFailedExchange(result);
        return;
    }
    if (result.httpStatus != 200) {
        SubmissionParts::TellServerStatus(result.httpStatus, QStringLiteral("file"));
        return;
    }
    const auto reply = SubmissionParts::ReplyObject(result.body);
    if (!reply) {
        SubmissionParts::Tell(QStringLiteral("There was a problem with the server. Please try again later"));
        return;
    }
    const bool stored = SubmissionParts::ReplyFlag(*reply, QStringLiteral("insertdatabasesuccess"));
    if (SubmissionParts::ReplyText(*reply, QStringLiteral("saqlinkupload")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
        // The verdict of a link: never sent on this connection, told all the same.
        if (stored)
            SubmissionParts::Tell(QStringLiteral("Thank you! Your link was successfully uploaded"));
        return;
    }
    // A file's verdict, also when the server leaves out "saqlinkupload": a stored upload is
    // always reported.
    if (stored && SubmissionParts::ReplyFlag(*reply, QStringLiteral("uploadfilesuccess"))) {
        SubmissionParts::Tell(QStringLiteral("Thank You! Your file was successfully uploaded"));
        return;
    }
    const QString error = SubmissionParts::ReplyText(*reply, QStringLiteral("errormessage"));
    SubmissionParts::Tell(error.isEmpty() ? QStringLiteral("The server did not accept the file. Please try again later.") : error);
    const QString debug = SubmissionParts::ReplyText(*reply, QStringLiteral("debugmessage"));
    if (!debug.isEmpty())
        Module_ErrorHandling::LogDebugError(debug, false);
}
