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
#include <cstdint>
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

// A text column as Statement::ColumnText gives it, read under the connection's lock already held.
QString HeldText(const Sqlite::Statement& statement, int column)
{
    sqlite3_stmt* handle = statement.Handle();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(handle, column)) : QString();
}

std::vector<qint64> ColumnIntegers(Sqlite::Statement& statement)
{
    std::vector<qint64> values;
    while (statement.Step())
        values.push_back(statement.Column(0).toLongLong());
    statement.Reset();
    return values;
}

// A text column's UTF-8 as SQLite holds it, empty for NULL; valid until the statement moves on.
// Read under the connection's lock. The size is asked first, so that an empty column, as most
// are, costs one call.
std::string_view StoredText(const Sqlite::Statement& statement, int column)
{
    sqlite3_stmt* handle = statement.Handle();
    const int bytes = sqlite3_column_bytes(handle, column);
    if (bytes == 0)
        return {};
    return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(handle, column)), static_cast<size_t>(bytes));
}

// The groups of the related-SAQ build: members whose keys fold to the same text share a
// group. Most links and PDFs are stored alike in many rows, so each stored text is decoded and
// folded once, and later rows find its group by its bytes.
template <typename Member>
class FoldedGroups {
public:
    explicit FoldedGroups(std::vector<std::vector<Member>>& groups) : mGroups(groups) {}

    // The number of the group of the folded key, a new empty group when the key is new, or -1
    // when the key folds to the empty text, which names nothing. `fold` gives the folded key of
    // the stored one.
    template <typename Fold>
    int Group(std::string_view stored, Fold&& fold)
    {
        const auto seen = mByStored.constFind(QByteArray::fromRawData(stored.data(), static_cast<qsizetype>(stored.size())));
        if (seen != mByStored.constEnd())
            return seen.value();
        const QString folded = fold();
        int group = -1;
        if (!folded.isEmpty()) {
            auto found = mByFolded.constFind(folded);
            if (found == mByFolded.constEnd()) {
                found = mByFolded.insert(folded, static_cast<int>(mGroups.size()));
                mGroups.emplace_back();
            }
            group = found.value();
        }
        mByStored.insert(QByteArray(stored.data(), static_cast<qsizetype>(stored.size())), group);
        return group;
    }

private:
    std::vector<std::vector<Member>>& mGroups;
    QHash<QByteArray, int> mByStored;
    QHash<QString, int> mByFolded;
};

QString FoldedUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
}

// Numbers titles by their text. The definition dictionary shares one copy of each title among
// the concepts mentioning it, so a title is mostly found by where its text is held, in a small
// open table, without reading the text; a copy held elsewhere is found by its text.
class TitleNumbers {
public:
    int Of(const QString& title)
    {
        const QChar* data = title.constData();
        const qsizetype size = title.size();
        if (!data)
            return ByText(title);
        for (size_t at = SlotOf(data);; at = (at + 1) & (mSlots.size() - 1)) {
            Slot& slot = mSlots[at];
            if (slot.data == data && slot.size == size)
                return slot.number;
            if (slot.data)
                continue;
            const int number = ByText(title);
            slot = {data, size, number};
            if (++mUsed * 2 > mSlots.size())
                Grow();
            return number;
        }
    }
    size_t Count() const { return static_cast<size_t>(mByText.size()); }

private:
    struct Slot {
        const QChar* data = nullptr;
        qsizetype size = 0;
        int number = 0;
    };

    int ByText(const QString& title)
    {
        auto numbered = mByText.constFind(title);
        if (numbered == mByText.constEnd())
            numbered = mByText.insert(title, static_cast<int>(mByText.size()));
        return numbered.value();
    }

    size_t SlotOf(const QChar* data) const
    {
        return static_cast<size_t>((reinterpret_cast<quintptr>(data) >> 3) * 0x9E3779B97F4A7C15ull >> mShift);
    }

    void Grow()
    {
        std::vector<Slot> old(mSlots.size() * 2);
        old.swap(mSlots);
        --mShift;
        for (const Slot& slot : old)
            if (slot.data) {
                size_t at = SlotOf(slot.data);
                while (mSlots[at].data)
                    at = (at + 1) & (mSlots.size() - 1);
                mSlots[at] = slot;
            }
    }

    // A power of two of slots, at most half of them used; a slot's place comes from the top
    // bits of a multiplied address.
    std::vector<Slot> mSlots = std::vector<Slot>(256);
    int mShift = 64 - 8;
    size_t mUsed = 0;
    QHash<QString, int> mByText;
};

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

QString ConceptsFtsScript(bool keptInStep)
{
    // The index only ever answers which concepts hold every word of a title: without the
    // words' places (detail=none) and the columns' sizes it finds the same and is made in
    // half the time.
    QString script = QStringLiteral(
        "CREATE VIRTUAL TABLE Concepts_fts\n"
        "USING fts5(ConceptContent1, ConceptContent2, ConceptContent3, content=Concepts, "
        "content_rowid=Concept_ID, detail=none, columnsize=0);\n"
        "INSERT INTO Concepts_fts(rowid, ConceptContent1, ConceptContent2, ConceptContent3)\n"
        "SELECT Concept_ID, ConceptContent1, ConceptContent2, ConceptContent3 \n"
        "FROM Concepts;\n");
    if (!keptInStep)
        return script;
    // An index of another table's text forgets a row only when given the text it was given.
    const QString insertNew = QStringLiteral("INSERT INTO Concepts_fts(rowid, ConceptContent1, ConceptContent2, ConceptContent3) "
                                             "VALUES (new.Concept_ID, new.ConceptContent1, new.ConceptContent2, new.ConceptContent3);");
    const QString deleteOld = QStringLiteral("INSERT INTO Concepts_fts(Concepts_fts, rowid, ConceptContent1, ConceptContent2, ConceptContent3) "
                                             "VALUES ('delete', old.Concept_ID, old.ConceptContent1, old.ConceptContent2, old.ConceptContent3);");
    script += QStringLiteral("CREATE TRIGGER Concepts_fts_Insert AFTER INSERT ON Concepts BEGIN ") + insertNew + QStringLiteral(" END;\n");
    script += QStringLiteral("CREATE TRIGGER Concepts_fts_Delete AFTER DELETE ON Concepts BEGIN ") + deleteOld + QStringLiteral(" END;\n");
    script += QStringLiteral("CREATE TRIGGER Concepts_fts_Update AFTER UPDATE OF Concept_ID, ConceptContent1, ConceptContent2, "
                             "ConceptContent3 ON Concepts BEGIN ")
              + deleteOld + QLatin1Char(' ') + insertNew + QStringLiteral(" END;\n");
    return script;
}

void CreateConceptsFts(Sqlite::Connection& connection) { connection.Execute(ConceptsFtsScript(false)); }

void CloneInMemory(Sqlite::Connection& source)
{
    QElapsedTimer timer;
    timer.start();
    // A fresh database rather than a backup over the old one: a build on another thread may
    // still be reading the old copy, which lives on until its last reader lets go.
    auto copy = Sqlite::Connection::OpenMemory();
    source.BackupTo(*copy, QStringLiteral("main"));
    // The index exists before any thread can see the copy, so no build meets it missing. The
    // shipped bank carries it; a bank without it gets it here.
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
    // Read as it steps: no row is needed twice. The bank's index of the definitions holds just
    // these rows in this order.
    const QString definitions = QStringLiteral("FROM Concepts WHERE TypeFlag IN ('Definition', 'Equation', 'Law')");
    Sqlite::Statement rows(*copy, QStringLiteral("SELECT Concept_ID, ConceptTitle ") + definitions + QStringLiteral(" ORDER BY Concept_ID"));
    auto lookup = std::make_shared<DefinitionIdDictionary>();
    // Made at the size of all definitions, which SQLite counts from the index without reading
    // them, so that filling it does not grow it step by step.
    Sqlite::Statement count(*copy, QStringLiteral("SELECT COUNT(*) ") + definitions);
    if (count.Step())
        lookup->Reserve(count.ColumnInteger(0));
    for (;;) {
        const Sqlite::ConnectionLock lock(rows);
        if (!rows.Step())
            break;
        lookup->Insert(HeldText(rows, 1), rows.ColumnInteger(0));
    }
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
        std::vector<FoldedGroups<int>> linkGroups(Slots, FoldedGroups<int>(dictionary->mLinkGroups));
        for (;;) {
            const Sqlite::ConnectionLock lock(saqRows);
            if (!saqRows.Step())
                break;
            const int row = static_cast<int>(dictionary->mIds.size());
            dictionary->mIds.push_back(saqRows.ColumnInteger(0));
            std::array<int, Slots>& groups = dictionary->mLinkGroupsOfRow.emplace_back();
            for (int slot = 0; slot < Slots; ++slot) {
                const std::string_view link = StoredText(saqRows, slot + 1);
                groups[slot] = link.empty() ? -1 : linkGroups[slot].Group(link, [&] { return FoldedUtf8(link); });
                if (groups[slot] >= 0)
                    dictionary->mLinkGroups[static_cast<size_t>(groups[slot])].push_back(row);
            }
        }
        ThrowIfStopping();

        // PDFs: the pair (name, folder) is the key, so "ab"+"c" and "a"+"bc" stay apart; a row
        // with neither names no PDF. Each SAQ's PDFs in row order, and each PDF's SAQs, repeats
        // kept; an SAQ not in the bank is still listed by the others sharing its PDF.
        FoldedGroups<qint64> pdfGroups(dictionary->mPDFGroups);
        std::string pair;
        for (;;) {
            const Sqlite::ConnectionLock lock(pdfRows);
            if (!pdfRows.Step())
                break;
            // Both texts end to end, then the name's length, so that a pair splits one way only.
            const std::string_view name = StoredText(pdfRows, 1);
            const size_t nameSize = name.size();
            pair.assign(name).append(StoredText(pdfRows, 2)).append(reinterpret_cast<const char*>(&nameSize), sizeof nameSize);
            const int group = pdfGroups.Group(pair, [&] {
                const std::string_view texts(pair.data(), pair.size() - sizeof nameSize);
                const QString foldedName = FoldedUtf8(texts.substr(0, nameSize));
                const QString foldedFolder = FoldedUtf8(texts.substr(nameSize));
                if (foldedName.isEmpty() && foldedFolder.isEmpty())
                    return QString();
                return QString::number(foldedName.size()) + QLatin1Char(':') + foldedName + foldedFolder;
            });
            if (group < 0)
                continue;
            const qint64 saqId = pdfRows.ColumnInteger(0);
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
    const auto copy = InMemoryDB();
    Sqlite::Statement rows(*copy, QStringLiteral("SELECT Concept_ID, Topic_fID "
                                                 "FROM Concepts INNER JOIN ConceptGroups "
                                                 "ON ConceptGroup_fID = ConceptGroup_ID WHERE TRUE"));
    // The topics in the order first met, each with its titles and which of them it has by
    // number; put into the lookup in that order at the end.
    struct Topic {
        qint64 id;
        QStringList titles;
        std::vector<std::uint8_t> has;
    };
    std::vector<Topic> topics;
    QHash<qint64, int> topicNumbers;
    TitleNumbers titleNumbers;
    std::shared_ptr<const DefinitionDictionary> definitions;
    int topic = -1;
    for (;;) {
        qint64 conceptId = 0;
        qint64 topicId = 0;
        {
            const Sqlite::ConnectionLock lock(rows);
            if (!rows.Step())
                break;
            conceptId = rows.ColumnInteger(0);
            topicId = rows.ColumnInteger(1);
        }
        // Asked for on the first row only, so an empty bank never builds the definition lookups.
        if (!definitions) {
            definitions = DefinitionDict();
            if (!definitions)
                throw NilObjectError(QStringLiteral("Module_Database.DefinitionDict"));
        }
        // A group's concepts come together, so the topic is mostly the last row's.
        if (topic < 0 || topics[static_cast<size_t>(topic)].id != topicId) {
            auto numbered = topicNumbers.constFind(topicId);
            if (numbered == topicNumbers.constEnd()) {
                numbered = topicNumbers.insert(topicId, static_cast<int>(topics.size()));
                topics.push_back({topicId, {}, {}});
            }
            topic = numbered.value();
        }
        const auto found = definitions->constFind(conceptId);
        if (found == definitions->constEnd())
            continue;
        Topic& into = topics[static_cast<size_t>(topic)];
        for (const QString& title : found.value()) {
            const size_t number = static_cast<size_t>(titleNumbers.Of(title));
            if (number >= into.has.size())
                into.has.resize(titleNumbers.Count());
            if (!into.has[number]) {
                into.has[number] = 1;
                into.titles.append(title);
            }
        }
    }
    auto lookup = std::make_shared<TopicDefinitionDictionary>();
    for (Topic& each : topics)
        lookup->insert(each.id, std::move(each.titles));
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
    // Held before it is filled: a failed read leaves what was read, and nothing reads again.
    auto dictionary = std::make_shared<KeywordDictionary>();
    gKeywordDict = dictionary;
    try {
        Sqlite::Connection& main = *RequireObject(MainDatabase.get(), "Module_Database.MainDatabase");
        const auto rows = main.Select(QStringLiteral("SELECT Word, Meaning FROM SAQKeywords WHERE TRUE ORDER BY Word ASC"));
        for (const QVariantList& row : rows->Rows())
            dictionary->Insert(row.at(0).toString().toLower(), row.at(1).toString());
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message());
        return nullptr;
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
