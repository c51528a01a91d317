#pragma once
// Menu commands that a shown page takes before the application does. A page binds an item
// name to its own handler; while the page is visible its handler runs first, and when it
// reports the command handled the application's handler for that item does not run.

#include <QString>
#include <functional>

class QWebEngineView;
class QWidget;

namespace MenuHandlers {

// True: the command is handled and goes no further.
using Handler = std::function<bool()>;

// Binds the item name to handler for as long as owner exists; only a visible owner is asked.
void Bind(QWidget* owner, const QString& itemName, Handler handler);
// Asks the visible owners bound to the item, the latest binding first, until one reports the
// command handled; true when one did.
bool Dispatch(const QString& itemName);

// Binds the Edit items (EditClear, EditCopy, EditCut, EditPaste, EditSelectAll) to the
// viewer's own edit actions; they act while the viewer has the keyboard focus.
void BindEditActions(QWebEngineView* viewer);

} // namespace MenuHandlers
