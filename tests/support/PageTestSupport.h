#pragma once
// Helpers for tests that run the program's pages in the real engine: a stand-in for the
// bridge object on the page channel, script calls that wait for their answer, and waits on
// what the page does by itself.

#include "support/TarnwickTest.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class AutoFocusHTMLViewer;
class QWebEnginePage;
class QWebEngineView;
class QWebChannel;

// Records every page message; "_method" holds the type the page passed as the method name.
class PageMessages : public QObject {
    Q_OBJECT
public:
    QList<QJsonObject> messages;
    // Puts this object on a new channel of the page, under the name the page scripts use.
    void Attach(QWebEnginePage* page);
    // Records the messages the viewer's own bridge accepts, which it then dispatches as usual.
    void Observe(AutoFocusHTMLViewer* viewer);

public slots:
    void receive(const QString& type, const QString& json);

private:
    QWebChannel* mChannel = nullptr;
};

// Runs the script in the page and waits for its result; a page that never answers fails the
// test. Scripts run in the order they were asked for, after those the program asked for before:
// what a program call did to the page is there for the next question.
QVariant RunScript(QWebEnginePage* page, const QString& script);
QVariant RunScript(QWebEngineView& view, const QString& script);
// For what the page does on its own time: asks until the condition script answers true, one
// question at a time, each answered before the next is asked; false when the time is up.
bool WaitForScript(QWebEnginePage* page, const QString& condition, int milliseconds = 60000);
bool WaitForScript(QWebEngineView& view, const QString& condition, int milliseconds = 60000);
// For a page attached to `messages`: sends a probe message from the page and waits for it, so
// every message the page sent before has arrived; the probe is taken off the list again. False
// when it never came.
bool AllMessagesArrived(QWebEnginePage* page, PageMessages& messages);
// The elements of the page shown that reach past its right edge ("tag.class", space
// separated): a page never scrolls sideways.
QString ElementsPastTheRightEdge(QWebEnginePage* page);
// For pictures: waits until the page has settled (its layout still, its fonts and pictures in)
// and its view shows a frame drawn since; false when either never came.
bool WaitUntilPainted(QWebEnginePage* page);
// Waits until every picture of the page has loaded or failed (a script of a picture that
// failed, had it been let through, has run by then); false when one never did.
bool WaitForPicturesTried(QWebEnginePage* page);
// A web origin that is not the program's, for pages "from elsewhere": nothing listens there and
// the engine refuses its port, so neither the page nor its icon makes a lookup or a connection.
inline QUrl RemoteOrigin() { return QUrl(QStringLiteral("https://127.0.0.1:1/")); }
// Loads the file into the view and waits for the load to finish; true when it succeeded.
bool LoadAndWait(QWebEngineView& view, const QString& file);
// Copies the bundle's page folders into the application folder and reads the list, study-note
// and message templates and sheets and the notice box, as the opening step does; call after
// StartProgramState.
void PreparePageResources();
