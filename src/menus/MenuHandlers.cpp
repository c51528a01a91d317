#include "menus/MenuHandlers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <vector>

namespace MenuHandlers {
namespace {

struct Binding {
    QPointer<QWidget> owner;
    QString itemName;
    Handler handler;
};

// Written by Bind, pruned of closed owners by Dispatch; event-loop thread only.
std::vector<Binding>& Bindings()
{
    static std::vector<Binding> bindings;
    return bindings;
}

} // namespace

void Bind(QWidget* owner, const QString& itemName, Handler handler)
{
    if (owner && handler)
        Bindings().push_back({owner, itemName, std::move(handler)});
}

bool Dispatch(const QString& itemName)
{
    auto& bindings = Bindings();
    std::erase_if(bindings, [](const Binding& binding) { return binding.owner.isNull(); });
    // A copy, so a handler that closes its page (or binds anew) leaves the walk intact.
    const std::vector<Binding> current = bindings;
    for (auto binding = current.rbegin(); binding != current.rend(); ++binding) {
        if (binding->itemName.compare(itemName, Qt::CaseInsensitive) != 0 || !binding->owner || !binding->owner->isVisible())
            continue;
        if (binding->handler())
            return true;
    }
    return false;
}

namespace {

void ClearSelection(QLineEdit* field) { field->del(); }
template <typename TextField>
void ClearSelection(TextField* field) { field->textCursor().removeSelectedText(); }

template <typename Field>
bool EditField(Field* field, const QString& itemName)
{
    if (itemName == QLatin1String("EditUndo"))
        field->undo();
    else if (itemName == QLatin1String("EditCut"))
        field->cut();
    else if (itemName == QLatin1String("EditCopy"))
        field->copy();
    else if (itemName == QLatin1String("EditPaste"))
        field->paste();
    else if (itemName == QLatin1String("EditSelectAll"))
        field->selectAll();
    else if (itemName == QLatin1String("EditClear"))
        ClearSelection(field);
    else
        return false;
    return true;
}

} // namespace

bool EditFocusedField(const QString& itemName)
{
    QWidget* focused = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        return EditField(line, itemName);
    if (auto* text = qobject_cast<QTextEdit*>(focused))
        return EditField(text, itemName);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        return EditField(plain, itemName);
    return false;
}

void BindEditActions(QWebEngineView* viewer)
{
    // A viewer passes from page to page; its bindings stay with it.
    static const char* const bound = "tarnwickEditActionsBound";
    if (!viewer || viewer->property(bound).toBool())
        return;
    viewer->setProperty(bound, true);
    const auto bind = [viewer](const char* itemName, const std::function<void()>& action) {
        Bind(viewer, QString::fromLatin1(itemName), [viewer, action] {
            // The engine focuses a child of the view, not the view itself.
            QWidget* focused = QApplication::focusWidget();
            if (!focused || (focused != viewer && !viewer->isAncestorOf(focused)))
                return false;
            action();
            return true;
        });
    };
    bind("EditUndo", [viewer] { viewer->triggerPageAction(QWebEnginePage::Undo); });
    bind("EditCut", [viewer] { viewer->triggerPageAction(QWebEnginePage::Cut); });
    bind("EditCopy", [viewer] { viewer->triggerPageAction(QWebEnginePage::Copy); });
    bind("EditPaste", [viewer] { viewer->triggerPageAction(QWebEnginePage::Paste); });
    bind("EditSelectAll", [viewer] {
        // A long list takes the rows it has not shown yet first, so that all of it is selected.
        QPointer<QWebEngineView> view(viewer);
        viewer->page()->runJavaScript(QStringLiteral("typeof LL_takeAll === 'function' && LL_takeAll();"), [view](const QVariant&) {
            if (view)
                view->triggerPageAction(QWebEnginePage::SelectAll);
        });
    });
    // The engine has no delete action of its own; the page's editing command does it.
    bind("EditClear", [viewer] { viewer->page()->runJavaScript(QStringLiteral("document.execCommand('delete');")); });
}

} // namespace MenuHandlers
