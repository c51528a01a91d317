// MCQ paper formatting: four options out of five, shuffled, with the answer letter following
// the correct option, over many seeds of the program's random source.

#include "support/TarnwickTest.h"

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "practice/setup/TestSetupWindow.h"

#include <set>

namespace {

// Feeds hand-built bank records to TestSetupWindow::FormatMCQs under a run of fixed seeds and
// checks what comes back. Question makes the input record, and Correct turns the returned answer
// letter back into option text, so the checks hold whatever order the shuffle gives. The first
// test takes one record at a time through a table of cases; the second passes three together and
// gathers the orders seen across its seeds. The seed is set before each formatting call in those
// loops, which makes a failing draw repeatable from the traced values.
QVariantMap Question(qint64 id, const QStringList& options, const QString& answer)
{
    QVariantMap record{{"MCQ_ID", id}, {"Paper_fID", "2014A"}, {"Question", QStringLiteral("Question %1").arg(id)},
                       {"ImageBase64", id == 1 ? QVariant(QStringLiteral("<img width='80' src='data:image/png;base64,AAAA'>")) : QVariant()},
                       {"Answer", answer}, {"Archived", QVariant()}, {"Topic_fID", 10}};
    const char* keys[] = {"A_Option", "B_Option", "C_Option", "D_Option", "E_Option"};
    // A list shorter than five leaves null values, not missing keys: {"a", "b", "c"} gives null
    // D_Option and E_Option, which is what the NULL case relies on.
    for (int index = 0; index < 5; ++index)
        record.insert(QLatin1String(keys[index]), index < options.size() ? QVariant(options.at(index)) : QVariant());
    return record;
}

QString Correct(const QVariantMap& formatted)
{
    // The letter's place in "ABCD" is its index in Stems, so "B" reads Stems[1]. The search is
    // case-sensitive: a "c" left in lower case gives -1 and an empty result, so the case answered
    // "c" also proves that the letter comes back as a capital.
    const int place = QStringLiteral("ABCD").indexOf(formatted.value("Answer").toString());
    return place >= 0 ? formatted.value("Stems").toStringList().value(place) : QString();
}

class FormatMCQsTest : public TarnwickTest {};

TEST_F(FormatMCQsTest, FourOptionsWithTheAnswerFollowingItsOption)
{
    const struct {
        const char* name;
        QStringList options;
        QString answer;
        QStringList kept;         // the options printed, in any order; empty: any four
        QString correctText;      // the option the answer letter must name; empty: none
        QString last;             // the option always printed last; empty: none
        // The option that must be among the four in every draw, used where the correct one could
        // otherwise fall to the random drop; empty: not checked.
        QString neverDropped;
    } cases[] = {
        {"E empty, answer D", {"a", "b", "c", "d", "?"}, "D", {"a", "b", "c", "d"}, "d", "", ""},
        {"A and E empty, answer B: only E goes", {"?", "b", "c", "d", "?"}, "B", {"?", "b", "c", "d"}, "b", "", ""},
        {"E empty but correct", {"a", "b", "c", "d", "?"}, "E", {}, "?", "", "?"},
        {"D of the above, E empty", {"a", "b", "c", "None of the above", "?"}, "A", {"a", "b", "c", "None of the above"}, "a",
         "None of the above", ""},
        {"capitals", {"a", "b", "c", "ALL OF THE ABOVE", "?"}, "c", {"a", "b", "c", "ALL OF THE ABOVE"}, "c", "ALL OF THE ABOVE", ""},
        {"five real options", {"a", "b", "c", "d", "e"}, "A", {}, "a", "", "a"},
        {"answer of two letters", {"a", "b", "c", "d", "?"}, "AB", {"a", "b", "c", "d"}, "", "", ""},
        {"NULL option reads empty", {"a", "b", "c"}, "B", {}, "b", "", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One seed could pass by luck, with the right option kept or left in place by chance, so
        // each case is repeated over forty draws.
        for (quint32 seed = 1; seed <= 40; ++seed) {
            Clock::SetRandomSeed(seed);
            QList<QVariantMap> records = {Question(1, c.options, c.answer)};
            const QList<QVariantMap> paper = TestSetupWindow::FormatMCQs(records);
            ASSERT_EQ(paper.size(), 1);
            const QVariantMap& formatted = paper.first();
            // QVariantMap keeps its keys sorted, so this compares the exact set of keys: the five
            // option columns, Paper_fID, Topic_fID and Archived must not come through.
            EXPECT_EQ(QStringList(formatted.keys()), QStringList({"Answer", "ImageBase64", "MCQ_ID", "Question", "Stems"}));
            EXPECT_EQ(formatted.value("Question").toString(), "Question 1");
            EXPECT_TRUE(formatted.value("ImageBase64").toString().startsWith("<img"));
            const QStringList stems = formatted.value("Stems").toStringList();
            ASSERT_EQ(stems.size(), 4);
            if (!c.kept.isEmpty()) {
                // Sorted copies compare the contents only, and leave stems in printed order for
                // the check on the last option below.
                QStringList sorted = stems, expected = c.kept;
                sorted.sort();
                expected.sort();
                EXPECT_EQ(sorted, expected);
            }
            // An answer that names no single option must come back unchanged. It cannot go through
            // Correct, since "AB" is found at place 0 of "ABCD" and would pass for A.
            if (c.correctText.isEmpty())
                EXPECT_EQ(formatted.value("Answer").toString(), c.answer);
            else
                EXPECT_EQ(Correct(formatted), c.correctText);
            if (!c.last.isEmpty()) {
                EXPECT_EQ(stems.last(), c.last);
            }
            if (!c.neverDropped.isEmpty()) {
                EXPECT_TRUE(stems.contains(c.neverDropped));
            }
        }
    }
}

TEST_F(FormatMCQsTest, OptionsAndQuestionsComeInRandomOrders)
{
    // "of the above" anywhere but last is shuffled like any option, and a last "of the above"
    // that survives the random drop is printed last.
    std::set<qsizetype> placesOfA;
    // Each entry is one order of the three ids, such as "312"; six are possible.
    std::set<QString> orders;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        Clock::SetRandomSeed(seed);
        QList<QVariantMap> records = {Question(1, {"all of the above", "b", "c", "d", "?"}, "B"),
                                      Question(2, {"a", "b", "c", "d", "None of the above"}, "A"),
                                      Question(3, {"a", "b", "c", "d", "e"}, "C")};
        const QList<QVariantMap> paper = TestSetupWindow::FormatMCQs(records);
        ASSERT_EQ(paper.size(), 3);
        QString order;
        for (qsizetype index = 0; index < paper.size(); ++index) {
            // The caller's array is left in the order of the result.
            EXPECT_EQ(records.at(index).value("MCQ_ID"), paper.at(index).value("MCQ_ID"));
            order += paper.at(index).value("MCQ_ID").toString();
            const QStringList stems = paper.at(index).value("Stems").toStringList();
            if (paper.at(index).value("MCQ_ID").toInt() == 1)
                placesOfA.insert(stems.indexOf("all of the above"));
            // This record has five filled options, so the drop may take "None of the above"; its
            // place is checked only when it was kept.
            if (paper.at(index).value("MCQ_ID").toInt() == 2 && stems.contains("None of the above")) {
                EXPECT_EQ(stems.last(), "None of the above");
            }
        }
        orders.insert(order);
    }
    // Places 0 to 3 must all turn up. A draw that dropped the option would add -1 from indexOf as
    // a further value.
    EXPECT_EQ(placesOfA.size(), 4u);
    EXPECT_GT(orders.size(), 3u);

    // A named list is needed because the call reorders its argument in place.
    QList<QVariantMap> none;
    EXPECT_TRUE(TestSetupWindow::FormatMCQs(none).isEmpty());
    QList<QVariantMap> broken = {Question(1, {"a", "b", "c", "d", "e"}, "A")};
    // A record lacking the Answer key altogether must throw, unlike one whose answer is merely
    // odd, which is still printed.
    broken.first().remove("Answer");
    EXPECT_THROW(TestSetupWindow::FormatMCQs(broken), KeyNotFoundError);
}

} // namespace
