#pragma once
// Menu commands that a shown page takes before the application does.
//
// The one rule of the menus: a chosen item (by click or shortcut) first has its enabled state
// checked afresh; then the handlers that visible pages bound to its name run, the latest
// binding first, until one reports the command handled; only when none did does the
// application's command for the item run. Pages never connect to the menu's actions
// themselves, so hidden pages stay out of it and each command runs once.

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

// Carries out an Edit item (EditUndo, EditCut, EditCopy, EditPaste, EditClear, EditSelectAll)
// on the focused line edit or text field; false when no such field has the focus.
bool EditFocusedField(const QString& itemName);

// Binds the Edit items (EditUndo, EditClear, EditCopy, EditCut, EditPaste, EditSelectAll) to the
// viewer's own edit actions; they act while the viewer has the keyboard focus.
void BindEditActions(QWebEngineView* viewer);

} // namespace MenuHandlers
