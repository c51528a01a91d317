#pragma once
// The content lookups of Module_Database: the in-memory copy of the question bank with its
// full-text index of the concepts, the four lookups built from it (each built once by
// whichever thread asks first, behind its own lock) and the SAQ keyword glossary.
//
// A lookup is published only when its build has finished; readers get a shared, immutable
// dictionary that stays valid after the lookup is cleared.

#include "lookups/TextDictionary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

namespace Sqlite {
class Connection;
}

namespace Module_Database {

class RelatedSAQDictionary;
std::shared_ptr<const RelatedSAQDictionary> RelatedSAQDict();

// Definition title (as stored) to its Concept_ID.
using DefinitionIdDictionary = TextDictionary<qint64>;
// Concept_ID to the escaped definition titles its contents mention.
using DefinitionDictionary = QHash<qint64, QStringList>;
// SAQ_ID to the SAQ_IDs sharing a model answer with it: link matches in ascending id, then PDF
// matches. Held as the groups of SAQs sharing each link or PDF, and each SAQ's list made from
// its groups when asked for: ten SAQs sharing one link make one group of ten, not ten lists
// of nine.
class RelatedSAQDictionary {
public:
    RelatedSAQDictionary() = default;
    // The lists given, as they are: a stand-in for the bank's.
    RelatedSAQDictionary(std::initializer_list<std::pair<const qint64, QList<qint64>>> given);

    // Empty for an SAQ that is not in the bank.
    QList<qint64> value(qint64 saqId) const;
    bool contains(qint64 saqId) const { return Row(saqId) >= 0; }
    qsizetype size() const { return static_cast<qsizetype>(mIds.size()); }

private:
    friend std::shared_ptr<const RelatedSAQDictionary> RelatedSAQDict();
    static constexpr int Slots = 4;
    int Row(qint64 saqId) const;

    // The bank's SAQ_IDs, ascending; an SAQ's row is its place here.
    std::vector<qint64> mIds;
    // Per row, its link group in each of the four slots (-1: none); each group's rows ascend.
    std::vector<std::array<int, Slots>> mLinkGroupsOfRow;
    std::vector<std::vector<int>> mLinkGroups;
    // Per SAQ with PDFs, its PDF groups in row order (repeats kept); each group's SAQs, also
    // those not in the bank.
    QHash<qint64, std::vector<int>> mPDFsOfSAQ;
    std::vector<std::vector<qint64>> mPDFGroups;
    // The lists of a stand-in, by row.
    std::vector<QList<qint64>> mGiven;
};
// Topic id to the escaped definition titles used in its concepts.
using TopicDefinitionDictionary = QHash<qint64, QStringList>;
// Lower-cased SAQ keyword to its meaning.
using KeywordDictionary = TextDictionary<QString>;

// ---- In-memory copy ----
// The held copy; a new empty in-memory database when none is held.
std::shared_ptr<Sqlite::Connection> InMemoryDB();
void SetInMemoryDB(std::shared_ptr<Sqlite::Connection> connection);
bool InMemoryDBIsOpen();
// Copies the main schema of `source` into a new in-memory database, adds Concepts_fts when
// the copy has none, and only then makes it the held copy.
void CloneInMemory(Sqlite::Connection& source);
bool HasConceptsFts(Sqlite::Connection& connection);
void CreateConceptsFts(Sqlite::Connection& connection);
// The statements that make and fill Concepts_fts; with `keptInStep` also the triggers that keep
// it in step with the concepts as content updates add, change and remove them, as the bank
// ships it, so that a copy of the bank carries it.
QString ConceptsFtsScript(bool keptInStep);
// Stops whatever statement runs on the copy; used when quitting.
void InterruptInMemoryDB();

// ---- The four lookups (any thread) ----
// Lock order when nested: topic-definition, then definition dictionary, then definition-id;
// the related-SAQ lock is never held with another.
std::shared_ptr<const DefinitionIdDictionary> DefinitionIdLookup();
void SetDefinitionIdLookup(std::shared_ptr<const DefinitionIdDictionary> lookup);
std::mutex& DefinitionIdLookupAccess();
extern std::atomic<bool> LoadedDefinitionIdLookup;

// Null after a database error during the build.
std::shared_ptr<const DefinitionDictionary> DefinitionDict();
void SetDefinitionDict(std::shared_ptr<const DefinitionDictionary> dictionary);
std::mutex& DefinitionDictAccess();
extern std::atomic<bool> LoadedDefinitionDict;

// Null after a database error during the build.
std::shared_ptr<const RelatedSAQDictionary> RelatedSAQDict();
void SetRelatedSAQDict(std::shared_ptr<const RelatedSAQDictionary> dictionary);
std::mutex& RelatedSAQAccess();
extern std::atomic<bool> LoadedRelatedSAQDict;

std::shared_ptr<const TopicDefinitionDictionary> TopicDefinitionLookup();
void SetTopicDefinitionLookup(std::shared_ptr<const TopicDefinitionDictionary> lookup);
std::mutex& TopicDefinitionLookupAccess();
extern std::atomic<bool> LoadedTopicDefinitionLookup;

// ---- SAQ keyword glossary (event-loop thread only, read from MainDatabase) ----
// Built on the first call of the run and held, unchanged, until the program ends: a change of
// the glossary (a content update) shows at the next start. Null from the call that met a
// database error; later calls answer what was read before it.
std::shared_ptr<const KeywordDictionary> KeywordDict();
// Drops the glossary as at program load (a new run; the tests' fresh start).
void ResetKeywordDict();

// The escaped form in which a definition title is searched and stored.
QString EscapedDefinitionTitle(const QString& title);
// Seconds as "#0.##".
QString FormatSeconds(double seconds);

// Drops the copy, the four lookups and the keyword glossary, as at program start. Only while
// no lookup thread runs.
void ResetLookups();

} // namespace Module_Database
