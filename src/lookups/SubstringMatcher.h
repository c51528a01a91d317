#pragma once
// Finds which of many texts occur in a text, in one pass over it (Aho-Corasick). Letters
// A-Z match a-z and nothing else is folded, as SQLite's LIKE compares, so it can stand in for
// one "LIKE '%piece%'" scan per piece.

#include <QString>
#include <QStringView>
#include <algorithm>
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
            for (int piece : mNodes[node].pieces)
                if (mSeen[piece] != mStamp) {
                    mSeen[piece] = mStamp;
                    found(piece);
                }
        };
        report(0);
        int state = 0;
        for (const QChar character : text) {
            state = Next(state, Fold(character.unicode()));
            for (int at = state; at > 0; at = mNodes[at].outputLink)
                report(at);
        }
    }

private:
    struct Edge {
        char16_t code;
        int target;
    };
    struct Node {
        std::vector<Edge> edges; // sorted by code
        int failure = 0;
        int outputLink = 0; // nearest node along the failure chain that ends a piece
        std::vector<int> pieces;
    };

    static char16_t Fold(char16_t code) { return code >= u'A' && code <= u'Z' ? char16_t(code + 32) : code; }
    int Child(int node, char16_t code) const;
    int Next(int state, char16_t code) const;

    std::vector<Node> mNodes;
    mutable std::vector<unsigned> mSeen;
    mutable unsigned mStamp = 0;
};
