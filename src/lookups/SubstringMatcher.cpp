#include "lookups/SubstringMatcher.h"

#include <algorithm>
#include <deque>

SubstringMatcher::SubstringMatcher(const std::vector<QString>& pieces) : mSeen(pieces.size(), 0u)
{
    mNodes.emplace_back();
    for (int index = 0; index < static_cast<int>(pieces.size()); ++index) {
        int node = 0;
        for (const QChar character : pieces[index]) {
            const char16_t code = Fold(character.unicode());
            int next = Child(node, code);
            if (next < 0) {
                next = static_cast<int>(mNodes.size());
                auto& edges = mNodes[node].edges;
                edges.insert(std::lower_bound(edges.begin(), edges.end(), code,
                                              [](const Edge& edge, char16_t c) { return edge.code < c; }),
                             Edge{code, next});
                mNodes.emplace_back();
            }
            node = next;
        }
        mNodes[node].pieces.push_back(index);
    }

    // Breadth first, so every failure target is finished before it is used.
    std::deque<int> queue;
    for (const Edge& edge : mNodes[0].edges)
        queue.push_back(edge.target);
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const Edge& edge : mNodes[node].edges) {
            int fallback = mNodes[node].failure;
            while (fallback > 0 && Child(fallback, edge.code) < 0)
                fallback = mNodes[fallback].failure;
            const int failure = Child(fallback, edge.code);
            mNodes[edge.target].failure = failure >= 0 && failure != edge.target ? failure : 0;
            const int through = mNodes[edge.target].failure;
            mNodes[edge.target].outputLink = mNodes[through].pieces.empty() ? mNodes[through].outputLink : through;
            queue.push_back(edge.target);
        }
    }
}

int SubstringMatcher::Child(int node, char16_t code) const
{
    const auto& edges = mNodes[node].edges;
    const auto found = std::lower_bound(edges.begin(), edges.end(), code,
                                        [](const Edge& edge, char16_t c) { return edge.code < c; });
    return found != edges.end() && found->code == code ? found->target : -1;
}

int SubstringMatcher::Next(int state, char16_t code) const
{
    for (;;) {
        const int child = Child(state, code);
        if (child >= 0)
            return child;
        if (state == 0)
            return 0;
        state = mNodes[state].failure;
    }
}
