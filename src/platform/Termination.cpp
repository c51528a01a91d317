#include "platform/Termination.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler; read on the event-loop thread.
volatile std::sig_atomic_t gRequested = 0;
int gSignalPipe[2] = {-1, -1};
// Set once by Install; the notifier lives as long as its context.
std::function<void()> gRespond;

void OnTerminationSignal(int)
{
    gRequested = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

namespace Termination {

void Install(QObject& context, std::function<void()> respond)
{
    gRespond = std::move(respond);
    if (gSignalPipe[0] >= 0)
        return;
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context, [] {
        char byte = 0;
        while (read(gSignalPipe[0], &byte, 1) > 0) {
        }
        // The notifier stays on: a later request is answered as well.
        if (gRespond)
            gRespond();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

bool Requested() { return gRequested != 0; }

void Forget() { gRequested = 0; }

} // namespace Termination
