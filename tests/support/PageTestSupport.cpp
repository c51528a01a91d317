#include "support/PageTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"

#include "app/Module_Utilities.h"
#include "html/Module_Web.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

void PageMessages::Attach(QWebEnginePage* page)
{
    if (!mChannel) {
        mChannel = new QWebChannel(this);
        mChannel->registerObject(QStringLiteral("zumra"), this);
    }
    page->setWebChannel(mChannel);
}

void PageMessages::Observe(AutoFocusHTMLViewer* viewer)
{
    connect(viewer, &AutoFocusHTMLViewer::PageMessage, this, &PageMessages::receive);
}

void PageMessages::receive(const QString& type, const QString& json)
{
    QJsonObject message = QJsonDocument::fromJson(json.toUtf8()).object();
    message.insert(QStringLiteral("_method"), type);
    messages << message;
}

QVariant RunScript(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    WaitFor([&] { return done; });
    return result;
}

QVariant RunScript(QWebEngineView& view, const QString& script) { return RunScript(view.page(), script); }

bool LoadAndWait(QWebEngineView& view, const QString& file)
{
    bool finished = false, ok = false;
    const auto connection = QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool success) {
        finished = true;
        ok = success;
    });
    view.load(QUrl::fromLocalFile(file));
    WaitFor([&] { return finished; });
    QObject::disconnect(connection);
    return ok;
}

void PreparePageResources()
{
    for (const char* folder : {"CSS", "Javascript", "Images", "fonts"})
        ASSERT_TRUE(Module_Utilities::CopyResourceToAppData(QString(), QLatin1String(folder), true));
    using Module_Utilities::LoadStringFromResources;
    Module_Web::ListLayoutHTML = LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("ListLayoutTemplate.html"));
    Module_Web::ListLayoutCSS = LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("ListLayout.css"));
    Module_Web::StudyNoteHTML = LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("StudyNoteTemplate.html"));
    Module_Web::StudyNoteCSS = LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("StudyNote.css"));
}
