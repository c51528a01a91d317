#include "support/PageTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"

#include "app/Module_Utilities.h"
#include "html/Module_Web.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

void PageMessages::Attach(QWebEnginePage* page)
{
    // The program's profile gives its pages Qt's channel library.
    AutoFocusHTMLViewer::Profile();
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

namespace {

// The answer of one script run. The callback holds its own share, so an answer that comes
// after its wait gave up lands here rather than on a stack that is gone.
using Answer = std::shared_ptr<std::optional<QVariant>>;

Answer Ask(QWebEnginePage* page, const QString& script)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [answer](const QVariant& value) { *answer = value; });
    return answer;
}

} // namespace

QVariant RunScript(QWebEnginePage* page, const QString& script)
{
    const Answer answer = Ask(page, script);
    if (!WaitFor([&] { return answer->has_value(); })) {
        ADD_FAILURE() << "the page never answered: " << script.left(200).toStdString();
        return {};
    }
    return **answer;
}

bool WaitForScript(QWebEnginePage* page, const QString& condition, int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const Answer answer = Ask(page, condition);
        const auto left = [&] { return std::max(0, milliseconds - static_cast<int>(elapsed.elapsed())); };
        if (!WaitFor([&] { return answer->has_value(); }, left()))
            return false;
        if ((*answer)->toBool())
            return true;
        if (left() == 0)
            return false;
        // The page changes on its own time (its timers, the channel): ask again a little later,
        // never more than one question at a time.
        WaitFor([] { return false; }, std::min(25, left()));
    }
}

bool WaitForScript(QWebEngineView& view, const QString& condition, int milliseconds)
{
    return WaitForScript(view.page(), condition, milliseconds);
}

QVariant RunScript(QWebEngineView& view, const QString& script) { return RunScript(view.page(), script); }

bool AllMessagesArrived(QWebEnginePage* page, PageMessages& messages)
{
    // The channel keeps the page's messages in the order they were sent.
    const auto isProbe = [](const QJsonObject& message) { return message.value(QStringLiteral("type")) == QStringLiteral("probe"); };
    RunScript(page, QStringLiteral("sendDataJSON({type: 'probe'}); true"));
    if (!WaitFor([&] { return !messages.messages.isEmpty() && isProbe(messages.messages.last()); }))
        return false;
    messages.messages.removeLast();
    return true;
}

QString ElementsPastTheRightEdge(QWebEnginePage* page)
{
    return RunScript(page, QStringLiteral("(function () { var w = document.documentElement.clientWidth, out = [];"
                                          " document.querySelectorAll('*').forEach(function (e) {"
                                          " if (e.getBoundingClientRect().right > w + 1) out.push(e.tagName + '.' + e.className); });"
                                          " return out.join(' '); })()"))
        .toString();
}

bool WaitUntilPainted(QWebEnginePage* page)
{
    // A frame callback runs before the engine draws; the one after it, once that frame is out.
    RunScript(page, QStringLiteral("window.testPainted = false; requestAnimationFrame(function () {"
                                   " requestAnimationFrame(function () { window.testPainted = true; }); }); true"));
    if (!WaitForScript(page, QStringLiteral("window.testPainted === true")))
        return false;
    // That frame can still be on its way to the widget: wait until two grabs in a row agree.
    // A page that keeps moving (an animation, a blinking caret) is taken as it stands.
    QWebEngineView* view = QWebEngineView::forPage(page);
    if (!view || !view->isVisible())
        return true;
    QImage last = view->grab().toImage();
    for (int sample = 0; sample < 20; ++sample) {
        QElapsedTimer pause;
        pause.start();
        WaitFor([&] { return pause.elapsed() >= 30; });
        QImage now = view->grab().toImage();
        if (now == last)
            break;
        last = std::move(now);
    }
    return true;
}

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
    Module_Web::ListLayoutHTML = Module_Web::LoadPageTemplate(QStringLiteral("ListLayoutTemplate.html"));
    Module_Web::ListLayoutScript = Module_Web::LoadListLayoutScript();
    Module_Web::ListLayoutCSS = LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("ListLayout.css"));
    Module_Web::StudyNoteHTML = Module_Web::LoadPageTemplate(QStringLiteral("StudyNoteTemplate.html"));
    Module_Web::StudyNoteCSS = LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("StudyNote.css"));
    Module_Web::ModalBoxHTML = LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("ModalBox.html"));
}
