#include "lookups/Module_Database_Lookups.h"
#include "lookups/SubstringMatcher.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <sqlite3.h>

namespace Module_Database {

// Each lookup's state is written only under its own lock; the loaded flags are read without
// the other locks by the closing rule, hence atomic.
std::atomic<bool> LoadedDefinitionIdLookup{false};
std::atomic<bool> LoadedDefinitionDict{false};
std::atomic<bool> LoadedRelatedSAQDict{false};
std::atomic<bool> LoadedTopicDefinitionLookup{false};

namespace {

std::mutex gInMemoryAccess;
std::shared_ptr<Sqlite::Connection> gInMemoryDB;                // under gInMemoryAccess
std::shared_ptr<const DefinitionIdDictionary> gDefinitionIdLookup;     // under DefinitionIdLookupAccess
std::shared_ptr<const DefinitionDictionary> gDefinitionDict;           // under DefinitionDictAccess
std::shared_ptr<const RelatedSAQDictionary> gRelatedSAQDict;           // under RelatedSAQAccess
std::shared_ptr<const TopicDefinitionDictionary> gTopicDefinitionLookup; // under TopicDefinitionLookupAccess
// Event-loop thread only.
std::shared_ptr<const KeywordDictionary> gKeywordDict;

void LogTime(const char* prefix, const QElapsedTimer& timer)
{
    Module_ErrorHandling::LogDebugError(QString::fromLatin1(prefix) + FormatSeconds(timer.elapsed() / 1000.0)
                                        + QStringLiteral("sec"));
}

// A worker asked to stop leaves its build at the next step; its lock is released on the way out.
void ThrowIfStopping()
{
    QThread* current = QThread::currentThread();
    if (current && current != QCoreApplication::instance()->thread() && current->isInterruptionRequested())
        throw ThreadEndException(QStringLiteral("Lookup build stopped"));
}

// Only ASCII letters and blanks go to the full-text index; anything else is matched as one
// unbroken piece of text.
bool IsPlainWords(const QString& text)
{
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        const bool letter = (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z');
        if (!letter && code != u' ')
            return false;
    }
    return true;
}

// Each word a quoted FTS5 term: every word must occur somewhere, and words such as AND or
// NOT stay words instead of becoming operators.
QString FullTextQuery(const QString& title)
{
    QStringList terms;
    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString quoted = word;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        terms << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return terms.join(QLatin1Char(' '));
}

// TypeFlag IN ('Definition', 'Equation', 'Law'), as SQLite compares: text alone, byte for byte.
bool IsDefinitionKind(const Sqlite::Statement& statement, int column)
{
    sqlite3_stmt* handle = statement.Handle();
    if (sqlite3_column_type(handle, column) != SQLITE_TEXT)
        return false;
    const std::string_view kind(reinterpret_cast<const char*>(sqlite3_column_text(handle, column)),
                                static_cast<size_t>(sqlite3_column_bytes(handle, column)));
    return kind == "Definition" || kind == "Equation" || kind == "Law";
}

std::vector<qint64> ColumnIntegers(Sqlite::Statement& statement)
{
    std::vector<qint64> values;
    while (statement.Step())
        values.push_back(statement.Column(0).toLongLong());
    statement.Reset();
    return values;
}

// Folded text pairs for the related-SAQ build: links and PDF keys ignore letter case.
struct PDFKey {
    QString name;
    QString folder;
    bool operator==(const PDFKey&) const = default;
};
size_t qHash(const PDFKey& key, size_t seed = 0) { return qHashMulti(seed, key.name, key.folder); }

// The number of the key's group, a new empty group when the key is new.
template <typename Key, typename Member>
int GroupNumber(QHash<Key, int>& numbers, std::vector<std::vector<Member>>& groups, const Key& key)
{
    const auto found = numbers.constFind(key);
    if (found != numbers.constEnd())
        return found.value();
    const int number = static_cast<int>(groups.size());
    numbers.insert(key, number);
    groups.emplace_back();
    return number;
}

} // namespace

// ---- In-memory copy ----

std::shared_ptr<Sqlite::Connection> InMemoryDB()
{
    std::lock_guard lock(gInMemoryAccess);
    if (!gInMemoryDB)
        gInMemoryDB = Sqlite::Connection::OpenMemory();
    return gInMemoryDB;
}

void SetInMemoryDB(std::shared_ptr<Sqlite::Connection> connection)
{
    std::lock_guard lock(gInMemoryAccess);
    gInMemoryDB = std::move(connection);
}

bool InMemoryDBIsOpen()
{
    std::lock_guard lock(gInMemoryAccess);
    return gInMemoryDB != nullptr;
}

void InterruptInMemoryDB()
{
    std::shared_ptr<Sqlite::Connection> held;
    {
        std::lock_guard lock(gInMemoryAccess);
        held = gInMemoryDB;
    }
    if (held)
        sqlite3_interrupt(held->Handle());
}

bool HasConceptsFts(Sqlite::Connection& connection)
{
    for (const QString& name : connection.TableNames())
        if (name.compare(QLatin1String("Concepts_fts"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CreateConceptsFts(Sqlite::Connection& connection)
{
    // The index only ever answers which concepts hold every word of a title: without the
    // words' places (detail=none) and the columns' sizes it finds the same and is made in
    // half the time.
    connection.Execute(QStringLiteral("CREATE VIRTUAL TABLE Concepts_fts\n"
                                      "USING fts5(ConceptContent1, ConceptContent2, ConceptContent3, content=Concepts, "
                                      "content_rowid=Concept_ID, detail=none, columnsize=0);\n"
                                      "INSERT INTO Concepts_fts(rowid, ConceptContent1, ConceptContent2, ConceptContent3)\n"
                                      "SELECT Concept_ID, ConceptContent1, ConceptContent2, ConceptContent3 \n"
                                      "FROM Concepts;"));
}

void CloneInMemory(Sqlite::Connection& source)
{
    QElapsedTimer timer;
    timer.start();
    // A fresh database rather than a backup over the old one: a build on another thread may
    // still be reading the old copy, which lives on until its last reader lets go.
    auto copy = Sqlite::Connection::OpenMemory();
    source.BackupTo(*copy, QStringLiteral("main"));
    // The index exists before any thread can see the copy, so no build meets it missing.
    if (!HasConceptsFts(*copy))
        CreateConceptsFts(*copy);
    SetInMemoryDB(std::move(copy));
    LogTime("Module_Database.CloneInMemory took: ", timer);
}

// ---- Definition-id lookup ----

std::mutex& DefinitionIdLookupAccess()
{
    static std::mutex access;
    return access;
}

std::shared_ptr<const DefinitionIdDictionary> DefinitionIdLookup()
{
    std::lock_guard lock(DefinitionIdLookupAccess());
    if (gDefinitionIdLookup)
        return gDefinitionIdLookup;
    ThrowIfStopping();
    QElapsedTimer timer;
    timer.start();
    const auto copy = InMemoryDB();
    // Read as it steps: no row is needed twice. The kinds are told apart here rather than by
    // SQLite, which tests each row's kind against a table of the three.
    Sqlite::Statement rows(*copy, QStringLiteral("SELECT Concept_ID, TypeFlag, ConceptTitle FROM Concepts ORDER BY Concept_ID"));
    auto lookup = std::make_shared<DefinitionIdDictionary>();
    // Made at the size of all concepts, which SQLite counts without reading them, so that
    // filling it does not grow it step by step.
    Sqlite::Statement count(*copy, QStringLiteral("SELECT COUNT(*) FROM Concepts"));
    if (count.Step())
        lookup->Reserve(count.ColumnInteger(0));
    while (rows.Step())
        if (IsDefinitionKind(rows, 1))
            lookup->Insert(rows.ColumnText(2), rows.ColumnInteger(0));
    gDefinitionIdLookup = lookup;
    LogTime("Module_Database.DefinitionIdLookup.Get took: ", timer);
    LoadedDefinitionIdLookup = true;
    return lookup;
}

void SetDefinitionIdLookup(std::shared_ptr<const DefinitionIdDictionary> lookup)
{
    std::lock_guard lock(DefinitionIdLookupAccess());
    if (!lookup)
        LoadedDefinitionIdLookup = false;
    gDefinitionIdLookup = std::move(lookup);
}

// ---- Definition dictionary ----

std::mutex& DefinitionDictAccess()
{
    static std::mutex access;
    return access;
}

QString EscapedDefinitionTitle(const QString& title) { return Module_Global::HTMLify(title, false, true); }

std::shared_ptr<const DefinitionDictionary> DefinitionDict()
{
    std::lock_guard lock(DefinitionDictAccess());
    if (gDefinitionDict)
        return gDefinitionDict;
    ThrowIfStopping();
    QElapsedTimer timer;
    timer.start();
    try {
        const auto titles = DefinitionIdLookup();
        auto copy = InMemoryDB();
        auto dictionary = std::make_shared<DefinitionDictionary>();

        // Titles that are not plain words are looked for as one piece of text. One pass over
        // the concepts finds them all, instead of a scan of every concept per title.
        // Each title escaped once, with the index of its piece (-1 for plain words).
        std::vector<std::pair<QString, int>> escapedTitles;
        std::vector<QString> pieces;
        for (const auto& entry : titles->Entries()) {
            const QString escaped = EscapedDefinitionTitle(entry.first);
            const bool plain = IsPlainWords(escaped);
            escapedTitles.emplace_back(escaped, plain ? -1 : static_cast<int>(pieces.size()));
            if (!plain)
                pieces.push_back(escaped);
        }
        std::vector<std::vector<qint64>> pieceHits(pieces.size());
        if (!pieces.empty()) {
            const SubstringMatcher matcher(pieces);
            const auto concepts = copy->SelectPacked(QStringLiteral(
                "SELECT rowid, ConceptContent1, ConceptContent2, ConceptContent3 FROM Concepts ORDER BY rowid"));
            for (const QVariantList& row : concepts->Rows()) {
                ThrowIfStopping();
                const qint64 conceptId = row.at(0).toLongLong();
                matcher.NewSearch();
                for (int column = 1; column <= 3; ++column)
                    if (!row.at(column).isNull())
                        matcher.FindIn(row.at(column).toString(), [&](int piece) { pieceHits[piece].push_back(conceptId); });
            }
        }

        std::optional<Sqlite::Statement> wordSearch;
        for (const auto& [escaped, piece] : escapedTitles) {
            ThrowIfStopping();
            std::vector<qint64> conceptIds;
            if (piece >= 0) {
                conceptIds = std::move(pieceHits[piece]);
            } else {
                const QString query = FullTextQuery(escaped);
                if (query.isEmpty())
                    continue;
                if (!wordSearch)
                    wordSearch.emplace(*copy, QStringLiteral("SELECT rowid FROM Concepts_fts WHERE Concepts_fts MATCH ?"));
                wordSearch->Bind(1, query);
                conceptIds = ColumnIntegers(*wordSearch);
            }
            for (const qint64 conceptId : conceptIds)
                (*dictionary)[conceptId].append(escaped);
        }
        gDefinitionDict = dictionary;
        LogTime("Module_Database.DefinitionDict.Get took: ", timer);
        LoadedDefinitionDict = true;
        return dictionary;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message());
    }
    return nullptr;
}

void SetDefinitionDict(std::shared_ptr<const DefinitionDictionary> dictionary)
{
    std::lock_guard lock(DefinitionDictAccess());
    if (!dictionary)
        LoadedDefinitionDict = false;
    gDefinitionDict = std::move(dictionary);
}

// ---- Related-SAQ dictionary ----

std::mutex& RelatedSAQAccess()
{
    static std::mutex access;
    return access;
}

int RelatedSAQDictionary::Row(qint64 saqId) const
{
    const auto at = std::lower_bound(mIds.begin(), mIds.end(), saqId);
    return at != mIds.end() && *at == saqId ? static_cast<int>(at - mIds.begin()) : -1;
}

RelatedSAQDictionary::RelatedSAQDictionary(std::initializer_list<std::pair<const qint64, QList<qint64>>> given)
{
    std::vector<std::pair<qint64, QList<qint64>>> sorted(given.begin(), given.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [id, related] : sorted) {
        mIds.push_back(id);
        mGiven.push_back(std::move(related));
    }
}

QList<qint64> RelatedSAQDictionary::value(qint64 saqId) const
{
    const int row = Row(saqId);
    if (row < 0)
        return {};
    if (!mGiven.empty())
        return mGiven[static_cast<size_t>(row)];
    QList<qint64> related;
    int groups = 0;
    qsizetype most = 0;
    for (const int group : mLinkGroupsOfRow[static_cast<size_t>(row)])
        if (group >= 0) {
            most += static_cast<qsizetype>(mLinkGroups[static_cast<size_t>(group)].size());
            ++groups;
        }
    related.reserve(most);
    for (const int group : mLinkGroupsOfRow[static_cast<size_t>(row)]) {
        if (group < 0)
            continue;
        for (const int other : mLinkGroups[static_cast<size_t>(group)])
            if (other != row)
                related.append(mIds[static_cast<size_t>(other)]);
    }
    // One group is in ascending order already; several are merged.
    if (groups > 1) {
        std::sort(related.begin(), related.end());
        related.erase(std::unique(related.begin(), related.end()), related.end());
    }
    const auto pdfs = mPDFsOfSAQ.constFind(saqId);
    if (pdfs == mPDFsOfSAQ.constEnd())
        return related;
    // An SAQ already listed, or the SAQ itself, is not listed again.
    QSet<qint64> listed(related.cbegin(), related.cend());
    listed.insert(saqId);
    for (const int group : pdfs.value())
        for (const qint64 holder : mPDFGroups[static_cast<size_t>(group)])
            if (!listed.contains(holder)) {
                listed.insert(holder);
                related.append(holder);
            }
    return related;
}

std::shared_ptr<const RelatedSAQDictionary> RelatedSAQDict()
{
    std::lock_guard lock(RelatedSAQAccess());
    if (gRelatedSAQDict)
        return gRelatedSAQDict;
    ThrowIfStopping();
    QElapsedTimer timer;
    timer.start();
    try {
        auto copy = InMemoryDB();
        // Rows are read as the statements step and each link is folded once: the build's cost
        // follows the rows, not the relations found.
        Sqlite::Statement saqRows(*copy, QStringLiteral("SELECT SAQ_ID, LinkModelAnswer1, LinkModelAnswer2, LinkModelAnswer3, LinkModelAnswer4 "
                                                        "FROM ShortAnswerQuestions WHERE TRUE ORDER BY SAQ_ID"));
        Sqlite::Statement pdfRows(*copy, QStringLiteral("SELECT SAQ_fID, PDFName, TopicFolder "
                                                        "FROM USModelAnswers WHERE TRUE ORDER BY SAQ_fID"));
        auto dictionary = std::make_shared<RelatedSAQDictionary>();
        constexpr int Slots = RelatedSAQDictionary::Slots;

        // Links: the SAQs sharing a non-empty link, as groups of row numbers; a link only meets
        // links of its own slot. Rows come in ascending id, so each group's rows do too.
        QHash<QString, int> groupOfLink[Slots];
        while (saqRows.Step()) {
            const int row = static_cast<int>(dictionary->mIds.size());
            dictionary->mIds.push_back(saqRows.ColumnInteger(0));
            std::array<int, Slots>& groups = dictionary->mLinkGroupsOfRow.emplace_back();
            for (int slot = 0; slot < Slots; ++slot) {
                groups[slot] = -1;
                const QString link = saqRows.ColumnText(slot + 1);
                if (link.isEmpty())
                    continue;
                groups[slot] = GroupNumber(groupOfLink[slot], dictionary->mLinkGroups, link.toCaseFolded());
                dictionary->mLinkGroups[static_cast<size_t>(groups[slot])].push_back(row);
            }
        }
        ThrowIfStopping();

        // PDFs: the pair (name, folder) is the key, so "ab"+"c" and "a"+"bc" stay apart; a row
        // with neither names no PDF. Each SAQ's PDFs in row order, and each PDF's SAQs, repeats
        // kept; an SAQ not in the bank is still listed by the others sharing its PDF.
        QHash<PDFKey, int> groupOfPDF;
        while (pdfRows.Step()) {
            const PDFKey key{pdfRows.ColumnText(1).toCaseFolded(), pdfRows.ColumnText(2).toCaseFolded()};
            if (key.name.isEmpty() && key.folder.isEmpty())
                continue;
            const qint64 saqId = pdfRows.ColumnInteger(0);
            const int group = GroupNumber(groupOfPDF, dictionary->mPDFGroups, key);
            dictionary->mPDFGroups[static_cast<size_t>(group)].push_back(saqId);
            dictionary->mPDFsOfSAQ[saqId].push_back(group);
        }
        gRelatedSAQDict = dictionary;
        LogTime("Module_Database.RelatedSAQDict.Get took: ", timer);
        LoadedRelatedSAQDict = true;
        return dictionary;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message());
    }
    return nullptr;
}

void SetRelatedSAQDict(std::shared_ptr<const RelatedSAQDictionary> dictionary)
{
    std::lock_guard lock(RelatedSAQAccess());
    if (!dictionary)
        LoadedRelatedSAQDict = false;
    gRelatedSAQDict = std::move(dictionary);
}

// ---- Topic-definition lookup ----

std::mutex& TopicDefinitionLookupAccess()
{
    static std::mutex access;
    return access;
}

std::shared_ptr<const TopicDefinitionDictionary> TopicDefinitionLookup()
{
    std::lock_guard lock(TopicDefinitionLookupAccess());
    if (gTopicDefinitionLookup)
        return gTopicDefinitionLookup;
    ThrowIfStopping();
    QElapsedTimer timer;
    timer.start();
    const auto rows = InMemoryDB()->Select(QStringLiteral("SELECT Concept_ID, Topic_fID "
                                                          "FROM Concepts INNER JOIN ConceptGroups "
                                                          "ON ConceptGroup_fID = ConceptGroup_ID WHERE TRUE"));
    auto lookup = std::make_shared<TopicDefinitionDictionary>();
    QHash<qint64, QSet<QString>> seen;
    std::shared_ptr<const DefinitionDictionary> definitions;
    for (const QVariantList& row : rows->Rows()) {
        const qint64 conceptId = row.at(0).toLongLong();
        const qint64 topicId = row.at(1).toLongLong();
        // Asked for on the first row only, so an empty bank never builds the definition lookups.
        if (!definitions) {
            definitions = DefinitionDict();
            if (!definitions)
                throw NilObjectError(QStringLiteral("Module_Database.DefinitionDict"));
        }
        QStringList& titles = (*lookup)[topicId];
        QSet<QString>& topicSeen = seen[topicId];
        const auto found = definitions->constFind(conceptId);
        if (found == definitions->constEnd())
            continue;
        for (const QString& title : found.value())
            if (!topicSeen.contains(title)) {
                topicSeen.insert(title);
                titles.append(title);
            }
    }
    gTopicDefinitionLookup = lookup;
    LogTime("Module_Database.TopicDefinitionLookup.Get took: ", timer);
    LoadedTopicDefinitionLookup = true;
    // The copy is needed until every lookup is built; the topic lookup is built last.
    if (LoadedDefinitionDict && LoadedDefinitionIdLookup && LoadedTopicDefinitionLookup && LoadedRelatedSAQDict) {
        SetInMemoryDB(nullptr);
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.TopicDefinitionLookup.Get: all dictionaries loaded -> closed InMemoryDB"));
    }
    return lookup;
}

void SetTopicDefinitionLookup(std::shared_ptr<const TopicDefinitionDictionary> lookup)
{
    std::lock_guard lock(TopicDefinitionLookupAccess());
    if (!lookup)
        LoadedTopicDefinitionLookup = false;
    gTopicDefinitionLookup = std::move(lookup);
}

// ---- SAQ keyword glossary ----

std::shared_ptr<const KeywordDictionary> KeywordDict()
{
    if (gKeywordDict)
        return gKeywordDict;
    try {
        Sqlite::Connection& main = *RequireObject(MainDatabase.get(), "Module_Database.MainDatabase");
        const auto rows = main.Select(QStringLiteral("SELECT Word, Meaning FROM SAQKeywords WHERE TRUE ORDER BY Word ASC"));
        auto dictionary = std::make_shared<KeywordDictionary>();
        for (const QVariantList& row : rows->Rows())
            dictionary->Insert(row.at(0).toString().toLower(), row.at(1).toString());
        gKeywordDict = dictionary;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message());
    }
    return gKeywordDict;
}

void ResetKeywordDict() { gKeywordDict.reset(); }

// ---- Helpers ----

QString FormatSeconds(double seconds)
{
    QString text = QString::number(seconds, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void ResetLookups()
{
    SetRelatedSAQDict(nullptr);
    SetDefinitionDict(nullptr);
    SetDefinitionIdLookup(nullptr);
    SetTopicDefinitionLookup(nullptr);
    SetInMemoryDB(nullptr);
    gKeywordDict.reset();
}

} // namespace Module_Database
