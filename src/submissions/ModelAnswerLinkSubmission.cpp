// The link half of the SAQ model-answer window: a link to a listed model-answer source, or to
// another website whose page title is read first, posted to the maker's server.

#include "submissions/UserSubmittedSAQUpdateWindow.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

namespace SubmissionParts = UserSubmittedWindowParts;

namespace {

// How much of another website's page is read for its title: its head, with room to spare.
constexpr qint64 kTitlePageBytes = 512 * 1024;

bool BeginsWithHttps(const QString& address)
{
    return address.left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0;
}

void TellInsecure()
{
    SubmissionParts::Tell(QStringLiteral("For security, all URLs must use a secure connection and begin with 'https://'"));
}

} // namespace

QString UserSubmittedSAQUpdateWindow::PageTitle(const QByteArray& body, const QString& address)
{
    // Letters in any case; "." stops at a line end. The og:title content ends at the quote
    // that opened it, so further attributes on its line stay out of the title.
    static const QRegularExpression ogTitle(
        QStringLiteral("property *= *[\"']og:title[\"'] *content=([\"'])(.*?)\\1"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression titleElement(QStringLiteral("<title>([^<]*)</title>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lastSegment(QStringLiteral("([^/]+)\\z"));
    const QString page = QString::fromUtf8(body);
    if (const auto match = ogTitle.match(page); match.hasMatch())
        return Module_Web::HTMLEncode::DecodeEntities(match.captured(2));
    if (const auto match = titleElement.match(page); match.hasMatch())
        return Module_Web::HTMLEncode::DecodeEntities(match.captured(1));
    const QString trimmed = address.trimmed();
    if (const auto match = lastSegment.match(trimmed); match.hasMatch())
        return QUrl::fromPercentEncoding(match.captured(1).toUtf8());
    return Module_Web::DomainName(trimmed);
}

void UserSubmittedSAQUpdateWindow::UploadModelAnswerLink(const QString& typedAddress)
{
    // One link at a time: a press while a title is read or a link is posted sends nothing more.
    if (mTitleConnection->IsBusy() || ModelAnswerLinkConnection->IsBusy())
        return;
    const QString address = typedAddress.trimmed();
    const QString tag = mLinkPopupMenu->currentData().toString();
    const AppClass& app = Module_Global::App_();
    QList<QPair<QString, QString>> fields = {{QStringLiteral("activeApp"), app.Name.toLower()},
                                             {QStringLiteral("passkey"), app.PHPPasskey},
                                             {QStringLiteral("saqId"), QString::number(SAQ_ID)},
                                             {QStringLiteral("url"), address}};

    if (tag != QLatin1String("OtherLink")) {
        const QString destination = app.Get(AppClass::URL::ModelAnswerLinkSubmit);
        fields.append({QStringLiteral("type"), tag});
        if (address.isEmpty()) {
            MessageDialogSpec question;
            question.message = QStringLiteral("Are you sure you want to submit an empty link?");
            question.explanation = QStringLiteral("This should only be used to remove an incorrect link.");
            question.actionCaption = QStringLiteral("Save");
            question.cautionIcon = true;
            question.showCancel = true;
            question.showAlternate = false;
            if (Platform::TheDialogs().MessageDialog(question) == DialogButton::Action)
                PostLink(destination, fields);
            return;
        }
        if (!BeginsWithHttps(address)) {
            TellInsecure();
            return;
        }
        if (!Module_Web::IsValidURL(address)) {
            SubmissionParts::Tell(QStringLiteral("The URL appears to be invalid."));
            return;
        }
        PostLink(destination, fields);
        return;
    }

    // Another website: reading its page stands in for the address check.
    const QString destination = app.Get(AppClass::URL::ModelAnswerUpload);
    if (!BeginsWithHttps(address)) {
        TellInsecure();
        return;
    }
    // A pasted line break or blank inside would fetch, and send, another address than shown.
    static const QRegularExpression spaceOrControl(QStringLiteral("[\\s\\x00-\\x1f\\x7f]"));
    if (address.contains(spaceOrControl)) {
        SubmissionParts::Tell(QStringLiteral("The URL appears to be invalid."));
        return;
    }
    fields.append({QStringLiteral("saqLinkUpload"), QStringLiteral("yes")});
    const QString typedTitle = mTitleTextField->text().trimmed();
    if (!typedTitle.isEmpty()) {
        fields.append({QStringLiteral("title"), typedTitle});
        PostLink(destination, fields);
        return;
    }
    // Read asynchronously: the window stays usable, and Done drops the request.
    ToggleStatusBars(true, QStringLiteral("link"), QStringLiteral("Validating url..."));
    mPendingLinkAddress = destination;
    mPendingLinkFields = fields;
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(address);
    request.followRedirects = true;   // only to https addresses, and only a few
    request.inactivityTimeoutSeconds = SubmissionParts::TitleTimeoutSeconds;
    request.wholeRequestLimitSeconds = SubmissionParts::TitleTimeoutSeconds * 3;
    request.maximumBodyBytes = kTitlePageBytes;
    request.cutBodyAtMaximum = true;
    mTitleConnection->Send(request);
}

void UserSubmittedSAQUpdateWindow::TitleLookup_Finished(const HttpResult& result)
{
    if (result.outcome != HttpResult::Outcome::Reply && result.outcome != HttpResult::Outcome::Error)
        return;
    ToggleStatusBars(false, QStringLiteral("link"), QString());
    if (result.outcome == HttpResult::Outcome::Error) {
        // The title is then the user's to give: the field waits for it, and Submit sends it.
        SubmissionParts::Tell(QStringLiteral("There was a problem: ") + result.errorMessage);
        mTitleTextField->setFocus();
        return;
    }
    QList<QPair<QString, QString>> fields = mPendingLinkFields;
    fields.append({QStringLiteral("title"), PageTitle(result.body, fields.at(3).second)});
    PostLink(mPendingLinkAddress, fields);
}

void UserSubmittedSAQUpdateWindow::PostLink(const QString& address, const QList<QPair<QString, QString>>& fields)
{
    ModelAnswerLinkConnection->Send(
        SubmissionParts::Post(address, SubmissionParts::Form(fields), "application/x-www-form-urlencoded"));
    ToggleStatusBars(true, QStringLiteral("link"), QString());
}

void UserSubmittedSAQUpdateWindow::ModelAnswerLinkConnection_Finished(const HttpResult& result)
{
    if (result.outcome != HttpResult::Outcome::Reply && result.outcome != HttpResult::Outcome::Error)
        return;
    ToggleStatusBars(false, QStringLiteral("link"), QString());
    if (result.outcome == HttpResult::Outcome::Error) {
        SubmissionParts::TellFailedExchange(result);
        return;
    }
    if (result.httpStatus != 200) {
        SubmissionParts::TellServerStatus(result.httpStatus, QStringLiteral("link"));
        return;
    }
    SubmissionParts::TellVerdict(result.body, QStringLiteral("Thank you! Your link has been successfully submitted"));
}
