// Templates, font sizes, page files and the URL helpers.

#include "html/Module_Web.h"
#include "html/Module_Web_Append.h"

#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "support/TarnwickTest.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Module_Web;

namespace {

// The marked line is indented and has a second comment after the marker, so a test can see which
// parts of the line a rewrite drops and which it keeps.
const QString kSheet = QStringLiteral("body {\n  color: red;\n  font-size: 1em; /*body font-size*/ /* after */\n}\n");

// A size name with the em factors expected for screen and for print. The factors are text because
// the sheet is compared character by character: "1.0" and "1" are different results here.
struct FontSizeCase {
    const char* size;
    const char* screen;
    const char* print;
};

// Mixed case in "larger" and "LARGEST" shows that names are matched without regard to case. The
// empty name and the unknown "Huge" both fall back to the Default factors, 1 and 1.2.
const FontSizeCase kFontSizes[] = {
    {"Small", "0.8", "1.0"},   {"Default", "1", "1.2"},   {"Large", "1.2", "1.4"}, {"larger", "1.4", "1.6"},
    {"LARGEST", "1.6", "1.8"}, {"", "1", "1.2"},          {"Huge", "1", "1.2"},
};

TEST(AddBodyFontSizeTest, RewritesTheMarkedLineByName)
{
    for (const FontSizeCase& c : kFontSizes) {
        SCOPED_TRACE(c.size);
        for (const bool forPrint : {false, true}) {
            const QString factor = QLatin1String(forPrint ? c.print : c.screen);
            // The new declaration starts at the beginning of the line, so the two blanks of
            // indentation are gone. The marker and the text after it stay, which lets a later call
            // find the line again.
            EXPECT_EQ(AddBodyFontSize(QLatin1String(c.size), kSheet, forPrint),
                      QStringLiteral("body {\n  color: red;\nfont-size: ") + factor +
                          QStringLiteral("em; /*body font-size*/ /* after */\n}\n"));
        }
    }
}

TEST(AddBodyFontSizeTest, OnlyTheFirstMarkedLineAndNoMarkerUnchanged)
{
    // The rewrite replaces the line from its start up to the marker, whatever stands there. In
    // this text "a { x: 1; " is lost with it, while the second marked line keeps "b { y: 2; ".
    const QString twice = QStringLiteral("a { x: 1; /*body font-size*/\n}\nb { y: 2; /*body font-size*/\n}");
    EXPECT_EQ(AddBodyFontSize(QStringLiteral("Small"), twice, false),
              "font-size: 0.8em; /*body font-size*/\n}\nb { y: 2; /*body font-size*/\n}");
    // Without the marker comment a font-size declaration is not recognised, and the sheet comes
    // back unchanged.
    EXPECT_EQ(AddBodyFontSize(QStringLiteral("Large"), QStringLiteral("body { font-size: 1em; }"), false),
              "body { font-size: 1em; }");
}

// Replaces the loaded templates with very short ones, so that a test can write out the whole
// expected page. The bars between placeholders show exactly where an inserted text begins and
// ends.
class TemplatesTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        // The base set-up and the program state come first and the template globals last, so the
        // tests see these texts whatever the earlier steps put there.
        TarnwickTest::SetUp();
        StartProgramState();
        // The body placeholder stands twice on purpose: the second one has to survive, which shows
        // that a placeholder is filled at its first match and not throughout the page.
        ListLayoutHTML = QStringLiteral("<style>/*[css]*/</style><!--[link]-->|<!--[body]-->|<!--[ModalBox]-->|"
                                        "<!--[listlayoutscript]-->|<!--[script]-->|<!--[body]-->");
        ListLayoutCSS = QStringLiteral("body { /*[bodycolor]*/ }");
        ListLayoutScript = QStringLiteral("<script>LL</script>");
        MessageTemplateHTML = QStringLiteral("<p><!--[message]--></p><!--[javascript]-->");
    }
};

TEST_F(TemplatesTest, SetCSSFontSizeStoresTheChoiceAndRewritesBothSheets)
{
    // Both sheets start from the marked text, since one call is expected to rewrite the two of
    // them.
    ListLayoutCSS = kSheet;
    StudyNoteCSS = kSheet;
    SetCSSFontSize(QStringLiteral("Large"));
    // The second call works on sheets already rewritten by the first. It has to replace the 1.2em
    // line, not add another, hence the count of one declaration below, and the stored choice has
    // to be the later one.
    SetCSSFontSize(QStringLiteral("Small"));
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("CSSFontSize")), "Small");
    for (const QString* sheet : {&ListLayoutCSS, &StudyNoteCSS}) {
        EXPECT_EQ(sheet->count(QStringLiteral("font-size:")), 1);
        EXPECT_TRUE(sheet->contains(QStringLiteral("\nfont-size: 0.8em; /*body font-size*/ /* after */\n")));
    }
}

TEST_F(TemplatesTest, ListLayoutPageFillsEachPlaceholderOnce)
{
    // The false flag gives the fixed white background instead of a theme colour. Empty sheet and
    // script names leave their placeholders standing in the page.
    EXPECT_EQ(HTMLListLayoutFromTemplate(QStringLiteral("BODY"), false, QStringLiteral("BOX"), QString(), QString()),
              "<style>body { background-color: #ffffff; }</style><!--[link]-->|BODY|BOX|<script>LL</script>|"
              "<!--[script]-->|<!--[body]-->");
    // Until the opening step has read the script, list pages link it.
    ListLayoutScript.clear();
    EXPECT_EQ(HTMLListLayoutFromTemplate(QStringLiteral("BODY"), false, QStringLiteral("BOX"), QString(), QString()),
              "<style>body { background-color: #ffffff; }</style><!--[link]-->|BODY|BOX|"
              "<script src='Javascript/ListLayout.js'> </script>|<!--[script]-->|<!--[body]-->");
    // Puts the script back after the cleared case, because the next page is expected to hold it
    // inline again.
    ListLayoutScript = QStringLiteral("<script>LL</script>");
    // An empty modal box still fills its placeholder, leaving "B||", unlike an empty sheet or
    // script name. Names that are given become links under CSS/ and Javascript/.
    EXPECT_EQ(HTMLListLayoutFromTemplate(QStringLiteral("B"), false, QString(), QStringLiteral("StudyNote.css"),
                                         QStringLiteral("Extra.js")),
              "<style>body { background-color: #ffffff; }</style>"
              "<link rel='stylesheet' type='text/css' href='CSS/StudyNote.css'>|B||<script>LL</script>|"
              "<script src='Javascript/Extra.js'></script>|<!--[body]-->");
}

TEST_F(TemplatesTest, PlaceholderTextInsideTheBodyTakesTheLaterPlaceholdersFirstMatches)
{
    // The expected pages share these pieces. The link placeholder is part of the head because no
    // sheet name is passed in this test.
    const QString head = QStringLiteral("<style>body { background-color: #ffffff; }</style><!--[link]-->|");
    const QString tail = QStringLiteral("|<script>LL</script>|");
    // For the first body below, the box and this tag land between x and y, and the template's own
    // two placeholders stay unfilled. The upper-case SCRIPT in that body shows that placeholders
    // are found without regard to case.
    const QString extra = QStringLiteral("<script src='Javascript/Extra.js'></script>");
    // The body is filled in first, so a placeholder written in it is the first match.
    EXPECT_EQ(HTMLListLayoutFromTemplate(QStringLiteral("x<!--[ModalBox]--><!--[SCRIPT]-->y"), false, QStringLiteral("BOX"),
                                         QString(), QStringLiteral("Extra.js")),
              head + QStringLiteral("xBOX") + extra + QStringLiteral("y|<!--[ModalBox]-->") + tail +
                  QStringLiteral("<!--[script]-->|<!--[body]-->"));
    // Brackets and comments that are no placeholder leave the template's own to be filled.
    EXPECT_EQ(HTMLListLayoutFromTemplate(QStringLiteral("[a[1]<!-- c -->[<!--"), false, QStringLiteral("BOX"), QString(),
                                         QStringLiteral("Extra.js")),
              head + QStringLiteral("[a[1]<!-- c -->[<!--|BOX") + tail + extra + QStringLiteral("|<!--[body]-->"));
}

TEST_F(TemplatesTest, ABodyWrittenInPlaceGivesThePageOfTheSameBodyPassedWhole)
{
    // The bodies range from empty text to text that imitates placeholders, including the body's
    // own and the link's, which is where filling in a different order would give a different page.
    const char* const bodies[] = {"", "BODY", "x<!--[ModalBox]--><!--[SCRIPT]-->y", "[a[1]<!-- c -->[<!--", "<!--[body]-->",
                                  "<!--[link]-->"};
    // The first entry copies the fixture's layout before the loop overwrites the global. The
    // second has its first body placeholder in upper case, and the third has none, so both ways
    // must also agree when the body has no place to go.
    const QString layouts[] = {ListLayoutHTML, QStringLiteral("<!--[BODY]-->|<!--[body]-->|<!--[script]-->"),
                               QStringLiteral("no place for a body|<!--[ModalBox]-->")};
    for (const QString& layout : layouts) {
        ListLayoutHTML = layout;
        for (const char* body : bodies) {
            for (const QString& script : {QString(), QStringLiteral("Extra.js")}) {
                const QString text = QString::fromUtf8(body);
                // The writer appends its text straight to the page it is handed and ignores the
                // position argument. The page from the whole text is the reference, so the two
                // functions have to be changed together.
                EXPECT_EQ(HTMLListLayoutWritingBody([&text](QString& page, qsizetype) { page += text; }, false, QStringLiteral("BOX"),
                                                    QStringLiteral("StudyNote.css"), script),
                          HTMLListLayoutFromTemplate(text, false, QStringLiteral("BOX"), QStringLiteral("StudyNote.css"), script))
                    << layout.toStdString() << " " << body << " " << script.toStdString();
            }
        }
    }
}

TEST_F(TemplatesTest, ListLayoutPageTakesTheThemeBodyColour)
{
    // With the flag set the colour comes from the current theme. This check has to run before the
    // themes are initialised, while there is no current theme and the call throws.
    EXPECT_THROW(HTMLListLayoutFromTemplate(QString(), true, QString(), QString(), QString()), NilObjectError);
    Module_Themes::InitializeThemes();
    Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(0);
    // The last component is below 0x10 to show that each one is written with two digits: 0x0f
    // becomes 0F, and the letters are upper case.
    Module_Themes::CurrentTheme->BodyColor = QColor(0x12, 0xab, 0x0f);
    EXPECT_TRUE(HTMLListLayoutFromTemplate(QString(), true, QString(), QString(), QString())
                    .startsWith("<style>body { background-color: #12AB0F; }</style>"));
}

TEST_F(TemplatesTest, PlainTemplateRemovesEmptyLinkAndScript)
{
    // Here empty names remove the link and script placeholders, where the list layout leaves them
    // in. The sheet, modal box and list script placeholders are not filled by this function.
    EXPECT_EQ(HTMLFromTemplate(QStringLiteral("B"), QString(), QString()),
              "<style>/*[css]*/</style>|B|<!--[ModalBox]-->|<!--[listlayoutscript]-->||<!--[body]-->");
    EXPECT_EQ(HTMLFromTemplate(QStringLiteral("B"), QStringLiteral("ExaminersReport.css"), QStringLiteral("StudyNote.js")),
              "<style>/*[css]*/</style><link rel='stylesheet' type='text/css' href='CSS/ExaminersReport.css'>|B|"
              "<!--[ModalBox]-->|<!--[listlayoutscript]-->|<script src='Javascript/StudyNote.js'></script>|<!--[body]-->");
}

TEST_F(TemplatesTest, MessagePageAndFileNames)
{
    // The message page's script tag has a blank between its opening and closing parts, which the
    // tag written by HTMLFromTemplate does not. The comparison is exact, so the blank counts.
    EXPECT_EQ(CreateMessageHTML(QStringLiteral("Hi"), QStringLiteral("ListLayout.js")),
              "<p>Hi</p><script src='Javascript/ListLayout.js'> </script>");
    // An empty script name leaves the placeholder in the message page.
    EXPECT_EQ(CreateMessageHTML(QStringLiteral("Hi"), QString()), "<p>Hi</p><!--[javascript]-->");
    EXPECT_EQ(TempHTMLFileName(QStringLiteral("TempListLayout")), "TempListLayout.html");
}

TEST_F(TemplatesTest, RemoveCSSElementTakesTheFirstRuleOnly)
{
    // Two blanks before the brace and a rule spread over lines check that the match does not
    // depend on the layout. The line break after the closing brace stays, which leaves the empty
    // line in the expected text.
    const QString css = QStringLiteral("a { x: 1; }\n.panel  {\n  top: 0;\n}\nb { y: 2; }\n.panel { again: 1; }\n");
    EXPECT_EQ(RemoveCSSElement(css, QStringLiteral(".panel")), "a { x: 1; }\n\nb { y: 2; }\n.panel { again: 1; }\n");
    EXPECT_EQ(RemoveCSSElement(css, QStringLiteral(".missing")), css);
    // A selector of a lone parenthesis throws, whereas one that is merely absent returns the sheet
    // unchanged.
    EXPECT_THROW(RemoveCSSElement(css, QStringLiteral("(")), UnsupportedFormatError);
}

// The font-stack sheet, the channel script and the list pages' script go inside the page, in
// the place of their links, unless their text could end the element early or be taken for a
// placeholder.
TEST_F(TemplatesTest, SharedFilesGoInsideThePageWhenTheirTextCanStandThere)
{
    // The bundle folder is moved under the test's home so that the cases can write and delete its
    // files. The other three roots are passed on as they are.
    const QString bundle = HomePath() + QStringLiteral("/bundle");
    Paths::SetOverrides({bundle, AppDataRoot(), TempRoot(), DocumentsRoot()});
    const QString page = QStringLiteral("<head>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"fonts/fonts.css\">\n"
                                        "<style>/*[css]*/</style>\n<script src=\"Javascript/Zumra.js\"></script>\n</head>");
    const QString linkedSheet = QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"fonts/fonts.css\">");
    const QString linkedScript = QStringLiteral("<script src=\"Javascript/Zumra.js\"></script>");
    // The contents of the three shared files, and for each whether its text is expected inside the
    // page or left as a link.
    struct Case {
        const char* name;
        const char* sheet;  // null: no such file
        const char* script;
        const char* listScript;  // null: no such file
        bool sheetInside;
        bool scriptInside;
        bool listScriptInside;
    };
    // Each file is judged by its own text: in the second case the sheet goes inside while both
    // scripts stay linked. The closing tag counts in either case, as </SCRIPT> shows, but a plain
    // "<" as in "1 < 2" does no harm. An empty file is treated like a missing one.
    const Case cases[] = {
        {"all plain", ":root { --a: 1; }\n", "var a = 1 < 2;\n", "start();\n", true, true, true},
        {"script that would close its element", ":root { --a: 1; }\n", "var s = '</script><b>';\n", "var s = '</SCRIPT>';\n",
         true, false, false},
        {"sheet that would close its element", "a::after { content: '</style>'; }\n", "var a = 1;\n", "var a = 1;\n", false,
         true, true},
        {"text taken for a placeholder", "/*[css]*/\n", "// <!--[body]-->\n", "// <!--[link]-->\n", false, false, false},
        // "<!--" inside a script element changes how the rest of the page is read.
        {"comment opener", ":root { --a: 1; }\n", "var c = '<!--';\n", "if (a <!--b) {}\n", true, false, false},
        {"missing and empty files", nullptr, "", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the files of the case before, since a null entry writes nothing and an old file
        // would otherwise be read in its place.
        QDir(bundle).removeRecursively();
        if (c.sheet)
            WriteFile(bundle + QStringLiteral("/fonts/fonts.css"), c.sheet);
        WriteFile(bundle + QStringLiteral("/Javascript/Zumra.js"), c.script);
        if (c.listScript)
            WriteFile(bundle + QStringLiteral("/Javascript/ListLayout.js"), c.listScript);
        const QString result = WithSharedFilesInline(page);
        // The link and the inline text exclude each other, so both are checked: the link has to be
        // gone exactly when the text is inside.
        EXPECT_EQ(result.contains(linkedSheet), !c.sheetInside);
        // For a missing sheet the text searched for becomes an empty style element, which must not
        // appear either.
        EXPECT_EQ(result.contains(QStringLiteral("<style>\n") + QString::fromUtf8(c.sheet ? c.sheet : "") + QStringLiteral("</style>")),
                  c.sheetInside);
        EXPECT_EQ(result.contains(linkedScript), !c.scriptInside);
        EXPECT_EQ(result.contains(QStringLiteral("<script>\n") + QString::fromUtf8(c.script) + QStringLiteral("</script>")),
                  c.scriptInside);
        // The list script is returned as a complete element, inline or linked, instead of being
        // put into the page. The expected result changes with the files of each case, so the
        // function has to read the file again on each call.
        EXPECT_EQ(LoadListLayoutScript(),
                  c.listScriptInside ? QStringLiteral("<script>\n") + QString::fromUtf8(c.listScript) + QStringLiteral("</script>")
                                     : QStringLiteral("<script src='Javascript/ListLayout.js'> </script>"));
    }
    // A page that links neither comes back as it was.
    EXPECT_EQ(WithSharedFilesInline(QStringLiteral("<p>x</p>")), "<p>x</p>");
}

// Takes the place of the page viewer. The functions under test need nothing from it but
// LoadNewPage, and it records the file names without opening them.
struct FakeViewer {
    QStringList loaded;
    void LoadNewPage(const QString& file) { loaded << file; }
};

TEST_F(TemplatesTest, ShowMessageWritesAndLoadsTheMessagePage)
{
    FakeViewer first;
    FakeViewer second;
    ShowMessage(first, QStringLiteral("There is nothing in this section"));
    ShowMessage(second, QStringLiteral("<p>Other</p>"));
    // Both viewers are given the same file, so the second message overwrites the first. By the
    // time the file is read it holds the second page.
    const QString file = Module_Utilities::AppDataFolder() + QStringLiteral("/TempMessage.html");
    EXPECT_EQ(first.loaded, QStringList{file});
    EXPECT_EQ(second.loaded, QStringList{file});
    // The message is inserted as markup and not escaped, which is why its own paragraph element
    // appears inside the template's.
    EXPECT_EQ(ReadFile(file), "<p><p>Other</p></p><script src='Javascript/ListLayout.js'> </script>");
}

TEST_F(TemplatesTest, LoadInAppDataWritesUTF8AndStopsWithoutAFolder)
{
    FakeViewer viewer;
    // The accented letter is one character in the string and the two bytes C3 A9 in the file.
    LoadInAppData(viewer, QStringLiteral("caf\u00e9"), QStringLiteral("TempListLayout.html"));
    EXPECT_EQ(ReadFile(Module_Utilities::AppDataFolder() + QStringLiteral("/TempListLayout.html")), "caf\xc3\xa9");
    // A name that leads out of the application folder throws, and the count at the end shows that
    // the viewer was not told to load it.
    EXPECT_THROW(LoadInAppData(viewer, QString(), QStringLiteral("../escape.html")), IOError);

    // A file where the application folder should be: nothing is written or loaded.
    QFile::remove(Module_Utilities::AppDataFolder() + QStringLiteral("/TempListLayout.html"));
    QDir(Module_Utilities::AppDataFolder()).removeRecursively();
    // An ordinary file now has the folder's name, so the folder cannot be made. The call is
    // expected to return quietly here, not to throw as it does for the bad name.
    WriteFile(Module_Utilities::AppDataFolder(), "not a folder");
    LoadInAppData(viewer, QStringLiteral("x"), QStringLiteral("TempListLayout.html"));
    // The one load is from the first call; neither the rejected name nor the blocked folder added
    // another.
    EXPECT_EQ(viewer.loaded.size(), 1);
}

// ---- URL helpers ----

struct URLCase {
    const char* text;
    bool valid;
    const char* domain;
};

// A valid top-level label has 2 to 63 letters: the two long rows have 63 and 64, "c" is too short,
// and "co2" contains a digit. The domain keeps its port, its user part and its letter case. It is
// found after http or https at the start of a line, so a leading blank gives an empty result while
// an address on a second line is still found.
const URLCase kURLCases[] = {
    {"https://www.example.com", true, "www.example.com"},
    {"HTTP://Sub-Domain.Example.ORG:8080/path?q=1", true, "Sub-Domain.Example.ORG:8080"},
    {"http://example.museum", true, "example.museum"},
    // The SAQ link field's own hint, and the longest top-level label DNS allows.
    {"https://primarynotes.example/saq/2014A03.pdf", true, "primarynotes.example"},
    {"https://a.bcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl", true,
     "a.bcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl"},
    {"https://a.bcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm", false,
     "a.bcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm"},
    {"https://example.co2", false, "example.co2"},
    {"http://example.c", false, "example.c"},
    {"http://my_site.com", false, "my_site.com"},
    {"ftp://example.com", false, ""},
    {"www.example.com", false, ""},
    {" https://example.com", false, ""},
    {"https://user@example.com/x", false, "user@example.com"},
    // An address is the whole text: a line break never lets a second line pass.
    {"notes\nhttps://example.com/a", false, "example.com"},
    {"https://example.com/a\nnotes", false, "example.com"},
    {"https://example.com/\n", false, "example.com"},
};

// A text written as a script literal reads back as the same text, exactly as the JSON writer
// wrote it: control characters, quotes, line and paragraph separators, pairs and lone halves
// of surrogates.
TEST(URLHelpersTest, AScriptLiteralOfATextIsWhatTheJSONWriterWrites)
{
    const auto viaJSON = [](const QString& text) {
        // The text is wrapped in an array because a JSON document holds an array or an object at
        // its top, not a bare string.
        QString written = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
        // Drops the array's brackets and keeps the quotes: ["a"] has five characters, and the
        // middle three are the literal.
        written = written.mid(1, written.size() - 2);
        // JSON allows these two separators unescaped inside a string, but older script engines end
        // the line at them, so the expected literal has them escaped.
        return written.replace(QChar(0x2028), QStringLiteral("\\u2028")).replace(QChar(0x2029), QStringLiteral("\\u2029"));
    };
    QString controls;
    // Added one at a time because the run begins with the null character, which would end an
    // ordinary C string.
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    const QString cases[] = {
        QString(),
        QStringLiteral("<div class='a'>plain \"quoted\" and back\\slash</div></script>"),
        controls + QChar(0x7F) + QChar(0x80) + QChar(0xA0),
        QStringLiteral("line") + QChar(0x2028) + QStringLiteral("paragraph") + QChar(0x2029),
        QStringLiteral("pair 🖥 📄 and é"),
        QStringLiteral("lone ") + QChar(0xD83D) + QStringLiteral(" high, lone ") + QChar(0xDC4D) + QStringLiteral(" low, at the end ") + QChar(0xD83D),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ScriptLiteral(text), viaJSON(text));
        // The overload for a JSON value has to write a string just as the text overload does.
        EXPECT_EQ(ScriptLiteral(QJsonValue(text)), viaJSON(text));
    }
}

TEST(URLHelpersTest, ValidityAndDomain)
{
    for (const URLCase& c : kURLCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidURL(QString::fromUtf8(c.text)), c.valid);
        EXPECT_EQ(DomainName(QString::fromUtf8(c.text)), QString::fromUtf8(c.domain));
    }
}

TEST(URLHelpersTest, PercentEncodingAndParameters)
{
    // Letters and the marks ~ - . _ stay as they are, and the slash is encoded like the other
    // reserved characters. A blank becomes %20, not a plus sign, and the accented letter is
    // encoded as its two UTF-8 bytes.
    EXPECT_EQ(URLify(QStringLiteral("a b&c=d/\u00e9~-._")), "a%20b%26c%3Dd%2F%C3%A9~-._");
    EXPECT_EQ(ParameterStringify({}, {}), "");
    EXPECT_EQ(ParameterStringify({QStringLiteral("name")}, {QStringLiteral("x y")}), "name=x%20y");
    // Names are encoded as well as values. The list of names decides how many pairs are written,
    // so the third value, which has no name, is dropped.
    EXPECT_EQ(ParameterStringify({QStringLiteral("a&b"), QStringLiteral("n\u00e4me")},
                                 {QStringLiteral("1=2"), QStringLiteral("v"), QStringLiteral("ignored")}),
              "a%26b=1%3D2&n%C3%A4me=v");
    // The opposite mismatch, a name without a value, throws instead of writing an incomplete pair.
    EXPECT_THROW(ParameterStringify({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1")}), OutOfBoundsError);
}

TEST(URLHelpersTest, DataImagePrefix)
{
    // The type is the text after the last dot in lower case, with jpg turned into jpeg:
    // "two.dots.png" gives png. A name without a dot is used whole, so "noext" gives image/noext.
    const std::pair<const char*, const char*> cases[] = {{"photo.JPG", "jpeg"}, {"a.jpeg", "jpeg"}, {"x.PNG", "png"},
                                                         {"two.dots.png", "png"}, {"anim.gif", "gif"}, {"noext", "noext"}};
    for (const auto& [name, type] : cases)
        EXPECT_EQ(dataimageify(QLatin1String(name)), QStringLiteral("data:image/%1;base64,").arg(QLatin1String(type))) << name;
}

} // namespace
