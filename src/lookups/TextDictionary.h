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
        const QString folded = Folded(key);
        const auto found = mIndex.constFind(folded);
        if (found != mIndex.constEnd()) {
            mEntries[found.value()] = {key, std::move(value)};
            return;
        }
        mIndex.insert(folded, mEntries.size());
        mEntries.push_back({key, std::move(value)});
    }

    // Room for `count` entries, so that filling it does not grow it step by step.
    void Reserve(qsizetype count)
    {
        mEntries.reserve(static_cast<size_t>(count));
        mIndex.reserve(count);
    }

    bool HasKey(const QString& key) const { return mIndex.contains(Folded(key)); }

    // Null when the key is missing.
    const Value* Find(const QString& key) const
    {
        const auto found = mIndex.constFind(Folded(key));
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
    // The key as toCaseFolded() gives it; ASCII, as most keys are, folded here at a fraction of
    // the cost.
    static QString Folded(const QString& key)
    {
        const char16_t* text = reinterpret_cast<const char16_t*>(key.constData());
        const qsizetype size = key.size();
        bool upper = false;
        for (qsizetype at = 0; at < size; ++at) {
            if (text[at] >= 0x80)
                return key.toCaseFolded();
            upper = upper || (text[at] >= u'A' && text[at] <= u'Z');
        }
        if (!upper)
            return key;
        QString folded(size, Qt::Uninitialized);
        char16_t* into = reinterpret_cast<char16_t*>(folded.data());
        for (qsizetype at = 0; at < size; ++at)
            into[at] = text[at] >= u'A' && text[at] <= u'Z' ? char16_t(text[at] + (u'a' - u'A')) : text[at];
        return folded;
    }

    std::vector<Entry> mEntries;
    QHash<QString, size_t> mIndex;
};
