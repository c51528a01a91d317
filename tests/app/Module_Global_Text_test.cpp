/*
 * Checks the helpers for text, numbers, lists, colours, pictures and widgets against tables of
 * inputs and expected results, without the application fixture. Two further tests compare HTMLify
 * and Listify with plain, slower reference versions on thousands of random texts; their seeds are
 * fixed, so a failure can be repeated. The HTMLify reference calls Listify itself, so its list
 * results are only as good as the separate Listify comparison. Tests that change something shared,
 * the clock or the default locale, put it back before they check their results.
 */
#include "app/Module_Global.h"

#include "platform/Clock.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QWidget>
#include <cctype>
#include <random>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Module_Global;

namespace {

struct HtmlifyCase {
    const char* name;
    QString input;
    // Turns lines that start with bullets, numbers or letters into list markup; when false, such
    // lines are treated like other text.
    bool makeLists;
    // Writes both the straight and the typographic apostrophe as the rsquo entity. When false, the
    // straight one becomes the apos entity and the typographic one is left as it is.
    bool curly;
    QString expected;
};

// Input is taken as plain text, so an entity already in it is escaped again. Line endings become a
// break tag plus a line feed, except around lists: in "Intro, bullet one, bullet two, After" the
// line feeds between the items and behind the list are swallowed, and just the one after Intro
// becomes a break.
const HtmlifyCase kHtmlifyCases[] = {
    {"ampersand", "a & b", false, false, "a &amp; b"},
    {"less than", "x < y", false, false, "x &lt; y"},
    {"greater than and quotes", "say \"a > b\"", false, false, "say &quot;a &gt; b&quot;"},
    {"existing entity is escaped again", "&lt;", false, false, "&amp;lt;"},
    {"every line ending", "a\r\nb\rc\nd", false, false, "a<br>\nb<br>\nc<br>\nd"},
    {"apostrophe plain", "it's", false, false, "it&apos;s"},
    {"apostrophe curly", "it's", false, true, "it&rsquo;s"},
    {"typographic apostrophe curly", QStringLiteral("it\u2019s"), false, true, "it&rsquo;s"},
    {"typographic apostrophe plain", QStringLiteral("it\u2019s"), false, false, QStringLiteral("it\u2019s")},
    {"empty", "", true, true, ""},
    {"bullets left alone without lists", QStringLiteral("\u2022 one"), false, false, QStringLiteral("\u2022 one")},
    {"bullet list between lines", QStringLiteral("Intro\n\u2022 one\n\u2022 two\nAfter"), true, false,
     "Intro<br>\n<ul><li>one</li><li>two</li></ul>After"},
    {"bullet list with CR LF", QStringLiteral("Intro\r\n\u2022 one\r\n\u2022 two"), true, false,
     "Intro<br>\n<ul><li>one</li><li>two</li></ul>"},
    {"blank line inside a list", QStringLiteral("\u2022 a\n\n\u2022 b"), true, false, "<ul><li>a</li><li>b</li></ul>"},
    {"blank lines before a list vanish", QStringLiteral("Intro\n\n\n\u2022 one"), true, false,
     "Intro<br>\n<ul><li>one</li></ul>"},
    {"item keeps trailing spaces and escapes", QStringLiteral("\u2022 a & b  "), true, false,
     "<ul><li>a &amp; b  </li></ul>"},
    {"nested items", QStringLiteral("\u2022 a\n\u25B9 a1\n\u25E6 a2\n\u2022 b"), true, false,
     "<ul><li>a</li><ul><li>a1</li><li>a2</li></ul><li>b</li></ul>"},
    {"numbered", "1. first\n2) second", true, false, "<ol><li>first</li><li>second</li></ol>"},
    {"numbered in brackets", "  (10) tenth", true, false, "<ol><li>tenth</li></ol>"},
    {"lettered", "(a) alpha\nb) beta\niv) four", true, false,
     "<ol type='a'><li>alpha</li><li>beta</li><li>four</li></ol type='a'>"},
    {"numbered then lettered stay apart", "1. x\n2. y\na) p\nb) q", true, false,
     "<ol><li>x</li><li>y</li></ol><ol type='a'><li>p</li><li>q</li></ol type='a'>"},
    {"plain lines untouched", "Intro\nplain text\nend", true, false, "Intro<br>\nplain text<br>\nend"},
};

void PrintTo(const HtmlifyCase& c, std::ostream* os) { *os << c.name; }

class HtmlifyTest : public testing::TestWithParam<HtmlifyCase> {};

TEST_P(HtmlifyTest, Escapes)
{
    const HtmlifyCase& c = GetParam();
    EXPECT_EQ(HTMLify(c.input, c.makeLists, c.curly), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HtmlifyTest, testing::ValuesIn(kHtmlifyCases),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores, so the spaces
                             // in the case names are replaced. Two case names that differ in
                             // nothing but such characters would clash.
                             std::string name = info.param.name;
                             // isalnum is undefined for negative values, which a plain char can
                             // have, hence the cast to unsigned char.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The plain chain of replaces the one-pass escape must match.
QString HtmlifyByReplaces(const QString& text, bool makeLists, bool curly)
{
    QString s = text;
    // Pairs go first. If lone carriage returns were replaced before them, CR LF would turn into
    // two line feeds and so into two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The ampersand must be escaped before the other characters: done later, it would turn the
    // "&lt;" made from "<" into "&amp;lt;".
    s.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
    s.replace(QStringLiteral("\""), QStringLiteral("&quot;"));
    if (curly) {
        s.replace(QStringLiteral("'"), QStringLiteral("&rsquo;"));
        s.replace(QStringLiteral("\u2019"), QStringLiteral("&rsquo;"));
    } else {
        s.replace(QStringLiteral("'"), QStringLiteral("&apos;"));
    }
    s.replace(QStringLiteral("<"), QStringLiteral("&lt;"));
    s.replace(QStringLiteral(">"), QStringLiteral("&gt;"));
    // Lists are built after the escaping, so their tags aren't escaped, and before line feeds turn
    // into breaks, because list items are recognised by the start of a line.
    if (makeLists)
        s = Listify(s);
    s.replace(QStringLiteral("\n"), QStringLiteral("<br>\n"));
    return s;
}

TEST(HtmlifyOracleTest, LikeTheChainOfReplacesWhateverTheText)
{
    // Every character the escape or the lists treat specially, among plain ones.
    const QString alphabet = QStringLiteral("ab &\"'<>\r\n\u2019\u2022\u25B9(1.)\u00E9");
    // The standard fixes the sequence of this generator, and taking remainders avoids the
    // distributions, whose results differ between libraries. The same texts therefore come up on
    // each platform.
    std::mt19937 random(2026);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Lengths run from 0 to 23, so the empty text is among them.
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            text += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        for (const bool makeLists : {false, true})
            for (const bool curly : {false, true})
                ASSERT_EQ(HTMLify(text, makeLists, curly), HtmlifyByReplaces(text, makeLists, curly))
                    << text.toStdString() << " lists " << makeLists << " curly " << curly;
        // Appended to a page being written, empty or not, the text reads the same.
        for (const QString& page : {QString(), QStringLiteral("<p>")}) {
            for (const bool makeLists : {false, true}) {
                for (const bool curly : {false, true}) {
                    // The text is converted on its own and then appended. Converting page and text
                    // together would differ: behind "<p>" a bullet no longer stands at the start
                    // of a line and would not become a list.
                    QString written = page;
                    AppendHTMLify(written, text, makeLists, curly);
                    ASSERT_EQ(written, page + HtmlifyByReplaces(text, makeLists, curly))
                        << text.toStdString() << " lists " << makeLists << " curly " << curly;
                }
            }
        }
    }
}

// Every step of the lists run on any text, as Listify ran them before it learnt to skip texts
// that hold no list.
QString ListifyByEveryStep(const QString& text)
{
    // Order matters: items first become lists of their own, then neighbours are joined. For bullet
    // a, sub-items a1 and a2, bullet b, the sub-items are wrapped in two ul levels and merged with
    // each other. The next join then removes one closing and opening ul on either side, which
    // leaves a1 and a2 as an inner list between a and b. The last step drops blanks behind a
    // finished list, so no break follows it.
    const std::pair<const char16_t*, const char16_t*> steps[] = {
        {u"^\\s*\u2022\\s*(.+)$", u"<ul><li>\\1</li></ul>"},
        {u"</ul>\\s*<ul>", u""},
        {u"^\\s*(\u25B9|\u25E6)\\s*(.+)$", u"<ul><ul><li>\\2</li></ul></ul>"},
        {u"</ul></ul>\\s*<ul><ul>", u""},
        {u"</ul>\\s*<ul>", u""},
        {u"^\\s*\\(*\\d+(\\.|\\))\\s*(.+)$", u"<ol><li>\\2</li></ol>"},
        {u"</ol>\\s*<ol>", u""},
        {u"^\\s*\\(*[a-zA-Z]{1,4}\\s*\\)\\s*(.+)$", u"<ol type='a'><li>\\1</li></ol type='a'>"},
        {u"</ol type='a'>\\s*<ol type='a'>", u""},
        {u"(</ul>|</ol>|</ol type='a'>)\\s+", u"\\1"},
    };
    // Compiled on the first call and kept, since the random test runs these ten patterns thousands
    // of times. The lambda's reference to steps is used during that first call alone.
    static const std::vector<std::pair<QRegularExpression, QString>> compiled = [&steps] {
        std::vector<std::pair<QRegularExpression, QString>> list;
        for (const auto& [pattern, replacement] : steps)
            list.emplace_back(QRegularExpression(QString::fromUtf16(pattern), QRegularExpression::MultilineOption |
                                                                                  QRegularExpression::CaseInsensitiveOption),
                              QString::fromUtf16(replacement));
        return list;
    }();
    QString s = text;
    // Each pattern works on the result of the one before it, so the table is a sequence and not a
    // set of alternatives.
    for (const auto& [re, replacement] : compiled)
        s.replace(re, replacement);
    return s;
}

TEST(ListifyOracleTest, SkipsOnlyTextsThatNoStepWouldChange)
{
    // Numbers and letters, "." and brackets at and away from line starts, behind every kind of
    // blank and line break, digits of other scripts, letters that fold to ASCII ones (the Kelvin
    // sign, the long s), and now and then a tag or bullet.
    const QString common = QStringLiteral("1 2.9.(() \t\n\r\u2028\u0085\u00A0\u2003\u0663axyz\u212A\u017F");
    const QString rare = QStringLiteral("<\u2022\u25E6");
    std::mt19937 random(2028);
    // Counts the texts that the steps change. If nearly all texts were left alone, the comparison
    // would hardly test the list path.
    int lists = 0;
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int length = static_cast<int>(random() % 16);
        for (int i = 0; i < length; ++i) {
            // The remainder is 0 about once in 40 draws, and then the character comes from the
            // rare set. Tags and bullets thus appear now and then without crowding out the numbers
            // and letters.
            const QString& alphabet = random() % 40 ? common : rare;
            text += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        }
        const QString expected = ListifyByEveryStep(text);
        lists += expected != text;
        // ASSERT stops at the first difference and prints the text, so one defect doesn't flood
        // the output.
        ASSERT_EQ(Listify(text), expected) << text.toStdString();
    }
    // The texts hold lists often enough to show both paths.
    EXPECT_GT(lists, 100);
}

TEST(ListifyTest, EmptyTextStaysEmpty)
{
    EXPECT_EQ(Listify(QString()), QString());
}

TEST(DeHtmlifyTest, DecodesOnlyItsEntities)
{
    struct Case {
        QString input;
        bool curly;
        QString expected;
    };
    // Entities and break tags are recognised in either case, and entities outside the known set,
    // such as nbsp, stay as written. The ampersand is decoded before the others, so "&amp;lt;"
    // first becomes "&lt;" and then "<". The rsquo entity is decoded only when curly is set.
    const Case cases[] = {
        {"A &amp; B<br>C", false, "A & B\nC"},
        {"A &AMP; B<BR>C", false, "A & B\nC"},
        {"&quot;x&quot; &apos;y&apos; &lt;b&gt;", false, "\"x\" 'y' <b>"},
        {"it&rsquo;s", false, "it&rsquo;s"},
        {"it&RSQUO;s", true, QStringLiteral("it\u2019s")},
        {"a&nbsp;b", true, "a&nbsp;b"},
        {"&amp;lt;", false, "<"},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deHTMLify(c.input, c.curly), c.expected) << c.input.toStdString();
}

TEST(DeHtmlifyTest, UndoesHtmlifyOfOneLine)
{
    // Only single lines come back unchanged: "<br>" and its line feed give two line feeds.
    const QString text = QStringLiteral("Tom's \"A\" & <B> next \u2019");
    // With the default flags the straight apostrophe travels as an entity and the typographic one
    // unchanged, so the two stay distinct and the text returns exactly.
    EXPECT_EQ(deHTMLify(HTMLify(text)), text);
    // With curly set, both kinds of apostrophe become the same entity, so the straight one comes
    // back typographic: this direction can't be undone.
    EXPECT_EQ(deHTMLify(HTMLify(QStringLiteral("Tom's \u2019"), false, true), true), QStringLiteral("Tom\u2019s \u2019"));
}

// Qt reads a single ampersand in a label as the mark of a shortcut key and shows a doubled one as
// a plain ampersand. The doubling is done blindly, so text that already holds two gets four.
TEST(LabelifyTest, DoublesAmpersands)
{
    const std::pair<QString, QString> cases[] = {
        {"Anatomy & Physiology", "Anatomy && Physiology"},
        {"a&&b", "a&&&&b"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Labelify(input), expected);
}

TEST(ConcatenateTest, JoinsTextFormsWithSeparator)
{
    EXPECT_EQ(Concatenate(", ", "a", 1, qint64(-20), 2.5, QString("b")), "a, 1, -20, 2.5, b");
    // With no values there is nothing to separate, so the separator itself doesn't appear.
    EXPECT_EQ(Concatenate("-"), QString());
    // Doubles are written without an exponent and without a needless decimal point: 3.0 gives "3"
    // and 1e20 gives a 1 with twenty zeros. The null pointer adds no text and must not be read.
    EXPECT_EQ(Concatenate("", 3.0, 1e20, static_cast<const char*>(nullptr)), "3100000000000000000000");
}

TEST(SecsToTimeStringTest, FormatsClockText)
{
    struct Case {
        qint64 seconds;
        // Together with padMinutes this brings out the hours even when they are zero; without it
        // they appear once there is a full hour.
        bool padHours;
        bool padMinutes;
        const char* expected;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, hence "1:02:05". Once hours are shown, the
    // minutes have two digits even when zero, as in "1:00:05". Hours don't roll over into days:
    // 360059 seconds give "100:00:59".
    const Case cases[] = {
        {3725, false, true, "1:02:05"},
        {3600, false, false, "1:00:00"},
        {65, false, false, "01:05"},
        {5, false, true, "00:05"},
        {5, false, false, "05"},
        {3605, false, false, "1:00:05"},
        {0, true, true, "00:00:00"},
        {5, true, false, "00:05"},
        {600, false, false, "10:00"},
        {360000 + 59, false, false, "100:00:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecsToTimeString(c.seconds, c.padHours, c.padMinutes), c.expected)
            << c.seconds << " " << c.padHours << c.padMinutes;
}

TEST(WeekAndDayFormatTest, ShortAndLongForms)
{
    struct Case {
        qint64 days;
        bool shortForm;
        const char* expected;
    };
    // The short form keeps a zero day count behind weeks, so 14 gives "2wk 0d", while the long
    // form drops it and gives "2 weeks". Below seven days both leave out the weeks. The long form
    // picks singular or plural for each part on its own: 15 is 2 times 7 plus 1, hence "2 weeks, 1
    // day".
    const Case cases[] = {
        {10, true, "1wk 3d"}, {14, true, "2wk 0d"}, {3, true, "3d"}, {0, true, "0d"},
        {0, false, "0 days"}, {1, false, "1 day"}, {3, false, "3 days"}, {7, false, "1 week"},
        {8, false, "1 week, 1 day"}, {9, false, "1 week, 2 days"}, {14, false, "2 weeks"},
        {15, false, "2 weeks, 1 day"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeekAndDayFormat(c.days, c.shortForm), c.expected) << c.days << " " << c.shortForm;
}

TEST(FileNameFromUrlTest, TakesDecodedLastSegmentOnlyWhenItIsOneFileName)
{
    // The segment after the last slash is decoded first and judged afterwards, because an encoded
    // slash, backslash, NUL or line feed shows up only then. A result of "." or ".." is turned
    // down too, whereas "....pdf" is an ordinary name. A plus sign stays a plus sign, and a text
    // without a slash gives an empty result.
    const std::pair<QString, QString> cases[] = {
        {"a/b/Model%20Answer.pdf", "Model Answer.pdf"},
        {"https://example.org/notes/", ""},
        {"no-slash.pdf", ""},
        {"", ""},
        {"x/%C3%A9t%C3%A9+1.pdf", QStringLiteral("\u00E9t\u00E9+1.pdf")},
        {"x/..%2e.pdf", "....pdf"},
        // Whatever decoding makes of it, never a path.
        {"x/a%2Fb.pdf", ""},
        {"https://example.org/%2e%2e%2f%2e%2e%2fetc%2fpasswd", ""},
        {"https://example.org/%2e%2e%2f", ""},
        {"https://example.org/%2e%2e", ""},
        {"https://example.org/%2E", ""},
        {"x/a%5Cb.pdf", ""},
        {"x/a%00.pdf", ""},
        {"x/a%0Ab.pdf", ""},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(FileNameFromURL(url), expected) << url.toStdString();
}

TEST(FormatNumberTest, PatternsAsTheProgramWritesThem)
{
    struct Case { double value; const char* pattern; const char* expected; };
    // With a percent sign the value is multiplied by 100 before rounding: 0.6555 reads as 65.55
    // and becomes "65.6%". A hash shows a digit when there is one and a zero forces it, so 0.5
    // under "###.0##" is ".5" while the same shape with a percent sign gets a leading 0. A value
    // that rounds to zero loses its minus sign, as -0.00001 does.
    const Case cases[] = {
        // Pass rates and scores: a percentage has a digit before its point, whatever the pattern.
        {0.456, "#.0%", "45.6%"}, {0.05, "#.0%", "5.0%"}, {1, "#.0%", "100.0%"}, {0, "#.0%", "0.0%"},
        {0.004, "#.0%", "0.4%"}, {0.999, "#.0%", "99.9%"}, {0.9996, "#.0%", "100.0%"}, {0.756, "###.0%", "75.6%"},
        {0, "###.0%", "0.0%"}, {12.5, "###.0%", "1250.0%"},
        // Halfway cases go away from zero, judged on the digits the value reads as.
        {0.6555, "###.0%", "65.6%"}, {0.655, "###.0%", "65.5%"}, {0.00049, "#.0%", "0.0%"}, {0.0005, "#.0%", "0.1%"},
        // A forced digit before the point.
        {0.625, "##0.0%", "62.5%"}, {0.05, "##0.0%", "5.0%"}, {1, "##0.0%", "100.0%"}, {0, "##0.0%", "0.0%"},
        // Optional decimals are dropped once they are zeros.
        {4, "###.0##", "4.0"}, {5000000.0 / 1048576.0, "###.0##", "4.768"}, {3.1, "###.0##", "3.1"},
        {2.0005, "###.0##", "2.001"}, {0.5, "###.0##", ".5"},
        {1.5, "0.00", "1.50"}, {0.125, "0.00", "0.13"}, {0.004, "0.00", "0.00"}, {12.345, "0.00", "12.35"},
        {0.75, "##%", "75%"}, {0.754, "##%", "75%"}, {0.755, "##%", "76%"}, {0.995, "##%", "100%"}, {0, "##%", "0%"}, {-0.001, "###.0%", "-0.1%"},
        // Signs, carries, separators and text around the number.
        {-0.456, "#.0%", "-45.6%"}, {-0.00001, "0.00", "0.00"}, {9.96, "0.0", "10.0"}, {99.5, "#", "100"},
        {1234567.891, "#,##0.00", "1,234,567.89"}, {999.999, "#,##0.00", "1,000.00"}, {5, "(#)", "(5)"},
        {1e-20, "0.000", "0.000"}, {1e20, "#", "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, QLatin1String(c.pattern)), QLatin1String(c.expected)) << c.value << " " << c.pattern;
}

TEST(FormatNumberTest, TheLocaleNeverChangesTheText)
{
    // A default-constructed QLocale takes the default in force at this moment, which makes it the
    // value to restore.
    const QLocale before;
    // German writes the decimal comma and the thousands point the other way round, so a formatter
    // that used the locale would give "1.234,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = FormatNumber(1234.5, QStringLiteral("#,##0.0"));
    // Restored right after the call, so later tests don't run under the German default.
    QLocale::setDefault(before);
    EXPECT_EQ(text, QStringLiteral("1,234.5"));
}

TEST(LeadingNumberTest, ReadsTheNumberATextStartsWith)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that can't
    // continue the number. An exponent without digits is ignored, so "3e" gives 3. Text that
    // doesn't start with a number gives 0, and so does a number too large for a double, such as
    // 1e999.
    const std::pair<const char*, double> cases[] = {
        {"12.9abc", 12.9}, {"2013A", 2013}, {"2013A05", 2013}, {"  -4.5e2x", -450}, {"+7", 7}, {".5", 0.5},
        {"5.", 5}, {"", 0}, {"abc", 0}, {"A1", 0}, {"-", 0}, {"1e999", 0}, {"3e", 3},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QLatin1String(text)), value) << text;

    // Decimals are cut off toward zero, so "-42.9" gives -42. The largest qint64 gives 0: as a
    // double it rounds up to 2 to the power of 63, one past the range. 1e18 still fits and shows
    // that exponents are read here as well.
    const std::pair<const char*, qint64> integers[] = {
        {"2013A", 2013}, {" 12x", 12}, {"42.9", 42}, {"-42.9", -42}, {"", 0}, {"9223372036854775807", 0}, {"1e18", 1000000000000000000},
    };
    for (const auto& [text, value] : integers)
        EXPECT_EQ(LeadingInteger(QLatin1String(text)), value) << text;
}

TEST(RemoveDuplicatesTest, KeepsFirstOccurrenceIgnoringCase)
{
    // The first spelling met is kept along with its place, so b, a, B, A, b becomes b, a and is
    // not sorted.
    const std::pair<QStringList, QStringList> cases[] = {
        {{"Heart", "heart", "Lung"}, {"Heart", "Lung"}},
        {{"b", "a", "B", "A", "b"}, {"b", "a"}},
        {{}, {}},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(RemoveDuplicates(input), expected);
}

TEST(AppendArrayTest, AppendsInOrder)
{
    QStringList target{"a"};
    AppendArray(target, {"b", "c"});
    EXPECT_EQ(target, QStringList({"a", "b", "c"}));
    AppendArray(target, {});
    EXPECT_EQ(target.size(), 3);
    // Source and target are the same list here. It must double once, from three items to six, and
    // not keep reading the items it has just added.
    AppendArray(target, target);
    EXPECT_EQ(target, QStringList({"a", "b", "c", "a", "b", "c"}));
}

TEST(ArrayMaxTest, LargestOrZeroWhenEmpty)
{
    // The lists of negative numbers show that the search doesn't start from 0, which would win
    // over -2. For an empty list 0 is the agreed answer, so callers can't tell it from a real
    // maximum of 0.
    const std::pair<std::vector<qint64>, qint64> integers[] = {
        {{-5, -2, -9}, -2}, {{}, 0}, {{7}, 7}, {{1, 9, 3}, 9}};
    for (const auto& [values, expected] : integers)
        EXPECT_EQ(ArrayMax(values), expected);

    const std::pair<std::vector<double>, double> doubles[] = {
        {{-1.5, -0.5, -3.0}, -0.5}, {{}, 0.0}, {{2.5, 7.25, 7.0}, 7.25}};
    for (const auto& [values, expected] : doubles)
        EXPECT_EQ(ArrayMax(values), expected);
}

TEST(CollegeCopyrightNoticeTest, PermissionThenRightsWithCurrentYear)
{
    // Fixes the current time, so the year in the notice can be checked in whatever year the test
    // runs.
    Clock::SetNow([] { return QDateTime(QDate(2031, 5, 4), QTime(9, 0)); });
    const QString notice = CollegeCopyrightNotice("<br>");
    // An empty function takes the fixed time away again. This comes before the checks because a
    // failing ASSERT would leave the test early and the fixed year would reach later tests.
    Clock::SetNow({});

    const QStringList sentences = notice.split("<br>");
    // The argument is used as the separator between the two sentences, so splitting on it must
    // give exactly two parts.
    ASSERT_EQ(sentences.size(), 2) << notice.toStdString();
    const QString college = "Dederodazi vez Ade Zirizez Iradaza ru Zerudazoraror";
    EXPECT_TRUE(sentences[0].contains("permission", Qt::CaseInsensitive));
    EXPECT_TRUE(sentences[0].contains(college));
    EXPECT_TRUE(sentences[1].contains(QStringLiteral("\u00A9")));
    EXPECT_TRUE(sentences[1].contains("2031"));
    EXPECT_TRUE(sentences[1].contains(college));
    EXPECT_TRUE(sentences[1].endsWith("All rights reserved."));
}

TEST(PaletteTest, DistinctColors)
{
    // Valid numbers include 0 to 21 at their ends; 22 and -1 lie outside and fall back to black.
    // Number 5 is black too, so black alone doesn't show that a number was invalid.
    const std::pair<int, QRgb> cases[] = {
        {0, 0x800000}, {1, 0x9A6324}, {5, 0x000000}, {12, 0x4363D8},
        {20, 0xE6BEFF}, {21, 0xFFFFFF}, {22, 0x000000}, {-1, 0x000000},
    };
    for (const auto& [value, rgb] : cases) {
        const QColor color = DIstinctColor(value);
        // rgb() includes a full alpha, which the table values lack, so they are rebuilt with qRgb
        // before comparing.
        EXPECT_EQ(color.rgb(), qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb))) << value;
        EXPECT_EQ(color.alpha(), 255) << value;
    }
    EXPECT_EQ(DIstinctColor(DistinctColorEnum::Teal), QColor(0x469990));
}

TEST(PaletteTest, GenericButtonColors)
{
    // The first six rows are combinations with a colour of their own; the rest fall back to black,
    // including a negative part and a state that is wrong for an otherwise known part.
    const std::tuple<int, int, QRgb> cases[] = {
        {0, 4, 0x999999}, {0, 3, 0x333333}, {1, 4, 0xEEEEEE}, {1, 3, 0xDDDDDD},
        {2, 4, 0x999999}, {2, 3, 0x000FF0}, {0, 0, 0x000000}, {3, 3, 0x000000},
        {2, 5, 0x000000}, {-1, 4, 0x000000},
    };
    for (const auto& [part, state, rgb] : cases)
        EXPECT_EQ(GenericButtonColor(part, state), QColor(rgb)) << part << "," << state;
    // The named values must lead to the same colour as the numbers 2 and 3 in the table above.
    EXPECT_EQ(GenericButtonColor(GenericButtonEnum::Text, GenericButtonEnum::MouseOver), QColor(0x000FF0));
}

TEST(CreateGradientTest, RowsBlendWithTruncatedChannels)
{
    struct Case {
        qint64 width;
        qint64 height;
        QColor start;
        QColor end;
        int row;
        QRgb expected;
    };
    // A channel is start plus the difference times row divided by height, with the fraction cut
    // off. Row 50 of 100 from black to white is 127.5, so 0x7F. Row 99 gives 252.45, so 0xFC: the
    // end colour itself isn't reached. In the four-row case, row 1 takes red from 200 to 150,
    // which is 0x96.
    const Case cases[] = {
        {10, 100, Qt::black, Qt::white, 0, 0x000000},
        {10, 100, Qt::black, Qt::white, 50, 0x7F7F7F},
        {10, 100, Qt::black, Qt::white, 99, 0xFCFCFC},
        {3, 4, QColor(200, 100, 0), QColor(0, 100, 200), 1, 0x966432},
        {3, 4, QColor(200, 100, 0), QColor(0, 100, 200), 3, 0x326496},
        {1, 1, Qt::red, Qt::blue, 0, 0xFF0000},
    };
    for (const Case& c : cases) {
        const QImage picture = CreateGradient(c.width, c.height, c.start, c.end);
        ASSERT_EQ(picture.size(), QSize(c.width, c.height));
        EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
        // The blend runs from top to bottom, so a row must have one colour across its full width.
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_EQ(picture.pixel(x, c.row), 0xFF000000u | c.expected)
                << "row " << c.row << " column " << x << " of " << c.width << "x" << c.height;
    }
}

TEST(DrawRepeatingPictureTest, TilesScaledPictureOverTheWholeArea)
{
    // Four coloured quadrants, so every tile's position and scale can be read back.
    const QRgb topLeft = qRgb(255, 0, 0), topRight = qRgb(0, 255, 0);
    const QRgb bottomLeft = qRgb(0, 0, 255), bottomRight = qRgb(255, 255, 0);
    QImage picture(300, 150, QImage::Format_ARGB32);
    {
        // The painter lives in its own block, so it has finished with the picture before the
        // picture is drawn from.
        QPainter p(&picture);
        p.fillRect(0, 0, 150, 75, topLeft);
        p.fillRect(150, 0, 150, 75, topRight);
        p.fillRect(0, 75, 150, 75, bottomLeft);
        p.fillRect(150, 75, 150, 75, bottomRight);
    }

    QImage area(400, 200, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; clearing it means that an area left untiled shows up as
    // transparent and fails the checks.
    area.fill(Qt::transparent);
    {
        QPainter graphics(&area);
        // 75 is the height of a tile. The 300 x 150 picture is halved to fit it, and the width
        // follows in proportion to 150.
        DrawRepeatingPicture(graphics, picture, 75);
    }

    // Tiles are 150 x 75: three columns (the last cut at 400) and three rows (the last cut at 200).
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The probes at +10 and +85 lie on either side of the tile's middle at 75, and +10 and
            // +45 on either side of the middle at 37.5. The furthest probe is (385, 195), still
            // inside the 400 x 200 area, so the cut tiles can be probed too.
            const int x = column * 150, y = row * 75;
            EXPECT_EQ(area.pixel(x + 10, y + 10), topLeft) << row << "," << column;
            EXPECT_EQ(area.pixel(x + 85, y + 10), topRight) << row << "," << column;
            EXPECT_EQ(area.pixel(x + 10, y + 45), bottomLeft) << row << "," << column;
            EXPECT_EQ(area.pixel(x + 85, y + 45), bottomRight) << row << "," << column;
        }
    }
    // The last pixel is 99 across and 49 down in its tile, so it belongs to the bottom right
    // quadrant. That shows the edge tiles are cut off and not squeezed to fit.
    EXPECT_EQ(area.pixel(399, 199), bottomRight);
}

TEST(CentredPositionTest, HalfDifferenceTruncatedTowardZero)
{
    struct Case {
        QRect main;
        QSize window;
        QPoint expected;
    };
    // The window's corner is the main corner plus half the size difference: 100 + (1180 - 400) / 2
    // = 490. With width 401 the half of 779 is cut to 389, giving 489. A window larger than the
    // main one gets a negative offset, also cut toward zero: -101 / 2 gives -50 and -1 / 2 gives
    // 0.
    const Case cases[] = {
        {QRect(100, 50, 1180, 700), QSize(400, 300), QPoint(490, 250)},
        {QRect(100, 50, 1180, 700), QSize(401, 300), QPoint(489, 250)},
        {QRect(0, 0, 100, 100), QSize(201, 101), QPoint(-50, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredPosition(c.main, c.window), c.expected) << c.window.width();
}

TEST(ControlSetCountTest, CountsSameNamedControlsOfTheOwner)
{
    QWidget window;
    auto* first = new QWidget(&window);
    // Controls of a set share one object name apart from upper and lower case, so the spellings
    // below differ on purpose.
    first->setObjectName("PaperButton");
    auto* second = new QWidget(&window);
    second->setObjectName("paperbutton");
    auto* panel = new QWidget(&window);
    // Sits one level deeper than the others, so the count must go through the whole window and not
    // just its direct children.
    auto* nested = new QWidget(panel);
    nested->setObjectName("PAPERBUTTON");
    auto* single = new QWidget(&window);
    single->setObjectName("Other");

    // Asking a control at the top or one inside the panel gives the same count, because the search
    // starts from the owner and not from the control's direct parent.
    EXPECT_EQ(ControlSetCount(*first), 3);
    EXPECT_EQ(ControlSetCount(*nested), 3);
    EXPECT_EQ(ControlSetCount(*single), 1);

    // An embedded page container owns its controls: only its own set is counted.
    auto* container = new QWidget(&window);
    // This dynamic property is what marks a widget as an owner. The search upwards from inner and
    // innerNested has to stop here, so the three controls of the same name in the window are not
    // added to their count.
    container->setProperty("tarnwickContainer", true);
    auto* inner = new QWidget(container);
    inner->setObjectName("PaperButton");
    auto* innerPanel = new QWidget(container);
    auto* innerNested = new QWidget(innerPanel);
    innerNested->setObjectName("paperButton");
    EXPECT_EQ(ControlSetCount(*inner), 2);
    EXPECT_EQ(ControlSetCount(*innerNested), 2);

    // A control without a parent is its own owner and still counts itself, so the result is 1 and
    // not 0.
    QWidget alone;
    alone.setObjectName("PaperButton");
    EXPECT_EQ(ControlSetCount(alone), 1);
}

} // namespace
