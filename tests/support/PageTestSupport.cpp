#include "support/PageTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/ProgramScheme.h"

#include "app/Module_Utilities.h"
#include "html/Module_Web.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QJsonDocument>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
    // First the page settles as it reports it: its fonts and pictures in, and its size and
    // scroll position the same for three frames in a row (groups far below a list are laid out
    // only as they come near, so its height can move for a frame or two after a scroll). A
    // page whose layout keeps moving is taken as it stands after two hundred frames. A page
    // hidden meanwhile draws no frames and is taken as it stands too, and so is a page that
    // another document has replaced (it knows nothing of the wait).
    RunScript(page, QStringLiteral(
                        "window.testSettled = false; (function () { var last = '', still = 0, frames = 0;"
                        " function look() { if (document.hidden) { window.testSettled = true; return; }"
                        " var d = document.documentElement;"
                        " var now = [scrollX, scrollY, d.scrollWidth, d.scrollHeight, innerWidth, innerHeight].join();"
                        " var loaded = document.fonts.status === 'loaded' && Array.prototype.every.call(document.images,"
                        " function (image) { return image.complete; });"
                        " still = now === last && loaded ? still + 1 : 0; last = now; frames += 1;"
                        " if (still >= 3 || frames >= 200) window.testSettled = true; else requestAnimationFrame(look); }"
                        " document.addEventListener('visibilitychange', function () { if (document.hidden) window.testSettled = true; });"
                        " if (document.hidden) window.testSettled = true; else requestAnimationFrame(look); })(); true"));
    if (!WaitForScript(page, QStringLiteral("window.testSettled !== false")))
        return false;
    // The view may be hidden, let go of or given another document while it is waited for:
    // then there is nothing more to wait for.
    const QPointer<QWebEngineView> view = QWebEngineView::forPage(page);
    bool replaced = false;
    const QMetaObject::Connection watch = QObject::connect(page, &QWebEnginePage::loadStarted, [&replaced] { replaced = true; });
    const auto gone = [&view, &replaced] { return replaced || !view || !view->isVisible() || view->width() < 4 || view->height() < 4; };
    if (gone()) {
        QObject::disconnect(watch);
        return true;
    }
    // A frame the page drew is shown in the view some time later. So the page puts a mark in
    // its corner: once a grab shows it, the view shows a frame drawn after the page settled;
    // once a grab shows it gone, the view shows the page as it stands, without the mark.
    const QColor mark(1, 254, 3);
    const auto marked = [&view, mark] {
        const QColor corner = view->grab(QRect(0, 0, 4, 4)).toImage().pixelColor(1, 1);
        return std::abs(corner.red() - mark.red()) + std::abs(corner.green() - mark.green()) +
                   std::abs(corner.blue() - mark.blue()) <= 6;
    };
    RunScript(page, QStringLiteral("(function () { var mark = document.createElement('div'); mark.id = 'testPaintMark';"
                                   " mark.style.cssText = 'position: fixed; left: 0; top: 0; width: 8px; height: 8px; margin: 0;"
                                   " z-index: 2147483647; pointer-events: none; background: rgb(%1, %2, %3)';"
                                   " document.documentElement.appendChild(mark); })(); true")
                        .arg(mark.red())
                        .arg(mark.green())
                        .arg(mark.blue()));
    const bool shown = WaitFor([&] { return gone() || marked(); });
    if (!gone())
        RunScript(page, QStringLiteral("(function () { var mark = document.getElementById('testPaintMark'); if (mark) mark.remove(); })(); true"));
    const bool cleared = shown && WaitFor([&] { return gone() || !marked(); });
    QObject::disconnect(watch);
    return cleared;
}

bool WaitForPicturesTried(QWebEnginePage* page)
{
    // A picture that failed is complete; its error event is a task queued at its failure, so it
    // has run once a task queued after that one has.
    if (!WaitForScript(page, QStringLiteral("Array.prototype.every.call(document.images, function (image) { return image.complete; })")))
        return false;
    RunScript(page, QStringLiteral("window.testTurned = false; setTimeout(function () { window.testTurned = true; }, 0); true"));
    return WaitForScript(page, QStringLiteral("window.testTurned !== false"));
}

bool LoadAndWait(QWebEngineView& view, const QString& file)
{
    bool finished = false, ok = false;
    const auto connection = QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool success) {
        finished = true;
        ok = success;
    });
    // The program's pages come at its scheme, which the program's profile answers.
    AutoFocusHTMLViewer::Profile();
    view.load(ProgramScheme::AddressOf(file));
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
    Module_Web::MessageTemplateHTML = Module_Web::LoadPageTemplate(QStringLiteral("MessageTemplate.html"));
}
