// The global search without a window: the bound clause, the hits of each kind and their order,
// what cannot be found, the hit list's HTML and captions, a failed kind, and input that must
// never break the search.

#include "pages/SearchTestSupport.h"
#include "support/PageTestSupport.h"

#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "search/Module_GlobalSearch.h"

#include <QRegularExpression>

namespace {

using namespace Module_GlobalSearch;
using Module_Database::mGlobalSearchRecordSet;

class GlobalSearchTest : public SearchTest::SearchTest {
protected:
    // The ids of one kind's hits, in the order of its record set.
    static std::vector<qint64> Hits(int kind, const QString& text)
    {
        QStringList captions;
        RunSearch(text, captions);
        Sqlite::RecordSet* rows = mGlobalSearchRecordSet[kind].get();
        return rows ? ::PagesTest::Ids(*rows, rows->Columns().first()) : std::vector<qint64>{999999};
    }
};

TEST_F(GlobalSearchTest, TheClauseBindsOnePatternForEveryColumn)
{
    const Clause clause = GlobalSearchStringify(QStringLiteral("Code,LearningObjective"), QStringLiteral("o'brien%"));
    EXPECT_EQ(clause.sql, QStringLiteral("WHERE (LOWER(Code) LIKE ?1  OR LOWER(LearningObjective) LIKE ?1 ) "));
    ASSERT_EQ(clause.values.size(), 1);
    EXPECT_EQ(clause.values[0].toString(), QStringLiteral("%o'brien%%"));
    // Column names come from the program alone.
    EXPECT_THROW(GlobalSearchStringify(QStringLiteral("Code; DROP TABLE x"), QStringLiteral("a")), UnsupportedFormatError);
}

TEST_F(GlobalSearchTest, EachKindFindsItsHitsInItsOwnOrder)
{
    struct Case {
        const char* name;
        int kind;
        const char* text;
        std::vector<qint64> ids;
    } cases[] = {
        // Objectives without a progress row (106) are not found.
        {"objective text", LO, "preload", {107}},
        // No rank sorts first, then AR, IT, BT, AT, SS, numbers compared as numbers.
        {"objective order", LO, "%", {103, 101, 100, 107, 102, 105, 104}},
        {"objective code", LO, "ar 1.1", {100}},
        {"SAQ by paper, newest first", SAQ, "pressure", {202, 203}},
        // A match only in the reason (305) is no hit.
        {"MCQ by paper, newest first", MCQ, "preload", {302, 300}},
        {"MCQ option text is searched", MCQ, "sepsis", {302}},
        // Every viva can be found, but not by its comment (405).
        {"viva by paper, newest first", Viva, "preload", {404, 400, 401}},
        // A concept without a question (501) is never found.
        {"concept by title, question or content", Concept, "preload", {500, 502}},
        {"a quote finds itself", Concept, "starling's", {503}},
        {"underscore stands for one character", Viva, "pre_oad", {404, 400, 401}},
        {"percent stands for any run", MCQ, "cardiac%preload", {300}},
        {"accented capitals fold too", LO, "\xc3\xa9" "chocardiography", {105}},
        {"nothing", Concept, "zzzz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hits(c.kind, QString::fromUtf8(c.text)), c.ids) << c.name;
}

TEST_F(GlobalSearchTest, TheHitListHasOneSectionPerKindWithHitsAndCountedCaptions)
{
    QStringList captions;
    const QString body = RunSearch(QStringLiteral("preload"), captions);
    EXPECT_EQ(captions, (QStringList{"LOs (1)", "SAQs (1)", "MCQs (2)", "Vivas (3)", "Concepts (2)"}));
    qsizetype last = -1;
    for (const char* id : {"LO", "SAQ", "MCQ", "Viva", "Concept"}) {
        const qsizetype at = body.indexOf(QStringLiteral("<div id='%1' class='globalsearchsection'").arg(QLatin1String(id)));
        EXPECT_GT(at, last) << id;
        last = at;
    }
    // Rows are the list pages' own, with the stored ticks and answers and no subtopic.
    EXPECT_TRUE(body.contains(QStringLiteral("id='LORecord0' data-id='LO-107' data-subtopicid='0' checked>")));
    EXPECT_TRUE(body.contains(Module_Web::MCQBlock("302", "2014A", "PRELOAD in sepsis", "", "", "", "", "", "", "why", "0", "C",
                                                   "0", false, "")));
    EXPECT_TRUE(body.contains(QStringLiteral("data-id='Concept-500' data-subtopicid='0' checked")));
    // Each stored record set holds the section's rows and stands after the last.
    for (int kind = 0; kind < KindCount; ++kind) {
        ASSERT_TRUE(mGlobalSearchRecordSet[kind]) << kind;
        EXPECT_TRUE(mGlobalSearchRecordSet[kind]->EndOfFile()) << kind;
        EXPECT_EQ(QStringLiteral("%1 (%2)").arg(KindLabel(kind)).arg(mGlobalSearchRecordSet[kind]->RecordCount()), captions[kind]);
    }

    // Hits of one kind only: exactly one section, built from the SAQ row builder.
    const QString saqOnly = RunSearch(QStringLiteral("explain"), captions);
    EXPECT_EQ(captions, (QStringList{"LOs (0)", "SAQs (1)", "MCQs (0)", "Vivas (0)", "Concepts (0)"}));
    EXPECT_EQ(saqOnly, QStringLiteral("<div id = 'data-area' class='globalsearch'>\n") + Module_Web::GlobalSearchHeader("SAQ") +
                           QStringLiteral("<div class='div-table'>\n") +
                           Module_Web::SAQBlock(0, "201", "2013A05", "Explain preload", 0.5, "", "", "", "", "", "", 1, "", "0",
                                                false, "", false, "", 0, "") +
                           QStringLiteral("</div><div class='div-tablerow'><div class='div-tablecell'>&nbsp;</div></div></div></div>"));

    // No hits: the empty data area, every caption at 0, every slot replaced by an empty set.
    EXPECT_EQ(RunSearch(QStringLiteral("zzzz"), captions), QStringLiteral("<div id = 'data-area' class='globalsearch'>\n</div>"));
    EXPECT_EQ(captions, (QStringList{"LOs (0)", "SAQs (0)", "MCQs (0)", "Vivas (0)", "Concepts (0)"}));
    for (const auto& slot : mGlobalSearchRecordSet)
        EXPECT_TRUE(slot && slot->RecordCount() == 0);

    PreparePageResources();
    const QString page = ResultsPageHTML(saqOnly);
    EXPECT_TRUE(page.contains(QStringLiteral("<link rel='stylesheet' type='text/css' href='CSS/StudyNote.css'>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<script src='Javascript/ListLayout.js'>")));
    EXPECT_TRUE(page.contains(saqOnly));
}

TEST_F(GlobalSearchTest, AFailedKindIsReportedOnceAndLeftOutWhileTheOthersShow)
{
    QStringList captions;
    RunSearch(QStringLiteral("preload"), captions);
    Bank().Execute(QStringLiteral("DROP TABLE Vivas"));
    const QString body = RunSearch(QStringLiteral("preload"), captions);
    EXPECT_EQ(captions, (QStringList{"LOs (1)", "SAQs (1)", "MCQs (2)", "Vivas", "Concepts (2)"}));
    EXPECT_FALSE(body.contains(QStringLiteral("id='Viva'")));
    EXPECT_TRUE(body.contains(QStringLiteral("id='Concept'")));
    // The last search's vivas do not stand in for the failed ones.
    EXPECT_FALSE(mGlobalSearchRecordSet[Viva]);
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
}

TEST_F(GlobalSearchTest, NoInputBreaksTheSearchOrItsHighlighting)
{
    const QString longText(10000, QLatin1Char('a'));
    const char* const texts[] = {"", "%", "%%_", "_", "'", "\"", "''; drop table Vivas; --", "<b>x</b>", "\\", "\xe2\x80\xa8"};
    QStringList inputs;
    for (const char* text : texts)
        inputs << QString::fromUtf8(text);
    inputs << longText;
    static const QRegularExpression caption(QStringLiteral("^(LOs|SAQs|MCQs|Vivas|Concepts) \\(\\d+\\)$"));
    for (const QString& input : inputs) {
        QStringList captions;
        QString body;
        ASSERT_NO_THROW(body = RunSearch(input, captions)) << input.left(20).toStdString();
        EXPECT_TRUE(body.startsWith(QStringLiteral("<div id = 'data-area'")));
        EXPECT_TRUE(body.endsWith(QStringLiteral("</div>")));
        for (const QString& text : captions)
            EXPECT_TRUE(caption.match(text).hasMatch()) << text.toStdString();
        // The term reaches the page as one script literal, whatever it holds.
        const QString script = HighlightScript(Module_Global::HTMLify(input));
        EXPECT_TRUE(script.startsWith(QStringLiteral("TextHighlighting(\"")) && script.endsWith(QStringLiteral("\");")));
        EXPECT_FALSE(script.contains(QChar(0x2028)));
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_EQ(HighlightScript(QStringLiteral("a\"b\\")), QStringLiteral("TextHighlighting(\"a\\\"b\\\\\");"));
    // Only wildcards: everything with a searched text is a hit.
    QStringList captions;
    RunSearch(QStringLiteral("%"), captions);
    EXPECT_EQ(captions[Viva], QStringLiteral("Vivas (6)"));
}

TEST_F(GlobalSearchTest, ResetForgetsTheTermAndEverySlot)
{
    QStringList captions;
    RunSearch(QStringLiteral("preload"), captions);
    Module_Global::mGlobalSearchTerm = QStringLiteral("preload");
    ResetGlobalSearch();
    EXPECT_TRUE(Module_Global::mGlobalSearchTerm.isEmpty());
    for (const auto& slot : mGlobalSearchRecordSet)
        EXPECT_FALSE(slot);
    EXPECT_EQ(ScrollScript(Viva), QStringLiteral("$('html, body').animate({scrollTop: ($('#Viva').offset().top)},500);"));
}

} // namespace
