#pragma once
// A content viewer made ahead of time. Making a web view costs a page, its settings, its
// channel and, once it loads, a render process; a page switch that pays for them keeps the
// user waiting. The main window asks for a spare in the idle time after a switch; the spare
// loads a blank program page in the background, so its render process, the channel script
// and the fonts are ready; the next page that needs a viewer takes it instead of making one.

#include <QList>
#include <QString>

class AutoFocusHTMLViewer;
class QWidget;

namespace SpareViewer {

// Starts making a spare, kept hidden in `holder` (which owns it until a page takes it),
// unless one exists already.
void Prepare(QWidget* holder);
// The spare, moved into `parent` and named `name`, once it has finished warming; null while
// there is none or it is still loading. The spare taken is never made again: the next one
// comes from the next Prepare.
AutoFocusHTMLViewer* Take(QWidget* parent, const QString& name);
// The spare if it is ready, else a new viewer: what a page makes its viewer with.
AutoFocusHTMLViewer* TakeOrMake(QWidget* parent, const QString& name);
// Deletes the spare, if any.
void Discard();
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

// The page a spare warms on: a blank program page in the bundle.
QString WarmPagePath();

} // namespace SpareViewer
