#pragma once
// Slots that Qt calls directly run under the application's exception guard, so an error
// reaches the bug reporter instead of unwinding through Qt.

#include "app/App.h"

#include <functional>

inline void RunGuardedCall(const std::function<void()>& handler)
{
    if (App* app = App::Instance())
        app->RunGuarded(handler);
    else
        handler();
}

// Signal handlers wrapped in that guard: one that takes nothing, one that takes a row or
// segment index.
template <typename Handler>
auto Guarded(Handler handler)
{
    return [handler] { RunGuardedCall(handler); };
}
template <typename Handler>
auto GuardedInt(Handler handler)
{
    return [handler](int value) { RunGuardedCall([&] { handler(value); }); };
}
