#include "search/Module_GlobalSearch.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "html/Module_Web_Append.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace Module_GlobalSearch {

namespace {

const QString kEnd = QStringLiteral("\n");

struct KindInfo {
    const char* word;
    const char* label;
    const char* columns;
    const char* table;
    const char* key;
    // The key as the kind's statement names it.
    const char* keyInStatement;
    // For a kind ordered by one column alone: that column. The plain statement reads the rows
    // backwards along the column's index, which holds the key after the column, so ties come
    // in descending key order; the indexed statement reads the candidates in key order and
    // leaves the sort to the program, which carries no rows through SQLite's sorter. The other
    // kinds' order ends with their key, so no two rows tie and any plan reads them alike.
    const char* orderColumn;
};

// Kind order is the page's section order and the record-set slots.
const KindInfo kKinds[KindCount] = {
    {"LO", "LOs", "Code,LearningObjective", "LearningObjectives", "LO_ID", "lo.LO_ID", nullptr},
    {"SAQ", "SAQs", "PaperQuestionNo,Question", "ShortAnswerQuestions", "SAQ_ID", "saq.SAQ_ID", "PaperQuestionNo"},
    {"MCQ", "MCQs", "Question,A_Option,B_Option,C_Option,D_Option,E_Option", "MultipleChoiceQuestions", "MCQ_ID",
     "mcq.MCQ_ID", "Paper_fID"},
    {"Viva", "Vivas", "DUZORVivaTopic,OpeningQuestion", "Vivas", "Viva_ID", "Viva_ID", "Paper_fID"},
    {"Concept", "Concepts", "ConceptTitle,ConceptQuestion,ConceptContent1,ConceptContent2,ConceptContent3", "Concepts",
     "Concept_ID", "c.Concept_ID", nullptr},
};

const KindInfo& Info(int kind)
{
    if (kind < 0 || kind >= KindCount)
        throw OutOfBoundsError(QStringLiteral("No search kind %1").arg(kind));
    return kKinds[kind];
}

// The statements around each kind's clause; the rows reach the page and the export in exactly
// this order.
const char* const kSelect[KindCount] = {
    "SELECT lo.LO_ID, Code, LearningObjective, "
    "LinkResource1, LinkResource2, LinkResource3, "
    "substr(lo.Code, 1,  instr(lo.Code, ' ')-1) AS CodePrefix, "
    "CAST(substr(lo.Code, instr(lo.Code, ' ') + 1,  instr(lo.Code, '.') - instr(lo.Code, ' ') - 1) AS INTEGER) "
    "AS CodeInteger, "
    "CAST(substr(lo.Code, instr(lo.Code, '.') + 1) AS INTEGER) AS CodeDecimal, "
    "udlo.Completed AS Completed, "
    // Counted for the hits alone, not grouped over the whole table first; NULL where there is
    // none, as a join to the grouped counts gives.
    "NULLIF((SELECT COUNT(Join_ID) FROM tblJoinLOConcept WHERE LO_fID = lo.LO_ID), 0) AS ConceptCount "
    "FROM LearningObjectives AS lo "
    "INNER JOIN ud.UserDataLO AS udlo ON lo.LO_ID = udlo.LO_ID ",

    "SELECT saq.SAQ_ID, saq.PaperQuestionNo, "
    "saq.Question, saq.PassRate, saq.Comment, QuestionImage, "
    "saq.LinkModelAnswer1 AS LinkMA1, saq.LinkModelAnswer2 AS LinkMA2, saq.LinkModelAnswer3 AS LinkMA3, "
    "saq.LinkModelAnswer4 AS LinkMA4, "
    "QuestionSupplement, udsaq.Completed, "
    "NULLIF((SELECT COUNT(US_ID) FROM USModelAnswers WHERE SAQ_fID = saq.SAQ_ID), 0) AS USCount, "
    "NULLIF((SELECT COUNT(USLink_ID) FROM USModelAnswerLinks WHERE SAQ_fID = saq.SAQ_ID), 0) AS USLinkCount "
    "FROM ShortAnswerQuestions AS saq "
    "INNER JOIN ud.UserDataSAQ AS udsaq ON saq.SAQ_ID = udsaq.SAQ_ID ",

    "SELECT mcq.MCQ_ID, Paper_fID, Question, A_Option, B_Option, C_Option, D_Option, E_Option, "
    "ImageBase64, "
    "Answer, Reason, udmcq.Completed, udmcq.SelectedAnswer "
    "FROM MultipleChoiceQuestions AS mcq "
    "INNER JOIN ud.UserDataMCQ AS udmcq ON mcq.MCQ_ID = udmcq.MCQ_ID ",

    // Vivas have no user data: every viva is searched.
    "SELECT Viva_ID, Paper_fID, DUZORVivaTopic, OpeningQuestion, "
    "Comment, RARAImageBase64 "
    "FROM Vivas ",

    "SELECT c.Concept_ID, ConceptTitle, ConceptQuestion, "
    "Diagram1Name, ConceptContent1, "
    "Diagram2Name, ConceptContent2, "
    "Diagram3Name, ConceptContent3, "
    "Diagram1Base64, Diagram2Base64, Diagram3Base64, "
    "TypeFlag, udc.Completed AS udCompleted "
    "FROM Concepts As c "
    "INNER JOIN ud.UserDataConcept AS udc ON udc.Concept_ID = c.Concept_ID ",
};

const char* const kOrder[KindCount] = {
    "ORDER BY ( CASE SUBSTR(CodePrefix, 1, 2) "
    "WHEN 'AR' THEN 1 "
    "WHEN 'IT' THEN 2 "
    "WHEN 'BT' THEN 3 "
    "WHEN 'AT' THEN 4 "
    "WHEN 'SS' THEN 5 END ) ASC, "
    "CodePrefix, CodeInteger, CodeDecimal, lo.LO_ID",
    // Ties latest first, as reading the column's index backwards gives them.
    "ORDER BY PaperQuestionNo DESC, saq.SAQ_ID DESC",
    "ORDER BY Paper_fID DESC, mcq.MCQ_ID DESC",
    "ORDER BY Paper_fID DESC, Viva_ID DESC",
    // Only concepts with a question can be shown as one.
    "AND LENGTH(ConceptQuestion) > 0 "
    "ORDER BY c.Concept_ID",
};

// Fields of one row by column name, each name looked up in the record set once for all the rows
// of a section: a search builds thousands of rows of a dozen fields each. A row's builder asks
// for the same names in the same order every row, so the next name is tried first. Rows are
// read by position, not through the record set's cursor, so that two threads can share a section.
class FieldReader {
public:
    explicit FieldReader(const Sqlite::RecordSet& rows) : mRows(rows) {}

    void SetRow(size_t row)
    {
        mRow = &mRows.Rows()[row];
        mNext = 0;
    }

    const QVariant& Field(const char* column)
    {
        if (mNext < mIndexes.size() && mIndexes[mNext].first == column)
            return mRow->at(mIndexes[mNext++].second);
        for (size_t known = 0; known < mIndexes.size(); ++known) {
            if (std::strcmp(mIndexes[known].first, column) == 0) {
                mNext = known + 1;
                return mRow->at(mIndexes[known].second);
            }
        }
        // An unknown column fails as the record set fails it.
        const int index = mRows.ColumnIndex(QString::fromLatin1(column));
        mIndexes.emplace_back(column, index);
        mNext = mIndexes.size();
        return mRow->at(index);
    }

private:
    const Sqlite::RecordSet& mRows;
    const QVariantList* mRow = nullptr;
    std::vector<std::pair<const char*, int>> mIndexes;
    size_t mNext = 0;
};

void AppendRow(int kind, FieldReader& fields, int number, const Module_Web::MCQFaces& faces, QString& page)
{
    const auto text = [&fields](const char* column) { return fields.Field(column).toString(); };
    const auto integer = [&fields](const char* column) { return static_cast<int>(fields.Field(column).toLongLong()); };
    // Every hit stands outside any subtopic.
    const QString subtopic = QStringLiteral("0");
    switch (kind) {
    case LO:
        Module_Web::AppendLOBlock(page, number, text("LO_ID"), text("Code"), text("LearningObjective"), text("Completed"), subtopic,
                                  integer("ConceptCount"), QString(), text("LinkResource1"), text("LinkResource2"),
                                  text("LinkResource3"));
        break;
    case SAQ:
        Module_Web::AppendSAQBlock(page, number, text("SAQ_ID"), text("PaperQuestionNo"), text("Question"),
                                   fields.Field("PassRate").toDouble(), text("Comment"), text("LinkMA1"), text("LinkMA2"),
                                   text("LinkMA3"), text("LinkMA4"), text("QuestionSupplement"),
                                   integer("USCount") + integer("USLinkCount"), text("Completed"), subtopic, false, QString(),
                                   false, QString(), 0, text("QuestionImage"));
        break;
    case MCQ:
        Module_Web::AppendMCQBlock(page, text("MCQ_ID"), text("Paper_fID"), text("Question"), text("A_Option"),
                                   text("B_Option"), text("C_Option"), text("D_Option"), text("E_Option"), text("Answer"),
                                   text("Reason"), text("Completed"), text("SelectedAnswer"), subtopic, false,
                                   text("ImageBase64"), faces);
        break;
    case Viva:
        page += Module_Web::VivaBlock(text("Viva_ID"), text("Paper_fID"), text("DUZORVivaTopic"), text("OpeningQuestion"),
                                      text("Comment"), text("RARAImageBase64"), QString(), QString(), 0, 0);
        break;
    default:
        Module_Web::AppendConceptBlock(page, text("Concept_ID"), text("ConceptQuestion"), text("ConceptTitle"), text("Diagram1Name"),
                                       text("ConceptContent1"), text("Diagram2Name"), text("ConceptContent2"),
                                       text("Diagram3Name"), text("ConceptContent3"), text("Diagram1Base64"),
                                       text("Diagram2Base64"), text("Diagram3Base64"), subtopic, text("udCompleted"), QString(),
                                       false);
    }
}

QString IndexTable(int kind) { return QStringLiteral("SearchIndex") + QString::fromLatin1(Info(kind).word); }

// The runs of three or more characters between the wildcards of a search text, as a query of
// the trigram index: some trigrams of each run, every one required, which any row that the
// LIKE check accepts holds. Empty when no run is long enough to narrow anything.
QString IndexQuery(const QString& text)
{
    // Enough to narrow any real term; a pasted page of text needs no more.
    constexpr qsizetype kMostTrigrams = 16;
    QStringList trigrams;
    const QList<uint> characters = text.toUcs4();
    qsizetype runStart = 0;
    for (qsizetype at = 0; at <= characters.size() && trigrams.size() < kMostTrigrams; ++at) {
        // An unpaired surrogate comes back as the replacement character: whatever SQLite makes
        // of it in the pattern, the index must not be asked for it.
        const bool runEnds = at == characters.size() || characters[at] == '%' || characters[at] == '_' ||
                             characters[at] == 0 || characters[at] == QChar::ReplacementCharacter;
        if (!runEnds)
            continue;
        const qsizetype length = at - runStart;
        // Trigrams end to end, and the last one, cover the run.
        for (qsizetype start = 0; length >= 3 && trigrams.size() < kMostTrigrams; start += 3) {
            const qsizetype first = std::min(start, length - 3);
            const QString trigram = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData() + runStart + first), 3);
            QString quoted = QLatin1Char('"') + QString(trigram).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            if (!trigrams.contains(quoted))
                trigrams << quoted;
            if (first == length - 3)
                break;
        }
        runStart = at + 1;
    }
    return trigrams.join(QStringLiteral(" AND "));
}

// The kinds whose index the open bank holds: an older bank, or a test's small one, has none.
// A pattern longer than SQLite's LIKE accepts fails the plain search; the index, finding no
// candidate, would hide that, so such a text is searched plainly too. A schema that cannot be
// read counts as no index: the plain queries meet and report what broke.
std::array<bool, KindCount> IndexedKinds(const QString& text)
{
    std::array<bool, KindCount> indexed{};
    Sqlite::Connection* bank = Module_Database::MainDatabase.get();
    if (!bank)
        return indexed;
    const qsizetype pattern = text.toUtf8().size() + 2;
    if (pattern > sqlite3_limit(bank->Handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
        return indexed;
    for (int kind = 0; kind < KindCount; ++kind)
        indexed[kind] = bank->HasTable(IndexTable(kind));
    return indexed;
}

Clause Stringify(const QString& columns, const QString& text, const QString& narrowing)
{
    Clause clause;
    clause.sql = QStringLiteral("WHERE ") + narrowing + QStringLiteral("(");
    const QStringList names = columns.split(QLatin1Char(','));
    for (qsizetype index = 0; index < names.size(); ++index) {
        // Names come only from the fixed kind table, never from outside.
        if (!Sqlite::IsIdentifier(names[index]))
            throw UnsupportedFormatError(QStringLiteral("Not a column name: ") + names[index]);
        if (index > 0)
            clause.sql += QStringLiteral(" OR ");
        // One bound pattern serves every column; lower_like(?1, x) is LOWER(x) LIKE ?1.
        clause.sql += QStringLiteral("lower_like(?1, ") + names[index] + QStringLiteral(") ");
    }
    clause.sql += QStringLiteral(") ");
    clause.values = {QStringLiteral("%") + text + QStringLiteral("%")};
    return clause;
}

} // namespace

QString KindWord(int kind) { return QString::fromLatin1(Info(kind).word); }

QString KindLabel(int kind) { return QString::fromLatin1(Info(kind).label); }

QString CountCaption(int kind, int count) { return KindLabel(kind) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'); }

Clause GlobalSearchStringify(const QString& columns, const QString& text) { return Stringify(columns, text, QString()); }

namespace {

Clause BuildStatement(int kind, const QString& text, bool indexed, const KeyRange* keys)
{
    const KindInfo& info = Info(kind);
    const QString query = indexed ? IndexQuery(text) : QString();
    const QString key = QLatin1String(info.keyInStatement);
    QString narrowing;
    const bool orderAfterReading = !query.isEmpty() && info.orderColumn;
    // The index's rowid is the key: narrowed, the range goes to the index, which then reads only
    // that part of its lists.
    const QString inRange = keys ? QStringLiteral(" BETWEEN ?%1 AND ?%2").arg(query.isEmpty() ? 2 : 3).arg(query.isEmpty() ? 3 : 4)
                                 : QString();
    if (!query.isEmpty()) {
        const QString index = IndexTable(kind);
        // Tested first, it spares the LIKE check on all other rows.
        narrowing = key + QStringLiteral(" IN (SELECT rowid FROM ") + index + QStringLiteral(" WHERE ") + index +
                    QStringLiteral(" MATCH ?2") + (keys ? QStringLiteral(" AND rowid") + inRange : QString()) +
                    QStringLiteral(") AND ");
    } else if (keys) {
        narrowing = key + inRange + QStringLiteral(" AND ");
    }
    Clause clause = Stringify(QString::fromLatin1(info.columns), text, narrowing);
    if (!query.isEmpty())
        clause.values << query;
    if (keys)
        clause.values << keys->first << keys->last;
    clause.sql = QString::fromLatin1(kSelect[kind]) + clause.sql;
    if (!orderAfterReading)
        clause.sql += QString::fromLatin1(kOrder[kind]);
    clause.orderAfterReading = orderAfterReading;
    return clause;
}

} // namespace

Clause KindStatement(int kind, const QString& text, bool indexed) { return BuildStatement(kind, text, indexed, nullptr); }

Clause KindStatement(int kind, const QString& text, bool indexed, KeyRange keys) { return BuildStatement(kind, text, indexed, &keys); }

namespace {

// SQLite's order of values under the BINARY collation: NULL, then numbers, then text by its
// UTF-8 bytes, then blobs by their bytes.
int StorageClass(const QVariant& value)
{
    // A null field is an empty QVariant.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::LongLong:
    case QMetaType::Double:
        return 1;
    case QMetaType::QString:
        return 2;
    default:
        return 3;
    }
}

template <typename Number>
int CompareNumbers(Number a, Number b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Two values of one storage class.
int CompareInClass(int storageClass, const QVariant& left, const QVariant& right)
{
    switch (storageClass) {
    case 0:
        return 0;
    case 1:
        if (left.typeId() == QMetaType::LongLong && right.typeId() == QMetaType::LongLong)
            return CompareNumbers(left.toLongLong(), right.toLongLong());
        return CompareNumbers(left.typeId() == QMetaType::LongLong ? static_cast<long double>(left.toLongLong()) : left.toDouble(),
                              right.typeId() == QMetaType::LongLong ? static_cast<long double>(right.toLongLong()) : right.toDouble());
    case 2: {
        // UTF-16 orders surrogates below U+E000..U+FFFF, UTF-8 above: shift them at the first
        // difference so the order is the code points', as SQLite's byte comparison gives.
        const QString& a = *static_cast<const QString*>(left.constData());
        const QString& b = *static_cast<const QString*>(right.constData());
        const qsizetype common = std::min(a.size(), b.size());
        const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
        const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
        for (qsizetype at = 0; at < common; ++at) {
            if (x[at] == y[at])
                continue;
            const auto codePointOrder = [](char16_t unit) -> int {
                if (unit >= 0xE000)
                    return unit - 0x800;
                if (unit >= 0xD800)
                    return unit + 0x2000;
                return unit;
            };
            return codePointOrder(x[at]) < codePointOrder(y[at]) ? -1 : 1;
        }
        return CompareNumbers(a.size(), b.size());
    }
    default: {
        const QByteArray a = left.toByteArray();
        const QByteArray b = right.toByteArray();
        const int order = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
        if (order != 0)
            return order < 0 ? -1 : 1;
        return CompareNumbers(a.size(), b.size());
    }
    }
}

} // namespace

void OrderHits(int kind, Sqlite::RecordSet& rows)
{
    const KindInfo& info = Info(kind);
    if (!info.orderColumn || rows.RecordCount() < 2)
        return;
    const int column = rows.ColumnIndex(QString::fromLatin1(info.orderColumn));
    // Each row's values, their classes and whole numbers looked up once, not at every
    // comparison: most rows tie on the column and are told apart by their keys.
    struct SortField {
        const QVariant* value;
        int storageClass;
        bool whole;
        qint64 integer;
    };
    const auto fieldOf = [](const QVariant& value) {
        const bool whole = value.typeId() == QMetaType::LongLong;
        return SortField{&value, StorageClass(value), whole, whole ? value.toLongLong() : 0};
    };
    // Two fields of one storage class.
    const auto compare = [](const SortField& left, const SortField& right) {
        if (left.whole && right.whole)
            return CompareNumbers(left.integer, right.integer);
        return CompareInClass(left.storageClass, *left.value, *right.value);
    };
    struct SortKey {
        SortField value;
        SortField key;
        size_t row;
    };
    const std::vector<QVariantList>& all = rows.Rows();
    std::vector<SortKey> keys;
    keys.reserve(all.size());
    for (size_t row = 0; row < all.size(); ++row)
        keys.push_back({fieldOf(all[row].at(column)), fieldOf(all[row].at(0)), row});
    // The column descending, then the key (the first column) descending.
    std::sort(keys.begin(), keys.end(), [&compare](const SortKey& left, const SortKey& right) {
        if (left.value.storageClass != right.value.storageClass)
            return left.value.storageClass > right.value.storageClass;
        const int order = compare(left.value, right.value);
        if (order != 0)
            return order > 0;
        if (left.key.storageClass != right.key.storageClass)
            return left.key.storageClass > right.key.storageClass;
        return compare(left.key, right.key) > 0;
    });
    std::vector<size_t> order;
    order.reserve(keys.size());
    for (const SortKey& key : keys)
        order.push_back(key.row);
    rows.ReorderRows(order);
}

QString SearchIndexScript()
{
    QString script;
    for (int kind = 0; kind < KindCount; ++kind) {
        const KindInfo& info = Info(kind);
        const QString index = IndexTable(kind);
        const QString table = QLatin1String(info.table);
        const QString key = QLatin1String(info.key);
        const QStringList columns = QString::fromLatin1(info.columns).split(QLatin1Char(','));
        const auto folded = [&columns](const QString& row) {
            QStringList values;
            for (const QString& column : columns)
                values << QStringLiteral("lower(") + row + column + QLatin1Char(')');
            return values.join(QStringLiteral(", "));
        };
        const QString names = columns.join(QStringLiteral(", "));
        const QString insertNew = QStringLiteral("INSERT INTO ") + index + QStringLiteral(" (rowid, ") + names +
                                  QStringLiteral(") VALUES (new.") + key + QStringLiteral(", ") + folded(QStringLiteral("new.")) +
                                  QStringLiteral(");");
        // An index without its own copy of the text forgets a row only when given what it was
        // given for it, hence lower() of the old values again.
        const QString deleteOld = QStringLiteral("INSERT INTO ") + index + QStringLiteral(" (") + index +
                                  QStringLiteral(", rowid, ") + names + QStringLiteral(") VALUES ('delete', old.") + key +
                                  QStringLiteral(", ") + folded(QStringLiteral("old.")) + QStringLiteral(");");
        // The text the LIKE check folds, so every row it accepts holds the trigrams asked for;
        // trigrams alone, without positions, keep the index small.
        script += QStringLiteral("CREATE VIRTUAL TABLE ") + index + QStringLiteral(" USING fts5(") + names +
                  QStringLiteral(", content='', detail=none, tokenize='trigram');\n");
        script += QStringLiteral("INSERT INTO ") + index + QStringLiteral(" (rowid, ") + names + QStringLiteral(") SELECT ") + key +
                  QStringLiteral(", ") + folded(QString()) + QStringLiteral(" FROM ") + table + QStringLiteral(";\n");
        // Whoever writes the rows later keeps the index in step.
        script += QStringLiteral("CREATE TRIGGER ") + index + QStringLiteral("_Insert AFTER INSERT ON ") + table +
                  QStringLiteral(" BEGIN ") + insertNew + QStringLiteral(" END;\n");
        script += QStringLiteral("CREATE TRIGGER ") + index + QStringLiteral("_Delete AFTER DELETE ON ") + table +
                  QStringLiteral(" BEGIN ") + deleteOld + QStringLiteral(" END;\n");
        script += QStringLiteral("CREATE TRIGGER ") + index + QStringLiteral("_Update AFTER UPDATE OF ") + key + QStringLiteral(", ") +
                  names + QStringLiteral(" ON ") + table + QStringLiteral(" BEGIN ") + deleteOld + QLatin1Char(' ') + insertNew +
                  QStringLiteral(" END;\n");
    }
    return script;
}

namespace {

// Rows first to end-1 of a section; a row's number is its position.
void AppendRows(int kind, const Sqlite::RecordSet& rows, size_t first, size_t end, const Module_Web::MCQFaces& faces,
                QString& page)
{
    FieldReader fields(rows);
    for (size_t row = first; row < end; ++row) {
        fields.SetRow(row);
        AppendRow(kind, fields, static_cast<int>(row), faces, page);
    }
}

void AppendSectionStart(int kind, QString& page)
{
    page += Module_Web::GlobalSearchHeader(KindWord(kind));
    // Appended one piece at a time: a concatenation appended to a long text resizes it to fit
    // exactly, losing the room it grows into.
    page += QStringLiteral("<div class='div-table'>");
    page += kEnd;
}

void AppendSectionEnd(QString& page)
{
    page += QStringLiteral("</div>");
    page += QStringLiteral("<div class='div-tablerow'><div class='div-tablecell'>&nbsp;</div></div>");
    page += QStringLiteral("</div>");
}

// Written, a section's rows are left after the last, as walking them leaves them.
void LeaveAfterTheLast(Sqlite::RecordSet& rows)
{
    while (!rows.EndOfFile())
        rows.MoveNext();
}

// What the rows of a kind's section take from the theme and the preferences, read once for the
// section: only MCQ rows take anything, and only a section with rows reads it.
Module_Web::MCQFaces FacesFor(int kind, const Sqlite::RecordSet* rows)
{
    return kind == MCQ && rows && rows->RecordCount() > 0 ? Module_Web::CurrentMCQFaces() : Module_Web::MCQFaces{};
}

void AppendKindSection(int kind, Sqlite::RecordSet& rows, const Module_Web::MCQFaces& faces, QString& page)
{
    if (rows.RecordCount() == 0)
        return;
    AppendSectionStart(kind, page);
    AppendRows(kind, rows, 0, rows.Rows().size(), faces, page);
    AppendSectionEnd(page);
    LeaveAfterTheLast(rows);
}

} // namespace

QString KindSection(int kind, Sqlite::RecordSet& rows)
{
    QString section;
    AppendKindSection(kind, rows, FacesFor(kind, &rows), section);
    return section;
}

namespace {

const QString kStyleSheet = QStringLiteral("StudyNote.css");

// One kind's section of a search, its rows sorted first where the query left that to the program.
void WriteSection(int kind, Sqlite::RecordSet& rows, bool order, const Module_Web::MCQFaces& faces, QString& page)
{
    if (order)
        OrderHits(kind, rows);
    AppendKindSection(kind, rows, faces, page);
}

// Once a section is large enough, a thread of its own writes it and every later section into the
// page while the event-loop thread runs the next kinds' queries: the page of a common word is
// megabytes, and building it took as long as the queries.
// A section of fewer rows is written in well under a millisecond, less than handing it to a
// thread costs, so the thread starts with the first kind that has this many.
constexpr int kRowsWorthAThread = 200;

// A section's rows are shared out this many at a time: taking them costs nothing beside writing
// them, and the threads end within a few rows of each other.
constexpr size_t kRowsPerTake = 16;

// The cores this process may use, which a machine's share given to it can make fewer than it
// has.
int UsableCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return CPU_COUNT(&allowed);
    return static_cast<int>(std::thread::hardware_concurrency());
}

// A search's threads, kept parked between searches rather than started and ended each time:
// the dozen threads a large search started and joined took a fifth of its processor time, much
// of it in the kernel giving back each one's stack, which interrupts every other thread of the
// program. As std::thread, but join() hands the thread back to the park, and one that cannot be
// started throws std::system_error.
class PooledThread {
public:
    PooledThread() = default;
    template <typename Task>
        requires(!std::is_same_v<std::decay_t<Task>, PooledThread>)
    explicit PooledThread(Task&& task)
    {
        auto shared = std::make_shared<std::decay_t<Task>>(std::forward<Task>(task));
        mJob = Park::Shared().Start([shared] { (*shared)(); });
    }
    PooledThread(PooledThread&& other) noexcept = default;
    PooledThread& operator=(PooledThread&& other) noexcept
    {
        if (this != &other) {
            join();
            mJob = std::move(other.mJob);
        }
        return *this;
    }
    PooledThread(const PooledThread&) = delete;
    PooledThread& operator=(const PooledThread&) = delete;
    ~PooledThread() { join(); }

    bool joinable() const { return mJob != nullptr; }
    // Lets the task run on without anyone waiting for it; the park still ends it before the
    // program ends.
    void Detach() { mJob.reset(); }
    void join()
    {
        if (!mJob)
            return;
        std::unique_lock lock(mJob->mutex);
        mJob->ended.wait(lock, [this] { return mJob->done; });
        lock.unlock();
        mJob.reset();
    }

private:
    struct Job {
        std::function<void()> task;
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };

    // The parked threads, as many as were ever busy at once; joined as the program ends.
    class Park {
    public:
        static Park& Shared()
        {
            static Park park;
            return park;
        }
        ~Park()
        {
            {
                const std::lock_guard lock(mMutex);
                mClosing = true;
            }
            mWork.notify_all();
            for (std::thread& thread : mThreads)
                thread.join();
        }

        std::shared_ptr<Job> Start(std::function<void()> task)
        {
            auto job = std::make_shared<Job>();
            job->task = std::move(task);
            std::unique_lock lock(mMutex);
            if (mIdle == 0) {
                // Throws std::system_error where no thread can start, as std::thread.
                mThreads.emplace_back([this] { Serve(); });
                ++mIdle;
            }
            --mIdle;
            mWaiting.push_back(job);
            lock.unlock();
            mWork.notify_one();
            return job;
        }

    private:
        void Serve()
        {
            std::unique_lock lock(mMutex);
            for (;;) {
                mWork.wait(lock, [this] { return mClosing || !mWaiting.empty(); });
                if (mWaiting.empty())
                    return;
                std::shared_ptr<Job> job = std::move(mWaiting.front());
                mWaiting.pop_front();
                lock.unlock();
                // Tasks catch their own errors, as thread bodies must.
                job->task();
                job->task = nullptr;
                {
                    const std::lock_guard done(job->mutex);
                    job->done = true;
                }
                job->ended.notify_all();
                job.reset();
                lock.lock();
                ++mIdle;
            }
        }

        std::mutex mMutex;
        std::condition_variable mWork;
        std::deque<std::shared_ptr<Job>> mWaiting;
        std::vector<std::thread> mThreads;
        // Threads neither running a task nor promised one.
        size_t mIdle = 0;
        bool mClosing = false;
    };

    std::shared_ptr<Job> mJob;
};

// Threads that write sections beside the writer's first: the MCQs' rows alone took as long to
// write as all the queries after them. Two cores are left to that first thread and the queries;
// where the queries run side by side, they are mostly done by the time the MCQs come, and leave
// their cores to more threads.
int ExtraHelpers(bool queriesSideBySide)
{
    const int most = queriesSideBySide ? 4 : 2;
    const int cores = UsableCores();
    return cores > 2 ? std::min(cores - 2, most) : 0;
}

std::function<void(int, bool)> gRowsTakenHook;

void RowsTaken(int kind, bool helping)
{
    if (gRowsTakenHook)
        gRowsTakenHook(kind, helping);
}

// Writes the sections handed to it side by side, each in runs of rows taken in order, on threads
// started with the first: a section's runs are taken as soon as it is handed (and sorted, where
// its rows need that, by the first thread to come), whatever section is in hand before it, so
// that a section whose rows came early is written while the queries run on. Each run goes into
// a text of its own; Finish puts the sections into the page in kind order, whatever order they
// were handed in, once every run is written. The handing thread helps once it has run every
// query. None touches the connection, and only Finish touches the page. All read the handed
// record sets and what the row builders read (the theme, the program's settings, compiled
// patterns), which nothing changes meanwhile; the one preference rows take, the MCQs' faces,
// comes read with its section.
class SectionWriter {
public:
    // `roomAfter`: the characters the page takes after the sections, reserved with them.
    SectionWriter(QString& page, qsizetype roomAfter) : mPage(page), mRoomAfter(roomAfter) {}
    ~SectionWriter()
    {
        {
            const std::lock_guard lock(mMutex);
            mClosed = true;
            // Nothing more for the threads to copy, if Finish did not lay the page out.
            mLaidOut = true;
        }
        mChanged.notify_all();
        WaitForThreads();
    }
    SectionWriter(const SectionWriter&) = delete;
    SectionWriter& operator=(const SectionWriter&) = delete;

    // Whether a section was handed: the page's sections are then all the writer's, in kind order.
    bool Started() const { return mHandedCount > 0; }
    // Whether the queries run side by side; before the first Hand.
    void SetQueriesSideBySide(bool sideBySide) { mQueriesSideBySide = sideBySide; }

    // A kind's rows (none for a failed query), each kind at most once; `order` sorts them first, as
    // OrderHits.
    void Hand(int kind, Sqlite::RecordSet* rows, bool order, const Module_Web::MCQFaces& faces)
    {
        {
            const std::lock_guard lock(mMutex);
            Section& section = mSections[kind];
            ++mHandedCount;
            section.handed = true;
            section.kind = kind;
            section.rows = rows;
            section.faces = faces;
            if (!rows)
                section.done = true;
            else if (!order)
                Split(section);
            else
                section.toSort = true;
        }
        if (mHandedCount == 1) {
            const int threads = 1 + ExtraHelpers(mQueriesSideBySide);
            try {
                for (int thread = 0; thread < threads; ++thread)
                    mThreads.emplace_back([this] { Work(false); });
            } catch (const std::system_error&) {
                // Fewer threads write the sections; with none, the handing thread writes them all
                // in Finish.
            }
        }
        mChanged.notify_all();
    }

    // Helps with the runs left, waits for every section handed and appends them to the page. After
    // a failure gives the first kind that failed, with its error in `error`; else -1.
    int Finish(std::exception_ptr& error)
    {
        Close();
        Work(true);
        error = nullptr;
        int failedKind = -1;
        for (const Section& section : mSections) {
            if (section.error) {
                error = section.error;
                failedKind = section.kind;
                break;
            }
        }
        {
            const std::lock_guard lock(mMutex);
            if (!error && Started())
                LayOut();
            mLaidOut = true;
        }
        mChanged.notify_all();
        Work(true);
        WaitForThreads();
        if (error)
            return failedKind;
        for (const Section& section : mSections)
            if (section.rows)
                LeaveAfterTheLast(*section.rows);
        return -1;
    }

private:
    struct Section {
        bool handed = false;
        int kind = 0;
        Sqlite::RecordSet* rows = nullptr;
        Module_Web::MCQFaces faces;
        // Rows to sort before any run is taken; the thread sorting them.
        bool toSort = false;
        bool sorting = false;
        // The next run to take, of `runs`; runs being written; every run written, or the
        // section failed.
        size_t next = 0;
        size_t runs = 0;
        int writing = 0;
        bool done = false;
        std::vector<QString> pieces;
        // The largest run written so far, in characters.
        qsizetype pieceSize = 0;
        std::exception_ptr error;
    };

    static void Split(Section& section)
    {
        const size_t count = section.rows->Rows().size();
        section.runs = (count + kRowsPerTake - 1) / kRowsPerTake;
        section.pieces.resize(section.runs);
        section.done = section.runs == 0;
    }

    void Close()
    {
        {
            const std::lock_guard lock(mMutex);
            mClosed = true;
        }
        mChanged.notify_all();
    }

    void WaitForThreads()
    {
        for (PooledThread& thread : mThreads)
            thread.join();
        mThreads.clear();
    }

    // Whether every section handed is written or failed; no more can come once closed.
    bool AllDone() const
    {
        for (const Section& section : mSections)
            if (section.handed && !section.done)
                return false;
        return true;
    }

    // The first section with work for a thread: rows to sort, else a run to write.
    Section* NextWork()
    {
        for (Section& section : mSections) {
            if (!section.handed || section.done || section.sorting)
                continue;
            if (section.toSort || section.next < section.runs)
                return &section;
        }
        return nullptr;
    }

    // Takes sorts and runs until every section handed is done and no more can come: on a thread
    // of the writer, or on the handing thread (`searching`) once its queries are done.
    void Work(bool searching)
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            Section* section = nullptr;
            // Sections to sort and write; once all are written and the page is laid out, runs to
            // copy into it. The handing thread comes back from the first to lay the page out.
            mChanged.wait(lock, [&] {
                section = NextWork();
                return section || mNextCopy < mCopies.size() || (mClosed && AllDone() && (mLaidOut || searching));
            });
            if (!section && mNextCopy < mCopies.size()) {
                const Copy copy = mCopies[mNextCopy++];
                lock.unlock();
                std::memcpy(copy.to, copy.piece->constData(), static_cast<size_t>(copy.piece->size()) * sizeof(QChar));
                *copy.piece = QString();
                lock.lock();
                continue;
            }
            if (!section)
                return;
            if (section->toSort) {
                section->toSort = false;
                section->sorting = true;
                lock.unlock();
                std::exception_ptr error;
                try {
                    OrderHits(section->kind, *section->rows);
                } catch (...) {
                    error = std::current_exception();
                }
                lock.lock();
                section->sorting = false;
                if (error)
                    Fail(*section, error);
                else
                    Split(*section);
                mChanged.notify_all();
                continue;
            }
            const size_t run = section->next++;
            const qsizetype room = section->pieceSize;
            ++section->writing;
            lock.unlock();
            QString piece;
            // As large as the largest run so far, so that it is not copied as it grows.
            piece.reserve(room + room / 8);
            std::exception_ptr error;
            try {
                // Tests tell the handing thread's runs from those of the writer's own threads.
                RowsTaken(section->kind, searching);
                const size_t first = run * kRowsPerTake;
                AppendRows(section->kind, *section->rows, first, std::min(section->rows->Rows().size(), first + kRowsPerTake),
                           section->faces, piece);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            --section->writing;
            if (error) {
                Fail(*section, error);
            } else {
                section->pieceSize = std::max(section->pieceSize, piece.size());
                section->pieces[run] = std::move(piece);
            }
            // A failed section too is done once its last run in hand is.
            if (section->next == section->runs && section->writing == 0) {
                section->done = true;
                mChanged.notify_all();
            }
        }
    }

    // The section is lost: no thread takes more of it; it is done once its runs in hand are.
    void Fail(Section& section, std::exception_ptr error)
    {
        if (!section.error)
            section.error = error;
        section.next = section.runs;
        section.done = section.writing == 0;
    }

    // Makes the page as long as all the sections make it, writes their starts and ends, and leaves
    // their runs to be copied into it, by every thread at once: the page is megabytes. Under the
    // lock, once every section is written.
    void LayOut()
    {
        struct Placed {
            Section* section;
            QString start;
            QString end;
        };
        std::vector<Placed> placed;
        qsizetype size = mPage.size();
        for (Section& section : mSections) {
            if (!section.rows || section.rows->Rows().empty())
                continue;
            Placed place{&section, {}, {}};
            AppendSectionStart(section.kind, place.start);
            AppendSectionEnd(place.end);
            size += place.start.size() + place.end.size();
            for (const QString& piece : section.pieces)
                size += piece.size();
            placed.push_back(std::move(place));
        }
        qsizetype at = mPage.size();
        mPage.reserve(size + mRoomAfter);
        mPage.resize(size);
        QChar* const page = mPage.data();
        const auto put = [&](const QString& text) {
            std::memcpy(page + at, text.constData(), static_cast<size_t>(text.size()) * sizeof(QChar));
            at += text.size();
        };
        for (Placed& place : placed) {
            put(place.start);
            for (QString& piece : place.section->pieces) {
                mCopies.push_back({&piece, page + at});
                at += piece.size();
            }
            put(place.end);
        }
    }

    struct Copy {
        QString* piece;
        QChar* to;
    };

    QString& mPage;
    const qsizetype mRoomAfter;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::array<Section, KindCount> mSections{};
    int mHandedCount = 0;
    bool mClosed = false;
    // Whether the page is laid out (or will not be); the runs to copy into it, and the next to
    // take.
    bool mLaidOut = false;
    std::vector<Copy> mCopies;
    size_t mNextCopy = 0;
    bool mQueriesSideBySide = false;
    std::vector<PooledThread> mThreads;
};

// How many threads a search's queries run on, each with a connection of its own: the bank's and
// as many readers beside it. With one, the queries run in turn on the calling thread.
int gQueryThreadsForTests = 0;

// A bank smaller than this is searched faster in turn: the shipped bank (2.7 MB) takes about
// 2 ms for its five queries, and waking the threads and readers for them costs about as much.
constexpr qint64 kBankBytesWorthThreads = qint64(8) << 20;

// The bank's own file as its pages hold it; 0 where that cannot be read.
qint64 BankBytes(Sqlite::Connection& bank)
{
    try {
        const auto size = bank.Select(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"));
        return size->EndOfFile() ? 0 : size->Field(0).toLongLong();
    } catch (const DatabaseError&) {
        return 0;
    }
}

int QueryThreads(Sqlite::Connection& bank)
{
    if (gQueryThreadsForTests > 0)
        return gQueryThreadsForTests;
    const int cores = UsableCores();
    // Two cores are busy enough with the queries in turn and the section writer beside them.
    constexpr int kMostQueryThreads = 4;
    if (cores <= 2 || BankBytes(bank) < kBankBytesWorthThreads)
        return 1;
    return std::min(cores - 1, kMostQueryThreads);
}

// The five kinds' queries run side by side, one thread per connection, the MCQs, most of the
// bank's searched text, in parts by key. Each thread takes the next statement left; the calling
// thread takes the kinds' rows in kind order as they are done, running statements itself only
// where no thread could start. Nothing else may use the connections meanwhile.
class QueriesSideBySide {
public:
    struct Taken {
        std::unique_ptr<Sqlite::RecordSet> rows;
        // A failed query (a DatabaseError), reported as in turn.
        std::exception_ptr failure;
        bool orderAfterReading = false;
    };

    QueriesSideBySide(const QString& text, const std::array<bool, KindCount>& indexed, std::vector<Sqlite::Connection*> connections)
        : mConnections(std::move(connections))
    {
        // In the order the writer takes the kinds, so that the objectives and SAQs, quick to
        // read, are written while the MCQs are read, and the MCQs' writing, the longest part of
        // a search, starts as their last part is read. The concepts are needed last.
        Add(LO, text, indexed[LO], nullptr);
        Add(SAQ, text, indexed[SAQ], nullptr);
        AddInParts(MCQ, text, indexed[MCQ]);
        for (const int kind : {Viva, Concept})
            Add(kind, text, indexed[kind], nullptr);
        for (size_t thread = 0; thread < mConnections.size(); ++thread) {
            try {
                mThreads.emplace_back([this, thread] { Run(*mConnections[thread]); });
            } catch (const std::system_error&) {
                // Fewer threads run them, or the calling thread.
                break;
            }
        }
    }
    ~QueriesSideBySide()
    {
        mNext = mStatements.size();
        for (PooledThread& thread : mThreads)
            thread.join();
    }
    QueriesSideBySide(const QueriesSideBySide&) = delete;
    QueriesSideBySide& operator=(const QueriesSideBySide&) = delete;

    // The first kind, of those not `taken` yet, whose parts are all read, waiting for one; -1 where
    // every kind is taken.
    int NextRead(const std::array<bool, KindCount>& taken)
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            bool left = false;
            for (int kind = 0; kind < KindCount; ++kind) {
                if (taken[kind])
                    continue;
                left = true;
                if (std::all_of(mStatements.begin(), mStatements.end(),
                                [kind](const Part& part) { return part.kind != kind || part.done; }))
                    return kind;
            }
            if (!left)
                return -1;
            AwaitAPart(lock);
        }
    }

    // The kind's rows once all its parts are read, in key order of the parts. An error other
    // than a failed query is thrown, as it would be in turn.
    Taken Take(int kind)
    {
        std::vector<Part*> parts;
        for (Part& part : mStatements)
            if (part.kind == kind)
                parts.push_back(&part);
        {
            std::unique_lock lock(mMutex);
            for (;;) {
                if (std::all_of(parts.begin(), parts.end(), [](const Part* part) { return part->done; }))
                    break;
                AwaitAPart(lock);
            }
        }
        Taken taken;
        for (Part* part : parts) {
            if (part->error) {
                try {
                    std::rethrow_exception(part->error);
                } catch (const DatabaseError&) {
                    taken.failure = part->error;
                    taken.rows.reset();
                    return taken;
                }
            }
            taken.orderAfterReading = part->statement.orderAfterReading;
            if (!taken.rows)
                taken.rows = std::move(part->rows);
            else
                taken.rows->Append(std::move(*part->rows));
        }
        return taken;
    }

private:
    struct Part {
        int kind = 0;
        Clause statement;
        std::unique_ptr<Sqlite::RecordSet> rows;
        std::exception_ptr error;
        bool done = false;
    };

    void Add(int kind, const QString& text, bool indexed, const KeyRange* keys)
    {
        Part part;
        part.kind = kind;
        // A statement that cannot be made fails its kind when it is taken, as in turn.
        try {
            part.statement = keys ? KindStatement(kind, text, indexed, *keys) : KindStatement(kind, text, indexed);
        } catch (...) {
            part.error = std::current_exception();
            part.done = true;
        }
        mStatements.push_back(std::move(part));
    }

    // A kind whose rows the program sorts, in parts of its key's span, one per thread but the
    // first, which has the objectives and then the rest; the first and last parts open-ended,
    // so that every row is in one part whatever the bounds read.
    void AddInParts(int kind, const QString& text, bool indexed)
    {
        const int parts = static_cast<int>(mConnections.size()) - 1;
        std::optional<std::pair<qint64, qint64>> span;
        if (parts > 1) {
            // A statement that cannot be made, or bounds that cannot be read, leave the kind
            // whole, where its statement meets what broke.
            try {
                if (KindStatement(kind, text, indexed).orderAfterReading) {
                    const KindInfo& info = Info(kind);
                    // Each in a query of its own, which reads one end of the table rather than all of it.
                    auto bounds = mConnections.front()->Select(QStringLiteral("SELECT (SELECT min(%1) FROM %2), (SELECT max(%1) FROM %2)")
                                                                   .arg(QLatin1String(info.key), QLatin1String(info.table)));
                    if (!bounds->Field(0).isNull() && !bounds->Field(1).isNull())
                        span.emplace(bounds->Field(0).toLongLong(), bounds->Field(1).toLongLong());
                }
            } catch (const std::exception&) {
            }
        }
        qint64 width = 0;
        if (!span || __builtin_sub_overflow(span->second, span->first, &width) || width < parts) {
            Add(kind, text, indexed, nullptr);
            return;
        }
        const qint64 step = width / parts;
        for (int part = 0; part < parts; ++part) {
            const KeyRange keys{part == 0 ? std::numeric_limits<qint64>::min() : span->first + part * step,
                                part == parts - 1 ? std::numeric_limits<qint64>::max() : span->first + (part + 1) * step - 1};
            Add(kind, text, indexed, &keys);
        }
    }

    // Until another part may be read: one read here where no thread could start, else the next
    // one a thread reads. Called and left with the lock held.
    void AwaitAPart(std::unique_lock<std::mutex>& lock)
    {
        if (mThreads.empty()) {
            lock.unlock();
            RunNext(*mConnections.front());
            lock.lock();
        } else {
            mChanged.wait(lock);
        }
    }

    // Runs the next statement left, if any; false when none is.
    bool RunNext(Sqlite::Connection& connection)
    {
        const size_t next = mNext++;
        if (next >= mStatements.size())
            return false;
        Part& part = mStatements[next];
        if (!part.done) {
            // Nothing may unwind out of a thread: the error waits for Take.
            try {
                part.rows = connection.SelectPacked(part.statement.sql, part.statement.values);
            } catch (...) {
                part.error = std::current_exception();
            }
            {
                const std::lock_guard lock(mMutex);
                part.done = true;
            }
            mChanged.notify_all();
        }
        return true;
    }

    void Run(Sqlite::Connection& connection)
    {
        while (RunNext(connection)) {
        }
    }

    std::vector<Sqlite::Connection*> mConnections;
    // Made before any thread starts, never resized after.
    std::vector<Part> mStatements;
    std::atomic<size_t> mNext{0};
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<PooledThread> mThreads;
};

// `roomAfter`: the characters the page takes after the hit list, reserved with it.
void AppendResults(const QString& text, QStringList& captions, QString& page, qsizetype roomAfter)
{
    captions.clear();
    // A search replaces every kind's rows: the slots are emptied at once, so that an old search's
    // hits never stand in for a kind that fails.
    std::array<std::unique_ptr<Sqlite::RecordSet>, KindCount> old = std::move(Module_Database::mGlobalSearchRecordSet);
    page += QStringLiteral("<div id = 'data-area' class='globalsearch'>");
    page += kEnd;
    const std::array<bool, KindCount> indexed = IndexedKinds(text);
    std::array<std::unique_ptr<Sqlite::RecordSet>, KindCount> rows;
    // A failed query is reported once the page is written, so that no prompt runs the event loop
    // while the writer is busy.
    std::array<std::exception_ptr, KindCount> failures;
    // Any other error ends the search at its kind, as it did before the writer: the kinds before
    // it keep their rows and their failures are reported.
    std::exception_ptr stopped;
    int stoppedAt = KindCount;
    {
        // The hit list's own end comes after the sections.
        SectionWriter writer(page, roomAfter + 16);
        int kind = 0;
        try {
            Sqlite::Connection& bank = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
            std::optional<QueriesSideBySide> sideBySide;
            if (const int threads = QueryThreads(bank); threads > 1) {
                std::vector<Sqlite::Connection*> connections = bank.Readers(threads - 1);
                if (!connections.empty()) {
                    connections.insert(connections.begin(), &bank);
                    sideBySide.emplace(text, indexed, std::move(connections));
                    writer.SetQueriesSideBySide(true);
                }
            }
            const auto writeKind = [&](int kind, bool order) {
                Sqlite::RecordSet* found = rows[kind].get();
                // Read here rather than by the threads writing the rows, which would each wait
                // for the preferences' lock.
                const Module_Web::MCQFaces faces = FacesFor(kind, found);
                if (sideBySide || writer.Started() || (found && found->RecordCount() >= kRowsWorthAThread)) {
                    writer.Hand(kind, found, order, faces);
                } else if (found) {
                    WriteSection(kind, *found, order, faces, page);
                }
            };
            if (sideBySide) {
                // Each kind as soon as its parts are read, not in kind order: a slow query of
                // the objectives held back the sections read after it. An error ends the search
                // at its kind as in turn: the kinds before it are still taken, the later ones not.
                std::array<bool, KindCount> taken{};
                for (int next; (next = sideBySide->NextRead(taken)) >= 0;) {
                    taken[next] = true;
                    if (next >= stoppedAt)
                        continue;
                    try {
                        QueriesSideBySide::Taken read = sideBySide->Take(next);
                        rows[next] = std::move(read.rows);
                        failures[next] = read.failure;
                        writeKind(next, read.orderAfterReading);
                    } catch (...) {
                        stopped = std::current_exception();
                        stoppedAt = next;
                    }
                }
                kind = stoppedAt;
            } else {
                for (; kind < KindCount; ++kind) {
                    const Clause statement = KindStatement(kind, text, indexed[kind]);
                    try {
                        rows[kind] = bank.SelectPacked(statement.sql, statement.values);
                    } catch (const DatabaseError&) {
                        failures[kind] = std::current_exception();
                    }
                    writeKind(kind, statement.orderAfterReading);
                }
            }
        } catch (...) {
            stopped = std::current_exception();
            stoppedAt = kind;
        }
        // Freed while the writer finishes, not before the queries: freeing takes milliseconds, and
        // alongside the queries' allocations it slows both. Where the writer has threads, one
        // more frees them, and the search does not wait for it: nothing else holds them.
        if (writer.Started()) {
            try {
                PooledThread([dropped = std::move(old)]() mutable { dropped = {}; }).Detach();
            } catch (const std::system_error&) {
                // Freed here, then, as the thread that could not start lets go of them.
            }
        }
        old = {};
        std::exception_ptr writerError;
        // The writer may have kinds after the one the searching thread stopped at.
        if (const int failedKind = writer.Finish(writerError); writerError && failedKind < stoppedAt) {
            stopped = writerError;
            stoppedAt = failedKind;
        }
    }
    for (int kind = 0; kind < stoppedAt; ++kind) {
        if (failures[kind]) {
            try {
                std::rethrow_exception(failures[kind]);
            } catch (const DatabaseError& error) {
                Module_ErrorHandling::LogReport(error);
            }
            captions << KindLabel(kind);
        } else {
            captions << CountCaption(kind, rows[kind]->RecordCount());
        }
        Module_Database::mGlobalSearchRecordSet[kind] = std::move(rows[kind]);
    }
    if (stopped)
        std::rethrow_exception(stopped);
    page += QStringLiteral("</div>");
}

} // namespace

QString RunSearch(const QString& text, QStringList& captions)
{
    QString body;
    AppendResults(text, captions, body, 0);
    return body;
}

QString ResultsPageHTML(const QString& body)
{
    return Module_Web::HTMLListLayoutFromTemplate(body, true, QString(), kStyleSheet, QString());
}

QString SearchResultsPage(const QString& text, QStringList& captions)
{
    return Module_Web::HTMLListLayoutWritingBody(
        [&](QString& page, qsizetype roomAfter) { AppendResults(text, captions, page, roomAfter); }, true, QString(),
                                                 kStyleSheet, QString());
}

QString HighlightScript(const QString& storedTerm)
{
    return QStringLiteral("TextHighlighting(") + Module_Web::ScriptLiteral(storedTerm) + QStringLiteral(");");
}

QString ScrollScript(int kind)
{
    return QStringLiteral("$('html, body').animate({scrollTop: ($('#") + KindWord(kind) +
           QStringLiteral("').offset().top)},500);");
}

QString ChooseSectionScript(int kind)
{
    return QStringLiteral("GS_choose(") + Module_Web::ScriptLiteral(KindWord(kind)) + QStringLiteral(");");
}

int KindOfWord(const QString& word)
{
    for (int kind = 0; kind < KindCount; ++kind)
        if (word == KindWord(kind))
            return kind;
    return -1;
}

bool AcceptsTerm(const QString& term)
{
    if (term.trimmed().size() <= MaxTermLength)
        return true;
    Platform::TheDialogs().MessageBox(QStringLiteral("A search can be at most %1 characters long; this one has %2. "
                                                     "Shorten it and search again.")
                                          .arg(MaxTermLength)
                                          .arg(term.trimmed().size()));
    return false;
}

void SetRowsTakenHookForTests(std::function<void(int kind, bool helping)> hook) { gRowsTakenHook = std::move(hook); }

void SetQueryThreadsForTests(int threads) { gQueryThreadsForTests = threads; }

void ResetGlobalSearch()
{
    Module_Global::mGlobalSearchTerm.clear();
    for (auto& slot : Module_Database::mGlobalSearchRecordSet)
        slot.reset();
}

} // namespace Module_GlobalSearch
