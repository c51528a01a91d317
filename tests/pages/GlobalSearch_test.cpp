// The global search without a window: the bound clause, the hits of each kind and their order,
// what cannot be found, the hit list's HTML and captions, a failed kind, and input that must
// never break the search.

#include "pages/SearchTestSupport.h"
#include "support/PageTestSupport.h"

#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "search/Module_GlobalSearch.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <chrono>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <random>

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
    EXPECT_EQ(clause.sql, QStringLiteral("WHERE (lower_like(?1, Code)  OR lower_like(?1, LearningObjective) ) "));
    ASSERT_EQ(clause.values.size(), 1);
    EXPECT_EQ(clause.values[0].toString(), QStringLiteral("%o'brien%%"));
    // Column names come from the program alone.
    EXPECT_THROW(GlobalSearchStringify(QStringLiteral("Code; DROP TABLE x"), QStringLiteral("a")), UnsupportedFormatError);
}

TEST_F(GlobalSearchTest, TheIndexNarrowsOnlyATextWithARunOfThreeCharacters)
{
    const struct {
        const char* text;
        bool narrowed;
    } cases[] = {
        {"pressure", true}, {"pre", true}, {"pr", false}, {"p%re_ss", false}, {"ab%cde", true}, {"%", false}, {"", false},
        // Three characters, one of them outside the Basic Multilingual Plane.
        {"a🫀b", true},
    };
    for (const auto& c : cases) {
        const Clause clause = KindStatement(MCQ, QString::fromUtf8(c.text), true);
        EXPECT_EQ(clause.values.size(), c.narrowed ? 2 : 1) << c.text;
        EXPECT_EQ(clause.sql.contains(QStringLiteral("MATCH ?2")), c.narrowed) << c.text;
        EXPECT_EQ(clause.values[0].toString(), QStringLiteral("%") + QString::fromUtf8(c.text) + QStringLiteral("%"));
    }
    EXPECT_EQ(KindStatement(MCQ, QStringLiteral("pressure")).values.size(), 1);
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
    EXPECT_TRUE(page.contains(Module_Web::LoadListLayoutScript()));
    EXPECT_TRUE(page.contains(saqOnly));
}

TEST_F(GlobalSearchTest, TheResultsPageIsTheHitListPlacedInTheListPageTemplate)
{
    PreparePageResources();
    // A picture is placed as it stands, so a hit can carry text that looks like a placeholder.
    Bank().Execute(QStringLiteral("UPDATE MultipleChoiceQuestions SET ImageBase64 = '<!--[link]-->' WHERE MCQ_ID = 302"));
    for (const char* text : {"preload", "explain", "zzzz", "%"}) {
        QStringList captions;
        QStringList pageCaptions;
        const QString expected = ResultsPageHTML(RunSearch(QString::fromUtf8(text), captions));
        EXPECT_EQ(SearchResultsPage(QString::fromUtf8(text), pageCaptions), expected) << text;
        EXPECT_EQ(pageCaptions, captions) << text;
    }
}

TEST_F(GlobalSearchTest, AFailedKindIsReportedOnceAndLeftOutWhileTheOthersShow)
{
    QStringList captions;
    RunSearch(QStringLiteral("preload"), captions);
    Bank().Execute(QStringLiteral("DROP TABLE Vivas"));
    dialogs->dialogAnswers = {DialogButton::Action};   // the error prompt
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

// Texts that fold in unusual ways: a dotted capital I that lowers to two characters, Greek
// sigmas, a capital sharp s, the Kelvin sign, ligatures, titlecase letters, characters outside
// the Basic Multilingual Plane, quotes and wildcard characters; and ties in the MCQs' order.
const char* const kFoldingRows = R"SQL(
INSERT INTO MultipleChoiceQuestions (MCQ_ID, Paper_fID, Question, A_Option, B_Option, Answer, Reason, Subtopic_fID) VALUES
  (310, '2014A', 'İSTANBUL and DİYARBAKIR preload', 'ΣΊΣΥΦΟΣ rolls', 'STRAẞE', 'A', '', 10),
  (311, '2014A', 'Cooled to 4 K', '❤️ heart 🫀 beats', NULL, 'B', '', 10),
  (312, '2014A', 'He said "preload" twice', '50% of 100_000', 'a__b%%c', 'C', '', 10),
  (313, '2012A', 'Échographie ÉCHO', 'ǅemal ǈubica', 'ﬁbre ﬂow', 'D', '', 10);
INSERT INTO ud.UserDataMCQ VALUES (310, 0, NULL), (311, 0, NULL), (312, 0, NULL), (313, 0, NULL);
)SQL";

class GlobalSearchIndexTest : public GlobalSearchTest {
protected:
    void SetUp() override
    {
        GlobalSearchTest::SetUp();
        Bank().Execute(QString::fromUtf8(kFoldingRows));
        Bank().Execute(SearchIndexScript());
    }
    // The ids of one kind's statement, in order.
    static std::vector<qint64> StatementIds(int kind, const QString& text, bool indexed)
    {
        const Clause clause = KindStatement(kind, text, indexed);
        auto rows = Bank().Select(clause.sql, clause.values);
        if (clause.orderAfterReading)
            OrderHits(kind, *rows);
        return ::PagesTest::Ids(*rows, rows->Columns().first());
    }
    // Every kind finds through the index exactly what the scan finds, in the same order.
    static void ExpectIndexedAsScanned(const QStringList& texts)
    {
        for (const QString& text : texts)
            for (int kind = 0; kind < KindCount; ++kind)
                EXPECT_EQ(StatementIds(kind, text, true), StatementIds(kind, text, false))
                    << KindWord(kind).toStdString() << " " << text.toStdString();
    }
    // Every searched text of the bank.
    static QStringList SearchedTexts()
    {
        QStringList texts;
        const char* const columns[] = {
            "SELECT Code || ' ' || LearningObjective FROM LearningObjectives",
            "SELECT PaperQuestionNo || ' ' || Question FROM ShortAnswerQuestions",
            "SELECT Question || ' ' || A_Option || ' ' || IFNULL(B_Option, '') FROM MultipleChoiceQuestions",
            "SELECT DUZORVivaTopic || ' ' || OpeningQuestion FROM Vivas",
            "SELECT ConceptTitle || ' ' || ConceptQuestion || ' ' || ConceptContent1 FROM Concepts",
        };
        for (const char* sql : columns) {
            auto rows = Bank().Select(QString::fromUtf8(sql));
            for (const QVariantList& row : rows->Rows())
                texts << row.at(0).toString();
        }
        return texts;
    }
};

TEST_F(GlobalSearchIndexTest, FindsWhatTheScanFindsInTheSameOrder)
{
    QStringList texts;
    for (const char* text : {"preload", "PRELOAD", "pre_oad", "cardiac%preload", "é", "échographie", "ÉCHO", "istanbul", "i̇stanbul",
                             "diyar", "σίσυφος", "σίσυφοσ", "straße", "to 4 k", "heart 🫀 beats", "\"preload\"", "50%", "100_000",
                             "a__b", "ǆemal", "ﬁbre", "fibre", "starling's", "%%%", "", "zzzz", "ab"})
        texts << QString::fromUtf8(text);
    texts << QString(10000, QLatin1Char('a'));
    // Random pieces of the bank's own texts, cased at random, with wildcards in random places.
    QRandomGenerator random(20261217);
    const QStringList sources = SearchedTexts();
    for (int i = 0; i < 300; ++i) {
        const QString source = sources[random.bounded(static_cast<int>(sources.size()))];
        const int start = random.bounded(static_cast<int>(source.size()));
        QString text = source.mid(start, 1 + random.bounded(12));
        for (QChar& character : text) {
            const int roll = random.bounded(20);
            if (roll == 0)
                character = QLatin1Char('%');
            else if (roll == 1)
                character = QLatin1Char('_');
            else if (roll < 5)
                character = character.toUpper();
        }
        texts << text;
    }
    int narrowed = 0;
    for (const QString& text : texts)
        narrowed += KindStatement(MCQ, text, true).values.size() == 2 ? 1 : 0;
    EXPECT_GT(narrowed, 150);
    ExpectIndexedAsScanned(texts);

    // The search goes through the index when the bank has it: an emptied index hides the
    // MCQs, but not for a text too short to narrow.
    // Papers latest first, and within a paper the latest question first.
    EXPECT_EQ(Hits(MCQ, QStringLiteral("preload")), (std::vector<qint64>{312, 310, 302, 300}));
    Bank().Execute(QStringLiteral("INSERT INTO SearchIndexMCQ (SearchIndexMCQ) VALUES ('delete-all')"));
    EXPECT_EQ(Hits(MCQ, QStringLiteral("preload")), std::vector<qint64>{});
    EXPECT_EQ(Hits(MCQ, QStringLiteral("pr")).size(), 4u);
}

// The indexed MCQ, SAQ and viva searches sort their rows themselves: they must give SQLite's
// order for every kind of paper value (missing, empty, numbers stored as text, blobs, letters
// either side of the surrogates in UTF-16, characters outside the Basic Multilingual Plane) and
// ties among them, whether or not SQLite reads the rows along the column's index.
TEST_F(GlobalSearchIndexTest, SortsItsHitsAsTheScanOrdersThem)
{
    const char* const papers[] = {"NULL", "''", "'10'", "'9'", "'a'", "'A'", "'é'", "'\uE000'", "'\uFFFD'", "'🫀'", "'🫀a'",
                                  "X'00'", "X''", "X'61'", "'2014A'"};
    struct Case {
        int kind;
        const char* insert;
        const char* index;
    };
    const Case cases[] = {
        {MCQ,
         "INSERT INTO MultipleChoiceQuestions (MCQ_ID, Paper_fID, Question, A_Option, Answer, Reason, Subtopic_fID) "
         "VALUES (%1, %2, 'Sorted hit', '', 'A', '', 10); INSERT INTO ud.UserDataMCQ VALUES (%1, 0, NULL);",
         "CREATE INDEX SortTest ON MultipleChoiceQuestions (Paper_fID)"},
        {SAQ,
         "INSERT INTO ShortAnswerQuestions (SAQ_ID, PaperQuestionNo, Question) VALUES (%1, %2, 'Sorted hit');"
         "INSERT INTO ud.UserDataSAQ VALUES (%1, 0);",
         "CREATE INDEX SortTest ON ShortAnswerQuestions (PaperQuestionNo)"},
        {Viva, "INSERT INTO Vivas (Viva_ID, Paper_fID, OpeningQuestion, Subtopic_fID) VALUES (%1, %2, 'Sorted hit', 10);",
         "CREATE INDEX SortTest ON Vivas (Paper_fID)"},
    };
    QRandomGenerator random(17122026);
    for (const Case& test : cases) {
        SCOPED_TRACE(KindWord(test.kind).toStdString());
        QString sql;
        std::vector<int> keys(90);
        std::iota(keys.begin(), keys.end(), 1400);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(17122026));
        for (int key : keys) {
            const char* paper = papers[random.bounded(static_cast<int>(std::size(papers)))];
            sql += QString::fromUtf8(test.insert).arg(key).arg(QString::fromUtf8(paper));
        }
        Bank().Execute(sql);
        for (const bool columnIndex : {false, true}) {
            if (columnIndex)
                Bank().Execute(QString::fromUtf8(test.index));
            for (const QString& text : {QStringLiteral("sorted hit"), QStringLiteral("hit"), QStringLiteral("so_ted")}) {
                SCOPED_TRACE(text.toStdString() + (columnIndex ? " along the column's index" : ""));
                const Clause clause = KindStatement(test.kind, text, true);
                ASSERT_TRUE(clause.orderAfterReading);
                const std::vector<qint64> indexed = StatementIds(test.kind, text, true);
                EXPECT_EQ(indexed.size(), keys.size());
                EXPECT_EQ(indexed, StatementIds(test.kind, text, false));
            }
        }
        Bank().Execute(QStringLiteral("DROP INDEX SortTest"));
    }
    // The kinds that keep their order in SQL are left alone.
    auto rows = Bank().Select(QStringLiteral("SELECT 2 AS LO_ID UNION ALL SELECT 1"));
    OrderHits(LO, *rows);
    EXPECT_EQ(::PagesTest::Ids(*rows, QStringLiteral("LO_ID")), (std::vector<qint64>{2, 1}));
}

TEST_F(GlobalSearchIndexTest, KeepsInStepWithEveryLaterWriteOfTheBank)
{
    const QStringList texts = {QStringLiteral("preload"), QStringLiteral("afterload"), QStringLiteral("stroke work"),
                               QStringLiteral("pressure"), QStringLiteral("cardiac output"), QStringLiteral("new item"),
                               QStringLiteral("ar 1.1"), QStringLiteral("starling")};
    const char* const writes[] = {
        "INSERT INTO MultipleChoiceQuestions (MCQ_ID, Paper_fID, Question, E_Option, Subtopic_fID) "
        "VALUES (320, '2014A', 'New item', 'Stroke work and preload', 10); INSERT INTO ud.UserDataMCQ VALUES (320, 0, NULL)",
        "UPDATE MultipleChoiceQuestions SET Question = 'Stroke work' WHERE MCQ_ID = 300",
        // Columns the search leaves out change nothing.
        "UPDATE MultipleChoiceQuestions SET Reason = 'afterload' WHERE MCQ_ID = 303",
        "UPDATE Vivas SET Viva_ID = 420 WHERE Viva_ID = 400",
        "DELETE FROM ShortAnswerQuestions WHERE SAQ_ID = 203",
        "UPDATE LearningObjectives SET Code = 'AR 1.11', LearningObjective = 'New item' WHERE LO_ID = 101",
        "INSERT INTO LearningObjectives (LO_ID, Code, LearningObjective) VALUES (108, 'AR 1.12', 'Afterload');"
        "INSERT INTO ud.UserDataLO VALUES (108, 0)",
        "UPDATE Concepts SET ConceptContent2 = 'Afterload and stroke work' WHERE Concept_ID = 503",
        "DELETE FROM Concepts WHERE Concept_ID = 500",
    };
    for (const char* write : writes) {
        SCOPED_TRACE(write);
        Bank().Execute(QString::fromUtf8(write));
        ExpectIndexedAsScanned(texts);
    }
    EXPECT_EQ(StatementIds(MCQ, QStringLiteral("stroke work"), true), (std::vector<qint64>{320, 300}));
}

// A kind's statement for a range of keys finds the whole statement's hits in that range: split
// anywhere in two, the parts hold every hit once, narrowed by the index or scanned.
TEST_F(GlobalSearchIndexTest, TwoRangesOfKeysHoldEveryHitOnce)
{
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    int split = 0;
    for (const char* term : {"preload", "é", "pr", "%"}) {
        const QString text = QString::fromUtf8(term);
        for (int kind = 0; kind < KindCount; ++kind) {
            for (const bool indexed : {true, false}) {
                SCOPED_TRACE(std::string(term) + " " + KindWord(kind).toStdString() + (indexed ? " indexed" : " scanned"));
                std::vector<qint64> whole = StatementIds(kind, text, indexed);
                std::sort(whole.begin(), whole.end());
                if (whole.empty())
                    continue;
                ++split;
                const auto ids = [&](qint64 first, qint64 last) {
                    const Clause clause = KindStatement(kind, text, indexed, KeyRange{first, last});
                    const auto rows = Bank().Select(clause.sql, clause.values);
                    return ::PagesTest::Ids(*rows, rows->Columns().first());
                };
                for (qint64 at = whole.front() - 1; at <= whole.back(); ++at) {
                    std::vector<qint64> parts = ids(lowest, at);
                    const std::vector<qint64> above = ids(at + 1, highest);
                    parts.insert(parts.end(), above.begin(), above.end());
                    std::sort(parts.begin(), parts.end());
                    ASSERT_EQ(parts, whole) << at;
                }
            }
        }
    }
    EXPECT_GT(split, 25);
}

struct InTurn {
    QString body;
    QStringList captions;
    std::array<std::unique_ptr<Sqlite::RecordSet>, KindCount> rows;
};
// One kind after another on the bank's connection, each queried, sorted and written before the
// next; a kind in `failing` is left out as a failed query.
InTurn SearchInTurn(const QString& text, int failing = -1)
{
    InTurn search;
    search.body = QStringLiteral("<div id = 'data-area' class='globalsearch'>\n");
    for (int kind = 0; kind < KindCount; ++kind) {
        if (kind == failing) {
            search.captions << KindLabel(kind);
            continue;
        }
        const Clause clause = KindStatement(kind, text, true);
        search.rows[kind] = Module_Database::MainDatabase->Select(clause.sql, clause.values);
        if (clause.orderAfterReading)
            OrderHits(kind, *search.rows[kind]);
        search.captions << CountCaption(kind, search.rows[kind]->RecordCount());
        search.body += KindSection(kind, *search.rows[kind]);
    }
    search.body += QStringLiteral("</div>");
    return search;
}

// The search writes its first sections on a second thread while it runs the later queries, once
// a kind has a few hundred rows: the page, captions, record sets and reports must be exactly
// those of one kind after another, read and written in turn, whichever kind fails and on
// whichever thread.
class GlobalSearchInTurnTest : public GlobalSearchIndexTest {
protected:
    // Enough rows for the second thread: "bulk" and "%" find them among the objectives and the
    // MCQs, "preload" among the MCQs alone; other texts find only the few rows of the bank.
    static constexpr int kBulkRows = 240;
    void SetUp() override
    {
        GlobalSearchIndexTest::SetUp();
        Bank().Execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO LearningObjectives (LO_ID, Code, LearningObjective) SELECT 1000 + i, 'BT 9.' || i, 'Bulk objective ' || i FROM n;"
            "INSERT INTO ud.UserDataLO SELECT LO_ID, LO_ID % 2 FROM LearningObjectives WHERE LO_ID > 1000;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO MultipleChoiceQuestions (MCQ_ID, Paper_fID, Question, A_Option, Answer, Reason, Subtopic_fID) "
            "SELECT 2000 + i, CASE i % 4 WHEN 0 THEN NULL ELSE '201' || (i % 7) || 'A' END, 'Bulk preload question ' || i, "
            "'Option ' || i, 'B', 'Because ' || i, 10 FROM n;"
            "INSERT INTO ud.UserDataMCQ SELECT MCQ_ID, MCQ_ID % 2, 'B' FROM MultipleChoiceQuestions WHERE MCQ_ID > 2000;")
                           .arg(kBulkRows));
    }
    // The stored record sets hold the rows read in turn (none where `expected` has none), each
    // left after its last row.
    static void ExpectStoredRows(const InTurn& expected, int from = 0)
    {
        for (int kind = from; kind < KindCount; ++kind) {
            SCOPED_TRACE(KindWord(kind).toStdString());
            const Sqlite::RecordSet* stored = mGlobalSearchRecordSet[kind].get();
            ASSERT_EQ(stored != nullptr, expected.rows[kind] != nullptr);
            if (!stored)
                continue;
            EXPECT_EQ(stored->Columns(), expected.rows[kind]->Columns());
            EXPECT_EQ(stored->Rows(), expected.rows[kind]->Rows());
            EXPECT_TRUE(stored->EndOfFile());
        }
    }
    // A table of the kind's name in the temporary schema hides the bank's, so its query fails
    // until it is mended.
    static QString KindTable(int kind)
    {
        const char* const tables[] = {"LearningObjectives", "ShortAnswerQuestions", "MultipleChoiceQuestions", "Vivas", "Concepts"};
        return QString::fromLatin1(tables[kind]);
    }
    static void BreakQuery(int kind) { Bank().Execute(QStringLiteral("CREATE TEMP TABLE %1 (Broken INTEGER)").arg(KindTable(kind))); }
    static void MendQuery(int kind) { Bank().Execute(QStringLiteral("DROP TABLE temp.%1").arg(KindTable(kind))); }
};

TEST_F(GlobalSearchInTurnTest, GivesWhatOneKindAfterAnotherGives)
{
    // Every row of every kind ("%"), the bulk rows of two kinds or one, the folded and wildcard
    // texts, one kind alone, none.
    EXPECT_GT(SearchInTurn(QStringLiteral("preload")).rows[MCQ]->RecordCount(), kBulkRows);
    for (const char* term : {"%", "bulk", "preload", "pre_oad", "é", "istanbul", "explain", "zzzz"}) {
        SCOPED_TRACE(term);
        const QString text = QString::fromUtf8(term);
        const InTurn expected = SearchInTurn(text);
        QStringList captions;
        EXPECT_EQ(RunSearch(text, captions), expected.body);
        EXPECT_EQ(captions, expected.captions);
        ExpectStoredRows(expected);
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(GlobalSearchInTurnTest, AFailedQueryOfAnyKindIsReportedOnceAndLeftOut)
{
    for (const QString& text : {QStringLiteral("%"), QStringLiteral("preload"), QStringLiteral("é")}) {
        for (int failing = 0; failing < KindCount; ++failing) {
            SCOPED_TRACE(text.toStdString() + " " + KindWord(failing).toStdString());
            QStringList captions;
            RunSearch(QStringLiteral("%"), captions);
            BreakQuery(failing);
            const InTurn expected = SearchInTurn(text, failing);
            dialogs->messageDialogs.clear();
            dialogs->dialogAnswers = {DialogButton::Action};   // the error prompt
            EXPECT_EQ(RunSearch(text, captions), expected.body);
            EXPECT_EQ(captions, expected.captions);
            ExpectStoredRows(expected);
            EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
            MendQuery(failing);
        }
    }
}

// An error that is not a failed query ends the search at its kind, wherever it was thrown: the
// kinds before keep their rows and report their failures, the later ones are neither kept nor
// reported, and the error reaches the caller.
TEST_F(GlobalSearchInTurnTest, AnErrorOnEitherThreadEndsTheSearchAtItsKind)
{
    struct Case {
        const char* what;
        const char* text;
        bool noBank;
        int failingQuery;
        int keptKinds;
    };
    // Without a theme the MCQ rows fail: the bulk ones on the second thread, a few on the calling
    // thread. Without a bank the first query fails.
    const Case cases[] = {
        {"no theme", "preload", false, -1, MCQ},
        {"no theme, after a failed SAQ query", "preload", false, SAQ, MCQ},
        {"no theme, before a failed viva query", "preload", false, Viva, MCQ},
        {"no theme, objectives on the second thread too", "%", false, -1, MCQ},
        {"no theme, a few rows", "é", false, SAQ, MCQ},
        {"no bank", "preload", true, -1, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const QString text = QString::fromUtf8(test.text);
        const InTurn expected = SearchInTurn(text);
        QStringList captions;
        RunSearch(QStringLiteral("%"), captions);
        if (test.failingQuery >= 0)
            BreakQuery(test.failingQuery);
        dialogs->messageDialogs.clear();
        if (test.failingQuery == SAQ)
            dialogs->dialogAnswers = {DialogButton::Action};   // the failed query's prompt
        const auto theme = Module_Themes::CurrentTheme;
        const auto bank = Module_Database::MainDatabase;
        if (test.noBank)
            Module_Database::MainDatabase.reset();
        else
            Module_Themes::CurrentTheme.reset();
        EXPECT_THROW(RunSearch(text, captions), NilObjectError);
        Module_Themes::CurrentTheme = theme;
        Module_Database::MainDatabase = bank;
        for (int kind = 0; kind < KindCount; ++kind) {
            SCOPED_TRACE(KindWord(kind).toStdString());
            const bool kept = kind < test.keptKinds && kind != test.failingQuery;
            ASSERT_EQ(mGlobalSearchRecordSet[kind] != nullptr, kept);
            if (kept) {
                EXPECT_EQ(mGlobalSearchRecordSet[kind]->Rows(), expected.rows[kind]->Rows());
            }
        }
        EXPECT_EQ(dialogs->messageDialogs.size(), test.failingQuery == SAQ ? 1u : 0u);
        if (test.failingQuery >= 0)
            MendQuery(test.failingQuery);
    }
}

// The searching thread, done with its queries, writes runs of the MCQ section's rows beside the
// section's own threads; here those threads wait at their first runs until the searching thread
// has taken three runs or more.
class GlobalSearchHelpTest : public GlobalSearchInTurnTest {
protected:
    void TearDown() override
    {
        SetRowsTakenHookForTests({});
        GlobalSearchInTurnTest::TearDown();
    }

    // The MCQ section's own threads wait at their first runs of rows for `takes` runs taken by the
    // searching thread; `fail` throws from the searching thread's runs.
    void HoldTheSectionThreads(int takes, bool fail)
    {
        helped = 0;
        SetRowsTakenHookForTests([this, takes, fail](int kind, bool helping) {
            if (kind != MCQ)
                return;
            std::unique_lock lock(mutex);
            if (helping) {
                ++helped;
                changed.notify_all();
                if (fail)
                    throw OutOfBoundsError(QStringLiteral("A run of rows could not be written"));
                return;
            }
            changed.wait_for(lock, std::chrono::seconds(20), [this, takes] { return helped >= takes; });
        });
    }

    std::mutex mutex;
    std::condition_variable changed;
    int helped = 0;
};

TEST_F(GlobalSearchHelpTest, RowsWrittenByTheSearchingThreadKeepTheirPlace)
{
    for (const char* term : {"%", "preload"}) {
        SCOPED_TRACE(term);
        const QString text = QString::fromUtf8(term);
        const InTurn expected = SearchInTurn(text);
        HoldTheSectionThreads(3, false);
        QStringList captions;
        EXPECT_EQ(RunSearch(text, captions), expected.body);
        EXPECT_EQ(captions, expected.captions);
        ExpectStoredRows(expected);
        const std::lock_guard lock(mutex);
        EXPECT_GE(helped, 3);
    }
}

TEST_F(GlobalSearchHelpTest, AFailureWhileHelpingEndsTheSearchAtTheSection)
{
    const InTurn expected = SearchInTurn(QStringLiteral("preload"));
    HoldTheSectionThreads(1, true);
    QStringList captions;
    EXPECT_THROW(RunSearch(QStringLiteral("preload"), captions), OutOfBoundsError);
    for (int kind = 0; kind < KindCount; ++kind) {
        SCOPED_TRACE(KindWord(kind).toStdString());
        ASSERT_EQ(mGlobalSearchRecordSet[kind] != nullptr, kind < MCQ);
        if (kind < MCQ) {
            EXPECT_EQ(mGlobalSearchRecordSet[kind]->Rows(), expected.rows[kind]->Rows());
        }
    }
    const std::lock_guard lock(mutex);
    EXPECT_EQ(helped, 1);
}

// The queries side by side, each on a connection of its own (the bank's and readers of its
// files) and the MCQs in parts by key, give exactly what they give in turn on one: the page,
// the captions and every record set, row for row in order, on the shipped bank and, where it has
// been built, the ten-times one, for every kind of text and any number of threads.
class GlobalSearchSideBySideTest : public ::TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartThemedProgramState();
    }
    void TearDown() override
    {
        SetQueryThreadsForTests(0);
        ResetGlobalSearch();
        Module_Database::MainDatabase.reset();
        TarnwickTest::TearDown();
    }
    // A copy of the bank with a user-data file attached as the program attaches it, holding a
    // progress row for most items (an item without one is never a hit).
    void OpenBank(const QString& source)
    {
        Module_Database::MainDatabase.reset();
        const QString copy = HomePath() + QStringLiteral("/bank.db");
        const QString userData = HomePath() + QStringLiteral("/UserData.db");
        for (const QString& path : {copy, userData, userData + QStringLiteral("-wal"), userData + QStringLiteral("-shm")})
            QFile::remove(path);
        ASSERT_TRUE(QFile::copy(source, copy));
        const QByteArray key = Module_Database::EncryptKey();
        auto bank = Sqlite::Connection::Open(copy, key);
        Sqlite::Connection::Open(userData, key, true).reset();
        bank->Attach(userData, QStringLiteral("ud"), key);
        bank->Execute(QStringLiteral(
            "PRAGMA ud.journal_mode = WAL;"
            "CREATE TABLE ud.UserDataLO (LO_ID INTEGER PRIMARY KEY, Completed INTEGER);"
            "CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER PRIMARY KEY, Completed INTEGER);"
            "CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER PRIMARY KEY, Completed INTEGER, SelectedAnswer TEXT);"
            "CREATE TABLE ud.UserDataConcept (Concept_ID INTEGER PRIMARY KEY, Completed INTEGER);"
            "INSERT INTO ud.UserDataLO SELECT LO_ID, LO_ID % 2 FROM LearningObjectives WHERE LO_ID % 11 <> 0;"
            "INSERT INTO ud.UserDataSAQ SELECT SAQ_ID, SAQ_ID % 3 = 0 FROM ShortAnswerQuestions WHERE SAQ_ID % 11 <> 0;"
            "INSERT INTO ud.UserDataMCQ SELECT MCQ_ID, MCQ_ID % 2, CASE MCQ_ID % 3 WHEN 0 THEN NULL ELSE 'B' END "
            "FROM MultipleChoiceQuestions WHERE MCQ_ID % 11 <> 0;"
            "INSERT INTO ud.UserDataConcept SELECT Concept_ID, Concept_ID % 2 FROM Concepts WHERE Concept_ID % 11 <> 0;"));
        Module_Database::MainDatabase = bank;
        // Otherwise every search below would run in turn.
        ASSERT_EQ(bank->Readers(5).size(), 5u);
    }
    struct Found {
        QString body;
        QStringList captions;
        std::array<std::unique_ptr<Sqlite::RecordSet>, KindCount> rows;
    };
    static Found Search(const QString& text, int threads)
    {
        SetQueryThreadsForTests(threads);
        Found found;
        found.body = RunSearch(text, found.captions);
        found.rows = std::move(mGlobalSearchRecordSet);
        return found;
    }
    static void ExpectSame(const Found& found, const Found& inTurn)
    {
        EXPECT_EQ(found.captions, inTurn.captions);
        EXPECT_TRUE(found.body == inTurn.body);
        for (int kind = 0; kind < KindCount; ++kind) {
            SCOPED_TRACE(KindWord(kind).toStdString());
            ASSERT_EQ(found.rows[kind] != nullptr, inTurn.rows[kind] != nullptr);
            if (!found.rows[kind])
                continue;
            EXPECT_EQ(found.rows[kind]->Columns(), inTurn.rows[kind]->Columns());
            ASSERT_EQ(found.rows[kind]->Rows().size(), inTurn.rows[kind]->Rows().size());
            for (size_t row = 0; row < inTurn.rows[kind]->Rows().size(); ++row) {
                const QVariantList& want = inTurn.rows[kind]->Rows()[row];
                const QVariantList& got = found.rows[kind]->Rows()[row];
                ASSERT_EQ(got, want) << "row " << row;
                for (qsizetype field = 0; field < want.size(); ++field)
                    ASSERT_EQ(got.at(field).typeId(), want.at(field).typeId()) << "row " << row << " field " << field;
            }
            EXPECT_TRUE(found.rows[kind]->EndOfFile());
        }
    }
    static QStringList Terms()
    {
        QStringList terms;
        for (const char* term : {"pressure", "PRESSURE", "Blood Pressure", "pre_sure", "pressure%flow", "cardiac output", "é",
                                 "É", "straße", "ÉCHO", "i̇", "σ", "🫀", "µ", "a", "pr", "", "%", "_", "'", "\"pressure\"",
                                 "zzzzqq", "the", "of the"})
            terms << QString::fromUtf8(term);
        terms << QString(MaxTermLength, QLatin1Char('e'));
        return terms;
    }
    void ExpectSideBySideAsInTurn(const QStringList& terms)
    {
        for (const QString& text : terms) {
            SCOPED_TRACE(text.left(20).toStdString());
            const Found inTurn = Search(text, 1);
            // The page is the one written kind by kind, section by section.
            EXPECT_TRUE(inTurn.body == SearchInTurn(text).body);
            for (const int threads : {2, 4, 6})
                ExpectSame(Search(text, threads), inTurn);
        }
    }
};

TEST_F(GlobalSearchSideBySideTest, GivesWhatTheQueriesInTurnGiveOnTheShippedAndTenTimesBanks)
{
    OpenBank(TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db"));
    // The texts find hundreds of rows of every kind, a few, or none.
    const Found common = Search(QStringLiteral("pressure"), 1);
    for (int kind = 0; kind < KindCount; ++kind)
        EXPECT_GT(common.rows[kind]->RecordCount(), 0) << KindWord(kind).toStdString();
    EXPECT_GE(common.rows[MCQ]->RecordCount(), 100);
    ExpectSideBySideAsInTurn(Terms());

    const QString tenTimes = TestBundleFolder() + QStringLiteral("/../bench-data/encryptDUZORQB-x10.db");
    if (!QFileInfo::exists(tenTimes))
        GTEST_SKIP() << "the ten-times bank has not been built";
    OpenBank(tenTimes);
    ExpectSideBySideAsInTurn({QStringLiteral("pressure"), QStringLiteral("É"), QStringLiteral("pr"), QStringLiteral("of the"),
                              QStringLiteral("%"), QStringLiteral("zzzzqq")});
}

// A query that fails on every connection is reported once and left out, as in turn; the other
// kinds show.
TEST_F(GlobalSearchSideBySideTest, AFailedQueryIsReportedOnceAndLeftOutAsInTurn)
{
    OpenBank(TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db"));
    Module_Database::MainDatabase->Execute(QStringLiteral("DROP TABLE MultipleChoiceQuestions"));
    dialogs->dialogAnswers = {DialogButton::Action};
    const Found inTurn = Search(QStringLiteral("pressure"), 1);
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(inTurn.captions[MCQ], KindLabel(MCQ));
    EXPECT_EQ(inTurn.rows[MCQ], nullptr);
    EXPECT_GT(inTurn.rows[Concept]->RecordCount(), 0);
    dialogs->messageDialogs.clear();
    dialogs->dialogAnswers = {DialogButton::Action};
    ExpectSame(Search(QStringLiteral("pressure"), 4), inTurn);
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
}

// Without a theme the MCQ rows cannot be written. Side by side, where each kind is taken as soon
// as its query is read, the search still ends at the MCQs as in turn: the kinds before them kept
// with their rows, none after, the error at the caller.
TEST_F(GlobalSearchSideBySideTest, AnErrorEndsTheSearchAtItsKindAsInTurn)
{
    OpenBank(TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db"));
    const Found inTurn = Search(QStringLiteral("pressure"), 1);
    const auto theme = Module_Themes::CurrentTheme;
    for (const int threads : {1, 2, 4, 6}) {
        SCOPED_TRACE(threads);
        SetQueryThreadsForTests(threads);
        QStringList captions;
        // Every slot holds an older search's rows.
        RunSearch(QStringLiteral("%"), captions);
        Module_Themes::CurrentTheme.reset();
        EXPECT_THROW(RunSearch(QStringLiteral("pressure"), captions), NilObjectError);
        Module_Themes::CurrentTheme = theme;
        for (int kind = 0; kind < KindCount; ++kind) {
            SCOPED_TRACE(KindWord(kind).toStdString());
            ASSERT_EQ(mGlobalSearchRecordSet[kind] != nullptr, kind < MCQ);
            if (kind < MCQ) {
                EXPECT_EQ(mGlobalSearchRecordSet[kind]->Rows(), inTurn.rows[kind]->Rows());
            }
        }
    }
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
