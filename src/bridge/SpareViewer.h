#pragma once
// The content viewer the next page takes instead of making one. Making a web view costs a
// page, its settings, its channel and, once it loads, a render process; showing a view for the
// first time costs its compositing surface. A page switch that pays for them keeps the user
// waiting. So the page left hands its viewer on (Keep): the next page loads its document into
// a view that lives and has drawn at the page's size, and a list page shown is the only view
// alive; from list to list the document itself stays and takes the next list. The dashboard's
// chart keeps a small view of its own instead, so the list left waits as the spare while the
// dashboard shows, for the list its tiles open. Where the page shown has no viewer to hand
// on, or only small ones and no list waits, the main window makes a spare in the idle time
// after a switch: it loads a blank program page (or an empty list page, which the next list
// fills in place) in the background, so its render process, the channel script and the fonts
// are ready.

#include <QList>
#include <QSize>
#include <functional>
#include <QString>

class AutoFocusHTMLViewer;
class QWidget;

namespace SpareViewer {

// Starts making a spare in `holder` (which owns it until a page takes it), unless one exists
// already: of `size`, or the holder's size when none is given, shown just outside the holder's
// area and disabled. It warms on the blank program page, or on what `warm` loads into it.
void Prepare(QWidget* holder, const std::function<void(AutoFocusHTMLViewer&)>& warm = {}, const QSize& size = {});
// The spare, moved into `parent` and named `name`, once it has finished warming; null while
// there is none or it is still loading. The spare taken is never made again: the next one
// comes from the next Prepare.
AutoFocusHTMLViewer* Take(QWidget* parent, const QString& name);
// The spare if it is ready, else a new viewer: what a page makes its viewer with.
AutoFocusHTMLViewer* TakeOrMake(QWidget* parent, const QString& name);
// Makes the viewer of a page being left the spare: hidden in `holder`, cut off from
// `formerPage` (whose handlers no longer see its signals), with a new viewer's state. Its
// document stays until the next page loads its own; its channel stays and is checked again at
// that navigation. A spare waiting already is retired, unless it is warm and at least as
// large: then the viewer goes (Retire) and the spare stays; so does a viewer whose render
// process ended.
void Keep(AutoFocusHTMLViewer* viewer, QObject* formerPage, QWidget* holder);
// Deletes the spare, if any.
void Discard();
// Retires the spare, if any: it goes at the next DeleteRetired.
void Release();
// Deletes the spare and the pages' own viewers kept for their next visit: as the window closes.
void DiscardAll();
// Whether a warm spare is waiting to be taken.
bool Ready();
// The spare itself, warm or not (for tests).
AutoFocusHTMLViewer* Current();

// Lets go of the viewer of a page being left. Deleting a viewer tears its page down in the
// render process the next page loads in; a retired viewer waits instead, hidden in `keeper`
// and cut off from the program (no channel, no signals), until DeleteRetired.
void Retire(AutoFocusHTMLViewer* viewer, QWidget* keeper);
// Deletes the viewers retired so far, each once the page it came from is gone: at the next
// switch, or in the idle time after one.
void DeleteRetired();
// The retired viewers DeleteRetired has not let go of yet (for tests).
QList<AutoFocusHTMLViewer*> Retired();

// A spare kept from a page left that is taken only at a later switch (while a page of small
// viewers shows, the dashboard, most often left for a list): shown just outside its holder,
// so the engine goes on drawing it and its surface keeps what it rendered, where a hidden view
// would make the next page wait for both to start again.
void KeepSpareInSight();

// A page's own viewer, which only the next page of its kind takes (the dashboard's chart): made
// once, kept in sight while other pages show, and taken back by the next visit, so that no
// visit makes a view and the spare stays free for the next page. `viewer` is marked as such
// under its name.
void MarkOwn(AutoFocusHTMLViewer* viewer);
bool IsOwn(const AutoFocusHTMLViewer* viewer);
// Parks a marked viewer of a page being left for the next page of its kind (cut off from
// `formerPage`, in `holder`); one whose render process ended is retired instead.
void KeepOwn(AutoFocusHTMLViewer* viewer, QObject* formerPage, QWidget* holder);
// The viewer kept under `name`, moved into `parent`; null when none waits.
AutoFocusHTMLViewer* TakeOwn(QWidget* parent, const QString& name);
bool OwnReady(const QString& name);
// The viewers kept for their pages' next visits (for tests).
QList<AutoFocusHTMLViewer*> Owned();

// The page a spare warms on: a blank program page in the bundle.
QString WarmPagePath();

} // namespace SpareViewer
