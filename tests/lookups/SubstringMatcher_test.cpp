// The one-pass matcher must find exactly what SQLite's LIKE '%piece%' finds.

#include "lookups/SubstringMatcher.h"
#include "platform/Sqlite.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <set>

namespace {

// Holds SubstringMatcher to SQLite's LIKE: ByLike asks the database about one piece at a time,
// ByMatcher collects what a single search reports, and the two sets of piece indexes must be
// equal. The texts are hand-picked in one test and drawn from seeded random alphabets in another.
// A last test covers the empty piece and what NewSearch resets. Pieces are meant literally, so
// LIKE's wildcards in them are escaped first.
QString LikePattern(QString text)
{
    // The backslash goes first, or the ones added below would be doubled and stop escaping. In
    // this order 50% becomes %50\%%, which finds a real percent sign after 50.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

std::set<int> ByLike(Sqlite::Connection& db, const std::vector<QString>& pieces, const QString& text)
{
    std::set<int> found;
    for (int index = 0; index < static_cast<int>(pieces.size()); ++index) {
        Sqlite::Statement like(db, QStringLiteral("SELECT ?1 LIKE ?2 ESCAPE '\\'"));
        like.Bind(1, text);
        like.Bind(2, LikePattern(pieces[index]));
        if (like.Step() && like.Column(0).toInt() == 1)
            found.insert(index);
    }
    return found;
}

std::set<int> ByMatcher(const SubstringMatcher& matcher, const QString& text)
{
    std::set<int> found;
    // Without this, pieces reported for an earlier text would be left out for this one, as the
    // matcher remembers them until a new search starts.
    matcher.NewSearch();
    matcher.FindIn(text, [&](int piece) { EXPECT_TRUE(found.insert(piece).second) << "reported twice: " << piece; });
    return found;
}

TEST(SubstringMatcher, FindsWhatLikeFinds)
{
    auto db = Sqlite::Connection::OpenMemory();
    const std::vector<QString> pieces = {
        QStringLiteral("he"), QStringLiteral("she"), QStringLiteral("his"), QStringLiteral("hers"),
        QStringLiteral("PaCO2"), QStringLiteral("50%"), QStringLiteral("a_b"), QStringLiteral("c\\d"),
        QStringLiteral("Émile"), QStringLiteral("&lt;Ohm's law&gt;"), QStringLiteral("Law 2"), QStringLiteral("aaa"),
        QStringLiteral("Fick"), QStringLiteral("ick")};
    const SubstringMatcher matcher(pieces);
    // "ushers" holds he, she and hers, which overlap. "émile and ÉMILE" holds the piece Émile
    // once, in ÉMILE: MILE matches in either case, but é and É stay different letters.
    const QString texts[] = {
        QString(), QStringLiteral("ushers"), QStringLiteral("the paco2 is high"), QStringLiteral("about 50 % or 50%"),
        QStringLiteral("axb and a_b"), QStringLiteral("c\\d"), QStringLiteral("émile and ÉMILE"), QStringLiteral("Émile"),
        QStringLiteral("&LT;ohm's LAW&gt;"), QStringLiteral("law 20 and law 2"), QStringLiteral("aa aaaa"),
        QStringLiteral("FICK's first law"), QStringLiteral("sick"), QStringLiteral("😀 he 😀")};
    for (const QString& text : texts)
        EXPECT_EQ(ByMatcher(matcher, text), ByLike(*db, pieces, text)) << text.toStdString();
}

struct RandomCase {
    quint32 seed;
    // Whole characters: the texts come from the bank as valid UTF-8.
    QStringList alphabet;
    int pieces;
    int longestPiece;
    int texts;
    // An exclusive limit, unlike longestPiece: 30 gives texts of 0 to 29 characters, the empty
    // text included, while pieces have 1 to longestPiece.
    int longestText;
};

void ExpectAgreementOnRandomTexts(const RandomCase& draws)
{
    auto db = Sqlite::Connection::OpenMemory();
    QRandomGenerator random(draws.seed);
    auto draw = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += draws.alphabet[random.bounded(draws.alphabet.size())];
        return text;
    };
    // The draw can give the same piece twice. Both indexes must then be reported, as LIKE is asked
    // for each index by itself.
    std::vector<QString> pieces;
    for (int i = 0; i < draws.pieces; ++i)
        pieces.push_back(draw(1 + random.bounded(draws.longestPiece)));
    const SubstringMatcher matcher(pieces);
    for (int i = 0; i < draws.texts; ++i) {
        const QString text = draw(random.bounded(draws.longestText));
        ASSERT_EQ(ByMatcher(matcher, text), ByLike(*db, pieces, text)) << text.toStdString();
    }
}

TEST(SubstringMatcher, AgreesWithLikeOnRandomText)
{
    // The split makes one entry per character, nine in all, with LIKE's wildcards and the escape
    // character among them.
    ExpectAgreementOnRandomTexts({20261216, QString(QStringLiteral("abAB _%\\1")).split(QString(), Qt::SkipEmptyParts), 40, 4, 200, 30});
    // Many pieces sharing prefixes and endings, over letters of both cases beyond ASCII and an
    // astral character: only A-Z meet a-z, everything else matches exactly.
    ExpectAgreementOnRandomTexts({20261218,
                                  {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("é"),
                                   QStringLiteral("É"), QStringLiteral("Σ"), QStringLiteral("σ"), QStringLiteral(" "),
                                   QStringLiteral("😀")},
                                  120, 6, 150, 40});
}

TEST(SubstringMatcher, EmptyPieceIsInEveryTextAndSearchesStartAfresh)
{
    const SubstringMatcher matcher({QString(), QStringLiteral("x")});
    EXPECT_EQ(ByMatcher(matcher, QString()), (std::set<int>{0}));
    EXPECT_EQ(ByMatcher(matcher, QStringLiteral("xx")), (std::set<int>{0, 1}));

    // Within one search a piece found in the first text is not reported again for the second.
    std::vector<int> reported;
    matcher.NewSearch();
    matcher.FindIn(u"x", [&](int piece) { reported.push_back(piece); });
    matcher.FindIn(u"x", [&](int piece) { reported.push_back(piece); });
    // Both reports come from the first text: the empty piece, index 0, and x, index 1.
    EXPECT_EQ(reported.size(), 2u);
}

} // namespace
