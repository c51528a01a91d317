// tarnwick_qbank: builds the shipped question bank from the readable SQL of a data folder.
//
//   tarnwick_qbank --data <dir> --out <file> (--key-from <Edition.json> | --plain) [--scale N]
//   tarnwick_qbank --attributions --data <dir> --out <file> --plain
//
// --scale N writes a bank with N times the items (objectives, questions, vivas, concepts and
// their links) for benchmarks: copies get new keys and slightly varied text, and pass the same
// checks as the shipped bank.
//
// Every *.sql file of the folder runs in name order, schema.sql first, in one transaction on a
// scratch database in a private folder beside the output. The result is checked (links, keys,
// value forms), copied with the online backup into a new file (encrypted with the edition's
// store key unless --plain), read back and compared, and only then renamed over the output, so
// a failed build never leaves a half-written bank. The key is never printed. The checked bank
// also gets the global search's index (with the triggers that keep it in step).

#include "lookups/Module_Database_Lookups.h"
#include "platform/EncryptedVFS.h"
#include "platform/Sqlite.h"
#include "search/Module_GlobalSearch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// Carries its message up to main, which prints it and returns 1. While it unwinds Build, the
// destructors close the databases and remove the work folder.
struct BuildError : std::runtime_error {
    explicit BuildError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Owns one SQLite handle and turns failed opens, scripts and queries into BuildError. Copying is
// forbidden because two owners would close the same handle twice.
class Connection {
public:
    Connection(const QString& path, int flags, const char* vfs)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &mDb, flags, vfs);
        if (rc != SQLITE_OK) {
            // A failed open normally still returns a handle, which holds the detailed message and
            // has to be closed. It is null only when SQLite could not allocate it, and then just
            // the code's general text is available. The close is done here because a constructor
            // that throws never reaches its destructor.
            const QString message = mDb ? QString::fromUtf8(sqlite3_errmsg(mDb)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(mDb);
            mDb = nullptr;
            throw BuildError(QStringLiteral("cannot open %1: %2").arg(path, message));
        }
        sqlite3_extended_result_codes(mDb, 1);
    }
    // Closing a null handle does nothing, so this is harmless after a successful Close().
    ~Connection() { sqlite3_close_v2(mDb); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Uses sqlite3_close, which refuses while a statement or backup is unfinished, where the
    // destructor's sqlite3_close_v2 would defer the work silently. After a refusal mDb stays set,
    // so a caller learns the outcome by testing get().
    void Close()
    {
        if (mDb && sqlite3_close(mDb) == SQLITE_OK)
            mDb = nullptr;
    }
    sqlite3* get() const { return mDb; }
    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(mDb)); }

    void Exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(mDb, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // The text is copied into a QString before sqlite3_free releases the buffer it came
            // from. SQLite may leave the message null, and then the connection's own error text is
            // used.
            const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(mDb));
            sqlite3_free(message);
            throw BuildError(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), text));
        }
    }

    // All rows of a query, every column as text (NULL as a null QString).
    QList<QStringList> Rows(const QString& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        // Compiles just the first statement of the text, so a query passed here must be a single
        // statement.
        if (sqlite3_prepare_v2(mDb, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw BuildError(QStringLiteral("%1: %2").arg(sql, Error()));
        QList<QStringList> rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row << (text ? QString::fromUtf8(text) : QString());
            }
            rows << row;
        }
        // Released before the result is tested, so the throwing path does not leak the statement.
        // Finalizing a statement that failed leaves its error on the connection, so Error() still
        // describes it.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw BuildError(QStringLiteral("%1: %2").arg(sql, Error()));
        return rows;
    }

    // First column of the first row. No row and a NULL value both give a null QString, so callers
    // compare with the exact text they expect: an absent answer then counts as a failure.
    QString Value(const QString& sql) const
    {
        const auto rows = Rows(sql);
        return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
    }

private:
    sqlite3* mDb = nullptr;
};

struct Options {
    QString dataDir;
    QString outFile;
    QString editionFile;
    bool plain = false;
    bool attributions = false;
    // The total number of sets including the original, so 1 adds no copies and 3 adds two.
    int scale = 1;
};

// Throws instead of exiting, so a wrong command line takes the same way out through main as a
// failed build. Being noreturn lets the callers carry on as if the problem were ruled out.
[[noreturn]] void Usage(const QString& problem)
{
    throw BuildError(problem + QStringLiteral(
        "\nusage: tarnwick_qbank [--attributions] --data <dir> --out <file> (--key-from <Edition.json> | --plain) [--scale N]"));
}

Options ParseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Captures i by reference and moves it on, so the loop does not read the value again as an
        // option.
        auto value = [&]() {
            if (i + 1 >= argc)
                Usage(arg + QStringLiteral(" needs a value"));
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (arg == QLatin1String("--data"))
            options.dataDir = value();
        else if (arg == QLatin1String("--out"))
            options.outFile = value();
        else if (arg == QLatin1String("--key-from"))
            options.editionFile = value();
        else if (arg == QLatin1String("--plain"))
            options.plain = true;
        else if (arg == QLatin1String("--attributions"))
            options.attributions = true;
        else if (arg == QLatin1String("--scale")) {
            const QString text = value();
            bool isNumber = false;
            options.scale = text.toInt(&isNumber);
            if (!isNumber || options.scale < 1 || options.scale > 100)
                Usage(QStringLiteral("--scale needs a whole number from 1 to 100, not \"%1\"").arg(text));
        }
        else
            Usage(QStringLiteral("unknown argument ") + arg);
    }
    if (options.dataDir.isEmpty() || options.outFile.isEmpty())
        Usage(QStringLiteral("--data and --out are required"));
    // Both sides are true when both options were given and both are false when neither was. With
    // --plain and --key-from the test reads true == true, with neither it reads false == false,
    // and each ends in the usage text.
    if (options.plain == !options.editionFile.isEmpty())
        Usage(QStringLiteral("give exactly one of --key-from and --plain"));
    // The About window opens the credits without a key.
    if (options.attributions && (!options.plain || options.scale != 1))
        Usage(QStringLiteral("--attributions writes a plain file and takes no --scale"));
    return options;
}

// Returns the key text as UTF-8 bytes. Unparsable JSON and a top-level array both fail the
// isObject test, and an EncryptKey that is missing or not a string reads as empty text and is
// refused, so an encrypted build never goes on with an empty key.
QByteArray ReadKey(const QString& editionFile)
{
    QFile file(editionFile);
    if (!file.open(QIODevice::ReadOnly))
        throw BuildError(QStringLiteral("cannot read %1: %2").arg(editionFile, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject())
        throw BuildError(QStringLiteral("%1 is not a JSON object: %2").arg(editionFile, parseError.errorString()));
    const QString key = document.object().value(QStringLiteral("EncryptKey")).toString();
    if (key.isEmpty())
        throw BuildError(QStringLiteral("%1 has no \"EncryptKey\" text").arg(editionFile));
    return key.toUtf8();
}

QStringList SqlFiles(const QString& dataDir)
{
    const QDir dir(dataDir);
    if (!dir.exists())
        throw BuildError(QStringLiteral("no data folder %1").arg(dataDir));
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // Taken out of its alphabetical place and put in front, because the other scripts fill the
    // tables it creates. The remaining files keep their name order, which makes the order of the
    // build repeatable.
    if (!names.removeOne(QStringLiteral("schema.sql")))
        throw BuildError(QStringLiteral("%1 has no schema.sql").arg(dataDir));
    names.prepend(QStringLiteral("schema.sql"));
    return names;
}

// One line of a statement for messages: comments and runs of white space dropped, shortened.
QString Excerpt(const QByteArray& statement)
{
    // Drops only lines that begin with a comment mark; a comment after SQL on the same line stays
    // in the excerpt.
    QStringList lines;
    for (const QByteArray& line : statement.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith("--"))
            lines << QString::fromUtf8(trimmed);
    }
    QString text = lines.join(QLatin1Char(' '));
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral(" ...");
    return text;
}

// Lines count from 1: an offset in the third line has two newlines before it and gives 3.
int LineAt(const QByteArray& sql, qsizetype offset)
{
    return int(sql.left(offset).count('\n')) + 1;
}

// Returns the offset of the next byte that is neither white space nor part of a "--" comment, or
// the size of the text when nothing is left. RunScript relies on this to stop at the end of a file
// and to report a statement's own line instead of that of the comments above it.
qsizetype SkipBlank(const QByteArray& sql, qsizetype at)
{
    while (at < sql.size()) {
        if (QChar::isSpace(uchar(sql[at]))) {
            ++at;
        } else if (sql.mid(at, 2) == "--") {
            // A comment on the last line may lack its newline; the position then jumps to the end
            // of the text.
            const qsizetype end = sql.indexOf('\n', at);
            at = end < 0 ? sql.size() : end + 1;
        } else {
            break;
        }
    }
    return at;
}

// Prepares and runs one statement at a time, using the tail pointer from SQLite to find where the
// next one starts. SQLite's parser therefore decides where a statement ends, so a semicolon inside
// a string or trigger body does no harm, and the known offset lets an error name the file and
// line.
void RunScript(Connection& db, const QString& fileName, const QByteArray& sql)
{
    qsizetype at = 0;
    while ((at = SkipBlank(sql, at)) < sql.size()) {
        const char* start = sql.constData() + at;
        const char* tail = nullptr;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), start, int(sql.size() - at), &stmt, &tail);
        const qsizetype next = tail ? tail - sql.constData() : sql.size();
        // A piece of text with no SQL in it, such as a lone semicolon, prepares successfully but
        // yields a null statement; it is passed over.
        if (rc == SQLITE_OK && stmt) {
            // Rows a statement returns are discarded, but it has to be stepped to its end for its
            // whole effect to happen.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) {
            // Offset and message are taken before the statement is finalized, while they still
            // belong to this failure. The offset counts from the start of the statement and is -1
            // when no particular token is to blame, as with a broken constraint; the message then
            // names the statement's first line.
            const int errorOffset = sqlite3_error_offset(db.get());
            const QString message = db.Error();
            sqlite3_finalize(stmt);
            // If SQLite gave no usable tail, the statement is cut after the next semicolon. With
            // no semicolon either, indexOf gives -1, the end becomes 0, and mid takes the rest of
            // the file.
            const qsizetype statementEnd = next > at ? next : sql.indexOf(';', at) + 1;
            const QByteArray statement = sql.mid(at, statementEnd > at ? statementEnd - at : -1);
            throw BuildError(QStringLiteral("%1:%2: %3\n  in statement: %4")
                                 .arg(fileName)
                                 .arg(LineAt(sql, errorOffset >= 0 ? at + errorOffset : at))
                                 .arg(message, Excerpt(statement)));
        }
        sqlite3_finalize(stmt);
        // Without progress the loop would prepare the same text for ever.
        if (next <= at)
            break;
        at = next;
    }
}

// Tables every reader of the bank relies on; each must declare its own key.
const char* const kRequiredTables[] = {
    "Categories", "Topics", "Subtopics", "LearningObjectives", "tblJoinSubtopicLO",
    "ShortAnswerQuestions", "tblJoinSubtopicSAQ", "USModelAnswers", "USModelAnswerLinks", "SAQKeywords",
    "MultipleChoiceQuestions", "Vivas", "SubtopicKeywords", "ExamPapers", "MCQCountPerPaper",
    "ConceptGroups", "Concepts", "tblJoinLOConcept", "CrypticClues", "InspirationalQuotes", "Event1",
    "Calendar", "ContributorGroups", "Contributors", "Globals",
};

// Each query yields the keys of the rows that break the rule.
struct Rule {
    // Heading of the problem line; CheckBank puts the offending keys in brackets after it.
    const char* what;
    // No rows means the rule holds. The first column is what the message shows, so a new rule
    // should select the key first.
    const char* sql;
};
// The rules on whole tables use COUNT with HAVING, which gives one row when broken: Calendar keys
// 1, 2 and 4 count 3 against 4 - 1 + 1 = 4, so the row shows 3. A comparison with NULL is itself
// NULL and selects no row, which is why the PassRate rule asks for IS NULL separately and others
// wrap the column in IFNULL.
const Rule kRules[] = {
    {"Globals must hold exactly one row", "SELECT COUNT(*) FROM Globals HAVING COUNT(*) <> 1"},
    {"ExamPapers.Paper is not four digits and a capital letter",
     "SELECT Paper FROM ExamPapers WHERE Paper NOT GLOB '[0-9][0-9][0-9][0-9][A-Z]'"},
    // -1: not published yet.
    {"ExamPapers pass marks and rates must be -1 or fractions of 1",
     "SELECT Paper FROM ExamPapers WHERE NOT ((IFNULL(MCQPassMark, 0) = -1 OR IFNULL(MCQPassMark, 0) BETWEEN 0 AND 1) "
     "AND (IFNULL(SAQPassMark, 0) = -1 OR IFNULL(SAQPassMark, 0) BETWEEN 0 AND 1) "
     "AND (IFNULL(MCQPassRate, 0) = -1 OR IFNULL(MCQPassRate, 0) BETWEEN 0 AND 1) "
     "AND (IFNULL(SAQPassRate, 0) = -1 OR IFNULL(SAQPassRate, 0) BETWEEN 0 AND 1))"},
    {"ShortAnswerQuestions.PaperQuestionNo is not a paper code and a two-digit number",
     "SELECT SAQ_ID FROM ShortAnswerQuestions WHERE PaperQuestionNo NOT GLOB '[0-9][0-9][0-9][0-9][A-Z][0-9][0-9]'"},
    {"ShortAnswerQuestions.PaperQuestionNo names no row of ExamPapers",
     "SELECT SAQ_ID FROM ShortAnswerQuestions WHERE substr(PaperQuestionNo, 1, 5) NOT IN (SELECT Paper FROM ExamPapers)"},
    {"ShortAnswerQuestions.PassRate must be -1 or a fraction of 1",
     "SELECT SAQ_ID FROM ShortAnswerQuestions WHERE PassRate IS NULL OR NOT (PassRate = -1 OR PassRate BETWEEN 0 AND 1)"},
    {"ShortAnswerQuestions has no subtopic link",
     "SELECT SAQ_ID FROM ShortAnswerQuestions WHERE SAQ_ID NOT IN (SELECT SAQ_fID FROM tblJoinSubtopicSAQ)"},
    {"LearningObjectives has no subtopic link",
     "SELECT LO_ID FROM LearningObjectives WHERE LO_ID NOT IN (SELECT LO_fID FROM tblJoinSubtopicLO)"},
    {"MultipleChoiceQuestions.Paper_fID names no row of ExamPapers",
     "SELECT MCQ_ID FROM MultipleChoiceQuestions WHERE IFNULL(Paper_fID, '') <> '' "
     "AND Paper_fID NOT IN (SELECT Paper FROM ExamPapers)"},
    {"MultipleChoiceQuestions.Answer must be a letter A to E, empty or NULL",
     "SELECT MCQ_ID FROM MultipleChoiceQuestions WHERE IFNULL(Answer, '') NOT IN ('', 'A', 'B', 'C', 'D', 'E')"},
    {"MultipleChoiceQuestions.ImageBase64 must be an <img> with width='..' and inline base64 data",
     "SELECT MCQ_ID FROM MultipleChoiceQuestions WHERE IFNULL(ImageBase64, '') <> '' "
     "AND (instr(ImageBase64, 'width=''') = 0 OR instr(ImageBase64, 'base64,') = 0)"},
    {"Vivas.Paper_fID names no row of ExamPapers",
     "SELECT Viva_ID FROM Vivas WHERE IFNULL(Paper_fID, '') <> '' AND Paper_fID NOT IN (SELECT Paper FROM ExamPapers)"},
    {"Topics needs at least one subtopic",
     "SELECT Topic_ID FROM Topics WHERE Topic_ID NOT IN (SELECT Topic_fID FROM Subtopics)"},
    {"Categories.Category_ID must be 1 to 4",
     "SELECT Category_ID FROM Categories WHERE Category_ID NOT BETWEEN 1 AND 4"},
    {"CrypticClues.Type must be data, buzzword, significance or diagram",
     "SELECT Clue_ID FROM CrypticClues WHERE lower(Type) NOT IN ('data', 'buzzword', 'significance', 'diagram')"},
    {"Concepts has a diagram without a file name, or a file name without a diagram",
     "SELECT Concept_ID FROM Concepts WHERE (IFNULL(Diagram1Name, '') = '') <> (IFNULL(Diagram1Base64, '') = '') "
     "OR (IFNULL(Diagram2Name, '') = '') <> (IFNULL(Diagram2Base64, '') = '') "
     "OR (IFNULL(Diagram3Name, '') = '') <> (IFNULL(Diagram3Base64, '') = '')"},
    {"Event1 needs a Category of 1 to 5 and a Duration of 0 or more",
     "SELECT Event1_ID FROM Event1 WHERE Category NOT BETWEEN 1 AND 5 OR Duration < 0"},
    {"Calendar days must follow one another without gaps",
     "SELECT COUNT(*) FROM Calendar HAVING COUNT(*) <> MAX(Date_ID) - MIN(Date_ID) + 1"},
};

// Lists at most ten keys, so a rule broken by a whole table stays readable: twelve rows give ten
// keys and "...".
QString Keys(const QList<QStringList>& rows)
{
    QStringList keys;
    for (const QStringList& row : rows)
        keys << row.value(0);
    if (keys.size() > 10)
        keys = keys.mid(0, 10) << QStringLiteral("...");
    return keys.join(QStringLiteral(", "));
}

// Strict decoding: a stray character or wrong padding fails instead of being skipped. Characters
// outside Latin-1 turn into '?', which is not in the base64 alphabet, so they fail too. Empty text
// decodes to nothing and is refused.
bool IsBase64(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && !decoded.decoded.isEmpty();
}

// The problem of SQLite's own check, if any.
QStringList IntegrityProblems(const Connection& db)
{
    // SQLite answers with the single row "ok" or with one row per problem; only the first problem
    // is reported.
    const QString integrity = db.Value(QStringLiteral("PRAGMA integrity_check"));
    if (integrity != QLatin1String("ok"))
        return {QStringLiteral("integrity check: ") + integrity};
    return {};
}

// The first column of every row of a query.
QSet<QString> FirstColumn(const Connection& db, const QString& sql)
{
    QSet<QString> values;
    for (const QStringList& row : db.Rows(sql))
        values.insert(row.first());
    return values;
}

// Collects problems and reports them together, so one run shows as much as possible. The table
// checks come first and throw on their own, because the later queries name these tables and
// columns and would stop at a bare SQL error. Build calls this after scaling and before the
// indexes are made, so it sees the copies but just the tables the scripts created.
void CheckBank(const Connection& db)
{
    QStringList problems = IntegrityProblems(db);

    // The name filter leaves out SQLite's internal tables, such as sqlite_sequence, which declare
    // no key.
    const QSet<QString> tables = FirstColumn(db, QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
    for (const char* required : kRequiredTables)
        if (!tables.contains(QLatin1String(required)))
            problems << QStringLiteral("table %1 is missing").arg(QLatin1String(required));
    for (const QString& table : tables) {
        // pk is 0 for a column outside the key and otherwise its position in it. No rows means no
        // declared key and two rows a composite one; both are refused.
        const auto keyColumns = db.Rows(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk > 0").arg(table));
        if (keyColumns.size() != 1)
            problems << QStringLiteral("table %1 must declare one column as its PRIMARY KEY").arg(table);
    }
    if (!problems.isEmpty())
        throw BuildError(QStringLiteral("the bank fails its checks:\n  ") + problems.join(QStringLiteral("\n  ")));

    // Checks the declared foreign keys after loading, so the scripts may insert a row before the
    // row it refers to. The check itself gives only the number of the constraint; the join with
    // the constraint list supplies the column name for the message.
    for (const QStringList& row : db.Rows(QStringLiteral(
             "SELECT c.\"table\", c.rowid, c.parent, f.\"from\" FROM pragma_foreign_key_check AS c "
             "JOIN pragma_foreign_key_list(c.\"table\") AS f ON f.id = c.fkid")))
        problems << QStringLiteral("%1.%2 of row %3 names no row of %4").arg(row[0], row[3], row[1], row[2]);

    for (const Rule& rule : kRules) {
        const auto rows = db.Rows(QString::fromUtf8(rule.sql));
        if (!rows.isEmpty())
            problems << QStringLiteral("%1 (%2)").arg(QLatin1String(rule.what), Keys(rows));
    }

    // A NULL code is read as empty text and so fails the pattern. The copies made by ScaleBank
    // only raise the number after the point, so "AR 1.102" still fits.
    const QRegularExpression code(QStringLiteral("^(AR|IT|BT|AT|SS) \\d+\\.\\d+$"));
    for (const QStringList& row : db.Rows(QStringLiteral("SELECT LO_ID, IFNULL(Code, '') FROM LearningObjectives")))
        if (!code.match(row[1]).hasMatch())
            problems << QStringLiteral("LearningObjectives.Code of row %1 is not like \"AR 1.2\": %2").arg(row[0], row[1]);

    // The list pages compile each term as a case-insensitive pattern; a bad one stops the page.
    for (const QStringList& row : db.Rows(QStringLiteral("SELECT Keyword_ID, IFNULL(Regex, '') FROM SubtopicKeywords")))
        for (const QString& term : row[1].split(QLatin1Char(','))) {
            // The comma always separates terms, so a pattern cannot contain one. In "lung,(rib"
            // the first term passes and the second fails for its open bracket. Splitting an empty
            // or NULL Regex gives one empty term, which is reported as well.
            const QRegularExpression pattern(term, QRegularExpression::CaseInsensitiveOption);
            if (term.isEmpty() || !pattern.isValid())
                problems << QStringLiteral("SubtopicKeywords.Regex of row %1 has a bad pattern \"%2\"").arg(row[0], term);
        }

    // Blueprint conditions are pasted into IN (...): only keys of existing rows may stand there.
    for (const QStringList& row : db.Rows(QStringLiteral(
             "SELECT MCQCountPerPaper_ID, IFNULL(Topic_fID, ''), IFNULL(Subtopic_fID, '') FROM MCQCountPerPaper"))) {
        // Topics take precedence: when a row has both lists, the subtopics are not looked at.
        const bool byTopic = !row[1].isEmpty();
        const QString list = byTopic ? row[1] : row[2];
        const QString table = byTopic ? QStringLiteral("Topics") : QStringLiteral("Subtopics");
        const QString key = byTopic ? QStringLiteral("Topic_ID") : QStringLiteral("Subtopic_ID");
        if (list.isEmpty())
            problems << QStringLiteral("MCQCountPerPaper row %1 names neither topics nor subtopics").arg(row[0]);
        for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool isNumber = false;
            const qlonglong id = item.toLongLong(&isNumber);
            // The number test comes first, so only a parsed integer is ever put into the query.
            // For the list "3,x", 3 is looked up and must match exactly one row, while x is
            // reported without a query.
            if (!isNumber || db.Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(table, key).arg(id)) != QLatin1String("1"))
                problems << QStringLiteral("MCQCountPerPaper row %1 names no row of %2: \"%3\"").arg(row[0], table, item);
        }
    }

    // Pictures stored as bare base64 text.
    const char* const pictures[] = {
        "SELECT 'Concepts', Concept_ID, Diagram1Base64 FROM Concepts WHERE IFNULL(Diagram1Base64, '') <> ''",
        "SELECT 'Concepts', Concept_ID, Diagram2Base64 FROM Concepts WHERE IFNULL(Diagram2Base64, '') <> ''",
        "SELECT 'Concepts', Concept_ID, Diagram3Base64 FROM Concepts WHERE IFNULL(Diagram3Base64, '') <> ''",
        "SELECT 'CrypticClues', Clue_ID, Prompt FROM CrypticClues WHERE lower(Type) = 'diagram'",
        "SELECT 'Contributors', Contributor_ID, Image1Base64 || Image2Base64 || Image3Base64 || Image4Base64 || Image5Base64 "
        "FROM Contributors WHERE Image1Base64 || Image2Base64 || Image3Base64 || Image4Base64 || Image5Base64 <> ''",
    };
    // Every query returns the table name, the row's key and the text to test. The five
    // Contributors columns are joined and decoded as one text, so padding is accepted only at the
    // very end. A diagram clue with an empty Prompt is reported too, since IsBase64 refuses empty
    // text.
    for (const char* sql : pictures)
        for (const QStringList& row : db.Rows(QString::fromUtf8(sql)))
            if (!IsBase64(row[2]))
                problems << QStringLiteral("%1 row %2 holds a picture that is not base64 text").arg(row[0], row[1]);

    if (!problems.isEmpty())
        throw BuildError(QStringLiteral("the bank fails its checks:\n  ") + problems.join(QStringLiteral("\n  ")));
}

// Maps each table name to its row count, kept as text because it is only compared. WriteBank
// compares two such maps, which notices a missing table as well as a differing count, but not
// changed values inside a row.
QMap<QString, QString> RowCounts(const Connection& db)
{
    QMap<QString, QString> counts;
    for (const QStringList& row : db.Rows(QStringLiteral(
             "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'")))
        counts[row.first()] = db.Value(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(row.first()));
    return counts;
}

// Copies the built bank into a new file with the online backup, then reads it back.
void WriteBank(Connection& source, const QString& target, const std::optional<QByteArray>& key)
{
    // A null name selects SQLite's default file system layer, which writes the plain bank.
    const char* vfs = nullptr;
    if (key) {
        EncryptedVFS::Register();
        // The key is registered under the target path before the first open, as both connections
        // below reach the file through this VFS.
        EncryptedVFS::SetKey(target, *key);
        vfs = EncryptedVFS::Name;
    }
    {
        // The block ends this connection before the file is opened again, so the check reads what
        // was written and not the writer's cache.
        Connection destination(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
        sqlite3_backup* backup = sqlite3_backup_init(destination.get(), "main", source.get(), "main");
        if (!backup)
            throw BuildError(QStringLiteral("cannot start the copy: ") + destination.Error());
        // -1 copies all pages in one step. Finishing the backup is needed to release it, and also
        // returns a fatal error met during the step.
        sqlite3_backup_step(backup, -1);
        if (sqlite3_backup_finish(backup) != SQLITE_OK)
            throw BuildError(QStringLiteral("copying the bank failed: ") + destination.Error());
        // Closed explicitly because a destructor could not report a failure; a handle that is
        // still set afterwards means the close was refused.
        destination.Close();
        if (destination.get())
            throw BuildError(QStringLiteral("cannot close the new bank: ") + destination.Error());
    }
    {
        // Opens through the same VFS as the writer, so an encrypted bank is shown to be readable
        // with its key before Build moves it into place.
        Connection check(target, SQLITE_OPEN_READONLY, vfs);
        const QString integrity = check.Value(QStringLiteral("PRAGMA integrity_check"));
        if (integrity != QLatin1String("ok"))
            throw BuildError(QStringLiteral("the written bank does not read back: ") + integrity);
        if (RowCounts(check) != RowCounts(source))
            throw BuildError(QStringLiteral("the written bank does not hold the rows that were built"));
    }
    // Cleared only after the block above has closed the reading connection, which still needs the
    // key.
    if (key)
        EncryptedVFS::ClearKey(target);
}

// How one table's rows are copied when the bank is scaled: the key and the listed columns get
// expressions over the copy number k; other columns are copied unchanged. %Table% in an
// expression stands for the key offset of that table (its largest key before copying), so
// links of a copy point at the copy's partners and keys never collide.
struct ScaledColumn {
    // Must match the column's name in the schema exactly: ScaleBank looks expressions up by that
    // name, and one that matches no column is never applied.
    const char* column;
    const char* expression;
};
struct ScaledTable {
    const char* table;
    const char* key;
    QList<ScaledColumn> columns;
};

// A table missing from this list is not copied, and a %Table% mark is replaced only if it names a
// table in it. Links to tables outside the list keep their value, so the copy of an objective
// hangs under the same subtopic as its original.
const QList<ScaledTable>& ScaledTables()
{
    // The changed texts still have to pass CheckBank. Question numbers move by 37 per copy and
    // wrap at 100: "2019A05" becomes "2019A42" in copy 1, "2019A79" in copy 2 and "2019A16" in
    // copy 3. As 37 and 100 share no factor, up to 100 sets of one question get different numbers,
    // and printf keeps them at two digits. A concept "Sepsis" becomes "Sepsis 2" in copy 1.
    static const QList<ScaledTable> tables = {
        {"LearningObjectives", "LO_ID",
         // Codes stay in their family ("AR 1.2" becomes "AR 1.102" in copy 1).
         {{"Code", "substr(Code, 1, instr(Code, '.')) || (CAST(substr(Code, instr(Code, '.') + 1) AS INTEGER) + 100 * k)"},
          {"LearningObjective", "LearningObjective || ' (variant ' || k || ')'"}}},
        {"tblJoinSubtopicLO", "Join_ID", {{"LO_fID", "LO_fID + %LearningObjectives% * k"}}},
        {"ShortAnswerQuestions", "SAQ_ID",
         {{"PaperQuestionNo", "substr(PaperQuestionNo, 1, 5) || printf('%02d', (CAST(substr(PaperQuestionNo, 6) AS INTEGER) + 37 * k) % 100)"},
          {"Question", "Question || ' (variant ' || k || ')'"}}},
        {"tblJoinSubtopicSAQ", "Join_ID", {{"SAQ_fID", "SAQ_fID + %ShortAnswerQuestions% * k"}}},
        {"USModelAnswers", "US_ID", {{"SAQ_fID", "SAQ_fID + %ShortAnswerQuestions% * k"}}},
        {"USModelAnswerLinks", "USLink_ID", {{"SAQ_fID", "SAQ_fID + %ShortAnswerQuestions% * k"}}},
        {"MultipleChoiceQuestions", "MCQ_ID", {{"Question", "Question || ' (variant ' || k || ')'"}}},
        {"Vivas", "Viva_ID", {{"OpeningQuestion", "CASE WHEN OpeningQuestion = '' THEN '' ELSE OpeningQuestion || ' (variant ' || k || ')' END"},
                              {"DUZORVivaTopic", "DUZORVivaTopic || ' (variant ' || k || ')'"}}},
        {"Concepts", "Concept_ID",
         {{"ConceptTitle", "ConceptTitle || ' ' || (k + 1)"},
          {"SortIndex", "SortIndex + 1000 * k"}}},
        {"tblJoinLOConcept", "Join_ID",
         {{"LO_fID", "LO_fID + %LearningObjectives% * k"}, {"Concept_fID", "Concept_fID + %Concepts% * k"}}},
        {"CrypticClues", "Clue_ID", {{"Concept_fID", "Concept_fID + %Concepts% * k"}}},
    };
    return tables;
}

// Adds scale - 1 copies of the listed rows; the originals stay untouched. It runs inside the
// transaction that Build has open.
void ScaleBank(Connection& db, int scale)
{
    if (scale <= 1)
        return;
    // All offsets are read before the first insert, since inserting raises a table's largest key
    // and link expressions also need the offsets of other tables. With a largest LO_ID of 500,
    // objective 7 becomes 507 in copy 1 and 1007 in copy 2, and a link to 7 moves by the same
    // amounts. An empty table gives 0.
    QMap<QString, qlonglong> offsets;
    for (const ScaledTable& spec : ScaledTables())
        offsets[QLatin1String(spec.table)] =
            db.Value(QStringLiteral("SELECT IFNULL(MAX(%1), 0) FROM %2").arg(QLatin1String(spec.key), QLatin1String(spec.table))).toLongLong();

    for (const ScaledTable& spec : ScaledTables()) {
        const QString table = QLatin1String(spec.table);
        QMap<QString, QString> expressions;
        expressions[QLatin1String(spec.key)] = QStringLiteral("%1 + %2 * k").arg(QLatin1String(spec.key)).arg(offsets[table]);
        for (const ScaledColumn& column : spec.columns) {
            QString expression = QLatin1String(column.expression);
            // Only a table name between two percent signs is replaced, so the printf pattern and
            // the modulo sign in the expressions survive.
            for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
                expression.replace(QLatin1Char('%') + it.key() + QLatin1Char('%'), QString::number(it.value()));
            expressions[QLatin1String(column.column)] = expression;
        }
        QStringList names, values;
        for (const QStringList& row : db.Rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
            names << row.first();
            // A column without an expression falls back to its own name, which selects its value
            // unchanged. Names and values are filled in the same loop, so their positions agree.
            values << expressions.value(row.first(), row.first());
        }
        // Joined rather than formatted: the expressions hold printf patterns such as '%02d'.
        const QString sql = QStringLiteral("WITH RECURSIVE Copies(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM Copies WHERE k < ")
            + QString::number(scale - 1) + QStringLiteral(") INSERT INTO ") + table + QStringLiteral(" (")
            + names.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") + values.join(QStringLiteral(", "))
            + QStringLiteral(" FROM ") + table + QStringLiteral(", Copies WHERE ") + QLatin1String(spec.key)
            + QStringLiteral(" <= ") + QString::number(offsets[table]);
        // Copies yields k from 1 to scale - 1: scale 3 gives 1 and 2, scale 2 only 1. The limit on
        // the key keeps the SELECT to the original rows, so rows being added to the same table are
        // not copied in turn.
        db.Exec(sql.toUtf8().constData());
    }
}

// The credits file: the columns the About window reads, and links it can open.
void CheckAttributions(const Connection& db)
{
    QStringList problems = IntegrityProblems(db);
    const QSet<QString> columns = FirstColumn(db, QStringLiteral("SELECT name FROM pragma_table_info('Attributions')"));
    for (const char* column : {"Attr_ID", "Type", "Item", "ItemLink", "Author", "AuthorLink", "License",
                               "LicenseLink", "Source", "Apps"})
        if (!columns.contains(QLatin1String(column)))
            problems << QStringLiteral("Attributions.%1 is missing").arg(QLatin1String(column));
    if (problems.isEmpty()) {
        for (const QStringList& row : db.Rows(QStringLiteral(
                 "SELECT Attr_ID FROM Attributions WHERE IFNULL(Item, '') = '' OR IFNULL(Apps, '') = ''")))
            problems << QStringLiteral("Attributions row %1 needs an Item and Apps").arg(row.first());
        for (const QStringList& row : db.Rows(QStringLiteral(
                 "SELECT Attr_ID, link FROM (SELECT Attr_ID, ItemLink AS link FROM Attributions "
                 "UNION ALL SELECT Attr_ID, AuthorLink FROM Attributions "
                 "UNION ALL SELECT Attr_ID, LicenseLink FROM Attributions) "
                 "WHERE IFNULL(link, '') <> '' AND link NOT LIKE 'https://%' AND link NOT LIKE 'http://%'")))
            problems << QStringLiteral("Attributions row %1 has a link the browser cannot open: %2").arg(row[0], row[1]);
    }
    if (!problems.isEmpty())
        throw BuildError(QStringLiteral("the attributions fail their checks:\n  ") + problems.join(QStringLiteral("\n  ")));
}

// The global search's index, from the checked rows, folded by the program's own lower().
void WriteSearchIndex(Connection& db)
{
    // SQL functions belong to a connection, so this one has to be added to the connection that
    // runs the script, and before it runs.
    if (Sqlite::RegisterUnicodeLower(db.get()) != SQLITE_OK)
        throw BuildError(QStringLiteral("cannot add lower(): ") + db.Error());
    // One transaction spares a separate commit per statement. There is no rollback on failure:
    // Exec throws and the whole scratch database is discarded.
    db.Exec("BEGIN");
    db.Exec(Module_GlobalSearch::SearchIndexScript().toUtf8().constData());
    db.Exec("COMMIT");
}

// The word index the lookups search for definition titles, made here once rather than in the
// program's copy of the bank at every start.
void WriteConceptsIndex(Connection& db)
{
    // The index is built from the Concepts rows as they stand now, so this belongs after scaling
    // and checking.
    db.Exec("BEGIN");
    db.Exec(Module_Database::ConceptsFtsScript(true).toUtf8().constData());
    db.Exec("COMMIT");
}

// Key and file list are read first, so a wrong edition file or data folder stops the build before
// anything is created on disk.
int Build(const Options& options)
{
    const std::optional<QByteArray> key = options.plain ? std::nullopt : std::optional(ReadKey(options.editionFile));
    const QStringList files = SqlFiles(options.dataDir);

    const QFileInfo out(options.outFile);
    if (!QDir().mkpath(out.absolutePath()))
        throw BuildError(QStringLiteral("cannot make the folder of %1").arg(options.outFile));
    // Beside the output, so that the final rename stays within one file system.
    QTemporaryDir work(out.absolutePath() + QStringLiteral("/.qbank-build-XXXXXX"));
    if (!work.isValid())
        throw BuildError(QStringLiteral("cannot make a work folder beside %1: %2").arg(options.outFile, work.errorString()));

    // Declared after the work folder and so destroyed before it: the database is closed by the
    // time the folder is deleted, also when an exception ends the build.
    Connection scratch(work.filePath(QStringLiteral("scratch.db")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // With the journal in memory and no syncing, a crash could ruin this file. That is acceptable
    // for a scratch database that is rebuilt on each run, and it saves much disk work.
    scratch.Exec("PRAGMA journal_mode = MEMORY");
    scratch.Exec("PRAGMA synchronous = OFF");
    // Scripts must not contain their own BEGIN, as SQLite does not nest transactions; a COMMIT in
    // one would end this transaction early.
    scratch.Exec("BEGIN");
    for (const QString& name : files) {
        QFile file(QDir(options.dataDir).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw BuildError(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        RunScript(scratch, name, file.readAll());
    }
    ScaleBank(scratch, options.scale);
    scratch.Exec("COMMIT");
    // The credits come from a data folder with a different schema, so the bank's table checks and
    // both indexes do not apply to it.
    if (options.attributions) {
        CheckAttributions(scratch);
    } else {
        CheckBank(scratch);
        WriteSearchIndex(scratch);
        WriteConceptsIndex(scratch);
    }

    // An absolute path, since SQLite expands names to full paths before a VFS opens them, and
    // WriteBank registers the key under this same string.
    const QString built = QFileInfo(work.filePath(QStringLiteral("bank.db"))).absoluteFilePath();
    WriteBank(scratch, built, key);
    // WriteBank has closed both its connections to this file, so nothing holds it open during the
    // move. On POSIX systems the rename replaces an existing bank in one step. The scratch
    // database stays behind and goes with the work folder.
    if (std::rename(QFile::encodeName(built).constData(), QFile::encodeName(out.absoluteFilePath()).constData()) != 0)
        throw BuildError(QStringLiteral("cannot move the new bank to %1").arg(options.outFile));

    // The number of files includes schema.sql.
    std::printf("tarnwick_qbank: wrote %s (%lld files, %s)\n", qPrintable(out.absoluteFilePath()),
                static_cast<long long>(files.size()), key ? "encrypted" : "plain");
    return 0;
}

} // namespace

// Arguments are parsed inside the try block because Usage reports by throwing. Other standard
// exceptions, such as running out of memory, also end in a message on stderr and exit code 1,
// which a calling build script can test.
int main(int argc, char** argv)
{
    try {
        return Build(ParseArguments(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarnwick_qbank: %s\n", error.what());
        return 1;
    }
}
