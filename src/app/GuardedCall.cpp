#include "app/GuardedCall.h"

#include "platform/Errors.h"

#include <QCoreApplication>

namespace GuardedCall {

namespace {

// Installed and read on the event-loop thread.
UnhandledExceptionHandler& Handler()
{
    static UnhandledExceptionHandler handler;
    return handler;
}

// An exception the platform cannot take: the old runtime's default handling ends the program.
[[noreturn]] void EndWithUnhandled(const char* what)
{
    qFatal("Unhandled exception: %s", what);
}

} // namespace

void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler) { Handler() = std::move(handler); }

bool HandlerInstalled() { return static_cast<bool>(Handler()); }

bool ReportUnhandled(const std::exception& error)
{
    // A copy: the handler may be replaced while it runs.
    const UnhandledExceptionHandler handler = Handler();
    return handler && handler(error);
}

void HandleEscaped(std::exception_ptr escaped)
{
    try {
        std::rethrow_exception(escaped);
    } catch (const EndException&) {
        QCoreApplication::quit();
    } catch (const ThreadEndException&) {
        QCoreApplication::quit();
    } catch (const std::exception& error) {
        bool handled = false;
        try {
            handled = ReportUnhandled(error);
        } catch (const std::exception& inner) {
            EndWithUnhandled(inner.what());
        }
        if (!handled)
            EndWithUnhandled(error.what());
    } catch (...) {
        const TarnwickError unknown(QStringLiteral("An unknown exception was raised"));
        if (!ReportUnhandled(unknown))
            EndWithUnhandled("unknown");
    }
}

} // namespace GuardedCall

void RunGuardedCall(const std::function<void()>& handler)
{
    if (!GuardedCall::HandlerInstalled()) {
        handler();
        return;
    }
    try {
        handler();
    } catch (...) {
        GuardedCall::HandleEscaped(std::current_exception());
    }
}
