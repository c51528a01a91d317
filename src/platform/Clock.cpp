/*
 * Serves the time from a replaceable function, and random numbers from one generator shared under
 * a mutex.
 */
#include "platform/Clock.h"

#include <QRandomGenerator>
#include <mutex>

namespace {
std::function<QDateTime()> gNow;
std::mutex gRandomMutex;
QRandomGenerator gRandom = QRandomGenerator::securelySeeded();
}

namespace Clock {

QDateTime Now() { return gNow ? gNow() : QDateTime::currentDateTime(); }
QDate Today() { return Now().date(); }

qint64 RandomBetween(qint64 low, qint64 high)
{
    std::lock_guard lock(gRandomMutex);
    // The upper limit of bounded is exclusive: RandomBetween(0, 3) asks for bounded(0, 4).
    return gRandom.bounded(low, high + 1);
}

void SetNow(std::function<QDateTime()> now) { gNow = std::move(now); }

void SetRandomSeed(quint32 seed)
{
    std::lock_guard lock(gRandomMutex);
    gRandom.seed(seed);
}

} // namespace Clock
