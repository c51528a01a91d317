/*
 * Supplies what the submission windows share: reading the question from the bank, building the
 * POST, turning the outcome into a message, and the dialog frame. A page's "useredit" message
 * reaches UserEdit, which queues the opening of the matching window; ShowModal then runs it if its
 * question loaded. The outcome of an exchange goes to TellFailedExchange when no answer came, to
 * TellServerStatus for a refusing status, or to TellVerdict for a reply body. FinishAndRefresh
 * drops what still runs, closes the window and has the page filled again.
 */
#include "submissions/UserSubmittedWindowParts.h"

#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bridge/Module_Web_Bridge.h"
#include "navigation/PageNavigation.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "submissions/UserSubmittedMCQUpdateWindow.h"
#include "submissions/UserSubmittedSAQUpdateWindow.h"
#include "updates/ContentUpdateCheck.h"

#include <QFont>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

namespace UserSubmittedWindowParts {

// Unlike QuestionRow this tells the user nothing: a closed bank and a missing row both give an
// empty text.
QString QuestionText(const QString& sql, qint64 id)
{
    if (!Module_Database::MainDatabase)
        return {};
    auto rows = Module_Database::MainDatabase->Select(sql, {id});
    return rows->EndOfFile() ? QString() : rows->Field(0).toString();
}

std::unique_ptr<Sqlite::RecordSet> QuestionRow(const QString& sql, qint64 id)
{
    // A closed bank is a third cause of null. Each null return has been told by then, so a caller
    // can stop without a message of its own.
    if (!Module_Database::MainDatabase) {
        Platform::TheDialogs().MessageBox(QStringLiteral("The question bank is not open."));
        return nullptr;
    }
    auto rows = Module_Database::SelectRecordset(sql, {QVariant::fromValue(id)});
    if (!rows)
        return nullptr;
    if (rows->EndOfFile()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("This question is not in the question bank."));
        return nullptr;
    }
    return rows;
}

void Tell(const QString& text) { Platform::TheDialogs().MessageBox(text); }

void TellFailedExchange(const HttpResult& result)
{
    // One error code covers two cases: with `connected` set the server stayed silent, without it
    // the computer is offline and gets the advice as well.
    if (result.errorCode == HttpResult::NoNetwork)
        Tell(result.connected ? SilentServerMessage() : NoNetworkMessage() + QLatin1Char(' ') + NoNetworkAdvice());
    else if (result.errorCode == HttpResult::InsecureAddress || result.errorCode == HttpResult::NotConfigured)
        Tell(result.errorMessage);   // "Nothing was sent: ..." in full
    else
        Tell(QStringLiteral("An error occurred."));
    Module_ErrorHandling::LogDebugError(result.errorMessage, false);
}

void TellServerStatus(int httpStatus, const QString& what)
{
    // 413: the server's own limit on what it takes, which trying again later does not change.
    if (httpStatus == 413)
        Tell(QStringLiteral("The %1 is too large for the server to accept.").arg(what));
    else if (httpStatus >= 500)
        Tell(QStringLiteral("The server had a problem and did not take the %1 (HTTP status %2). Please try again later.")
                 .arg(what).arg(httpStatus));
    else
        Tell(QStringLiteral("The server did not take the %1 (HTTP status %2). Please try again later.").arg(what).arg(httpStatus));
}

QByteArray Form(const QList<QPair<QString, QString>>& fields) { return FormEncode(fields); }

HttpRequest Post(const QString& url, const QByteArray& body, const QByteArray& contentType)
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(url);
    request.body = body;
    request.contentType = contentType;
    // Read at each call, so a changed TimeoutSeconds holds from the next request on.
    request.inactivityTimeoutSeconds = TimeoutSeconds;
    // A verdict is a few lines of JSON.
    request.maximumBodyBytes = 1024 * 1024;
    return request;
}

std::optional<QJsonObject> ReplyObject(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Valid JSON is not enough: "[1]" parses without error but is no object. "{}" passes, and its
    // missing keys then read as false or empty.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool ReplyFlag(const QJsonObject& reply, const QString& key)
{
    // A value of another type also gives the default, so 1 or "true" counts as false.
    return reply.value(key).toBool(false);
}

QString ReplyText(const QJsonObject& reply, const QString& key)
{
    const QJsonValue value = reply.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return {};
}

void TellVerdict(const QByteArray& body, const QString& thanks)
{
    const auto reply = ReplyObject(body);
    if (!reply) {
        Tell(QStringLiteral("There was an error. "));
        return;
    }
    // A missing flag counts as a failure. A reply with the flag false and "errormessage" "Too
    // long" shows "There was an error. Too long".
    if (ReplyFlag(*reply, QStringLiteral("insertdatabasesuccess"))) {
        Tell(thanks);
        return;
    }
    Tell(QStringLiteral("There was an error. ") + ReplyText(*reply, QStringLiteral("errormessage")));
    const QString debug = ReplyText(*reply, QStringLiteral("debugmessage"));
    if (!debug.isEmpty())
        Module_ErrorHandling::LogDebugError(debug, false);
}

QLabel* Label(QWidget* parent, const QString& objectName, const QString& text, const QRect& place, bool bold,
              int pointSize)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // By default QLabel guesses the format, and a text that looks like HTML would be rendered as
    // markup instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    // Without bold or a size no font is set, so the label goes on following its parent's font.
    if (bold || pointSize > 0) {
        QFont font = label->font();
        font.setBold(bold);
        if (pointSize > 0)
            font.setPointSize(pointSize);
        label->setFont(font);
    }
    return label;
}

QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& place)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setGeometry(place);
    // Push buttons in a QDialog are auto-default from the start, so Return in a text field would
    // otherwise press one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

NicknameField::NicknameField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("NicknameTextField"));
    setText(Module_Preferences::Store().Text(QStringLiteral("UserNickname")));
}

void NicknameField::focusOutEvent(QFocusEvent* event)
{
    // The base handler still has to run: it stops the cursor and emits editingFinished.
    QLineEdit::focusOutEvent(event);
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), text());
}

} // namespace UserSubmittedWindowParts

// CustomizeWindowHint drops the default title-bar hints, leaving the title without a close button.
// The window counts as not loaded until a subclass calls SetLoaded(true).
UserSubmittedWindow::UserSubmittedWindow(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setFixedSize(750, 500);
}

void UserSubmittedWindow::ShowModal()
{
    if (!mLoaded)
        return;
    Module_Global::CentreOverMainWindow(*this);
    Platform::TheDialogs().ExecModal(*this);
}

// QDialog sends Escape and close requests here, and its own version would end the dialog. Code
// that means to close the window must call done().
void UserSubmittedWindow::reject()
{
    // Done is the only way out, so an exchange under way is never left unseen.
}

void UserSubmittedWindow::FinishAndRefresh()
{
    // Nothing of an exchange still under way reaches the closed window.
    for (HttpClient* connection : mConnections) {
        // Disconnected before the cancel, so that no signal raised by Cancel can run a slot of
        // this window.
        connection->disconnect(this);
        connection->Cancel();
    }
    // Ends the modal loop, but this method runs on to its end before ShowModal returns. The update
    // is asked for before the page is filled again.
    done(QDialog::Accepted);
    Module_Database::MainDatabaseGetUpdates(Module_Database::UpdateEnum::usersubmitted, false);
    if (PageNavigation::Window* window = PageNavigation::MainWindow())
        window->RefreshCurrentLayoutPage();
}

namespace {

void UserEdit(const QJsonObject& message)
{
    const QString kind = Module_Web::MessageText(message, QStringLiteral("uetype"));
    const qint64 id = Module_Global::LeadingInteger(Module_Web::MessageText(message, QStringLiteral("id")));
    // Case is ignored, so "SAQ" and "saq" are alike; a kind that is neither is dropped without a
    // message.
    const bool saq = kind.compare(QLatin1String("saq"), Qt::CaseInsensitive) == 0;
    if (!saq && kind.compare(QLatin1String("mcq"), Qt::CaseInsensitive) != 0)
        return;
    // After this message: the window's modal loop, and the page refill of its Done, then run
    // outside the page's call.
    PageNavigation::OpenWindowLater([saq, id] {
        // `saq` and `id` were captured by value because `message` is gone when this runs. The
        // parent window is likewise looked up now, not when the message came.
        RunGuardedCall([&] {
            QWidget* parent = PageNavigation::MainWindowWidget();
            // Owned here although it has a Qt parent: it is destroyed when the modal loop ends, or
            // at once if the question did not load.
            std::unique_ptr<UserSubmittedWindow> window;
            if (saq)
                window = std::make_unique<UserSubmittedSAQUpdateWindow>(id, parent);
            else
                window = std::make_unique<UserSubmittedMCQUpdateWindow>(id, parent);
            window->ShowModal();
        });
    });
}

} // namespace

void UserSubmittedWindow::RegisterPageMessages() { Module_Web::RegisterPageMessage("useredit", UserEdit); }
