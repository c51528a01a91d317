// The soak's second oracle on hand-made actions: which outcomes each order of knowing allows.

#include "sync/SyncIntent.h"

#include <gtest/gtest.h>

namespace {

using namespace SyncIntent;

// Both keys follow the "Table|row|column" form: the first is an ordinary cell of row 7 whose value
// can change, the second the "*" cell of a row named by its UUID, which is either "1" or gone.
const QString Tick = QStringLiteral("UserDataLO|7|Completed");
const QString Topic = QStringLiteral("UserDataEvent1|0A1B2C3D-0000-4000-8000-0000000000AB|*");

// The index counts from 1, so a seenOfOther of 0 means the device had replayed nothing of the
// other's, and 1 means it knew the other's first action. The label is made of the two numbers:
// device 1's second action reads "1.2".
Action Act(int device, int index, int seenOfOther, Cells cells, std::vector<Sweep> sweeps = {}, bool olderWriter = false)
{
    Action action;
    action.device = device;
    action.index = index;
    action.seenOfOther = seenOfOther;
    action.olderWriter = olderWriter;
    action.what = QStringLiteral("%1.%2").arg(device).arg(index);
    action.cells = std::move(cells);
    action.sweeps = std::move(sweeps);
    return action;
}

// A store passes when no cell is left over, so one unexplained cell is enough to make this false.
bool Explained(const std::vector<Action>& actions, const Cells& final) { return Check(actions, final).isEmpty(); }

TEST(SyncIntentTest, WhatAComputerDidAfterSeeingAChangeWinsAndChangesMadeApartMayEndEitherWay)
{
    const Cells on{{Tick, QStringLiteral("1")}}, off{{Tick, QStringLiteral("0")}};
    struct Case {
        const char* what;
        std::vector<Action> actions;
        QString allowed;      // "1", "0" or "either"
    };
    // In each row the third number of an Act decides the outcome. Act(1, 1, 1, off) knew of device
    // 0's tick, so just "0" may remain; Act(1, 1, 0, off) did not, so both values may. The order
    // of the list does not stand for time: the last case puts device 1's reset first because
    // device 0 had seen it.
    const Case cases[] = {
        {"B unticks after seeing A's tick", {Act(0, 1, 0, on), Act(1, 1, 1, off)}, QStringLiteral("0")},
        {"A ticks again after its own untick", {Act(0, 1, 0, off), Act(0, 2, 0, on)}, QStringLiteral("1")},
        {"neither saw the other's", {Act(0, 1, 0, on), Act(1, 1, 0, off)}, QStringLiteral("either")},
        {"an older writer is not held to what it saw", {Act(0, 1, 0, on), Act(1, 1, 1, off, {}, true)}, QStringLiteral("either")},
        {"B resets after seeing A's tick", {Act(0, 1, 0, on), Act(1, 1, 1, {}, {{QStringLiteral("UserDataLO"), QStringLiteral("Completed"), QStringLiteral("0"), QString()}})},
         QStringLiteral("0")},
        {"A ticks after seeing B's reset", {Act(1, 1, 0, {}, {{QStringLiteral("UserDataLO"), QStringLiteral("Completed"), QStringLiteral("0"), QString()}}), Act(0, 1, 1, on)},
         QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each final value is tried by itself. With "either" both comparisons expect an explained
        // store; with "0" the store holding 1 must be reported and the store holding 0 must not.
        EXPECT_EQ(Explained(c.actions, {{Tick, QStringLiteral("1")}}), c.allowed != QLatin1String("0"));
        EXPECT_EQ(Explained(c.actions, {{Tick, QStringLiteral("0")}}), c.allowed != QLatin1String("1"));
        // No action here writes NULL, so it has to be reported even where either order is allowed:
        // leaving the order open does not let in a value nobody set.
        EXPECT_FALSE(Explained(c.actions, {{Tick, QStringLiteral("NULL")}}));
    }
}

TEST(SyncIntentTest, ARowNothingLaterRemovedMustBeInTheStoreAndASweepReachesRowsMadeApart)
{
    const Cells added{{Topic, QStringLiteral("1")}};
    // With neither column nor row the sweep takes the whole table; the two below name a row and
    // differ in the last two digits of the UUID alone.
    const Sweep wipe{QStringLiteral("UserDataEvent1"), QString(), QString(), QString()};
    const Sweep removeIt{QStringLiteral("UserDataEvent1"), QString(), QString(), QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000AB")};
    const Sweep removeAnother{QStringLiteral("UserDataEvent1"), QString(), QString(), QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000FF")};
    // Added, and nothing else: lost from the store is wrong.
    EXPECT_FALSE(Explained({Act(0, 1, 0, added)}, {}));
    EXPECT_TRUE(Explained({Act(0, 1, 0, added)}, {{Topic, QStringLiteral("1")}}));
    // A study-plan reset made apart from the add may have removed it, or not.
    EXPECT_TRUE(Explained({Act(0, 1, 0, added), Act(1, 1, 0, {}, {wipe})}, {}));
    EXPECT_TRUE(Explained({Act(0, 1, 0, added), Act(1, 1, 0, {}, {wipe})}, {{Topic, QStringLiteral("1")}}));
    // One made after seeing the add removed it; a topic added after seeing the reset stays.
    EXPECT_FALSE(Explained({Act(0, 1, 0, added), Act(1, 1, 1, {}, {wipe})}, {{Topic, QStringLiteral("1")}}));
    // Device 0 had seen the reset when it added the topic, so the add is the later of the two and
    // an empty store has lost it.
    EXPECT_FALSE(Explained({Act(1, 1, 0, {}, {wipe}), Act(0, 1, 1, added)}, {}));
    // A delete reaches its own row only.
    EXPECT_TRUE(Explained({Act(0, 1, 0, added), Act(1, 1, 1, {}, {removeIt})}, {}));
    // The delete was made after seeing the add but names another UUID, so it cannot account for
    // the missing topic.
    EXPECT_FALSE(Explained({Act(0, 1, 0, added), Act(1, 1, 1, {}, {removeAnother})}, {}));
}

TEST(SyncIntentTest, ACopyOfTheLogShowsTheActionsWhoseRowsItHoldsAsOftenAsTheyWereRecorded)
{
    // One computer's actions as rows of its log: its clock behind the other's stamps, two
    // ticks of one cell under one stamp are the very same row.
    const QString tickOff = QStringLiteral("2027-01-01 10:00:00|update|ud.UserDataConcept|Completed|0|Concept_ID|1|");
    const QString tickOn = QStringLiteral("2027-01-01 10:00:00|update|ud.UserDataLO|Completed|1|LO_ID|3|");
    const QString remove = QStringLiteral("2027-01-01 10:00:00|delete|ud.UserDataEvent1||NULL||NULL|DELETE FROM ud.UserDataEvent1 WHERE UUID = 'X'");
    // The third action recorded no rows and the fifth repeats the first's row, so a copy needs
    // that row twice before the fifth counts.
    const ActionRows actions{{{tickOff, 1}}, {{tickOn, 1}}, {}, {{remove, 1}}, {{tickOff, 1}}};
    using Copy = std::map<QString, int>;
    struct Case { const char* what; Copy copy; int seenBefore; int seen; };
    // An action without rows is not counted by itself: with the first two rows present the answer
    // is 2, not 3, and it becomes 4 once the fourth action's delete is there too. The last number
    // is what is expected, the one before it what earlier copies had shown, below which the answer
    // never falls.
    const Case cases[] = {
        {"nothing yet", {}, 0, 0},
        {"the first two", {{tickOff, 1}, {tickOn, 1}}, 0, 2},
        {"the last action's row once: that was the first's", {{tickOff, 1}, {tickOn, 1}}, 2, 2},
        {"the delete too; the third recorded nothing", {{tickOff, 1}, {tickOn, 1}, {remove, 1}}, 0, 4},
        {"the row twice: the last action too", {{tickOff, 2}, {tickOn, 1}, {remove, 1}}, 0, 5},
        {"a stale copy takes back nothing seen", {{tickOff, 1}}, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Seen(actions, c.copy, c.seenBefore), c.seen) << c.what;
}

} // namespace
