#pragma once
// The program's clock and random numbers; tests fix both.

#include <QDateTime>
#include <functional>
#include <utility>

namespace Clock {
QDateTime Now();
QDate Today();
// A uniformly drawn integer in [low, high].
qint64 RandomBetween(qint64 low, qint64 high);

void SetNow(std::function<QDateTime()> now);   // empty function: the system clock
void SetRandomSeed(quint32 seed);

// Puts the elements into a random order drawn from RandomBetween, so a fixed seed gives a
// fixed order.
template <typename List>
void Shuffle(List& list)
{
    using std::swap;
    for (qint64 last = static_cast<qint64>(list.size()) - 1; last > 0; --last) {
        const qint64 other = RandomBetween(0, last);
        if (other != last)
            swap(list[last], list[other]);
    }
}
}
