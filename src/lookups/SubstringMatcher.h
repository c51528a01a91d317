#pragma once
// Finds which of many texts occur in a text, in one pass over it (Aho-Corasick). Letters
// A-Z match a-z and nothing else is folded, as SQLite's LIKE compares, so it can stand in for
// one "LIKE '%piece%'" scan per piece.

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <vector>

class SubstringMatcher {
public:
    explicit SubstringMatcher(const std::vector<QString>& pieces);

    // Starts a search: each piece is reported at most once until the next call.
    void NewSearch() const
    {
        if (++mStamp == 0) {
            std::fill(mSeen.begin(), mSeen.end(), 0u);
            mStamp = 1;
        }
    }

    // Calls found(index) for each piece occurring in text and not yet reported in this search.
    // The empty piece occurs in every text, as LIKE '%%' matches every text that is not NULL.
    template <typename Found>
    void FindIn(QStringView text, Found&& found) const
    {
        auto report = [&](int node) {
            // Each node that ends a piece, along the chain of shorter endings.
            for (int at = node; at > 0; at = mOutputLink[at])
                for (int index = mPiecesStart[at]; index < mPiecesStart[at + 1]; ++index) {
                    const int piece = mPieces[index];
                    if (mSeen[piece] != mStamp) {
                        mSeen[piece] = mStamp;
                        found(piece);
                    }
                }
        };
        for (int index = mPiecesStart[0]; index < mPiecesStart[1]; ++index)
            if (mSeen[mPieces[index]] != mStamp) {
                mSeen[mPieces[index]] = mStamp;
                found(mPieces[index]);
            }
        const std::int32_t* moves = mMoves.data();
        const char16_t* character = reinterpret_cast<const char16_t*>(text.data());
        const char16_t* const end = character + text.size();
        std::int32_t state = 0;
        for (; character != end; ++character) {
            state = moves[static_cast<size_t>(state) * mClassCount + ClassOf(*character)];
            // A negative move reaches a node from which some piece ends.
            if (state < 0) {
                state = ~state;
                report(state);
            }
        }
    }

private:
    static char16_t Fold(char16_t code) { return code >= u'A' && code <= u'Z' ? char16_t(code + 32) : code; }

    // Class 0 stands for every character that no piece holds: it leads back to the start. A-Z
    // share the classes of a-z.
    int ClassOf(char16_t code) const
    {
        if (code < 128)
            return mAsciiClass[code];
        const auto found = std::lower_bound(mOtherCodes.begin(), mOtherCodes.end(), code);
        return found != mOtherCodes.end() && *found == code ? mOtherClass[found - mOtherCodes.begin()] : 0;
    }

    std::uint8_t mAsciiClass[128] = {};
    // Folded characters above ASCII that pieces hold, sorted, and their classes.
    std::vector<char16_t> mOtherCodes;
    std::vector<int> mOtherClass;
    size_t mClassCount = 1;
    // The whole automaton: one row of moves per node, a column per class (the definition
    // titles of the ten-times bank make about 7,000 rows of 41, 1.2 MB), so each character
    // costs one look-up; a move to a node that reports is stored as its complement.
    std::vector<std::int32_t> mMoves;
    // Nearest node along the failure chain that ends a piece, per node.
    std::vector<int> mOutputLink;
    // The pieces ending at node n are mPieces[mPiecesStart[n]] to before mPiecesStart[n + 1].
    std::vector<int> mPiecesStart;
    std::vector<int> mPieces;
    mutable std::vector<unsigned> mSeen;
    mutable unsigned mStamp = 0;
};
