#pragma once
// What the two lookup threads share: carrying a worker's error to the event-loop thread, and
// stopping both threads before the stores close.

#include <exception>

class QThread;

namespace Lookups {

// Hands an error that ended a worker's run to the program's handler of unhandled errors, on
// the event-loop thread. An error of a run that was asked to stop is dropped.
void ReportWorkerError(std::exception_ptr error, const QThread& worker);

// Asks a running worker to stop, interrupting any statement on the in-memory copy, and joins it.
void StopAndJoin(QThread& worker);

// Stops and joins the resource thread and the definitions thread, then drops the in-memory
// copy. Called when the program quits, before the stores close.
void StopLookupThreads();

} // namespace Lookups
