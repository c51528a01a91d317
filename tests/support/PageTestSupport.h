#pragma once
// Helpers for tests that run the program's pages in the real engine: a stand-in for the
// bridge object on the page channel, waiting without sleeping, and synchronous script calls.

#include "support/TarnwickTest.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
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

// Runs the script in the page and waits for its result.
QVariant RunScript(QWebEnginePage* page, const QString& script);
QVariant RunScript(QWebEngineView& view, const QString& script);
// Loads the file into the view and waits for the load to finish; true when it succeeded.
bool LoadAndWait(QWebEngineView& view, const QString& file);
// Copies the bundle's page folders into the application folder and reads the list and
// study-note templates and sheets, as the opening step does; call after StartProgramState.
void PreparePageResources();
