#pragma once
// Termination requests (SIGTERM, SIGINT, SIGHUP) from the session or a terminal. The signal
// handler only notes the request and writes to a pipe; the event loop then runs the program's
// response, once for every request, whether the main loop or a modal prompt's loop is running.

#include <functional>

class QObject;

namespace Termination {

// Installs the handlers once; `respond` runs on the event-loop thread for each request.
void Install(QObject& context, std::function<void()> respond);
// Whether a request has come since start-up: steps that run outside an event loop ask this.
bool Requested();
// Forgets a request (tests run several starts in one process).
void Forget();

} // namespace Termination
