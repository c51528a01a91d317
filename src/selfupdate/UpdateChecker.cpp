/*
 * Runs an update check as a chain of callbacks on the event loop. ExecuteAsync passes Precheck,
 * FetchAsync sends the request from a short timer, and the answer goes through ProcessRaw for the
 * signature and ProcessUpdateData for the records. mResult carries the outcome along the way, and
 * ExecuteAsyncComplete is emitted when a fetch ends without another try. Failures other than 3xx
 * and 4xx answers meet in HandleError, whose true means fetch again. The skipped versions are read
 * in the constructor and written on each addition and in the destructor.
 */
#include "selfupdate/UpdateChecker.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"
#include "selfupdate/HTTPSocketAsync.h"
#include "selfupdate/Tide.h"
#include "selfupdate/TideLocale.h"
#include "selfupdate/TideUpdateWindow.h"
#include "selfupdate/UpdateInformation.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

namespace Tide {

namespace {

// Splits the manifest at its first line break (CR LF counting as one): the marker line and
// the body. Without a break the whole text is the first line.
void SeparatePacket(const QByteArray& text, QByteArray& firstLine, QByteArray& body)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\n' || c == '\r' || c == '\x0b' || c == '\x0c') {
            firstLine = text.left(i);
            // For "TIDE ab" CR LF "[]" the CR sits at 7 and the LF at 8, so the body starts at 9;
            // a lone LF at 7 would start it at 8. The bound check comes first because a CR may be
            // the last byte.
            const qsizetype next = (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ? i + 2 : i + 1;
            body = text.mid(next);
            return;
        }
    }
    firstLine = text;
    body.clear();
}

// Turns CR LF, lone CR and lone LF into lineEnd in one pass, so mixed input comes out uniform: a,
// CR LF, b, CR, c becomes a, LF, b, LF, c when lineEnd is LF. Skipping the LF of a pair keeps one
// break from becoming two.
QByteArray WithLineEnds(const QByteArray& text, const QByteArray& lineEnd)
{
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r') {
            if (i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
            result += lineEnd;
        } else if (c == '\n') {
            result += lineEnd;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

UpdateChecker::UpdateChecker(const QString& prefsFolder, const QString& prefsFileName, QObject* parent)
    : QObject(parent), mPrefsFile(QDir(prefsFolder).filePath(prefsFileName))
{
    LoadPrefs();
}

UpdateChecker::~UpdateChecker()
{
    // An exception that left a destructor would end the program, so a failed save is only logged.
    try {
        SavePrefs();
    } catch (const std::exception& error) {
        qCWarning(tideLog) << "The updater's preferences were not saved:" << ErrorMessage(error);
    }
    TeardownAsyncHTTP();
}

bool UpdateChecker::UpdateWindowIsOpen() { return TideUpdateWindow::IsOpen(); }

void UpdateChecker::ExecuteAsync()
{
    if (Precheck())
        FetchAsync(false);
}

bool UpdateChecker::Precheck()
{
    // Tested before the URL, so a blank UpdateURL does not throw while the window is open. This
    // path starts no request and emits no signal; the caller finds WindowOpen in Result().
    if (UpdateWindowIsOpen()) {
        mResult = WindowOpen;
        // The open window is this check's answer: it must not wait unseen behind another.
        if (IsAllowed(UpdateWindow))
            TideUpdateWindow::Existing()->BringToFront();
        return false;
    }
    if (UpdateURL.trimmed().isEmpty())
        throw TideException(TideLocale::kErrorMissingUpdateURL(), QStringLiteral("Tide.UpdateChecker.Precheck"));
    return true;
}

void UpdateChecker::TeardownAsyncHTTP()
{
    if (!mAsyncHTTP)
        return;
    // Signals are cut before the socket is stopped, so nothing it emits while stopping can be
    // taken for an answer to the next request. deleteLater is needed because a retry gets here
    // from a slot that this same socket's signal is still running.
    mAsyncHTTP->disconnect(this);
    mAsyncHTTP->Disconnect();
    mAsyncHTTP->deleteLater();
    mAsyncHTTP = nullptr;
}

void UpdateChecker::FetchAsync(bool sendNow)
{
    // One socket at a time: a new check drops a request still under way. The socket made with
    // sendNow false is itself replaced when the timer calls back with true.
    TeardownAsyncHTTP();
    mAsyncHTTP = new HTTPSocketAsync(this);
    mAsyncHTTP->TimeoutSeconds = TimeoutSeconds;
    connect(mAsyncHTTP, &HTTPSocketAsync::ContentReceived, this, &UpdateChecker::AsyncHTTP_ContentReceived);
    connect(mAsyncHTTP, &HTTPSocketAsync::Error, this, &UpdateChecker::AsyncHTTP_Error);
    mResult = Requesting;
    if (sendNow) {
        mAsyncHTTP->Get(UpdateURL, AllowRedirection);
        return;
    }
    // The request leaves from the event loop, after the caller has gone on.
    if (!mFetchAsyncTimer) {
        mFetchAsyncTimer = new QTimer(this);
        mFetchAsyncTimer->setSingleShot(true);
        mFetchAsyncTimer->setInterval(10);
        connect(mFetchAsyncTimer, &QTimer::timeout, this, [this] { FetchAsync(true); });
    }
    // Starting a running timer restarts it, so two ExecuteAsync calls within 10 ms lead to one
    // request.
    mFetchAsyncTimer->start();
}

void UpdateChecker::AsyncHTTP_ContentReceived(const QString&, int httpStatus, const QByteArray& content)
{
    // 4xx and 3xx answers end the check without a dialog; the caller learns of them from Result()
    // alone.
    if (httpStatus >= 400 && httpStatus <= 499) {
        mResult = NotFound;
        emit ExecuteAsyncComplete(this);
        return;
    }
    if (httpStatus >= 300 && httpStatus <= 399) {
        mResult = Redirected;
        emit ExecuteAsyncComplete(this);
        return;
    }
    // A 5xx page comes from a server that is down or overloaded, not from someone who
    // tampered with the manifest: it is told as an outage, not as a bad signature.
    if (httpStatus >= 500 && httpStatus <= 599) {
        if (HandleError(TideLocale::kErrorServerUnavailable().replace(QLatin1String("<<Status>>"), QString::number(httpStatus))))
            FetchAsync(true);
        else
            emit ExecuteAsyncComplete(this);
        return;
    }
    if (ProcessRaw(content))
        FetchAsync(true);
    else
        emit ExecuteAsyncComplete(this);
}

void UpdateChecker::AsyncHTTP_Error(int errorNumber, const QString& message)
{
    // A server that took the request and then went silent is no reason to check the connection.
    const bool offline = errorNumber == HttpResult::NoNetwork && !(mAsyncHTTP && mAsyncHTTP->ReachedServer());
    const bool silent = errorNumber == HttpResult::NoNetwork && !offline;
    if (offline ? HandleError(NoNetworkAdvice(), NoNetworkMessage()) : HandleError(silent ? SilentServerMessage() : message))
        FetchAsync(true);
    else
        emit ExecuteAsyncComplete(this);
}

bool UpdateChecker::ProcessRaw(const QByteArray& content)
{
    if (content.isEmpty())
        return HandleError(TideLocale::kErrorNoUpdateData());
    QByteArray firstLine, body;
    SeparatePacket(content, firstLine, body);
    if (!firstLine.startsWith("TIDE "))
        return HandleError(TideLocale::kErrorIncorrectPacketMarker());
    // The signature is the hexadecimal text after the five characters of "TIDE ".
    const QByteArray signature = QByteArray::fromHex(firstLine.mid(5).trimmed());

    // The body is verified as it came, then with its white space trimmed and its line ends
    // made LF, CR or CR LF: a mail or web server along the way may have changed them.
    const QByteArray lf = WithLineEnds(body, "\n"), cr = WithLineEnds(body, "\r"), crlf = WithLineEnds(body, "\r\n");
    const QByteArray candidates[] = {body, body.trimmed(), lf, lf.trimmed(), cr, cr.trimmed(), crlf, crlf.trimmed()};
    bool verified = false;
    for (const QByteArray& candidate : candidates) {
        if (RSAVerifySignature(candidate, signature, ServerPublicRSAKey)) {
            verified = true;
            break;
        }
    }
    if (!verified)
        return HandleError(TideLocale::kErrorIncorrectPacketSignature());
    // The records are read from the bytes that were received, whichever form verified.
    return !ProcessUpdateData(body);
}

bool UpdateChecker::ProcessUpdateData(const QByteArray& body)
{
    // Returns true when the check is finished and false to fetch again, the opposite of
    // ProcessRaw, which negates it.
    mResult = NothingOffered;
    std::vector<std::shared_ptr<UpdateInformation>> offered;
    bool required = false;
    // One bad entry rejects the whole list: the exception leaves the loop before the window sees
    // the entries already gathered.
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw JSONError(parseError.errorString());
        if (!document.isArray())
            throw JSONError(QStringLiteral("The update data is not a list."));
        const double running = VersionToDouble(AppVersionString());
        for (const QJsonValue& element : document.array()) {
            if (!element.isObject())
                throw JSONError(QStringLiteral("An update entry is not an object."));
            auto update = std::make_shared<UpdateInformation>(element.toObject());
            if (!update->PlatformBinarySameBitness())
                continue;
            if (update->StageCode() < AllowedStage)
                continue;
            // An equal version is dropped too, so the running version is not offered again.
            if (update->VersionAsDouble() <= running)
                continue;
            // An update is required when the running version lies below its stated minimum. Such
            // an update is offered even if it was skipped, and one of them makes the whole result
            // RequiredUpdateOffered.
            const bool isRequired = !update->MinimumRequiredVersion.isEmpty()
                && VersionToDouble(update->MinimumRequiredVersion) > running;
            required = required || isRequired;
            if (!isRequired && HonorIgnored && mIgnoreVersionsPref.contains(update->Version)) {
                // Holds only if nothing else is offered: with one skipped and one unskipped newer
                // version, UpdatesOffered replaces it below.
                mResult = OnlySkipped;
                continue;
            }
            offered.push_back(std::move(update));
        }
        if (offered.empty())
            return true;
        // Set even when AllowedInteraction forbids the window, so a caller can act on the result
        // itself.
        mResult = required ? RequiredUpdateOffered : UpdatesOffered;
        if (IsAllowed(UpdateWindow))
            TideUpdateWindow::Shared().ChooseUpdate(this, offered);
        return true;
    } catch (const std::exception& error) {
        const QString message = ErrorMessage(error);
        qCWarning(tideLog) << "The update data cannot be read:" << message;
        QString explanation = TideLocale::kErrorBadUpdateData();
        if (!message.isEmpty())
            explanation += QStringLiteral(" - ") + message;
        // Try Again gives false here and so true from ProcessRaw, which sends the request anew;
        // Later gives true and ends the check as Failed.
        return !HandleError(explanation);
    }
}

bool UpdateChecker::HandleError(const QString& explanation, const QString& message)
{
    // With dialogs disallowed nobody can ask for another try, so the check fails at once and
    // cannot loop.
    if (!IsAllowed(ErrorDialog)) {
        mResult = Failed;
        return false;
    }
    MessageDialogSpec spec;
    spec.message = message.isEmpty() ? TideLocale::kErrorOccurredMessage() : message;
    spec.explanation = explanation;
    spec.actionCaption = TideLocale::kTryAgainButton();
    spec.showCancel = true;
    spec.cancelCaption = TideLocale::kLaterButton();
    if (Platform::TheDialogs().MessageDialog(spec) == DialogButton::Action)
        return true;
    mResult = Failed;
    return false;
}

bool UpdateChecker::IsAllowed(quint32 bits) const
{
    // Any value masked with 0 gives 0, so without this case a query for no bits would succeed
    // under every setting. Otherwise all the asked bits must be set: 136 (128 + 8) allows both
    // ErrorDialog and UpdateWindow, 128 only the latter.
    if (bits == 0)
        return AllowedInteraction == 0;
    return (AllowedInteraction & bits) == bits;
}

void UpdateChecker::IgnoreVersion(const QString& version)
{
    // Versions are matched as exact text, not as numbers: skipping "2.0" does not skip "2.0.0".
    if (version.isEmpty() || mIgnoreVersionsPref.contains(version))
        return;
    mIgnoreVersionsPref.append(version);
    // Kept at once: a program that ends without closing its window must not offer it again.
    try {
        SavePrefs();
    } catch (const std::exception& error) {
        qCWarning(tideLog) << "The updater's preferences were not saved:" << ErrorMessage(error);
    }
}

void UpdateChecker::LoadPrefs()
{
    QFile file(mPrefsFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    // A damaged file starts an empty list; the next save writes a sound one.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue list = document.object().value(QStringLiteral("IgnoreVersionsPref"));
    if (!list.isArray()) {
        // A null document means an empty or unparsable file and passes without this warning, which
        // is for valid JSON that lacks the list.
        if (!document.isNull())
            qCWarning(tideLog) << "The updater's preferences file holds no list of skipped versions; starting with none.";
        return;
    }
    // An entry that is not a string is kept as its text, so the number 2 becomes "2".
    for (const QJsonValue& version : list.toArray())
        mIgnoreVersionsPref.append(version.isString() ? version.toString() : version.toVariant().toString());
}

void UpdateChecker::SavePrefs() const
{
    QJsonObject object;
    object.insert(QStringLiteral("IgnoreVersionsPref"), QJsonArray::fromStringList(mIgnoreVersionsPref));
    QString failure;
    // The file is rewritten whole with this one key, and mode 0600 limits it to its owner. A
    // failure is thrown, and both callers catch and log it.
    if (!Platform::WriteFileAtomically(mPrefsFile, QJsonDocument(object).toJson(QJsonDocument::Indented), 0600, &failure))
        throw IOError(QStringLiteral("Could not write ") + mPrefsFile + QStringLiteral(": ") + failure);
}

} // namespace Tide
