#pragma once
// Event-handling code that Qt calls directly runs under one exception guard: an exception
// escaping it goes to the unhandled-exception hand-off (the bug reporter) instead of unwinding
// through Qt, and the program runs on. The application object installs the hand-off for its
// run; without one, guarded code runs unguarded.

#include <exception>
#include <functional>

namespace GuardedCall {

// Answers whether it dealt with the error; one that did not ends the program.
using UnhandledExceptionHandler = std::function<bool(const std::exception& error)>;
// An empty handler uninstalls.
void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);
bool HandlerInstalled();
// Hands the error to the installed handler; false when none is installed or it declined.
bool ReportUnhandled(const std::exception& error);
// An exception caught at an event boundary: the end-of-program ones quit the event loop,
// every other goes to the hand-off.
void HandleEscaped(std::exception_ptr escaped);

} // namespace GuardedCall

// Runs a piece of event-handling code under the guard.
void RunGuardedCall(const std::function<void()>& handler);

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
