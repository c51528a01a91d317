#include "pages/topics/Module_ListBodies.h"

#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "html/Module_Web.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "themes/Module_Themes.h"

#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace Module_ListBodies {

using Module_ListRecords::SameText;

QString DataAreaOpen(const QString& listKind)
{
    return QStringLiteral("<div id = 'data-area' class='listlayout ") + listKind + QStringLiteral("'>\n");
}

QString DataAreaClose() { return QStringLiteral("</div>\n</div>\n</div>\n"); }

QString Text(const Record& record, const QString& key) { return record.value(key).toString(); }

QString SubtopicRuns::Step(const QString& subtopicId, const QString& name, bool singleGroup)
{
    if (!first && SameText(name, previous))
        return {};
    QString html;
    if (first)
        html = Module_Web::SubtopicHeaderBlock(subtopicId, name);
    else if (!singleGroup)
        html = Module_Web::SubtopicHeaderClose() + Module_Web::SubtopicHeaderBlock(subtopicId, name);
    first = false;
    previous = name;
    return html;
}

QString LOListBody(Sqlite::RecordSet& records)
{
    QString body;
    records.MoveFirst();
    if (records.EndOfFile())
        return body;
    body = DataAreaOpen(QStringLiteral("layoutLO")) + Module_Web::TopicHeaderBlock(records.Text(QStringLiteral("Topic")), false);
    SubtopicRuns subtopics;
    for (int row = 0; !records.EndOfFile(); records.MoveNext(), ++row) {
        const QString subtopicId = records.Text(QStringLiteral("ST_ID"));
        body += subtopics.Step(subtopicId, records.Text(QStringLiteral("Subtopic")));
        body += Module_Web::LOBlock(row, records.Text(QStringLiteral("LO_ID")), records.Text(QStringLiteral("Code")),
                                    records.Text(QStringLiteral("LO")), records.Text(QStringLiteral("Completed")), subtopicId,
                                    static_cast<int>(records.Integer(QStringLiteral("ConceptCount"))), QString(),
                                    records.Text(QStringLiteral("LinkResource1")), records.Text(QStringLiteral("LinkResource2")),
                                    records.Text(QStringLiteral("LinkResource3")));
    }
    records.MoveFirst();
    return body + DataAreaClose();
}

namespace {
int CompareAscending(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

qint64 KeywordOf(const Record& record)
{
    const auto found = record.constFind(QStringLiteral("Keyword_fID"));
    return found == record.constEnd() ? Module_ListRecords::UntaggedKeyword : found->toLongLong();
}
} // namespace

int MCQCompareAndSort(const Record& a, const Record& b)
{
    if (int order = CompareAscending(a.value(QStringLiteral("SubtopicOrder")).toLongLong(),
                                     b.value(QStringLiteral("SubtopicOrder")).toLongLong()))
        return order;
    if (int order = CompareAscending(KeywordOf(a), KeywordOf(b)))
        return order;
    // Later examination years first.
    return -CompareAscending(Module_Global::LeadingInteger(Text(a, QStringLiteral("Paper_fID"))),
                             Module_Global::LeadingInteger(Text(b, QStringLiteral("Paper_fID"))));
}

void SortMCQs(RecordList& records)
{
    // The order of MCQCompareAndSort, its keys read once a record rather than at every
    // comparison (a topic of a large bank has thousands of questions).
    struct Key {
        qint64 subtopicOrder;
        qint64 keyword;
        qint64 year;
        size_t record;
    };
    std::vector<Key> keys;
    keys.reserve(records.size());
    for (size_t at = 0; at < records.size(); ++at) {
        const Record& record = records[at];
        keys.push_back({record.value(QStringLiteral("SubtopicOrder")).toLongLong(), KeywordOf(record),
                        Module_Global::LeadingInteger(Text(record, QStringLiteral("Paper_fID"))), at});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.subtopicOrder != b.subtopicOrder)
            return a.subtopicOrder < b.subtopicOrder;
        if (a.keyword != b.keyword)
            return a.keyword < b.keyword;
        return a.year > b.year;
    });
    RecordList sorted;
    sorted.reserve(records.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(records[key.record]));
    records = std::move(sorted);
}

QString MCQListBody(const RecordList& records)
{
    QString body = DataAreaOpen(QStringLiteral("layoutMCQ")) +
                   Module_Web::TopicHeaderBlock(records.empty() ? QString() : Text(records.front(), QStringLiteral("TopicName")), false);
    SubtopicRuns subtopics;
    for (const Record& record : records) {
        const QString subtopicId = Text(record, QStringLiteral("Subtopic_fID"));
        body += subtopics.Step(subtopicId, Text(record, QStringLiteral("SubtopicName")));
        body += Module_Web::MCQBlock(Text(record, QStringLiteral("MCQ_ID")), Text(record, QStringLiteral("Paper_fID")),
                                     Text(record, QStringLiteral("Question")), Text(record, QStringLiteral("A_Option")),
                                     Text(record, QStringLiteral("B_Option")), Text(record, QStringLiteral("C_Option")),
                                     Text(record, QStringLiteral("D_Option")), Text(record, QStringLiteral("E_Option")),
                                     Text(record, QStringLiteral("Answer")), Text(record, QStringLiteral("Reason")),
                                     Text(record, QStringLiteral("Completed")), Text(record, QStringLiteral("SelectedAnswer")),
                                     subtopicId, false, Text(record, QStringLiteral("ImageBase64")));
    }
    return body + DataAreaClose();
}

namespace {
QString ListPageFileName() { return Module_Web::TempHTMLFileName(QStringLiteral("TempListLayout")); }
// The list page without a list: what a list is written into in place.
QString EmptyListShell() { return Module_Web::HTMLListLayoutShell(QString(), true, QString(), QString(), QString()); }

// Whether the body holds a script element: one look at each tag, rather than a search
// without case through the whole body, which a long list's switch waited for.
bool HoldsScript(const QString& body)
{
    static const QLatin1StringView script("script");
    for (qsizetype at = body.indexOf(QLatin1Char('<')); at >= 0; at = body.indexOf(QLatin1Char('<'), at + 1)) {
        if (QStringView(body).sliced(at + 1).startsWith(script, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

void LoadEmptyListPage(AutoFocusHTMLViewer& viewer)
{
    const QString shell = EmptyListShell();
    QString file;
    try {
        file = Module_Web::WritePageFile(shell, ListPageFileName());
    } catch (const IOError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("The empty list page was not written: ") + error.Message());
    }
    if (file.isEmpty())
        viewer.LoadNewPage(SpareViewer::WarmPagePath());
    else
        viewer.LoadNewPage(file, shell);
}

bool TakesListInPlace(const AutoFocusHTMLViewer& viewer)
{
    return viewer.ShowsPageOfShell(Module_Web::PageFilePath(ListPageFileName()), EmptyListShell());
}

void ShowListPage(AutoFocusHTMLViewer& viewer, bool hasRecords, const QString& body, QString (*notice)())
{
    if (!hasRecords) {
        Module_Web::ShowMessage(viewer, QString::fromLatin1(EmptyListMessage));
        return;
    }
    const QString box = notice ? notice() : QString();
    const QString file = Module_Web::PageFilePath(ListPageFileName());
    if (file.isEmpty())
        return;
    // A list shown on the same template takes the new list into its document, which is much
    // quicker than loading one, and a long list's rows come as they near the window; a notice
    // box comes with it and runs its script there. Any other script in the body runs only in
    // a page that loads.
    const QString shell = Module_Web::HTMLListLayoutShell(body, true, QString(), QString(), QString());
    const bool inPlace = !shell.isEmpty() && !HoldsScript(body) &&
                         viewer.ReplaceBody(file, shell, body, box);
    // The file is what a load reads, and what the page falls back on should it not take the
    // list in place; that answer comes later, from the page, after the engine has run the
    // list's script. Taken in place, the list is on its way before the page (megabytes for a
    // long list) is made and written, and that is done once the switch has handed its work to
    // the engine, while the event loop waits for the engine's frame.
    if (!inPlace) {
        Module_Web::WritePageFile(Module_Web::HTMLListLayoutFromTemplate(body, true, box, QString(), QString()),
                                  ListPageFileName());
        // The next list takes a page with a notice box in place as it takes one without: the
        // box goes with the body.
        viewer.LoadNewPage(file, shell);
        return;
    }
    // Should the page not take it, the file loads, with the notice.
    QTimer::singleShot(0, &viewer, [body, box] {
        RunGuardedCall([&] {
            Module_Web::WritePageFile(Module_Web::HTMLListLayoutFromTemplate(body, true, box, QString(), QString()),
                                      ListPageFileName());
        });
    });
}

bool StoresSeen::operator==(const StoresSeen& other) const
{
    return !connection.owner_before(other.connection) && !other.connection.owner_before(connection) &&
           !connection.expired() && changes == other.changes && versions == other.versions;
}

std::optional<StoresSeen> StoresNow()
{
    const std::shared_ptr<Sqlite::Connection> connection = Module_Database::MainDatabase;
    if (!connection)
        return std::nullopt;
    StoresSeen now;
    now.connection = connection;
    // This connection's own changes, in any of its schemas.
    now.changes = sqlite3_total_changes64(connection->Handle());
    try {
        // Commits of other connections (the user data's own, the sync's) to each file attached;
        // asking starts a read, which is when a connection learns of them.
        const auto schemas = connection->Select(QStringLiteral("PRAGMA database_list"));
        for (schemas->MoveFirst(); !schemas->EndOfFile(); schemas->MoveNext()) {
            QString schema = schemas->Text(QStringLiteral("name"));
            const auto version = connection->Select(QStringLiteral("PRAGMA \"") + schema.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                                    QStringLiteral("\".data_version"));
            now.versions += schema + QLatin1Char('=') + version->Text(QStringLiteral("data_version")) + QLatin1Char(';');
        }
    } catch (const TarnwickError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("A list's sources were not read: ") + error.Message());
        return std::nullopt;
    }
    return now;
}

namespace {

// What a list is made from, as far as it can change while the program runs.
struct Sources {
    StoresSeen stores;
    QJsonObject preferences;
    std::weak_ptr<ThemeClass> theme;

    bool operator==(const Sources& other) const
    {
        return stores == other.stores && preferences == other.preferences && !theme.owner_before(other.theme) &&
               !other.theme.owner_before(theme);
    }
};

// Null without a bank connection, or where the stores could not be asked.
std::optional<Sources> SourcesNow()
{
    std::optional<StoresSeen> stores = StoresNow();
    if (!stores)
        return std::nullopt;
    return Sources{std::move(*stores), Module_Preferences::Store().Values(), Module_Themes::CurrentTheme};
}

struct Kept {
    Module_Navigation::PageEnum page;
    qint64 topicId;
    Sources sources;
    BuiltList built;
};
// The lists last built, the newest last. Main thread only.
std::deque<Kept>& KeptLists()
{
    static std::deque<Kept> kept;
    return kept;
}

} // namespace

const BuiltList* BuiltBefore(Module_Navigation::PageEnum page, qint64 topicId)
{
    std::deque<Kept>& kept = KeptLists();
    for (auto one = kept.begin(); one != kept.end(); ++one) {
        if (one->page != page || one->topicId != topicId)
            continue;
        const std::optional<Sources> now = SourcesNow();
        if (!now || !(one->sources == *now)) {
            kept.erase(one);
            return nullptr;
        }
        return &one->built;
    }
    return nullptr;
}

void KeepBuilt(Module_Navigation::PageEnum page, qint64 topicId, const BuiltList& built,
               const std::optional<StoresSeen>& before)
{
    std::deque<Kept>& kept = KeptLists();
    std::erase_if(kept, [&](const Kept& one) { return one.page == page && one.topicId == topicId; });
    const std::optional<Sources> now = built.body.isEmpty() ? std::nullopt : SourcesNow();
    // Kept with what the stores are now, it would be shown as built from rows it never read.
    if (!now || !before || !(*before == now->stores))
        return;
    // The two lists a candidate goes back and forth between, and one more.
    while (kept.size() >= 3)
        kept.pop_front();
    kept.push_back({page, topicId, *now, built});
}

RecordList ShowKeptOrBuilt(AutoFocusHTMLViewer& viewer, Module_Navigation::PageEnum page, qint64 topicId,
                           const std::function<BuiltList()>& build, bool keepRecords, QString (*notice)())
{
    if (const BuiltList* built = BuiltBefore(page, topicId)) {
        ShowListPage(viewer, true, built->body, notice);
        return built->records;
    }
    const std::optional<StoresSeen> stores = StoresNow();
    BuiltList built = build();
    ShowListPage(viewer, !built.records.empty(), built.body, notice);
    if (built.records.empty())
        return {};
    KeepBuilt(page, topicId, keepRecords ? built : BuiltList{{}, built.body}, stores);
    return keepRecords ? std::move(built.records) : RecordList();
}

} // namespace Module_ListBodies
