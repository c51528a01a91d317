#include "lookups/SubstringMatcher.h"

#include <algorithm>
#include <deque>

SubstringMatcher::SubstringMatcher(const std::vector<QString>& pieces) : mSeen(pieces.size(), 0u)
{
    // Classes for the folded characters the pieces hold, ASCII first so that theirs fit a byte.
    std::vector<bool> held(0x10000, false);
    std::vector<char16_t> codes;
    for (const QString& piece : pieces)
        for (const QChar character : piece) {
            const char16_t code = Fold(character.unicode());
            if (!held[code]) {
                held[code] = true;
                codes.push_back(code);
            }
        }
    std::sort(codes.begin(), codes.end());
    for (const char16_t code : codes) {
        if (code < 128) {
            mAsciiClass[code] = static_cast<std::uint8_t>(mClassCount++);
        } else {
            mOtherCodes.push_back(code);
            mOtherClass.push_back(static_cast<int>(mClassCount++));
        }
    }
    for (char16_t code = u'A'; code <= u'Z'; ++code)
        mAsciiClass[code] = mAsciiClass[Fold(code)];
    const auto classes = static_cast<size_t>(mClassCount);

    // The trie, its edges straight in the table of moves (-1: no edge yet).
    std::vector<std::vector<int>> endingHere(1);
    mMoves.assign(classes, -1);
    for (int index = 0; index < static_cast<int>(pieces.size()); ++index) {
        size_t node = 0;
        for (const QChar character : pieces[index]) {
            const size_t move = node * classes + static_cast<size_t>(ClassOf(Fold(character.unicode())));
            if (mMoves[move] < 0) {
                mMoves[move] = static_cast<std::int32_t>(endingHere.size());
                endingHere.emplace_back();
                mMoves.resize(mMoves.size() + classes, -1);
            }
            node = static_cast<size_t>(mMoves[move]);
        }
        endingHere[node].push_back(index);
    }
    const size_t nodes = endingHere.size();

    // Breadth first, so that a node's failure row is complete before the node's is filled: a
    // missing edge then takes the move its failure node makes.
    std::vector<int> failure(nodes, 0);
    mOutputLink.assign(nodes, 0);
    std::deque<size_t> queue;
    for (size_t column = 0; column < classes; ++column) {
        std::int32_t& move = mMoves[column];
        if (move < 0)
            move = 0;
        else
            queue.push_back(static_cast<size_t>(move));
    }
    // Class 0 is no piece's character: from anywhere it leads back to the start.
    mMoves[0] = 0;
    while (!queue.empty()) {
        const size_t node = queue.front();
        queue.pop_front();
        const size_t through = static_cast<size_t>(failure[node]);
        for (size_t column = 0; column < classes; ++column) {
            std::int32_t& move = mMoves[node * classes + column];
            const std::int32_t fallback = mMoves[through * classes + column];
            if (move < 0) {
                move = fallback;
                continue;
            }
            const auto child = static_cast<size_t>(move);
            failure[child] = fallback;
            mOutputLink[child] = endingHere[static_cast<size_t>(fallback)].empty() ? mOutputLink[static_cast<size_t>(fallback)]
                                                                                   : fallback;
            queue.push_back(child);
        }
    }

    mPiecesStart.reserve(nodes + 1);
    for (size_t node = 0; node < nodes; ++node) {
        mPiecesStart.push_back(static_cast<int>(mPieces.size()));
        mPieces.insert(mPieces.end(), endingHere[node].begin(), endingHere[node].end());
    }
    mPiecesStart.push_back(static_cast<int>(mPieces.size()));

    // Moves into a node that reports something, itself or along its chain, are marked.
    std::vector<bool> reports(nodes, false);
    for (size_t node = 1; node < nodes; ++node)
        reports[node] = !endingHere[node].empty() || mOutputLink[node] > 0;
    for (std::int32_t& move : mMoves)
        if (move > 0 && reports[static_cast<size_t>(move)])
            move = ~move;
}
