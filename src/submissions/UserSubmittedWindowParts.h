#pragma once
// What the two submission windows share: the modal frame with Done as its only way out, the
// nickname field, the posts to the maker's server and the reading of its JSON verdicts.

#include <QByteArray>
#include <QDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HttpClient;
class QLabel;
class QPushButton;
struct HttpRequest;
struct HttpResult;
namespace Sqlite { class RecordSet; }

namespace UserSubmittedWindowParts {

// How long the server of a submission, and a page whose title is read, may stay silent.
inline int TimeoutSeconds = 60;
inline int TitleTimeoutSeconds = 20;

// The question's text from the bank (bound key), or empty when there is no such row.
QString QuestionText(const QString& sql, qint64 id);
// The question's row (bound key) on its first row; null when the query failed (the error
// prompt has told it) or the bank has no such question (a message has told it).
std::unique_ptr<Sqlite::RecordSet> QuestionRow(const QString& sql, qint64 id);

// A plain message box with its OK button.
void Tell(const QString& text);
// Tells a submission that never got an answer: offline (or a silent server) in plain words,
// any other failure as "An error occurred."; the detail goes to the diagnostic hook.
void TellFailedExchange(const HttpResult& result);
// A reply whose status is not 200, in the same words in every submission window; `what` is
// "file", "link" or "correction".
void TellServerStatus(int httpStatus, const QString& what);

// A URL-encoded form: every value percent-encoded, so no text can add or break a field.
QByteArray Form(const QList<QPair<QString, QString>>& fields);
// A POST of a finished body with the submission time-out.
HttpRequest Post(const QString& url, const QByteArray& body, const QByteArray& contentType);

// The verdict of a reply body: its JSON object, or nothing when the body is not one object
// (not JSON at all, or an array, number or text).
std::optional<QJsonObject> ReplyObject(const QByteArray& body);
bool ReplyFlag(const QJsonObject& reply, const QString& key);   // false when missing
QString ReplyText(const QJsonObject& reply, const QString& key); // empty when missing
// Tells the verdict of a 200 reply to an MCQ correction or a link: `thanks` when the server
// stored it, else "There was an error. " and its "errormessage" (its "debugmessage" goes to
// the diagnostic hook); a body that is not one JSON object gets "There was an error. ".
void TellVerdict(const QByteArray& body, const QString& thanks);

// A label, plain text, at its place; `pointSize` 0 keeps the system size.
QLabel* Label(QWidget* parent, const QString& objectName, const QString& text, const QRect& place,
              bool bold = false, int pointSize = 0);
// A push button that neither Return nor Escape presses.
QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& place);

// The nickname credited with the user's work: shows the preference "UserNickname" and stores
// its whole text, untrimmed and also when empty, each time it loses the keyboard focus.
class NicknameField : public QLineEdit {
public:
    explicit NicknameField(QWidget* parent);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace UserSubmittedWindowParts

// The frame of both submission windows: a fixed 750 by 500 modal dialog without close
// buttons, which Escape does not close. Done (FinishAndRefresh) is its only way out.
class UserSubmittedWindow : public QDialog {
    Q_OBJECT
public:
    // False when the question could not be read: the window is then never shown.
    bool IsLoaded() const { return mLoaded; }
    // Runs the window modally over the main window, if it loaded.
    void ShowModal();
    // Registers the page message "useredit" (an MCQ's or SAQ's edit button) with the page
    // bridge: it opens the correction window of that question.
    static void RegisterPageMessages();

    void reject() override;   // Escape: the window stays

protected:
    UserSubmittedWindow(const QString& objectName, const QString& title, QWidget* parent);
    // The connections whose exchanges Done drops.
    void AddConnection(HttpClient* connection) { mConnections.append(connection); }
    // Done: drops every exchange still running, closes the window, fetches the user-submitted
    // content without announcing it and fills the page shown again.
    void FinishAndRefresh();
    void SetLoaded(bool loaded) { mLoaded = loaded; }

private:
    QList<HttpClient*> mConnections;
    bool mLoaded = false;
};
