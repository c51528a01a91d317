#pragma once
// The records of every question-bank list (objectives, SAQs, MCQs, vivas of a topic or a
// paper, all SAQs by pass rate), read with the user's progress and shaped by the paper pool,
// the MCQ answer pool and the SAQ order; the keyword tagging of MCQs and vivas; the related
// SAQ groups. Pages, papers, export and search read their lists through these.

#include "navigation/Module_Navigation.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Module_Database {
class RelatedSAQDictionary;
}

namespace Sqlite {
class RecordSet;
}

namespace Module_ListRecords {

using PageEnum = Module_Navigation::PageEnum;
// One row of a record list: column name to value, a null QVariant for SQL NULL.
using Record = QVariantMap;
using RecordList = std::vector<Record>;

// The record set of kind 1 (objectives of a topic), 3 (MCQs of a topic), 10 (all SAQs by pass
// rate) or 11 (MCQs of a paper). Null when the query failed; the failure has been reported.
// Throws UnsupportedFormatError for any other kind.
std::unique_ptr<Sqlite::RecordSet> GetMainDatabaseRecordSet(PageEnum kind, const QString& topicId,
                                                            const QString& paper);

// The SAQs of one paper (their question numbers start with its code), in question-number
// order, each once with the topic of its first subtopic link ("Topic_fID"), the user's tick
// ("udCompleted") and the user-submitted counts. Null when the query failed (reported).
std::unique_ptr<Sqlite::RecordSet> SAQsOfPaper(const QString& paper);

// The record list of kind 2 (SAQs of a topic), 3 (MCQs of a topic), 4 (vivas of a topic) or
// 18 (vivas of a paper). The filter holds "Topic_ID", or "Paper" and "Type" ("viva") for 18;
// a missing key throws KeyNotFoundError. Empty when the query failed (reported once, here)
// and for kind 18 of another type.
RecordList GetRecords(PageEnum kind, const QVariantMap& filter);
// The same, telling a failed query (nullopt, already reported) from an empty list.
std::optional<RecordList> TryGetRecords(PageEnum kind, const QVariantMap& filter);

// The keys of each record kind, in order.
const QStringList& RecordKeys(PageEnum kind);

// ---- Keyword tagging ----

enum class KeywordType : int { Viva = 0, MCQ = 1 };

// One keyword of a subtopic: comma-separated expressions that must all occur in a text.
class KeywordClass {
public:
    KeywordClass(qint64 id, qint64 subtopicId, const QString& regexString);

    qint64 ID = 0;
    qint64 Subtopic_ID = 0;
    QString RegexString;
    QStringList SearchTerms;

    // True when every term matches somewhere in the text, ignoring case. A term that is no
    // valid expression never matches, so such a keyword tags nothing.
    bool FindMatch(const QString& text) const;
};

// The keywords of one type ("mcq" or "viva") of one subtopic, in Keyword_ID order.
std::vector<KeywordClass> KeywordLookup(const QString& type, qint64 subtopicId);

// Gives each record of the topic the key "Keyword_fID": the id of the first keyword of its
// subtopic that matches its question ("Question" for MCQs, "OpeningQuestion" for vivas).
// Records without a match are left alone; the order is kept.
void AddKeywordfID(RecordList& records, KeywordType type, qint64 topicId);

// The untagged records' keyword in the sorts: after every real keyword id.
inline constexpr qint64 UntaggedKeyword = std::numeric_limits<qint64>::max();

// ---- Related SAQ groups ----

// Marks the members of each group of related SAQs of one subtopic with "QuestionGroup_fID",
// "Grouped" and "RelatedSAQGroup" (" relatedquestion1" / " relatedquestion2", alternating).
void AddSAQQuestionGroupfID(RecordList& records, const Module_Database::RelatedSAQDictionary& related);
// The same with the program's related-SAQ lookup (built on first use; may wait for it).
void AddSAQQuestionGroupfID(RecordList& records);

// ---- Small shared helpers ----

// Whether two texts are equal, ignoring letter case.
bool SameText(const QString& a, const QString& b);
// A preference text, compared without regard to case.
bool PreferenceIs(const QString& key, const QString& value);

} // namespace Module_ListRecords
