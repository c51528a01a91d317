#pragma once
// A dictionary keyed by text that ignores letter case, as all of the program's text-keyed
// dictionaries do: a later entry whose key differs from an earlier one only in case replaces
// it (key text and value), keeping the earlier one's place in the enumeration order.

#include "platform/Errors.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

template <typename Value>
class TextDictionary {
public:
    using Entry = std::pair<QString, Value>;

    void Insert(const QString& key, Value value)
    {
        const QString folded = key.toCaseFolded();
        const auto found = mIndex.constFind(folded);
        if (found != mIndex.constEnd()) {
            mEntries[found.value()] = {key, std::move(value)};
            return;
        }
        mIndex.insert(folded, mEntries.size());
        mEntries.push_back({key, std::move(value)});
    }

    bool HasKey(const QString& key) const { return mIndex.contains(key.toCaseFolded()); }

    // Null when the key is missing.
    const Value* Find(const QString& key) const
    {
        const auto found = mIndex.constFind(key.toCaseFolded());
        return found == mIndex.constEnd() ? nullptr : &mEntries[found.value()].second;
    }

    Value Lookup(const QString& key, const Value& fallback) const
    {
        const Value* value = Find(key);
        return value ? *value : fallback;
    }

    // Fails on a missing key, like the platform's dictionary.
    const Value& At(const QString& key) const
    {
        const Value* value = Find(key);
        if (!value)
            throw KeyNotFoundError(QStringLiteral("No entry for ") + key);
        return *value;
    }

    qsizetype Count() const { return static_cast<qsizetype>(mEntries.size()); }
    const std::vector<Entry>& Entries() const { return mEntries; }

private:
    std::vector<Entry> mEntries;
    QHash<QString, size_t> mIndex;
};
