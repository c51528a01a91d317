// The shipped question bank as the build writes it (tarnwick_qbank from data/qbank), and the
// builder's refusal of bad data.

#include "platform/EncryptedVFS.h"
#include "platform/Sqlite.h"
#include "search/Module_GlobalSearch.h"
#include "support/TarnwickTest.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace {

// Checks a finished SQLite question bank by querying it directly, then drives the builder program
// as a separate process to see what it writes and what it refuses. The bank tests share one
// read-only connection, opened before the first of them with the key taken from the edition file;
// tests that try other keys or attach a second schema work on a temporary copy instead. Many
// checks are rows of a local table that pairs a label with a counting query, so a new requirement
// is usually one more row. The builder tests judge a run by its exit code, its printed text and
// the files it leaves, and read successful builds back through the same small connection class.
const QString kBankFile = TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db");
// These paths are filled in during static initialisation, normally before main, so the folder
// functions they call cannot count on a QCoreApplication object existing yet.
const QString kEditionFile = TestBundleFolder() + QStringLiteral("/Edition.json");
const QString kDataDir = TestSourceFolder() + QStringLiteral("/data/qbank");
const QString kAttributionsFile = TestBundleFolder() + QStringLiteral("/Database/Attributions.db");
const QString kAttributionsDir = TestSourceFolder() + QStringLiteral("/data/attributions");

// Yields an empty key when the file cannot be opened, is not JSON or has no such text. Db::Open
// then takes the default VFS, so an encrypted bank fails to open instead of being tried with a
// made-up key.
QByteArray EditionKey()
{
    QFile file(kEditionFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("EncryptKey")).toString().toUtf8();
}

// A bare connection, so the bank is read exactly as SQLite hands it over.
class Db {
public:
    // Opens through the encrypting VFS with a key, or the default VFS without one; the result
    // code is that of the first read, since SQLite opens lazily.
    int Open(const QString& path, const QByteArray& key)
    {
        // A null name makes SQLite use its default VFS, which is how an empty key comes to mean a
        // plain file.
        const char* vfs = nullptr;
        if (!key.isEmpty()) {
            EncryptedVFS::Register();
            // The key is stored against the path before the connection exists, because the first
            // read below already needs it.
            EncryptedVFS::SetKey(path, key);
            vfs = EncryptedVFS::Name;
        }
        // SQLite normally hands back a handle even when opening fails, so mDb may be set on an
        // error and the destructor still has to close it. Call Open once per object, since a
        // second call would overwrite the first handle.
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &mDb, SQLITE_OPEN_READONLY, vfs);
        // Counting the schema forces the first page to be read. Without this a wrong key would go
        // unnoticed here and surface only in some later query.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(mDb, "SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        return rc;
    }
    ~Db() { sqlite3_close_v2(mDb); }

    // Runs one statement and returns its rows with SQLite's storage classes kept apart: integers
    // as 64-bit values, reals as doubles, NULL as an invalid QVariant. Tests compare these
    // variants directly, so a NULL differs from both 0 and an empty text.
    QList<QVariantList> Rows(const QString& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        QList<QVariantList> rows;
        // A statement that does not compile is recorded as a test failure as well as returning no
        // rows. Many tests expect an empty result, and without the recorded failure a misspelt
        // column name would look like success.
        if (sqlite3_prepare_v2(mDb, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(mDb);
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The type is asked for each value and not once per column, since SQLite lets rows
                // of one column hold different storage classes.
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: row << QVariant::fromValue(sqlite3_column_int64(stmt, i)); break;
                case SQLITE_FLOAT: row << sqlite3_column_double(stmt, i); break;
                case SQLITE_NULL: row << QVariant(); break;
                default: row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
                }
            }
            rows << row;
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    // First column of the first row. No rows gives an invalid QVariant, the same as a NULL in that
    // place.
    QVariant Value(const QString& sql) const
    {
        const auto rows = Rows(sql);
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }
    // Both a NULL and a missing row turn into 0 here, so use Rows or Value where that difference
    // matters.
    qint64 Count(const QString& sql) const { return Value(sql).toLongLong(); }

private:
    // Stays null until Open runs; closing a null handle does nothing, so an unopened Db can be
    // destroyed.
    sqlite3* mDb = nullptr;
};

// Opens the bank once for the whole suite rather than per test. Sharing is possible because the
// connection is read-only, so no test can change what the next one sees.
class QuestionBank : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Assigned before the assertion, so the pointer is valid even when opening fails.
        bank = std::make_unique<Db>();
        ASSERT_EQ(bank->Open(kBankFile, EditionKey()), SQLITE_OK) << "the built bank does not open with the edition key";
    }
    // Closes the connection when the last test of the suite is done, rather than leaving it to
    // static destruction at program exit.
    static void TearDownTestSuite() { bank.reset(); }
    static inline std::unique_ptr<Db> bank;
};

// Every table and column the program names, with the declared type that the content update
// and the user-data schema depend on (I integer, T text, R real); the first column is the key.
struct TableSpec {
    const char* table;
    const char* columns;
};
// Entries are separated by exactly one space and written Name:Letter. Where a list runs over
// several string pieces, each piece but the last must end in a space: without it "Reason:T" and
// "ImageBase64:T" would fuse into "Reason:TImageBase64:T", which parses as Reason of type T and
// leaves ImageBase64 unchecked.
const TableSpec kTables[] = {
    {"Categories", "Category_ID:I CategoryName:T CategoryShortName:T CategoryOrder:I"},
    {"Topics", "Topic_ID:I TopicName:T TopicShortName:T TopicOrder:I Category_fID:I"},
    {"Subtopics", "Subtopic_ID:I SubtopicName:T SubtopicOrder:I Topic_fID:I"},
    {"LearningObjectives", "LO_ID:I Code:T LearningObjective:T LinkResource1:T LinkResource2:T LinkResource3:T"},
    {"tblJoinSubtopicLO", "Join_ID:I LO_fID:I Subtopic_fID:I"},
    {"ShortAnswerQuestions",
     "SAQ_ID:I PaperQuestionNo:T Question:T PassRate:R Comment:T QuestionImage:T ImageBase64:T LinkModelAnswer1:T "
     "LinkModelAnswer2:T LinkModelAnswer3:T LinkModelAnswer4:T QuestionSupplement:T Archived:I"},
    {"tblJoinSubtopicSAQ", "Join_ID:I SAQ_fID:I Subtopic_fID:I"},
    {"USModelAnswers", "US_ID:I SAQ_fID:I AuthorNickname:T DateSubmitted:T PDFName:T TopicFolder:T"},
    {"USModelAnswerLinks", "USLink_ID:I SAQ_fID:I Title:T URL:T"},
    {"SAQKeywords", "Word:T Meaning:T"},
    {"MultipleChoiceQuestions",
     "MCQ_ID:I Paper_fID:T Question:T A_Option:T B_Option:T C_Option:T D_Option:T E_Option:T Answer:T Reason:T "
     "ImageBase64:T Subtopic_fID:I Archived:I"},
    {"Vivas", "Viva_ID:I Paper_fID:T DUZORVivaTopic:T OpeningQuestion:T Comment:T RARAImageBase64:T Subtopic_fID:I"},
    {"SubtopicKeywords", "Keyword_ID:I Regex:T Type:T Subtopic_fID:I"},
    {"ExamPapers",
     "Paper:T MCQPassMark:R SAQPassMark:R MCQPassRate:R SAQPassRate:R TotalCandidates:I InvitedToViva:I "
     "PassedOverall:I Comment:T"},
    {"MCQCountPerPaper", "MCQCountPerPaper_ID:I MCQCount:I Topic_fID:T Subtopic_fID:T"},
    {"ConceptGroups", "ConceptGroup_ID:I ConceptGroupTitle:T Topic_fID:I SortIndex:I"},
    {"Concepts",
     "Concept_ID:I ConceptTitle:T ConceptGroup_fID:I SortIndex:I TypeFlag:T ConceptQuestion:T ConceptContent1:T "
     "ConceptContent2:T ConceptContent3:T Diagram1Name:T Diagram2Name:T Diagram3Name:T Diagram1Base64:T "
     "Diagram2Base64:T Diagram3Base64:T"},
    {"tblJoinLOConcept", "Join_ID:I LO_fID:I Concept_fID:I"},
    {"CrypticClues", "Clue_ID:I Type:T Prompt:T Answer:T Concept_fID:I"},
    {"InspirationalQuotes", "Quote_ID:I Quote:T"},
    {"Event1", "Event1_ID:I StudyTopic:T Category:I Duration:I HoursRequired:I SortIndex:I Offset:I StartDate_ID:I"},
    {"Calendar", "Date_ID:I FirstDayOfWeek_ID:I SQLDate:T"},
    {"ContributorGroups", "ContributorGroup_ID:I GroupTitle:T SortIndex:I"},
    {"Contributors",
     "Contributor_ID:I ContributorGroup_fID:I ContributorTitle:T Content:T Image1Base64:T Image2Base64:T "
     "Image3Base64:T Image4Base64:T Image5Base64:T SortIndex:I"},
    {"Globals",
     "Globals_ID:I ProgramMajorVersion:I ProgramMinorVersion:I ProgramBugVersion:I CurriculumVersion:T "
     "WrittenExamSQLDate:T StudyPlanStartSQLDate:T StudyPlanTotalHours:I StudyPlanDaysOfStudy:I StudyPlanSet:I "
     "LatestNewRecordPackage_fID:I LatestEditedRecordPackage_fID:I LatestUSModelAnswerLink_fID:I "
     "LatestUSMCQUpdate_fID:I"},
};

// Compares what SQLite reports for each table with the list above. The check runs one way: a
// column in the bank that the list lacks is not reported, so a new column that the program reads
// has to be added to kTables by hand.
TEST_F(QuestionBank, DeclaresEveryTableAndColumnWithItsTypeAndKey)
{
    const QMap<QChar, QString> typeNames = {{QLatin1Char('I'), QStringLiteral("INTEGER")},
                                            {QLatin1Char('T'), QStringLiteral("TEXT")},
                                            {QLatin1Char('R'), QStringLiteral("REAL")}};
    for (const TableSpec& spec : kTables) {
        SCOPED_TRACE(spec.table);
        QMap<QString, QPair<QString, qint64>> declared; // column -> (type, pk flag)
        // The declared type comes back as the schema spelled it, so it is upper-cased before
        // comparing. Column names are compared with their case, unlike in SQL itself.
        for (const QVariantList& row : bank->Rows(QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1')").arg(QLatin1String(spec.table))))
            declared[row[0].toString()] = {row[1].toString().toUpper(), row[2].toLongLong()};
        ASSERT_FALSE(declared.isEmpty()) << "missing table";

        const QStringList columns = QString::fromLatin1(spec.columns).split(QLatin1Char(' '));
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // For "PassRate:R" the part before the colon is the name and the last character, R,
            // selects REAL.
            const QString name = columns[i].section(QLatin1Char(':'), 0, 0);
            SCOPED_TRACE(name.toStdString());
            // Stops before the lookups below, because operator[] on a missing name would insert an
            // empty entry and report a confusing type mismatch.
            ASSERT_TRUE(declared.contains(name)) << "missing column";
            EXPECT_EQ(declared[name].first, typeNames[columns[i].back()]);
            // The pk value is the column's position within the primary key, counted from 1, and 0
            // for other columns. A second key column would report 2 and fail here.
            EXPECT_EQ(declared[name].second, i == 0 ? 1 : 0) << "only the first column is the key";
        }
    }
}

// Integer links are declared, so foreign_key_check proves them; the text paper links are not.
TEST_F(QuestionBank, EveryLinkNamesAnExistingRow)
{
    // Returns one row per broken link, so an empty result means that all declared links hold. A
    // NULL link is not a violation, which is why the loop below also demands that each link is
    // used.
    EXPECT_TRUE(bank->Rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());

    struct Link {
        const char* table;
        const char* column;
        const char* target; // a query listing the keys the column may hold
    };
    // The column may be any SQL expression. The last entry takes the first five characters of a
    // question number, which for one beginning "2013C" is the paper's own key.
    const Link links[] = {
        {"Topics", "Category_fID", "SELECT Category_ID FROM Categories"},
        {"Subtopics", "Topic_fID", "SELECT Topic_ID FROM Topics"},
        {"tblJoinSubtopicLO", "LO_fID", "SELECT LO_ID FROM LearningObjectives"},
        {"tblJoinSubtopicLO", "Subtopic_fID", "SELECT Subtopic_ID FROM Subtopics"},
        {"tblJoinSubtopicSAQ", "SAQ_fID", "SELECT SAQ_ID FROM ShortAnswerQuestions"},
        {"tblJoinSubtopicSAQ", "Subtopic_fID", "SELECT Subtopic_ID FROM Subtopics"},
        {"USModelAnswers", "SAQ_fID", "SELECT SAQ_ID FROM ShortAnswerQuestions"},
        {"USModelAnswerLinks", "SAQ_fID", "SELECT SAQ_ID FROM ShortAnswerQuestions"},
        {"MultipleChoiceQuestions", "Subtopic_fID", "SELECT Subtopic_ID FROM Subtopics"},
        {"MultipleChoiceQuestions", "Paper_fID", "SELECT Paper FROM ExamPapers"},
        {"Vivas", "Subtopic_fID", "SELECT Subtopic_ID FROM Subtopics"},
        {"Vivas", "Paper_fID", "SELECT Paper FROM ExamPapers"},
        {"SubtopicKeywords", "Subtopic_fID", "SELECT Subtopic_ID FROM Subtopics"},
        {"ConceptGroups", "Topic_fID", "SELECT Topic_ID FROM Topics"},
        {"Concepts", "ConceptGroup_fID", "SELECT ConceptGroup_ID FROM ConceptGroups"},
        {"tblJoinLOConcept", "LO_fID", "SELECT LO_ID FROM LearningObjectives"},
        {"tblJoinLOConcept", "Concept_fID", "SELECT Concept_ID FROM Concepts"},
        {"CrypticClues", "Concept_fID", "SELECT Concept_ID FROM Concepts"},
        {"Contributors", "ContributorGroup_fID", "SELECT ContributorGroup_ID FROM ContributorGroups"},
        {"ShortAnswerQuestions", "substr(PaperQuestionNo, 1, 5)", "SELECT Paper FROM ExamPapers"},
    };
    for (const Link& link : links) {
        SCOPED_TRACE(std::string(link.table) + "." + link.column);
        // Leaves out rows whose link is NULL or empty, since those mean no link. Integers pass the
        // comparison with '' because SQLite never treats a number as equal to a text.
        const QString used = QStringLiteral("FROM %1 WHERE IFNULL(%2, '') <> ''").arg(QLatin1String(link.table), QLatin1String(link.column));
        // Without a row that uses the link, the next check would pass while proving nothing.
        EXPECT_GT(bank->Count(QStringLiteral("SELECT COUNT(*) ") + used), 0) << "no row uses the link";
        // NOT IN is never true once its list contains a NULL, so this count relies on the target
        // keys being non-null. EveryOwnKeyIsTheDeclaredPrimaryKey checks that for the bank's own
        // tables.
        EXPECT_EQ(bank->Count(QStringLiteral("SELECT COUNT(*) %1 AND %2 NOT IN (%3)")
                                  .arg(used, QLatin1String(link.column), QLatin1String(link.target))), 0);
    }

    // The practice-paper blueprint holds one key or a comma-separated list.
    for (const QVariantList& row : bank->Rows(QStringLiteral("SELECT Topic_fID, Subtopic_fID FROM MCQCountPerPaper"))) {
        // Topics win when both columns are filled; the subtopic list is read only when the topic
        // column is NULL or empty.
        const bool byTopic = !row[0].toString().isEmpty();
        const QString keys = byTopic ? row[0].toString() : row[1].toString();
        SCOPED_TRACE(keys.toStdString());
        ASSERT_FALSE(keys.isEmpty());
        // A value of "2,20" is looked up as 2 and then as 20, each of which must name one row. A
        // piece that is not a number converts to 0 and is looked up as key 0.
        for (const QString& key : keys.split(QLatin1Char(','))) {
            const QString query = byTopic ? QStringLiteral("SELECT COUNT(*) FROM Topics WHERE Topic_ID = %1")
                                          : QStringLiteral("SELECT COUNT(*) FROM Subtopics WHERE Subtopic_ID = %1");
            EXPECT_EQ(bank->Count(query.arg(key.toLongLong())), 1) << key.toStdString();
        }
    }
}

// Recomputes both day keys of each row from its date text. As the keys are distinct and each
// follows from its date, the exact row count and the two end dates together show that no day is
// missing or repeated.
TEST_F(QuestionBank, CalendarDayKeysAreDaysSince1904FromTheCalendarDate)
{
    const QDate epoch(1904, 1, 1);
    const QDate first(2010, 1, 1);
    const QDate last(2040, 12, 31);
    const auto rows = bank->Rows(QStringLiteral("SELECT Date_ID, FirstDayOfWeek_ID, SQLDate FROM Calendar ORDER BY Date_ID"));
    // Both ends are included, hence the extra 1: 31 years with 8 leap days make 11323 rows,
    // matching the keys 38717 to 50039.
    ASSERT_EQ(rows.size(), first.daysTo(last) + 1);
    EXPECT_EQ(rows.first()[2].toString(), first.toString(Qt::ISODate));
    EXPECT_EQ(rows.last()[2].toString(), last.toString(Qt::ISODate));
    for (const QVariantList& row : rows) {
        const QDate date = QDate::fromString(row[2].toString(), Qt::ISODate);
        // Asserts inside this loop end the test at the first bad row; a shifted calendar would
        // otherwise print thousands of failures.
        ASSERT_TRUE(date.isValid()) << row[2].toString().toStdString();
        ASSERT_EQ(row[0].toLongLong(), epoch.daysTo(date)) << row[2].toString().toStdString();
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so adding 1 minus it steps back to
        // Monday. Sunday 2023-09-10 moves back 6 days, from key 43717 to 43711. Friday 2010-01-01
        // moves back to 38713, which lies before the first row, so a week key need not name a row
        // of this table.
        ASSERT_EQ(row[1].toLongLong(), epoch.daysTo(date.addDays(1 - date.dayOfWeek()))) << row[2].toString().toStdString();
    }

    // Fixed points, including days on which clocks change in Europe and in Australia.
    struct Day {
        const char* date;
        qint64 key;
        qint64 monday;
    };
    // Written out as numbers so that they do not depend on the QDate arithmetic above. Keys worked
    // out from local time in seconds could slip by a day around a clock change, which these dates
    // would show.
    const Day days[] = {
        {"2010-01-01", 38717, 38713}, {"2023-09-04", 43711, 43711}, {"2023-09-05", 43712, 43711},
        {"2023-09-10", 43717, 43711}, {"2024-02-29", 43889, 43886}, {"2024-03-31", 43920, 43914},
        {"2024-10-06", 44109, 44103}, {"2024-10-27", 44130, 44124}, {"2040-12-31", 50039, 50039},
    };
    for (const Day& day : days) {
        SCOPED_TRACE(day.date);
        const auto row = bank->Rows(QStringLiteral("SELECT Date_ID, FirstDayOfWeek_ID FROM Calendar WHERE SQLDate = '%1'")
                                        .arg(QLatin1String(day.date)));
        // Guards the indexing below as well as checking that the date occurs once.
        ASSERT_EQ(row.size(), 1);
        EXPECT_EQ(row[0][0].toLongLong(), day.key);
        EXPECT_EQ(row[0][1].toLongLong(), day.monday);
    }
}

// Runs each counting query for each topic, so an addition to the Topics table fails here until it
// has content of all the listed kinds.
TEST_F(QuestionBank, EveryTopicHasSubtopicsObjectivesAndQuestionsOfEachKind)
{
    struct Kind {
        const char* what;
        const char* count; // of one topic, bound as %1
    };
    // Objectives, SAQs, MCQs, vivas and keyword patterns reach a topic through their subtopic,
    // while concepts and clues reach it through a concept group. The study-plan entry is matched
    // by the topic's name and not by a key, so renaming a topic means renaming its Event1 entry
    // too.
    const Kind kinds[] = {
        {"subtopics", "SELECT COUNT(*) FROM Subtopics WHERE Topic_fID = %1"},
        {"learning objectives",
         "SELECT COUNT(*) FROM tblJoinSubtopicLO INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID WHERE Topic_fID = %1"},
        {"SAQs",
         "SELECT COUNT(*) FROM tblJoinSubtopicSAQ INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID WHERE Topic_fID = %1"},
        {"MCQs",
         "SELECT COUNT(*) FROM MultipleChoiceQuestions INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID WHERE Topic_fID = %1"},
        {"vivas", "SELECT COUNT(*) FROM Vivas INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID WHERE Topic_fID = %1"},
        {"study-note concepts",
         "SELECT COUNT(*) FROM Concepts INNER JOIN ConceptGroups ON ConceptGroup_fID = ConceptGroup_ID WHERE Topic_fID = %1"},
        {"study-note definitions",
         "SELECT COUNT(*) FROM Concepts INNER JOIN ConceptGroups ON ConceptGroup_fID = ConceptGroup_ID WHERE Topic_fID = %1 "
         "AND TypeFlag IN ('Definition', 'Equation', 'Law')"},
        {"cryptic clues",
         "SELECT COUNT(*) FROM CrypticClues INNER JOIN Concepts ON CrypticClues.Concept_fID = Concept_ID "
         "INNER JOIN ConceptGroups ON ConceptGroup_fID = ConceptGroup_ID WHERE Topic_fID = %1"},
        {"objectives with related concepts",
         "SELECT COUNT(*) FROM tblJoinLOConcept INNER JOIN tblJoinSubtopicLO USING (LO_fID) "
         "INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID WHERE Topic_fID = %1"},
        {"keyword patterns",
         "SELECT COUNT(*) FROM SubtopicKeywords INNER JOIN Subtopics ON Subtopic_fID = Subtopic_ID WHERE Topic_fID = %1"},
        {"a study-plan entry", "SELECT COUNT(*) FROM Event1 INNER JOIN Topics ON StudyTopic = TopicName WHERE Topic_ID = %1"},
    };
    const auto topics = bank->Rows(QStringLiteral("SELECT Topic_ID FROM Topics"));
    // A lower bound before the loop, so that an empty Topics table cannot pass by having nothing
    // to check.
    ASSERT_GE(topics.size(), 35);
    for (const QVariantList& topic : topics)
        for (const Kind& kind : kinds)
            EXPECT_GT(bank->Count(QString::fromLatin1(kind.count).arg(topic[0].toLongLong())), 0)
                << "topic " << topic[0].toLongLong() << " has no " << kind.what;
}

TEST_F(QuestionBank, HasFourCategoriesAndTheEditionsDefaultTopicsInThem)
{
    // Four keys within 1 to 4 and, in the next check, four rows in total: together they leave
    // exactly the keys 1, 2, 3 and 4.
    EXPECT_EQ(bank->Count(QStringLiteral("SELECT COUNT(*) FROM Categories WHERE Category_ID BETWEEN 1 AND 4")), 4);
    EXPECT_EQ(bank->Count(QStringLiteral("SELECT COUNT(*) FROM Categories")), 4);
    // Pairs of category and topic, in that order. The query takes them the other way round, topic
    // first, so the two arg calls must keep their order.
    const int defaults[][2] = {{1, 2}, {2, 20}, {3, 33}};
    for (const auto& [category, topic] : defaults)
        EXPECT_EQ(bank->Count(QStringLiteral("SELECT COUNT(*) FROM Topics WHERE Topic_ID = %1 AND Category_fID = %2").arg(topic).arg(category)), 1)
            << "topic " << topic << " in category " << category;
}

// A fresh copy must count as older than any running program, so that start-up takes it,
// writes its own version and realigns the user data.
TEST_F(QuestionBank, GlobalsIsOneRowThatEveryProgramAcceptsAsOlder)
{
    // The checks below address these columns by position: 0 to 6 are the version numbers and
    // package counters, 7 and 8 the dates, 9 to 11 the study plan, 12 the curriculum version.
    // Append new columns at the end, or the numbers below shift.
    const auto rows = bank->Rows(QStringLiteral(
        "SELECT ProgramMajorVersion, ProgramMinorVersion, ProgramBugVersion, LatestNewRecordPackage_fID, "
        "LatestEditedRecordPackage_fID, LatestUSModelAnswerLink_fID, LatestUSMCQUpdate_fID, WrittenExamSQLDate, "
        "StudyPlanStartSQLDate, StudyPlanTotalHours, StudyPlanDaysOfStudy, StudyPlanSet, CurriculumVersion FROM Globals"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& globals = rows.first();
    // Compares type as well as value, so a NULL in one of these columns fails even though it would
    // convert to 0.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(globals[i], QVariant::fromValue(qint64(0))) << "column " << i;
    const QDate exam = QDate::fromString(globals[7].toString(), Qt::ISODate);
    ASSERT_TRUE(exam.isValid());
    // No start date: a shipped one lies in the past of a new user soon enough.
    EXPECT_EQ(globals[8], QVariant(QString()));
    EXPECT_GT(globals[9].toLongLong(), 0);
    EXPECT_GT(globals[10].toLongLong(), 0);
    EXPECT_EQ(globals[11].toLongLong(), 0) << "a new user's plan starts unset";
    EXPECT_FALSE(globals[12].toString().isEmpty());
}

// Every table names its own key as its one PRIMARY KEY column, first in the table: the content
// update finds keys by that flag. Columns named like keys (..._ID) are that key, except the
// listed day-key columns, which point at days rather than naming their own row.
// The bank's own tables: not the search index's virtual table and the tables SQLite keeps
// for it.
const char* const kOwnTables = "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' AND name NOT LIKE 'sqlite%'";

TEST_F(QuestionBank, EveryOwnKeyIsTheDeclaredPrimaryKey)
{
    // Both end in _ID without being their table's own key, so the naming check below has to pass
    // over them.
    const QStringList dayKeys = {QStringLiteral("Calendar.FirstDayOfWeek_ID"), QStringLiteral("Event1.StartDate_ID")};
    const auto tables = bank->Rows(QString::fromUtf8(kOwnTables));
    // 25 is the number of entries in kTables. The bound also keeps the loop from passing on an
    // empty list of tables.
    ASSERT_GE(tables.size(), 25);
    for (const QVariantList& table : tables) {
        const QString name = table[0].toString();
        SCOPED_TRACE(name.toStdString());
        const auto columns = bank->Rows(QStringLiteral("SELECT name, pk, cid FROM pragma_table_info('%1')").arg(name));
        int keys = 0;
        for (const QVariantList& column : columns) {
            const QString columnName = column[0].toString();
            // Any positive pk value marks a key column, whatever its place in the key.
            const bool isKey = column[1].toLongLong() > 0;
            keys += isKey ? 1 : 0;
            if (isKey) {
                // cid counts columns from 0, so 0 is the first column of the table.
                EXPECT_EQ(column[2].toLongLong(), 0) << columnName.toStdString() << " is the key but not the first column";
            }
            // Link columns end in _fID, whose last three characters are fID, so this suffix test
            // does not catch them. Their declarations are checked by the next test.
            if (columnName.endsWith(QLatin1String("_ID")) && !dayKeys.contains(name + u'.' + columnName)) {
                EXPECT_TRUE(isKey) << columnName.toStdString() << " looks like the table's own key but is not declared so";
            }
        }
        // Fails for a table without a declared key and also for one whose key spans several
        // columns.
        EXPECT_EQ(keys, 1);
        const QString key = bank->Value(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk > 0").arg(name)).toString();
        // SQLite accepts NULL in a primary key that is not an INTEGER one unless the column also
        // says NOT NULL, so text keys such as ExamPapers.Paper need this count.
        EXPECT_EQ(bank->Count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" IS NULL").arg(name, key)), 0);
    }
}

// Any column ending in _fID is a link: declared, so foreign_key_check proves it, or one of the
// text links checked by EveryLinkNamesAnExistingRow. Globals' counters name update packages
// of the server, not rows of the bank.
TEST_F(QuestionBank, EveryLinkColumnIsDeclaredOrCheckedByName)
{
    // These hold text: a paper's key or a comma-separated list. A foreign key could not describe
    // the lists, so a new column of this sort needs an entry here and a check in the other test.
    const QStringList checkedByName = {QStringLiteral("MultipleChoiceQuestions.Paper_fID"), QStringLiteral("Vivas.Paper_fID"),
                                       QStringLiteral("MCQCountPerPaper.Topic_fID"), QStringLiteral("MCQCountPerPaper.Subtopic_fID")};
    int links = 0;
    for (const QVariantList& table : bank->Rows(QStringLiteral(
             "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND name <> 'Globals'"))) {
        const QString name = table[0].toString();
        // An underscore matches any character in LIKE, so it is escaped to stand for itself. The
        // doubled backslashes are C++ spelling for single ones in the SQL.
        for (const QVariantList& column : bank->Rows(QStringLiteral(
                 "SELECT name FROM pragma_table_info('%1') WHERE name LIKE '%\\_fID' ESCAPE '\\'").arg(name))) {
            const QString columnName = column[0].toString();
            ++links;
            // "from" is a keyword in SQL and has to be quoted to name the column. Exactly one
            // declaration per link column is expected, so a column declared twice counts as
            // undeclared.
            const bool declared = bank->Count(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_list('%1') WHERE \"from\" = '%2'")
                                                  .arg(name, columnName)) == 1;
            EXPECT_TRUE(declared || checkedByName.contains(name + u'.' + columnName)) << (name + u'.' + columnName).toStdString();
        }
    }
    // kTables names 21 such columns outside Globals, so a total far below that means the name
    // pattern has stopped matching, and the loop has proved little.
    EXPECT_GE(links, 20);
    EXPECT_TRUE(bank->Rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
}

// The full bank, not a sample: enough of each kind for every list, filter and practice paper.
TEST_F(QuestionBank, HoldsTheFullBank)
{
    struct Least {
        const char* what;
        const char* count;
        qint64 least;
    };
    // Each figure is a lower bound, so adding content never breaks the test but removing much of
    // it does. The entry for the papers 2001A and 2024B asks for both ends of the range, not for
    // what lies between. The code families are the first two characters of the objective codes, AR
    // for "AR 1.1".
    const Least counts[] = {
        {"topics", "SELECT COUNT(*) FROM Topics", 35},
        {"subtopics", "SELECT COUNT(*) FROM Subtopics", 120},
        {"learning objectives", "SELECT COUNT(*) FROM LearningObjectives", 400},
        {"code families", "SELECT COUNT(DISTINCT substr(Code, 1, 2)) FROM LearningObjectives", 5},
        {"exam papers", "SELECT COUNT(*) FROM ExamPapers", 45},
        {"papers 2001A to 2024B", "SELECT COUNT(*) FROM ExamPapers WHERE Paper IN ('2001A', '2024B')", 2},
        {"SAQs", "SELECT COUNT(*) FROM ShortAnswerQuestions", 350},
        {"unpublished pass rates", "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE PassRate = -1", 20},
        {"examiners' comments", "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE Comment <> ''", 100},
        {"MCQs", "SELECT COUNT(*) FROM MultipleChoiceQuestions", 700},
        {"MCQs with answer and reason", "SELECT COUNT(*) FROM MultipleChoiceQuestions WHERE Answer <> '' AND Reason <> ''", 600},
        {"vivas", "SELECT COUNT(*) FROM Vivas", 150},
        {"study-note topics", "SELECT COUNT(DISTINCT Topic_fID) FROM ConceptGroups", 35},
        {"concept diagrams", "SELECT COUNT(*) FROM Concepts WHERE Diagram1Base64 <> ''", 10},
        {"quotes", "SELECT COUNT(*) FROM InspirationalQuotes", 50},
        {"keyword patterns", "SELECT COUNT(*) FROM SubtopicKeywords", 100},
    };
    for (const Least& least : counts)
        EXPECT_GE(bank->Count(QString::fromUtf8(least.count)), least.least) << least.what;

    // A definition's title stands in another concept's text, so study notes can link to it.
    EXPECT_GT(bank->Count(QStringLiteral(
                  "SELECT COUNT(*) FROM Concepts d JOIN Concepts c ON c.Concept_ID <> d.Concept_ID AND d.TypeFlag IN ('Definition', 'Equation', 'Law') "
                  "AND instr(c.ConceptContent1 || c.ConceptContent2 || c.ConceptContent3, d.ConceptTitle) > 0")), 50);

    // The study-plan template shares the plan's hours and days exactly.
    const auto totals = bank->Rows(QStringLiteral(
        "SELECT SUM(HoursRequired), SUM(Duration), (SELECT StudyPlanTotalHours FROM Globals), "
        "(SELECT StudyPlanDaysOfStudy FROM Globals) FROM Event1"));
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0][0], totals[0][2]);
    EXPECT_EQ(totals[0][1], totals[0][3]);
}

// The starter bank carries every shape that pages and their edge cases read.
TEST_F(QuestionBank, HoldsTheShapesThePagesRelyOn)
{
    struct Shape {
        const char* what;
        const char* count;
    };
    // Each query passes when its result is above 0. Where more than one match is needed the
    // surplus is subtracted: four distinct clue types give 4 - 3 = 1 and pass, three give 0 and
    // fail. The paired joins compare keys with < so that a row never matches itself and each pair
    // counts once. Archived counts by being non-null, so the value 0 is archived as well.
    const Shape shapes[] = {
        {"papers before the current syllabus", "SELECT COUNT(*) FROM ExamPapers WHERE Paper < '2013A'"},
        {"papers of the current syllabus", "SELECT COUNT(*) FROM ExamPapers WHERE Paper > '2013C'"},
        {"the papers 2013A and 2013C", "SELECT COUNT(*) - 1 FROM ExamPapers WHERE Paper IN ('2013A', '2013C')"},
        {"a paper without viva figures", "SELECT COUNT(*) FROM ExamPapers WHERE InvitedToViva = 0 AND PassedOverall = 0"},
        {"a paper whose figures are not published", "SELECT COUNT(*) FROM ExamPapers WHERE SAQPassRate = -1 AND TotalCandidates IS NULL"},
        {"SAQs on 2013C", "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE PaperQuestionNo LIKE '2013C%'"},
        {"unpublished pass rates", "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE PassRate = -1"},
        {"published pass rates", "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE PassRate BETWEEN 0 AND 1"},
        {"an SAQ archived with the value 0", "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE Archived = 0"},
        {"examiners' comments with a learning-outcome list",
         "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE Comment LIKE 'Learning outcome(s)' || char(10) || '•%'"},
        {"SAQs sharing a model-answer link",
         "SELECT COUNT(*) FROM ShortAnswerQuestions a JOIN ShortAnswerQuestions b ON a.SAQ_ID < b.SAQ_ID "
         "AND a.LinkModelAnswer1 <> '' AND a.LinkModelAnswer1 = b.LinkModelAnswer1"},
        {"SAQs sharing a submitted model answer",
         "SELECT COUNT(*) FROM USModelAnswers a JOIN USModelAnswers b ON a.US_ID < b.US_ID AND a.SAQ_fID <> b.SAQ_fID "
         "AND a.TopicFolder = b.TopicFolder AND a.PDFName = b.PDFName"},
        {"an SAQ in two topics",
         "SELECT COUNT(*) FROM (SELECT SAQ_fID FROM tblJoinSubtopicSAQ JOIN Subtopics ON Subtopic_fID = Subtopic_ID "
         "GROUP BY SAQ_fID HAVING COUNT(DISTINCT Topic_fID) > 1)"},
        {"an SAQ picture", "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE QuestionImage <> ''"},
        {"a question supplement", "SELECT COUNT(*) FROM ShortAnswerQuestions WHERE QuestionSupplement <> ''"},
        {"MCQs without an answer", "SELECT COUNT(*) FROM MultipleChoiceQuestions WHERE IFNULL(Answer, '') = ''"},
        {"MCQs with an answer but no reason",
         "SELECT COUNT(*) FROM MultipleChoiceQuestions WHERE Answer <> '' AND IFNULL(Reason, '') = ''"},
        {"MCQs from no paper", "SELECT COUNT(*) FROM MultipleChoiceQuestions WHERE IFNULL(Paper_fID, '') = ''"},
        {"an archived MCQ", "SELECT COUNT(*) FROM MultipleChoiceQuestions WHERE Archived IS NOT NULL"},
        {"an MCQ picture", "SELECT COUNT(*) FROM MultipleChoiceQuestions WHERE ImageBase64 <> ''"},
        {"a viva without an opening question", "SELECT COUNT(*) FROM Vivas WHERE OpeningQuestion = ''"},
        {"a viva picture", "SELECT COUNT(*) FROM Vivas WHERE RARAImageBase64 <> ''"},
        {"keywords of both kinds", "SELECT COUNT(DISTINCT Type) - 1 FROM SubtopicKeywords"},
        {"study notes of two topics", "SELECT COUNT(DISTINCT Topic_fID) - 1 FROM ConceptGroups"},
        {"definitions, equations, laws and diagrams",
         "SELECT COUNT(DISTINCT TypeFlag) - 3 FROM Concepts WHERE TypeFlag IN ('Definition', 'Equation', 'Law', 'Diagram')"},
        {"concept diagrams", "SELECT COUNT(*) FROM Concepts WHERE Diagram1Base64 <> ''"},
        {"related concepts of objectives", "SELECT COUNT(*) FROM tblJoinLOConcept"},
        {"cryptic clues of all four kinds", "SELECT COUNT(DISTINCT lower(Type)) - 3 FROM CrypticClues"},
        {"quotes", "SELECT COUNT(*) FROM InspirationalQuotes"},
        {"a study-plan template", "SELECT COUNT(*) FROM Event1 WHERE Duration > 0 AND HoursRequired > 0"},
        {"SAQ keywords", "SELECT COUNT(*) FROM SAQKeywords"},
        {"a contributor picture token", "SELECT COUNT(*) FROM Contributors WHERE Content LIKE '%{{img1}}%' AND Image1Base64 <> ''"},
        {"a practice-paper blueprint", "SELECT COUNT(*) FROM MCQCountPerPaper"},
    };
    // Decoded as UTF-8 because the query for learning-outcome lists contains a bullet character
    // outside ASCII.
    for (const Shape& shape : shapes)
        EXPECT_GT(bank->Count(QString::fromUtf8(shape.count)), 0) << shape.what;
    // The list pages offer all five options: each is a real choice, never a filler "?".
    EXPECT_EQ(bank->Count(QStringLiteral("SELECT COUNT(*) FROM MultipleChoiceQuestions WHERE '?' IN "
                                         "(TRIM(A_Option), TRIM(B_Option), TRIM(C_Option), TRIM(D_Option), TRIM(E_Option)) "
                                         "OR '' IN (IFNULL(A_Option, ''), IFNULL(B_Option, ''), IFNULL(C_Option, ''), "
                                         "IFNULL(D_Option, ''), IFNULL(E_Option, ''))")),
              0);
}

// Pictures are stored bare (diagrams, clue prompts, contributor images) or inside an <img>
// fragment whose width and data stand in single quotes, as the printed papers parse them.
TEST_F(QuestionBank, EveryPictureDecodes)
{
    // Each query yields the base64 text itself. A clue of the diagram type keeps its picture in
    // Prompt, where other clues are not read as pictures, hence the filter on the type.
    const char* const bare[] = {
        "SELECT Diagram1Base64 FROM Concepts WHERE Diagram1Base64 <> ''",
        "SELECT Diagram2Base64 FROM Concepts WHERE Diagram2Base64 <> ''",
        "SELECT Diagram3Base64 FROM Concepts WHERE Diagram3Base64 <> ''",
        "SELECT Prompt FROM CrypticClues WHERE lower(Type) = 'diagram'",
        "SELECT Image1Base64 FROM Contributors WHERE Image1Base64 <> ''",
    };
    // These columns hold an HTML fragment, so the base64 text has to be cut out before it can be
    // decoded.
    const char* const fragments[] = {
        "SELECT QuestionImage FROM ShortAnswerQuestions WHERE QuestionImage <> ''",
        "SELECT ImageBase64 FROM ShortAnswerQuestions WHERE ImageBase64 <> ''",
        "SELECT ImageBase64 FROM MultipleChoiceQuestions WHERE ImageBase64 <> ''",
        "SELECT RARAImageBase64 FROM Vivas WHERE RARAImageBase64 <> ''",
    };
    // fromBase64 skips characters outside its alphabet instead of reporting them, so the real test
    // is whether an image decoder accepts the resulting bytes. Empty input gives a null image and
    // counts as a failure.
    auto decodes = [](const QString& base64) {
        return !QImage::fromData(QByteArray::fromBase64(base64.toLatin1())).isNull();
    };
    // Counts pictures over both loops, so that the test cannot pass by finding none.
    int seen = 0;
    for (const char* sql : bare)
        for (const QVariantList& row : bank->Rows(QString::fromLatin1(sql))) {
            ++seen;
            EXPECT_TRUE(decodes(row[0].toString())) << sql;
        }
    // For a fragment that starts <img width='300' this captures 300. A missing width, or one in
    // double quotes, captures nothing, which converts to 0 and fails the check below.
    static const QRegularExpression width(QStringLiteral("^<img .*width='(\\d+)'"));
    // Takes everything after "base64," up to the next single quote. Without a match the capture is
    // empty and the decoding check fails.
    static const QRegularExpression data(QStringLiteral("base64,([^']+)'"));
    for (const char* sql : fragments)
        for (const QVariantList& row : bank->Rows(QString::fromLatin1(sql))) {
            ++seen;
            const QString fragment = row[0].toString();
            EXPECT_GT(width.match(fragment).captured(1).toInt(), 0) << sql;
            EXPECT_TRUE(decodes(data.match(fragment).captured(1))) << sql;
        }
    EXPECT_GE(seen, 9);
}

// The study notes lead from topic to topic: every link to a concept names one of another
// topic. The diagram clues come wide, tall and square, as the clue card has to show them.
TEST_F(QuestionBank, StudyNoteLinksLeadIntoOtherTopicsAndDiagramCluesComeInEveryShape)
{
    // Expects exactly this order of attributes, one space between them and single quotes. Links
    // written in another form are not seen, so a change to the markup of the notes has to be made
    // here too.
    static const QRegularExpression link(QStringLiteral("class='gotosection' data-conceptid='(\\d+)'"));
    int links = 0;
    QSet<qint64> topicsLinking;
    // Reads the three content columns as one text beside the topic that the concept belongs to, so
    // that the source topic is at hand for each link found.
    for (const QVariantList& row : bank->Rows(QStringLiteral(
             "SELECT g.Topic_fID, c.ConceptContent1 || c.ConceptContent2 || c.ConceptContent3 FROM Concepts c "
             "JOIN ConceptGroups g ON c.ConceptGroup_fID = g.ConceptGroup_ID"))) {
        // One text can hold several links, so all matches are visited and not just the first.
        for (auto found = link.globalMatch(row[1].toString()); found.hasNext();) {
            const qint64 target = found.next().captured(1).toLongLong();
            ++links;
            topicsLinking.insert(row[0].toLongLong());
            // Looks up the topic of the linked concept through its group, the same path that gave
            // the source topic above.
            const auto topic = bank->Rows(QStringLiteral("SELECT g.Topic_fID FROM Concepts c JOIN ConceptGroups g "
                                                         "ON c.ConceptGroup_fID = g.ConceptGroup_ID WHERE c.Concept_ID = %1").arg(target));
            // No row means that the link names a concept that does not exist; stopping here also
            // guards the indexing below.
            ASSERT_EQ(topic.size(), 1) << target;
            EXPECT_NE(topic[0][0].toLongLong(), row[0].toLongLong()) << target;
        }
    }
    // Counts the distinct topics that links start from, so many links within one topic's notes do
    // not satisfy it.
    EXPECT_GE(topicsLinking.size(), 10);
    EXPECT_GE(links, topicsLinking.size());

    QSet<QString> shapes;
    for (const QVariantList& row : bank->Rows(QStringLiteral("SELECT Prompt FROM CrypticClues WHERE lower(Type) = 'diagram'"))) {
        const QImage picture = QImage::fromData(QByteArray::fromBase64(row[0].toString().toLatin1()));
        // A prompt that does not decode has size 0 by 0 and would pass as square;
        // EveryPictureDecodes is the test that reports such a picture.
        shapes.insert(picture.width() > picture.height() ? QStringLiteral("wide")
                      : picture.width() < picture.height() ? QStringLiteral("tall") : QStringLiteral("square"));
    }
    // Set equality asks for all three shapes, and the order in which the clues are read does not
    // matter.
    EXPECT_EQ(shapes, (QSet<QString>{QStringLiteral("wide"), QStringLiteral("tall"), QStringLiteral("square")}));
}

// On a copy, so that the keys tried here never touch the suite's own connection; the copy
// also shows that the key does not depend on the file's name.
TEST_F(QuestionBank, OpensOnlyWithTheEditionKey)
{
    const QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(QFile::copy(kBankFile, copy));
    const QByteArray key = EditionKey();
    QByteArray wrong = key;
    // Swaps the first character for a different one whatever it was, so the wrong key has the
    // right length and differs in one place only.
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    struct Attempt {
        const char* what;
        QByteArray key;
    };
    const Attempt attempts[] = {{"another key", wrong}, {"no key, as a plain file", QByteArray()}};
    // The connection lives inside the loop so that it is closed before the next attempt opens the
    // same path.
    for (const Attempt& attempt : attempts) {
        Db db;
        EXPECT_EQ(db.Open(copy, attempt.key), SQLITE_NOTADB) << attempt.what;
    }
    Db right;
    // Comes last on purpose: the right key has to work on a path for which a wrong one was set
    // just before.
    EXPECT_EQ(right.Open(copy, key), SQLITE_OK);
}

// The global search through the bank's index finds what a scan of every row finds, in the
// same order, ties in the kinds' orders included; every item has its progress row.
TEST_F(QuestionBank, TheSearchIndexNarrowsEverySearchToTheHitsOfAScan)
{
    const QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(QFile::copy(kBankFile, copy));
    auto searched = Sqlite::Connection::Open(copy, EditionKey());
    // Puts an in-memory schema named ud beside the bank and gives each objective, SAQ, MCQ and
    // concept a row with Completed 0. Nothing of it reaches the disk, and vivas have no table
    // here.
    searched->Execute(QStringLiteral(
        "ATTACH DATABASE ':memory:' AS ud;"
        "CREATE TABLE ud.UserDataLO (LO_ID INTEGER PRIMARY KEY, Completed INTEGER);"
        "CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER PRIMARY KEY, Completed INTEGER);"
        "CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER PRIMARY KEY, Completed INTEGER, SelectedAnswer TEXT);"
        "CREATE TABLE ud.UserDataConcept (Concept_ID INTEGER PRIMARY KEY, Completed INTEGER);"
        "INSERT INTO ud.UserDataLO SELECT LO_ID, 0 FROM LearningObjectives;"
        "INSERT INTO ud.UserDataSAQ SELECT SAQ_ID, 0 FROM ShortAnswerQuestions;"
        "INSERT INTO ud.UserDataMCQ SELECT MCQ_ID, 0, NULL FROM MultipleChoiceQuestions;"
        "INSERT INTO ud.UserDataConcept SELECT Concept_ID, 0 FROM Concepts;"));
    const QStringList tables = searched->TableNames();
    // Checks first that the five index tables exist, so a bank built without them is reported by
    // name.
    for (const char* index : {"SearchIndexLO", "SearchIndexSAQ", "SearchIndexMCQ", "SearchIndexViva", "SearchIndexConcept"})
        EXPECT_TRUE(tables.contains(QLatin1String(index))) << index;

    // Chosen for awkward cases: a very common word, two words, digits, an objective code, and %
    // and _, which are wildcards in LIKE. Whatever the search makes of them, the indexed and the
    // scanning form must agree.
    QStringList texts = {QStringLiteral("pressure"), QStringLiteral("cardiac output"), QStringLiteral("the"),
                         QStringLiteral("ation%of"), QStringLiteral("p_essure"), QStringLiteral("2019"), QStringLiteral("ar 1.1")};
    // Words of the bank's own questions, so every kind has hits.
    QRandomGenerator random(20261217);
    for (const QVariantList& row : bank->Rows(QStringLiteral(
             "SELECT Question FROM MultipleChoiceQuestions UNION ALL SELECT OpeningQuestion FROM Vivas "
             "UNION ALL SELECT ConceptTitle FROM Concepts ORDER BY 1"))) {
        const QString text = row[0].toString();
        // Takes about one row in 40 and cuts six characters from it. The start is drawn from 0 to
        // size minus 7, so the piece is always full length: a text of 9 characters allows starts 0
        // to 2.
        if (random.bounded(40) == 0 && text.size() > 8)
            texts << text.mid(random.bounded(static_cast<int>(text.size()) - 6), 6).toLower();
    }
    // Seven texts are fixed, so at least 24 must have been drawn from the bank.
    ASSERT_GT(texts.size(), 30);
    qint64 hits = 0;
    for (const QString& text : texts) {
        for (int kind = 0; kind < Module_GlobalSearch::KindCount; ++kind) {
            // Indexed by the bool below: element 0 holds the hits of the scan, element 1 those of
            // the index.
            std::vector<QVariantList> found[2];
            for (const bool indexed : {false, true}) {
                const Module_GlobalSearch::Clause clause = Module_GlobalSearch::KindStatement(kind, text, indexed);
                auto rows = searched->Select(clause.sql, clause.values);
                // Some statements leave their order to be settled after reading. This has to
                // happen before the rows are kept, because the comparison below is sensitive to
                // order.
                if (clause.orderAfterReading)
                    Module_GlobalSearch::OrderHits(kind, *rows);
                found[indexed] = rows->Rows();
            }
            EXPECT_EQ(found[true], found[false]) << kind << " " << text.toStdString();
            // Only the scan's hits are counted; the final bound on this sum keeps two equally
            // empty results from passing for agreement.
            hits += static_cast<qint64>(found[false].size());
        }
    }
    EXPECT_GT(hits, 1000);
}

// ---- The builder ----

class QbankBuilder : public ::testing::Test {
protected:
    // An exitCode of -1 stands for a crash, and output holds both output streams in one text.
    struct Result {
        int exitCode;
        QString output;
    };
    // Runs the builder that lies beside the test program, found through the application's folder
    // at run time, and waits up to a minute for it. A builder that does not start or does not
    // finish in time is recorded as a failure.
    static Result Run(const QStringList& arguments)
    {
        QProcess process;
        // Joins the error stream to the normal one, so tests can look for a message without caring
        // which stream carried it.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tarnwick_qbank"), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        // The refusal tests expect exit code 1, so a crash must map to something else or it could
        // pass for a proper refusal.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }
    // A copy of the real data folder inside `work`, so one added file is the only fault.
    static QString DataCopy(const QTemporaryDir& work, const QString& extraName, const QByteArray& extraContent)
    {
        const QString dir = work.filePath(QStringLiteral("data"));
        QDir().mkpath(dir);
        // Copies the .sql files directly inside the folder and nothing from subfolders.
        for (const QString& name : QDir(kDataDir).entryList({QStringLiteral("*.sql")}, QDir::Files))
            EXPECT_TRUE(QFile::copy(QDir(kDataDir).filePath(name), QDir(dir).filePath(name)));
        // The file object is destroyed on return, which flushes and closes it, so the content is
        // on disk before the builder starts.
        QFile extra(QDir(dir).filePath(extraName));
        EXPECT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write(extraContent);
        return dir;
    }
    QTemporaryDir mWork;
};

// Builds once per faulty file, each in a fresh folder, and checks the exit code, the message and
// the empty output folder.
TEST_F(QbankBuilder, RefusesBadDataNamingWhereItFailedAndWritesNothing)
{
    struct Case {
        const char* file;
        const char* content;
        QStringList expected;
    };
    // Expected line numbers count from 1 and include comments and blank lines: the broken INSERT
    // follows one comment line and is reported at 2, the duplicate follows two blank lines and is
    // reported at 3. The 95- files alter rows that the data files insert, so they must run after
    // those. In 'valid,(unclosed' only the second pattern is named, and a rate of -0.5 is refused
    // because it is neither -1 nor a fraction of 1.
    const Case cases[] = {
        {"55-broken.sql", "-- a comment line\nINSERT INTO Topics (Topic_ID, TopicName VALUES (99, 'x');\n",
         {QStringLiteral("55-broken.sql:2:"), QStringLiteral("in statement: INSERT INTO Topics (Topic_ID, TopicName VALUES")}},
        {"55-duplicate.sql",
         "\n\nINSERT INTO Categories (Category_ID, CategoryName, CategoryShortName, CategoryOrder) VALUES (1, 'Again', 'Again', 9);\n",
         {QStringLiteral("55-duplicate.sql:3:"), QStringLiteral("Categories.Category_ID")}},
        {"95-dangling.sql", "INSERT INTO Subtopics (Subtopic_ID, SubtopicName, SubtopicOrder, Topic_fID) VALUES (999, 'Orphan', 1, 12345);",
         {QStringLiteral("Subtopics.Topic_fID of row 999 names no row of Topics")}},
        {"95-paper.sql", "UPDATE MultipleChoiceQuestions SET Paper_fID = '1999Z' WHERE MCQ_ID = 1;",
         {QStringLiteral("MultipleChoiceQuestions.Paper_fID names no row of ExamPapers (1)")}},
        {"95-keyword.sql", "UPDATE SubtopicKeywords SET Regex = 'valid,(unclosed' WHERE Keyword_ID = 1;",
         {QStringLiteral("SubtopicKeywords.Regex of row 1 has a bad pattern \"(unclosed\"")}},
        {"95-blueprint.sql", "UPDATE MCQCountPerPaper SET Topic_fID = '2,999' WHERE MCQCountPerPaper_ID = 1;",
         {QStringLiteral("MCQCountPerPaper row 1 names no row of Topics: \"999\"")}},
        {"95-globals.sql", "DELETE FROM Globals;", {QStringLiteral("Globals must hold exactly one row")}},
        {"95-rate.sql", "UPDATE ExamPapers SET SAQPassRate = -0.5 WHERE Paper = '2024B';",
         {QStringLiteral("ExamPapers pass marks and rates must be -1 or fractions of 1 (2024B)")}},
        {"95-code.sql", "UPDATE LearningObjectives SET Code = 'AR1.2' WHERE LO_ID = 1;",
         {QStringLiteral("LearningObjectives.Code of row 1 is not like \"AR 1.2\": AR1.2")}},
    };
    const QByteArray key = EditionKey();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        const QTemporaryDir work;
        const QString data = DataCopy(work, QString::fromLatin1(test.file), QByteArray(test.content));
        // The test does not create this folder. Listing a folder that does not exist gives no
        // entries, so the last check holds whether the builder never made it or made it and left
        // it empty.
        const QString outDir = work.filePath(QStringLiteral("out"));
        const Result result = Run({QStringLiteral("--data"), data, QStringLiteral("--out"), outDir + QStringLiteral("/bank.db"),
                                   QStringLiteral("--key-from"), kEditionFile});
        EXPECT_EQ(result.exitCode, 1);
        for (const QString& part : test.expected)
            EXPECT_TRUE(result.output.contains(part)) << result.output.toStdString();
        // Error messages may quote file names and statements, but the encryption key must not
        // appear among them.
        EXPECT_FALSE(result.output.contains(QString::fromUtf8(key)));
        // Hidden files are listed too, so a leftover temporary or journal file counts as something
        // written.
        EXPECT_TRUE(QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << "left " << QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString();
    }
}

TEST_F(QbankBuilder, RefusesIncompleteArguments)
{
    const QString out = mWork.filePath(QStringLiteral("bank.db"));
    const QString noKey = mWork.filePath(QStringLiteral("NoKey.json"));
    QFile file(noKey);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"MakerName": "x"})");
    // Closed here because the builder reads the file while this object is still in scope, and
    // unflushed text would be missing.
    file.close();
    struct Case {
        QStringList arguments;
        const char* expected;
    };
    // Each list of arguments breaks one rule and is otherwise complete, so the message can come
    // only from that rule. The folder given as --data in the schema.sql case is the test's own,
    // which holds just NoKey.json.
    const Case cases[] = {
        {{QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), out}, "give exactly one of --key-from and --plain"},
        {{QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), out, QStringLiteral("--plain"), QStringLiteral("--key-from"), kEditionFile},
         "give exactly one of --key-from and --plain"},
        {{QStringLiteral("--out"), out, QStringLiteral("--plain")}, "--data and --out are required"},
        {{QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), out, QStringLiteral("--key-from"), noKey}, "has no \"EncryptKey\" text"},
        {{QStringLiteral("--data"), mWork.path(), QStringLiteral("--out"), out, QStringLiteral("--plain")}, "has no schema.sql"},
        {{QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), out, QStringLiteral("--plain"), QStringLiteral("--scale"), QStringLiteral("0")},
         "--scale needs a whole number from 1 to 100"},
        {{QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), out, QStringLiteral("--plain"), QStringLiteral("--scale"), QStringLiteral("ten")},
         "--scale needs a whole number from 1 to 100"},
        {{QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), out, QStringLiteral("--plain"), QStringLiteral("--scale")},
         "--scale needs a value"},
    };
    for (const Case& test : cases) {
        const Result result = Run(test.arguments);
        EXPECT_EQ(result.exitCode, 1) << test.expected;
        EXPECT_TRUE(result.output.contains(QLatin1String(test.expected))) << result.output.toStdString();
        // All cases share this output path, so the file must be absent after each refusal.
        EXPECT_FALSE(QFile::exists(out));
    }
}

// The plain build of the data folder holds exactly what the shipped, encrypted bank holds, so
// the bundle's file is never stale.
TEST_F(QbankBuilder, PlainBuildOfTheDataFolderMatchesTheShippedBank)
{
    const QString out = mWork.filePath(QStringLiteral("plain.db"));
    const Result result = Run({QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), out, QStringLiteral("--plain")});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    Db plain;
    // Opening with an empty key goes through the default VFS, so this also proves that --plain
    // wrote an ordinary SQLite file.
    ASSERT_EQ(plain.Open(out, QByteArray()), SQLITE_OK);
    Db shipped;
    ASSERT_EQ(shipped.Open(kBankFile, EditionKey()), SQLITE_OK);
    const QString tables = QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    // Asserted before the contents, since the loop below reads each table by name from both files.
    ASSERT_EQ(plain.Rows(tables), shipped.Rows(tables));
    // Tells the bank's own tables, which are read in rowid order on both sides, from those of the
    // search index.
    const auto ownTables = plain.Rows(QString::fromUtf8(kOwnTables));
    for (const QVariantList& table : plain.Rows(tables)) {
        // The search index's tables without a rowid come in key order.
        const QString all = QStringLiteral("SELECT * FROM \"%1\"").arg(table[0].toString()) +
                            (ownTables.contains(table) ? QStringLiteral(" ORDER BY rowid") : QString());
        EXPECT_EQ(plain.Rows(all), shipped.Rows(all)) << table[0].toString().toStdString();
    }
}

// The benchmark bank: --scale N copies the items N times with new keys and still passes the
// builder's checks; tables that are not items keep their rows.
TEST_F(QbankBuilder, ScaledBankMultipliesTheItemsAndKeepsEveryLink)
{
    const QString single = mWork.filePath(QStringLiteral("single.db"));
    const QString doubled = mWork.filePath(QStringLiteral("doubled.db"));
    // Built by the same program from the same data without --scale, so that the counts below have
    // a basis that follows the data.
    ASSERT_EQ(Run({QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), single, QStringLiteral("--plain")}).exitCode, 0);
    const Result result = Run({QStringLiteral("--data"), kDataDir, QStringLiteral("--out"), doubled, QStringLiteral("--plain"),
                               QStringLiteral("--scale"), QStringLiteral("2")});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    Db one;
    ASSERT_EQ(one.Open(single, QByteArray()), SQLITE_OK);
    Db two;
    ASSERT_EQ(two.Open(doubled, QByteArray()), SQLITE_OK);
    // The join tables and the links belong here because each copied item brings its own. Tables
    // not named, such as Topics and Subtopics, must keep their counts, so 350 SAQs become 700
    // while the topics stay as they were.
    const QStringList multiplied = {
        QStringLiteral("LearningObjectives"), QStringLiteral("tblJoinSubtopicLO"), QStringLiteral("ShortAnswerQuestions"),
        QStringLiteral("tblJoinSubtopicSAQ"), QStringLiteral("USModelAnswers"), QStringLiteral("USModelAnswerLinks"),
        QStringLiteral("MultipleChoiceQuestions"), QStringLiteral("Vivas"), QStringLiteral("Concepts"),
        QStringLiteral("tblJoinLOConcept"), QStringLiteral("CrypticClues")};
    for (const QVariantList& table : one.Rows(QString::fromUtf8(kOwnTables))) {
        const QString name = table[0].toString();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(name);
        EXPECT_EQ(two.Count(count), one.Count(count) * (multiplied.contains(name) ? 2 : 1)) << name.toStdString();
    }
    EXPECT_TRUE(two.Rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());

    // Every copy's text differs from its original's, as a search would show it.
    const char* const varied[][2] = {
        {"MultipleChoiceQuestions", "Question"}, {"ShortAnswerQuestions", "Question"}, {"LearningObjectives", "LearningObjective"}};
    for (const auto& [table, column] : varied) {
        const qint64 originals = one.Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        // A scale of 2 makes one copy of each row, numbered 1, so the marked rows must be as many
        // as the originals. The % in the pattern is followed by a space, so arg does not take it
        // for a placeholder.
        EXPECT_EQ(two.Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 LIKE '% (variant 1)'").arg(QLatin1String(table), QLatin1String(column))),
                  originals) << table;
    }

    // Copies are linked to copies: a copied SAQ has its original's subtopics, a copied
    // objective's related concepts are copies too (their titles carry the copy number).
    struct Case {
        const char* what;
        const char* query; // rows that break the rule
    };
    // The SAQ query compares sorted lists of subtopics and uses IS NOT, so that a copy without
    // subtopics differs from an original that has some. The clue query returns a row only when the
    // totals disagree: with 40 original clues, 40 on copies doubled equal the 80 in all, while 39
    // would give 78 and a row. Copied concepts are known by a title ending in " 2", so an original
    // title with that ending would be taken for a copy.
    const Case cases[] = {
        {"an SAQ copy whose subtopics differ from its original's",
         "SELECT c.SAQ_ID FROM ShortAnswerQuestions c JOIN ShortAnswerQuestions o ON c.Question = o.Question || ' (variant 1)' "
         "WHERE (SELECT group_concat(Subtopic_fID) FROM (SELECT Subtopic_fID FROM tblJoinSubtopicSAQ WHERE SAQ_fID = c.SAQ_ID ORDER BY 1)) "
         "IS NOT (SELECT group_concat(Subtopic_fID) FROM (SELECT Subtopic_fID FROM tblJoinSubtopicSAQ WHERE SAQ_fID = o.SAQ_ID ORDER BY 1))"},
        {"a concept link between an original and a copy",
         "SELECT j.Join_ID FROM tblJoinLOConcept j JOIN LearningObjectives l ON l.LO_ID = j.LO_fID JOIN Concepts c ON c.Concept_ID = j.Concept_fID "
         "WHERE (l.LearningObjective LIKE '% (variant 1)') <> (c.ConceptTitle LIKE '% 2')"},
        {"a clue of a copied concept that points at an original",
         "SELECT COUNT(*) FROM CrypticClues JOIN Concepts ON CrypticClues.Concept_fID = Concept_ID WHERE ConceptTitle LIKE '% 2' "
         "HAVING COUNT(*) * 2 <> (SELECT COUNT(*) FROM CrypticClues)"},
        {"a malformed objective code", "SELECT LO_ID FROM LearningObjectives WHERE Code NOT GLOB '[A-Z][A-Z] [0-9]*.[0-9]*'"},
    };
    for (const Case& test : cases)
        EXPECT_TRUE(two.Rows(QString::fromUtf8(test.query)).isEmpty()) << test.what;
}

// The About window reads the credits without a key, picking this edition's records by the
// edition's identifier in Apps.
TEST(Attributions, ShippedFileIsPlainAndListsThisEditionsCreditsByKind)
{
    Db db;
    ASSERT_EQ(db.Open(kAttributionsFile, QByteArray()), SQLITE_OK);
    const auto rows = db.Rows(QStringLiteral(
        "SELECT Type, Item, Author, ItemLink, AuthorLink, LicenseLink, Apps FROM Attributions "
        "WHERE instr(Apps, 'brevlo') > 0 ORDER BY Type, Item"));
    // Makes sure that the identifier in the query still matches records, as the loop below would
    // pass on none.
    ASSERT_GE(rows.size(), 8);
    QStringList kinds;
    for (const QVariantList& row : rows) {
        EXPECT_FALSE(row[1].toString().isEmpty());
        // Columns 3, 4 and 5 are the links to the item, its author and its licence. A link may be
        // NULL, but an empty text fails.
        for (int link : {3, 4, 5})
            EXPECT_TRUE(row[link].isNull() || row[link].toString().startsWith(QLatin1String("http")))
                << row[link].toString().toStdString();
        // Adds a kind when it differs from the row before, so a kind split into two runs would be
        // listed twice and make the list longer than the set built from it below.
        if (kinds.isEmpty() || kinds.last() != row[0].toString())
            kinds << row[0].toString();
    }
    // Each kind forms one run under one heading.
    EXPECT_EQ(kinds.size(), QSet<QString>(kinds.begin(), kinds.end()).size());
    EXPECT_TRUE(kinds.contains(QStringLiteral("Library")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("Sound")));
    // The file serves other editions too; their records stay out of this one's list.
    EXPECT_GT(db.Count(QStringLiteral("SELECT COUNT(*) FROM Attributions WHERE instr(Apps, 'brevlo') = 0")), 0);
}

// Feeds the builder one bad credit at a time, then checks that it will not encrypt the credits
// file.
TEST_F(QbankBuilder, AttributionsBuildRefusesCreditsItCouldNotShow)
{
    struct Case {
        const char* insert;
        const char* expected;
    };
    const Case cases[] = {
        {"INSERT INTO Attributions (Attr_ID, Type, Item, ItemLink, Apps) VALUES (1, 'Library', 'X', 'javascript:alert(1)', 'brevlo');",
         "Attributions row 1 has a link the browser cannot open: javascript:alert(1)"},
        {"INSERT INTO Attributions (Attr_ID, Type, Item, Apps) VALUES (2, 'Library', 'Y', NULL);",
         "Attributions row 2 needs an Item and Apps"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expected);
        const QTemporaryDir work;
        const QString data = work.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        // Only the schema is copied, so the row inserted below is the sole record and its number
        // in the message is certain.
        ASSERT_TRUE(QFile::copy(kAttributionsDir + QStringLiteral("/schema.sql"), data + QStringLiteral("/schema.sql")));
        QFile extra(data + QStringLiteral("/10-credits.sql"));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write(test.insert);
        // The builder runs while this object is still alive, so the text has to be flushed by
        // closing the file first.
        extra.close();
        const QString out = work.filePath(QStringLiteral("Attributions.db"));
        const Result result = Run({QStringLiteral("--attributions"), QStringLiteral("--data"), data, QStringLiteral("--out"), out,
                                   QStringLiteral("--plain")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.output.contains(QLatin1String(test.expected))) << result.output.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // Uses the real credits and a valid key file, which leaves the combination of --attributions
    // with --key-from as the one thing to refuse.
    const Result encrypted = Run({QStringLiteral("--attributions"), QStringLiteral("--data"), kAttributionsDir, QStringLiteral("--out"),
                                  mWork.filePath(QStringLiteral("a.db")), QStringLiteral("--key-from"), kEditionFile});
    EXPECT_EQ(encrypted.exitCode, 1);
    EXPECT_TRUE(encrypted.output.contains(QLatin1String("--attributions writes a plain file"))) << encrypted.output.toStdString();
}

} // namespace
