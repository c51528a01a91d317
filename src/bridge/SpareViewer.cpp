#include "bridge/SpareViewer.h"

#include "app/Module_ErrorHandling.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "platform/Paths.h"

#include <QDir>
#include <QHash>
#include <QPointer>
#include <QWebEnginePage>

#include <utility>

namespace SpareViewer {

namespace {

// Written on the event-loop thread by Prepare, Take, Discard and the spare's own signals.
QPointer<AutoFocusHTMLViewer> sSpare;
bool sWarm = false;
// A retired viewer with the widget it was in: pages reach their viewer through plain pointers,
// so a viewer never goes before the page it came from.
struct RetiredViewer {
    QPointer<AutoFocusHTMLViewer> viewer;
    QPointer<QObject> formerParent;
};
QList<RetiredViewer> sRetired;
// The pages' own viewers waiting for their next visit, by name.
QHash<QString, QPointer<AutoFocusHTMLViewer>> sOwn;

const char* const kOwnName = "tarnwick-own-viewer";
const char* const kRenderEnded = "tarnwick-render-process-ended";

qint64 Area(const QWidget* widget) { return qint64(widget->width()) * widget->height(); }

void Drop(const QString& why)
{
    if (!sSpare)
        return;
    Module_ErrorHandling::LogDebugError(QStringLiteral("SpareViewer: ") + why);
    AutoFocusHTMLViewer* spare = sSpare;
    sSpare = nullptr;
    sWarm = false;
    // Its own signal may be running.
    spare->deleteLater();
}

bool RenderEnded(const AutoFocusHTMLViewer* viewer) { return viewer->property(kRenderEnded).toBool(); }

// A view whose render process ended shows nothing until it loads again, and a page taking
// it in place would wait for an answer that never comes: it is not handed on. Parked, it goes.
void WatchRenderProcess(AutoFocusHTMLViewer* viewer)
{
    if (viewer->property(kRenderEnded).isValid())
        return;
    viewer->setProperty(kRenderEnded, false);
    QObject::connect(viewer->page(), &QWebEnginePage::renderProcessTerminated, viewer, [viewer] {
        viewer->setProperty(kRenderEnded, true);
        if (sSpare == viewer)
            Drop(QStringLiteral("its render process ended"));
        const QString name = viewer->property(kOwnName).toString();
        if (!name.isEmpty() && sOwn.value(name) == viewer) {
            sOwn.remove(name);
            viewer->deleteLater();
        }
    });
}

// The page's handlers would see the next page's loads and messages until the page is
// deleted: only the viewer's own connections stay.
void CutOff(AutoFocusHTMLViewer* viewer, QObject* formerPage)
{
    if (!formerPage)
        return;
    const auto ownedByViewer = [viewer](const QObject* object) {
        for (; object; object = object->parent())
            if (object == viewer)
                return true;
        return false;
    };
    QList<QObject*> receivers = formerPage->findChildren<QObject*>();
    receivers.append(formerPage);
    for (QObject* receiver : receivers)
        if (!ownedByViewer(receiver)) {
            QObject::disconnect(viewer, nullptr, receiver, nullptr);
            QObject::disconnect(viewer->page(), nullptr, receiver, nullptr);
        }
}

} // namespace

QString WarmPagePath()
{
    return QDir(Paths::BundleResourcesFolder()).filePath(QStringLiteral("HTML/SpareViewer.html"));
}

void Prepare(QWidget* holder, const std::function<void(AutoFocusHTMLViewer&)>& warm, const QSize& size)
{
    if (sSpare || !holder)
        return;
    auto* spare = new AutoFocusHTMLViewer(holder, QStringLiteral("SpareHTMLViewer"));
    // Its document is laid out at the size the page that takes it gives it, or about that size.
    // It is shown, so that its surface and the engine's drawing are ready when a page takes it,
    // but just outside the holder, where nobody sees it, and out of the keyboard's reach.
    spare->resize(size.isValid() ? size : holder->size());
    spare->KeepInSight();
    sSpare = spare;
    sWarm = false;
    // Only a spare that loaded its page is handed out; one that failed is dropped and the next
    // switch makes its own viewer.
    QObject::connect(spare, &QWebEngineView::loadFinished, spare, [spare](bool ok) {
        if (sSpare != spare)
            return;
        if (ok)
            sWarm = true;
        else
            Drop(QStringLiteral("the warm page did not load"));
    });
    WatchRenderProcess(spare);
    if (warm)
        warm(*spare);
    else
        spare->LoadNewPage(WarmPagePath());
}

AutoFocusHTMLViewer* Take(QWidget* parent, const QString& name)
{
    if (!sSpare || !sWarm)
        return nullptr;
    AutoFocusHTMLViewer* spare = sSpare;
    sSpare = nullptr;
    sWarm = false;
    // Its warm-up handlers above now find it is no longer the spare and leave it alone.
    spare->HandOver(parent, name);
    return spare;
}

AutoFocusHTMLViewer* TakeOrMake(QWidget* parent, const QString& name)
{
    if (AutoFocusHTMLViewer* spare = Take(parent, name))
        return spare;
    return new AutoFocusHTMLViewer(parent, name);
}

void Keep(AutoFocusHTMLViewer* viewer, QObject* formerPage, QWidget* holder)
{
    if (!viewer || !holder || viewer->Retired())
        return;
    CutOff(viewer, formerPage);
    if (RenderEnded(viewer) || (sSpare && sSpare != viewer && sWarm && Area(sSpare) >= Area(viewer))) {
        // A small viewer (the dashboard's chart) gives way to a full-size spare made for the
        // next page.
        Retire(viewer, holder);
        return;
    }
    if (sSpare != viewer)
        Release();
    viewer->Park(holder);
    WatchRenderProcess(viewer);
    sSpare = viewer;
    // It has a document and a render process: as good as warm.
    sWarm = true;
}

void KeepSpareInSight()
{
    if (sSpare && sWarm)
        sSpare->KeepInSight();
}

void MarkOwn(AutoFocusHTMLViewer* viewer)
{
    if (!viewer)
        return;
    viewer->setProperty(kOwnName, viewer->objectName());
    WatchRenderProcess(viewer);
}

bool IsOwn(const AutoFocusHTMLViewer* viewer) { return viewer && !viewer->property(kOwnName).toString().isEmpty(); }

void KeepOwn(AutoFocusHTMLViewer* viewer, QObject* formerPage, QWidget* holder)
{
    if (!IsOwn(viewer) || !holder || viewer->Retired())
        return;
    const QString name = viewer->property(kOwnName).toString();
    if (RenderEnded(viewer) || (sOwn.value(name) && sOwn.value(name) != viewer)) {
        Retire(viewer, holder);
        return;
    }
    CutOff(viewer, formerPage);
    viewer->Park(holder);
    viewer->KeepInSight();
    sOwn.insert(name, viewer);
}

AutoFocusHTMLViewer* TakeOwn(QWidget* parent, const QString& name)
{
    AutoFocusHTMLViewer* own = sOwn.take(name);
    if (!own)
        return nullptr;
    own->HandOver(parent, name);
    return own;
}

bool OwnReady(const QString& name) { return !sOwn.value(name).isNull(); }

QList<AutoFocusHTMLViewer*> Owned()
{
    QList<AutoFocusHTMLViewer*> kept;
    for (const QPointer<AutoFocusHTMLViewer>& own : std::as_const(sOwn))
        if (own)
            kept.append(own);
    return kept;
}

void Discard() { Drop(QStringLiteral("discarded")); }

void Release()
{
    if (!sSpare)
        return;
    AutoFocusHTMLViewer* spare = sSpare;
    sSpare = nullptr;
    sWarm = false;
    // It belongs to no page: it goes at the next DeleteRetired.
    spare->Retire();
    sRetired.append({spare, nullptr});
}

void DiscardAll()
{
    Discard();
    for (const QPointer<AutoFocusHTMLViewer>& own : std::exchange(sOwn, {}))
        if (own)
            own->deleteLater();
}

bool Ready() { return sSpare && sWarm; }

AutoFocusHTMLViewer* Current() { return sSpare; }

void Retire(AutoFocusHTMLViewer* viewer, QWidget* keeper)
{
    if (!viewer)
        return;
    viewer->Retire();
    sRetired.append({viewer, viewer->parent()});
    viewer->setParent(keeper);
}

void DeleteRetired()
{
    for (const RetiredViewer& retired : std::exchange(sRetired, {})) {
        if (!retired.viewer)
            continue;
        if (retired.formerParent)
            QObject::connect(retired.formerParent, &QObject::destroyed, retired.viewer, &QObject::deleteLater);
        else
            retired.viewer->deleteLater();
    }
}

QList<AutoFocusHTMLViewer*> Retired()
{
    QList<AutoFocusHTMLViewer*> alive;
    for (const RetiredViewer& retired : sRetired)
        if (retired.viewer)
            alive.append(retired.viewer);
    return alive;
}

} // namespace SpareViewer
