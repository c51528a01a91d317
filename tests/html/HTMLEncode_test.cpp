/*
 * Pins down how HTML character references are turned into text, and what the two lookup tables
 * hold after Initialise(). Each row of the case table becomes a test of its own, which decodes the
 * row's input and compares the whole result, so a row can show that a reference is left as it
 * stands as well as that it is replaced. A separate test reads the tables directly and checks
 * their sizes, sample entries and the shape of every reference.
 */
#include "html/Module_Web.h"

#include "support/TarnwickTest.h"

#include <cctype>
#include <gtest/gtest.h>

using Module_Web::HTMLEncode::DecodeEntities;

namespace {

struct DecodeCase {
    const char* name;
    QString input;
    QString expected;
};

// Matching goes by exact spelling, so a reference differing only in case or a leading zero is a
// separate row. Decoded text can form a new reference: "&lt&#59;" first becomes "&lt;" and then
// "<", and "&amp;amp;amp;" shrinks step by step to "&".
const DecodeCase kDecodeCases[] = {
    {"empty", "", ""},
    {"no ampersand", "Plain title <b>", "Plain title <b>"},
    {"small e acute", "caf&eacute;", QStringLiteral("caf\u00e9")},
    {"capital E acute", "&Eacute;t&eacute;", QStringLiteral("\u00c9t\u00e9")},
    {"name in capitals stays", "&EACUTE;", "&EACUTE;"},
    {"nbsp is a plain space", "a&nbsp;b", "a b"},
    {"decimal nbsp is a plain space", "a&#160;b", "a b"},
    {"hex nbsp is a plain space", "a&#xa0;b", "a b"},
    {"tilde name is the small tilde", "&tilde;", QStringLiteral("\u02dc")},
    {"decimal tilde is ASCII", "&#126;", "~"},
    {"hex tilde is ASCII", "&#x7e;", "~"},
    {"non-breaking hyphen decimal", "&#8209;", QStringLiteral("\u2011")},
    {"non-breaking hyphen hex", "&#x2011;", QStringLiteral("\u2011")},
    {"apostrophe decimal", "&#39;", "'"},
    {"apostrophe hex", "&#x27;", "'"},
    {"apostrophe name", "&apos;", "'"},
    {"leading zero stays", "&#039;", "&#039;"},
    {"capital X stays", "&#X27;", "&#X27;"},
    {"hex in capitals below U+00C0 stays", "&#x2A;", "&#x2A;"},
    {"hex in small letters below U+00C0", "&#x2a;", "*"},
    {"hex in small letters above U+2010 stays", "&#x201a;", "&#x201a;"},
    {"hex in capitals above U+2010", "&#x201A;", QStringLiteral("\u201a")},
    {"decimal outside the table stays", "&#233; &eacute;", QStringLiteral("&#233; \u00e9")},
    {"ampersand decimal", "&#38;", "&"},
    {"ampersand hex", "&#x26;", "&"},
    {"ampersand name", "&amp;", "&"},
    {"HTML 4 names left out stay", "&lArr;&ensp;&zwj;", "&lArr;&ensp;&zwj;"},
    {"later names not in the table stay", "&NewLine;&check;", "&NewLine;&check;"},
    {"no semicolon", "&amp b", "&amp b"},
    {"unlisted then listed", "&foo;&amp;", "&foo;&"},
    {"listed then unlisted", "&amp;&foo;", "&&foo;"},
    {"decoded ampersand starts a new reference", "&amp;lt;", "<"},
    {"ampersand decoded twice", "&amp;amp;amp;", "&"},
    {"decoded semicolon completes a reference", "&lt&#59;", "<"},
    {"decoded ampersand and decimal", "&amp;#38;", "&"},
    {"case pairs differ", "&Dagger;&dagger;&Prime;&prime;&Vert;&vert;",
     QStringLiteral("\u2021\u2020\u2033\u2032\u2016|")},
    {"punctuation names", "&lowbar;&Hat;&bsemi;&qprime;&trade;&#8482;", QStringLiteral("_^\u204f\u2057\u2122\u2122")},
    {"symbols of HTML 4", "&alpha;&hearts;&euro;&OElig;", QStringLiteral("\u03b1\u2665\u20ac\u0152")},
    {"names only in the punctuation table", "&shy;&middot;&frasl;&quot;", QStringLiteral("\u00ad\u00b7\u2044\"")},
    {"dollar has no line", "&#36;&#x24;&dollar;", "&#36;&#x24;&dollar;"},
    {"surrounding text kept", "  <i>A &amp; B</i>\n", "  <i>A & B</i>\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase; without it a failure would dump the struct's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeEntitiesTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeEntitiesTest, Decodes)
{
    EXPECT_EQ(DecodeEntities(GetParam().input), GetParam().expected);
}

// Test names may hold only letters, digits and underscores, so "no ampersand" becomes
// "no_ampersand". Two case names that differ only in punctuation would collide, and GoogleTest
// rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeEntitiesTest, testing::ValuesIn(kDecodeCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(HTMLEncodeTablesTest, HoldTheListedEntries)
{
    using namespace Module_Web::HTMLEncode;
    // Must run before the table pointers are read; the assertion after it ends the test rather
    // than let a null pointer be dereferenced.
    Initialise();
    ASSERT_TRUE(characters && symbols);
    EXPECT_EQ(characters->size(), 229u);
    // 268 names, one decimal and one hexadecimal reference for each of the 121 punctuation lines.
    EXPECT_EQ(symbols->size(), 510u);
    EXPECT_EQ(characters->at(QStringLiteral("&")), QStringLiteral("&amp;"));
    EXPECT_EQ(characters->count(QStringLiteral("\u00a0")), 0u);
    for (const auto& [reference, character] : *symbols) {
        // The shortest possible entry is a two-letter name with its ampersand and semicolon, such
        // as "&lt;", which is exactly 4.
        EXPECT_GE(reference.size(), 4) << reference.toStdString();
        // Counted in code points, so a character that needs a surrogate pair in UTF-16 would still
        // count as one.
        EXPECT_EQ(character.toUcs4().size(), 1) << reference.toStdString();
    }
}

} // namespace
