#pragma once
// The program's clock and random numbers; tests fix both.

#include <QDateTime>
#include <functional>

namespace Clock {
QDateTime Now();
QDate Today();
// A uniformly drawn integer in [low, high].
qint64 RandomBetween(qint64 low, qint64 high);

void SetNow(std::function<QDateTime()> now);   // empty function: the system clock
void SetRandomSeed(quint32 seed);
}
