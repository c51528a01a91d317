#include "menus/MenuHandlers.h"

#include <QPointer>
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

} // namespace MenuHandlers
