// The examiner's report fragment and the script calls into pages, as texts.

#include "BridgeTestSupport.h"

#include "app/Module_Global.h"
#include "app/Module_Utilities.h"
#include "bridge/ProgramScheme.h"
#include "bridge/win_PopupViewer.h"
#include "html/Module_Web.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace BridgeTest {
namespace {

using ReportTest = BridgeTest;

// A rate is a fraction of one and is written as a percentage with one decimal, so 0.453 gives
// 45.3% and 0.004 gives 0.4%. Minus one marks an unpublished rate and gives words, while zero is a
// real rate and gives 0.0%.
TEST_F(ReportTest, PassRatesAsTheReportWritesThem)
{
    const std::pair<double, const char*> cases[] = {{-1, "not published"}, {0, "0.0%"}, {0.004, "0.4%"},
                                                    {0.05, "5.0%"}, {0.453, "45.3%"}, {0.5, "50.0%"}, {1, "100.0%"}};
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(Module_Web::ERPassRateText(rate), QLatin1String(text)) << rate;
}

TEST_F(ReportTest, CommentBecomesHeadingsAndALearningOutcomeTable)
{
    // ERBlock gets only the question's ID, so the comment has to be in the bank before the call.
    // The text holds two learning-outcome lists, a bullet of one word, and a heading phrase at the
    // end of a line.
    Module_Database::MainDatabase->Execute(
        QStringLiteral("UPDATE ShortAnswerQuestions SET Comment = ? WHERE SAQ_ID = 21"),
        {QStringLiteral("Learning outcome(s)\n• PH 1.2 Describe preload\n• PC 3.1 Explain afterload & load\n• single\n"
                        "Answer domains\nFirst line\nsecond line\nText ending in additional credit\nExpected domains:\n"
                        "Learning outcome(s)\n• XX 1 later list")});
    const QString block = Module_Web::ERBlock(QStringLiteral("21"));
    EXPECT_TRUE(block.startsWith("<div class='paper'><p>2014A 03<span class='floatright'>Pass Rate: 45.3%</span></p>\n"
                                 "<h4>Describe the &lt;b&gt; &amp; &quot;x&quot; of preload.</h4>\n\n\n<div class='justified'>\n"))
        << block.toStdString();
    // A bullet's first two words go into the cell that may not wrap and the rest into the next:
    // "PH 1.2 Describe preload" splits after 1.2. The bullet of one word stays a list item between
    // the table's tags. A heading phrase is marked even at a line's end and loses its break, while
    // "Expected domains:" is no heading and keeps it.
    EXPECT_TRUE(block.contains("<h4>Learning outcome(s)</h4>\n<table>\n"
                               "<tr><td><span style='white-space:nowrap;'>PH 1.2</span></td><td>Describe preload</td></tr>\n"
                               "<tr><td><span style='white-space:nowrap;'>PC 3.1</span></td><td>Explain afterload &amp; load</td></tr>\n"
                               "<li>single</li>\n</table>\n<h4>Answer domains</h4>\nFirst line<br>\nsecond line<br>\n"
                               "Text ending in <h4>additional credit</h4>\nExpected domains:<br>\n"))
        << block.toStdString();
    // Only the first learning-outcome list becomes a table.
    EXPECT_TRUE(block.contains("<h4>Learning outcome(s)</h4>\n<ul>\n<li>XX 1 later list</li>\n</ul>\n"));
    EXPECT_TRUE(block.endsWith("</div><div class='copyright'>" + Module_Global::CollegeCopyrightNotice("<br>") + "</div></div>"));

    // A list without its closing line, or no list after the heading, gives no table.
    EXPECT_EQ(Module_Web::ERLOTable("<h4>Learning outcome(s)</h4>\n<ul>\n<li>A B c</li>"), "<h4>Learning outcome(s)</h4>\n<ul>\n<li>A B c</li>");
    EXPECT_EQ(Module_Web::ERLOTable("<h4>LEARNING OUTCOME(S)</h4>\ntext\n<ul>\n</ul>"), "<h4>LEARNING OUTCOME(S)</h4>\ntext\n<ul>\n</ul>");
    EXPECT_EQ(Module_Web::ERHeadingsAdd("PROBLEMS AND RECURRING ERRORS <br>\nx"), "<h4>PROBLEMS AND RECURRING ERRORS</h4>\nx");
    EXPECT_EQ(Module_Web::ERHeadingsAdd("Learning outcome<br>\n"), "Learning outcome<br>\n");

    // An unpublished rate, and a question the bank does not hold.
    EXPECT_TRUE(Module_Web::ERBlock(QStringLiteral("22")).contains("Pass Rate: not published"));
    // A question that is not found still gives a block: the title is empty and the rate counts as
    // zero, not as minus one.
    EXPECT_TRUE(Module_Web::ERBlock(QStringLiteral("999")).startsWith("<div class='paper'><p><span class='floatright'>Pass Rate: 0.0%"));
}

// The JSON argument of a script call, read back as the page's script engine would.
QJsonValue Argument(const QString& script, const QString& prefix, const QString& suffix)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_TRUE(script.startsWith(prefix)) << script.toStdString();
    EXPECT_TRUE(script.endsWith(suffix)) << script.toStdString();
    const QString literal = script.mid(prefix.size(), script.size() - prefix.size() - suffix.size());
    // A JSON document has to be an array or an object at the top, so the brackets make room for
    // any kind of value. If the text does not parse, the array is empty and at(0) gives an
    // undefined value, which toArray turns into an empty list.
    return QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array().at(0);
}

TEST_F(ReportTest, GlossaryTravelsAsOneLiteralWhateverItsText)
{
    TextDictionary<QString> keywords;
    keywords.Insert("describe", "Give an account");
    keywords.Insert("MAP", QString::fromUtf8("it's \"mean\"\r\nline two \u2028 <b> & it\u2019s"));
    // Keys match whatever their case: this entry takes the place of MAP, both its spelling and its
    // meaning, so two entries are left of three.
    keywords.Insert("map", "replaced");
    const QString script = Module_Web::SAQKeywordTooltipsScript(keywords);
    EXPECT_FALSE(script.contains('\n'));
    EXPECT_FALSE(script.contains(QChar(0x2028)));
    const QJsonArray list = Argument(script, "addSAQKeywordTooltips(", ");").toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject().value("keyword").toString(), "describe");
    EXPECT_EQ(list[1].toObject().value("keyword").toString(), "map");
    EXPECT_EQ(list[1].toObject().value("meaning").toString(), "replaced");

    // The awkward text needs a dictionary of its own, since the entry that held it above has been
    // replaced.
    TextDictionary<QString> tricky;
    tricky.Insert("k", QString::fromUtf8("it's \"mean\"\nline two \u2028 <b> & it\u2019s"));
    const QJsonArray one = Argument(Module_Web::SAQKeywordTooltipsScript(tricky), "addSAQKeywordTooltips(", ");").toArray();
    // Both kinds of apostrophe become the same entity, and a line feed becomes a break tag with
    // the line feed kept after it. U+2028 must come back unchanged.
    EXPECT_EQ(one[0].toObject().value("meaning").toString(),
              QString::fromUtf8("it&rsquo;s &quot;mean&quot;<br>\nline two \u2028 &lt;b&gt; &amp; it&rsquo;s"));

    EXPECT_EQ(Module_Web::SAQKeywordTooltipsScript(TextDictionary<QString>()), "addSAQKeywordTooltips([]);");
}

TEST_F(ReportTest, DefinitionLinksLongestFirstWithTheUsersSwitch)
{
    TextDictionary<qint64> known;
    known.Insert("Starling&rsquo;s law", 43);
    known.Insert("Afterload", 42);
    const auto lookup = [&](const QString& word) { return known.Find(word); };
    const QString script = Module_Web::SNLinkNewWindowScript(
        "conceptblock", {"Afterload", "Unknown word here", "Starling&rsquo;s law", "Afterload"}, lookup, false);
    const QString prefix = "addLinkNewWindow(\"conceptblock\", ";
    const QJsonArray list = Argument(script, prefix, "); toggleLinkNewWindow(false);").toArray();
    // Four words go in and three come out: the one without a concept is dropped, the repeated
    // Afterload stays twice, and the longest word comes first.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toObject().value("word").toString(), "Starling&rsquo;s law");
    EXPECT_EQ(list[0].toObject().value("conceptid").toInteger(), 43);
    EXPECT_EQ(list[1].toObject().value("word").toString(), "Afterload");
    EXPECT_EQ(list[2].toObject().value("conceptid").toInteger(), 42);
    EXPECT_EQ(Module_Web::SNLinkNewWindowScript("relatedconcept", {}, lookup, true),
              "addLinkNewWindow(\"relatedconcept\", []); toggleLinkNewWindow(true);");
}

TEST_F(ReportTest, OnlyTheProgramsOwnFilesArePages)
{
    const QString appData = Module_Utilities::AppDataFolder();
    WriteFile(appData + "/TempListLayout.html", "<html></html>");
    WriteFile(appData + "/UserData.sqlite", "x");
    WriteFile(DocumentsRoot() + "/elsewhere.html", "<html></html>");
    using Module_Web::IsProgramPage;
    using ProgramScheme::AddressOf;
    const QUrl own = AddressOf(appData + "/TempListLayout.html");
    EXPECT_EQ(own.scheme(), "tarnwick");
    EXPECT_TRUE(IsProgramPage(own));
    EXPECT_TRUE(IsProgramPage(AddressOf("FILE://" + appData + "/TempListLayout.html")));
    EXPECT_EQ(AddressOf(QUrl::fromLocalFile(appData + "/TempListLayout.html").toString() + "?a=1#b").query(), "a=1");
    EXPECT_TRUE(IsProgramPage(AddressOf(TestBundleFolder() + "/HTML/SpareViewer.html")));
    // The program's pages come at its scheme only; the file: address of one is a file like any.
    EXPECT_FALSE(IsProgramPage(QUrl::fromLocalFile(appData + "/TempListLayout.html")));
    // The first path begins inside the folder and climbs out of it, so comparing the start of the
    // path alone would let it through.
    for (const QString& elsewhere : {appData + "/../../Documents/elsewhere.html", DocumentsRoot() + "/elsewhere.html"}) {
        EXPECT_TRUE(AddressOf(elsewhere).isLocalFile()) << elsewhere.toStdString();
        // The address is made by hand, so that the refusal does not depend on AddressOf having
        // declined to make one.
        EXPECT_FALSE(IsProgramPage(QUrl("tarnwick://pages" + QUrl::fromLocalFile(elsewhere).path()))) << elsewhere.toStdString();
    }
    // Nothing but the files of pages leaves the folder, and no other address names one.
    EXPECT_TRUE(AddressOf(appData + "/UserData.sqlite").isLocalFile());
    // FileOf goes from address to file, and an empty result means refusal: here the folder is
    // right but the file is a database. On the next line the path is right but the host is not
    // "pages".
    EXPECT_TRUE(ProgramScheme::FileOf(QUrl("tarnwick://pages" + appData + "/UserData.sqlite")).isEmpty());
    EXPECT_TRUE(ProgramScheme::FileOf(QUrl("tarnwick://elsewhere" + appData + "/TempListLayout.html")).isEmpty());
    EXPECT_FALSE(IsProgramPage(AddressOf(appData + "/missing.html")));
    EXPECT_FALSE(IsProgramPage(QUrl("https://www.tarnwick.example/TempListLayout.html")));
    EXPECT_FALSE(IsProgramPage(QUrl("data:text/html,<p>x</p>")));
}

TEST_F(ReportTest, PopUpTemplateDropsTheStudyNoteBody)
{
    // Everything from the first start marker to the last end marker is cut, with the
    // related-concept marker between them, and the remaining carriage return and line feed become
    // a single line feed. The css marker has to stay.
    Module_Web::StudyNoteHTML = "<html>\r\n<!--[StudyNoteStart]-->a\r\nb<!--[StudyNoteEnd]-->\n<!--[RelatedConceptBlock]-->"
                                "<!--[StudyNoteStart]-->c<!--[StudyNoteEnd]-->/*[css]*/</html>";
    EXPECT_EQ(win_PopupViewer::PopupTemplate(), "<html>\n/*[css]*/</html>");
    // Without start and end markers nothing is cut, not even the related-concept marker.
    Module_Web::StudyNoteHTML = "<html><!--[RelatedConceptBlock]-->/*[css]*/</html>";
    EXPECT_EQ(win_PopupViewer::PopupTemplate(), Module_Web::StudyNoteHTML);
    EXPECT_EQ(win_PopupViewer::TitleCase("mean  arterial pressure"), "Mean  Arterial Pressure");
}

} // namespace
} // namespace BridgeTest
