/*
 * Judges whether a final set of cells can be explained by what the actions on two devices
 * intended. Changed reduces two snapshots to their differences, and Seen works out how many
 * actions of one device a copy already shows. Check collects the effects on each cell, uses Before
 * to discard those a later, informed action overrode, and reports the cell if its stored value
 * matches none of the rest. Cells are keyed by text of the form table|row|column, and Absent
 * stands for a cell that isn't there.
 */
#include "sync/SyncIntent.h"

#include <algorithm>
#include <set>
#include <utility>

namespace SyncIntent {

// Going from {x=1, y=2} to {x=1, z=3} gives {y=Absent, z=3}: removals are recorded as well, and
// unchanged cells are left out.
Cells Changed(const Cells& before, const Cells& after)
{
    Cells changed;
    for (const auto& [key, value] : after) {
        const auto found = before.find(key);
        if (found == before.end() || found->second != value)
            changed[key] = value;
    }
    for (const auto& [key, value] : before)
        if (!after.count(key))
            changed[key] = Absent;
    return changed;
}

// Returns the 1-based position of the last action whose rows are all in the copy, and never less
// than the seen passed in.
int Seen(const ActionRows& actions, const std::map<QString, int>& copy, int seen)
{
    std::map<QString, int> recorded;
    for (size_t k = 0; k < actions.size(); ++k) {
        // An action that recorded nothing (a write killed before its commit) shows nothing.
        bool all = !actions[k].empty();
        for (const auto& [row, count] : actions[k]) {
            // Totals run across actions: if two actions each record row r once, the second shows
            // only when the copy holds r twice. The addition stands outside the && so that it also
            // happens after a mismatch.
            const int upToHere = recorded[row] += count;
            const auto found = copy.find(row);
            all = all && found != copy.end() && found->second >= upToHere;
        }
        if (all)
            seen = std::max(seen, static_cast<int>(k) + 1);
    }
    return seen;
}

bool Before(const Action& earlier, const Action& later)
{
    if (earlier.device == later.device)
        return earlier.index < later.index;
    // With seenOfOther at 3, the other device's action 3 came before and its action 4 did not. Two
    // actions can each be unknown to the other, so neither is before.
    return !later.olderWriter && later.seenOfOther >= earlier.index;
}

namespace {

QString TableOf(const QString& key) { return key.section(QLatin1Char('|'), 0, 0); }
QString RowOf(const QString& key) { return key.section(QLatin1Char('|'), 1, 1); }
QString ColumnOf(const QString& key) { return key.section(QLatin1Char('|'), -1); }

// An empty column or row in a sweep matches every one; the table must always match.
bool Covers(const Sweep& sweep, const QString& key)
{
    return TableOf(key) == sweep.table && (sweep.column.isEmpty() || ColumnOf(key) == sweep.column)
           && (sweep.row.isEmpty() || RowOf(key) == sweep.row);
}

} // namespace

QStringList Check(const std::vector<Action>& actions, const Cells& final, int limit)
{
    // What each action did to each cell it named, and the cells its sweeps reach.
    std::map<QString, std::vector<std::pair<size_t, QString>>> byCell;
    std::vector<std::pair<size_t, const Sweep*>> sweeps;
    for (size_t i = 0; i < actions.size(); ++i) {
        for (const auto& [key, value] : actions[i].cells)
            byCell[key].emplace_back(i, value);
        for (const Sweep& sweep : actions[i].sweeps)
            sweeps.emplace_back(i, &sweep);
    }
    std::set<QString> keys;
    for (const auto& [key, effects] : byCell)
        keys.insert(key);
    // Sweeps name no cells, so the ones they reach are looked up in the final state.
    for (const auto& [key, value] : final)
        for (const auto& [i, sweep] : sweeps)
            if (Covers(*sweep, key)) {
                keys.insert(key);
                break;
            }

    QStringList problems;
    for (const QString& key : keys) {
        std::vector<std::pair<size_t, QString>> effects;
        if (const auto found = byCell.find(key); found != byCell.end())
            effects = found->second;
        for (const auto& [i, sweep] : sweeps) {
            if (!Covers(*sweep, key))
                continue;
            // What the action left in the cell itself says more than its sweep.
            bool named = false;
            for (const auto& effect : effects)
                named = named || effect.first == i;
            // A sweep without a column leaves the cell Absent; one with a column leaves its value.
            if (!named)
                effects.emplace_back(i, sweep->column.isEmpty() ? Absent : sweep->value);
        }
        // The changes nothing later overrode, as their computers knew.
        QStringList intended;
        bool explained = false;
        const auto finalValue = final.find(key);
        const QString stored = finalValue == final.end() ? Absent : finalValue->second;
        // If two devices set 1 and 2 unaware of each other, both effects survive and either value
        // is accepted.
        for (const auto& [i, value] : effects) {
            bool overridden = false;
            for (const auto& other : effects)
                overridden = overridden || (other.first != i && Before(actions[i], actions[other.first]));
            if (overridden)
                continue;
            explained = explained || value == stored;
            intended << value + QStringLiteral(" (") + actions[i].what + QLatin1Char(')');
        }
        if (explained)
            continue;
        // With limit 2 and five bad cells, the result is two messages and a single "...".
        if (problems.size() < limit)
            problems << key + QStringLiteral(" holds ") + stored + QStringLiteral(", intended ") + intended.join(QStringLiteral(" or "));
        else if (problems.size() == limit)
            problems << QStringLiteral("...");
    }
    return problems;
}

} // namespace SyncIntent
