#pragma once
// A dictionary keyed by text that ignores letter case, as all of the program's text-keyed
// dictionaries do: a later entry whose key differs from an earlier one only in case replaces
// it (key text and value), keeping the earlier one's place in the enumeration order.

#include "platform/Errors.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Value>
class TextDictionary {
public:
    using Entry = std::pair<QString, Value>;

    void Insert(QString key, Value value)
    {
        if ((mEntries.size() + 1) * 2 > mSlots.size())
            Rehash(mSlots.empty() ? 16 : mSlots.size() * 2);
        const std::uint32_t hash = FoldedHash(key);
        std::uint64_t& slot = mSlots[SlotOf(key, hash)];
        if (slot) {
            mEntries[(slot & IndexMask) - 1] = {std::move(key), std::move(value)};
            return;
        }
        mEntries.push_back({std::move(key), std::move(value)});
        slot = (std::uint64_t(hash) << 32) | mEntries.size();
    }

    // Room for `count` entries, so that filling it does not grow it step by step.
    void Reserve(qsizetype count)
    {
        mEntries.reserve(static_cast<size_t>(count));
        size_t room = 16;
        while (room < static_cast<size_t>(count) * 2)
            room *= 2;
        if (room > mSlots.size())
            Rehash(room);
    }

    bool HasKey(const QString& key) const { return Find(key) != nullptr; }

    // Null when the key is missing.
    const Value* Find(const QString& key) const
    {
        if (mSlots.empty())
            return nullptr;
        const std::uint64_t slot = mSlots[SlotOf(key, FoldedHash(key))];
        return slot ? &mEntries[(slot & IndexMask) - 1].second : nullptr;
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
    static constexpr std::uint64_t IndexMask = 0xFFFFFFFFu;

    static bool IsAscii(const QString& text)
    {
        const char16_t* at = reinterpret_cast<const char16_t*>(text.constData());
        for (const char16_t* end = at + text.size(); at != end; ++at)
            if (*at >= 0x80)
                return false;
        return true;
    }

    static char16_t FoldedAscii(char16_t code) { return code >= u'A' && code <= u'Z' ? char16_t(code + (u'a' - u'A')) : code; }

    // The hash of the key as toCaseFolded() gives it; ASCII, as most keys are, folded on the way
    // at a fraction of the cost and without a copy.
    static std::uint32_t FoldedHash(const QString& key)
    {
        std::uint64_t hash = HashStart;
        const char16_t* at = reinterpret_cast<const char16_t*>(key.constData());
        for (const char16_t* end = at + key.size(); at != end; ++at) {
            if (*at >= 0x80)
                return FoldedHashBeyondAscii(key);
            hash = (hash ^ FoldedAscii(*at)) * HashStep;
        }
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

    static std::uint32_t FoldedHashBeyondAscii(const QString& key)
    {
        const QString folded = key.toCaseFolded();
        std::uint64_t hash = HashStart;
        const char16_t* at = reinterpret_cast<const char16_t*>(folded.constData());
        for (const char16_t* end = at + folded.size(); at != end; ++at)
            hash = (hash ^ *at) * HashStep;
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

    static constexpr std::uint64_t HashStart = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t HashStep = 0x100000001b3ull;

    static bool SameFolded(const QString& a, const QString& b)
    {
        if (!IsAscii(a) || !IsAscii(b))
            return a.toCaseFolded() == b.toCaseFolded();
        if (a.size() != b.size())
            return false;
        const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
        const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
        for (qsizetype at = 0; at < a.size(); ++at)
            if (FoldedAscii(x[at]) != FoldedAscii(y[at]))
                return false;
        return true;
    }

    // The place of the key's slot, or of the empty slot where it would go.
    size_t SlotOf(const QString& key, std::uint32_t hash) const
    {
        const size_t mask = mSlots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = mSlots[at];
            if (!slot || ((slot >> 32) == hash && SameFolded(mEntries[(slot & IndexMask) - 1].first, key)))
                return at;
        }
    }

    void Rehash(size_t size)
    {
        std::vector<std::uint64_t> old(size, 0);
        old.swap(mSlots);
        const size_t mask = mSlots.size() - 1;
        for (const std::uint64_t slot : old)
            if (slot) {
                size_t at = (slot >> 32) & mask;
                while (mSlots[at])
                    at = (at + 1) & mask;
                mSlots[at] = slot;
            }
    }

    std::vector<Entry> mEntries;
    // Open addressing, at most half full: per slot the key's hash above its entry's number
    // (counted from 1; 0 is an empty slot).
    std::vector<std::uint64_t> mSlots;
};
