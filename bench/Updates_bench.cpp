// The content update: applying a reply of 10,000 new learning objectives (with their user-data
// rows) to the shipped bank, a later start with the update server stalling, to set beside
// BM_LaterStartToMainWindow, and how long a huge reply can hold the event loop.

#include "BenchStores.h"
#include "support/StandInServer.h"
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/EditionSettings.h"
#include "app/Module_Preferences.h"
#include "mainwindow/TarnwickWindow.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"
#include "selfupdate/TideUpdateWindow.h"
#include "selfupdate/UpdateInformation.h"
#include "support/Fakes.h"
#include "updates/ContentUpdateCheck.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <functional>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

// Each round builds its reply text with the clock paused, so the figure covers only
// MainDatabaseParseUpdateJSON: reading the JSON text and applying it. The LO_IDs and the package
// number both run on from round to round, so no round offers keys that an earlier one used.
void BM_ApplyTenThousandNewRecords(benchmark::State& state)
{
    BankBench bench(state);
    if (!bench.bank)
        return;
    auto& bank = *bench.bank;
    // The bank is used here without the started program, so the user-data tables are made by hand;
    // the ud schema must already be attached. A plain CREATE TABLE fails on a table that exists,
    // and the library may enter this function several times to settle its iteration count, so each
    // entry needs a ud schema without these tables.
    for (const char* sql : {"CREATE TABLE ud.UserDataLO (LO_ID INTEGER PRIMARY KEY, Completed INTEGER)",
                            "CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER PRIMARY KEY, Completed INTEGER)",
                            "CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER PRIMARY KEY, Completed INTEGER, SelectedAnswer TEXT)",
                            "CREATE TABLE ud.UserDataConcept (Concept_ID INTEGER PRIMARY KEY, Completed INTEGER)"})
        bank.Execute(QString::fromLatin1(sql));
    // Maps column name to type code. The rows are built from it, so they carry a value for each
    // column the schema lists.
    const QVariantMap types = Module_Database::TableSchemaDictionary(bank, QStringLiteral("LearningObjectives"))
                                  .value(QStringLiteral("datatypes")).toMap();
    // New rows start just past the bank's highest key: with a highest LO_ID of 4,200 the first
    // package holds 4,201 to 14,200 and the second starts at 14,201.
    qint64 next = Module_Database::SelectFirstText(QStringLiteral("SELECT MAX(LO_ID) + 1 AS v FROM LearningObjectives"),
                                                   QStringLiteral("v")).toLongLong();
    qint64 package = 1;
    for (auto _ : state) {
        state.PauseTiming();
        QJsonArray rows;
        for (int i = 0; i < 10000; ++i, ++next) {
            QJsonObject row;
            // LO_ID takes the running number, columns of type "s" a sentence with that number in
            // it, and the remaining columns a plain 1.
            for (auto type = types.begin(); type != types.end(); ++type)
                row.insert(type.key(), type.key() == QLatin1String("LO_ID") ? QJsonValue(next)
                                       : type.value().toString() == QLatin1String("s")
                                           ? QJsonValue(QStringLiteral("A new learning objective, number %1, with a sentence of text").arg(next))
                                           : QJsonValue(1));
            rows.append(row);
        }
        const QString reply = QString::fromUtf8(QJsonDocument(QJsonObject{
            {QStringLiteral("updatetype"), QStringLiteral("newrecords")},
            {QStringLiteral("newrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("d")},
                                                                         {QStringLiteral("ReleaseNotes"), QStringLiteral("silent update")},
                                                                         {QStringLiteral("NewRecordPackage_ID"), package++}}}},
            {QStringLiteral("LearningObjectives"), rows}}).toJson(QJsonDocument::Compact));
        // The clock starts again only once the reply is finished text, so building and serialising
        // the rows is left out while parsing them is counted.
        state.ResumeTiming();
        Module_Database::MainDatabaseParseUpdateJSON(reply, false);
    }
    // A Counter without flags is a total, not a rate: three rounds show 30,000.
    state.counters["records"] = benchmark::Counter(10000.0 * state.iterations());
}
BENCHMARK(BM_ApplyTenThousandNewRecords)->Arg(0)->Unit(benchmark::kMillisecond);

// A later start whose daily update check meets a server that never answers.
void BM_LaterStartToMainWindowStalledUpdateServer(benchmark::State& state)
{
    // The server object is reached through Started() and used by other benchmarks here too, so
    // replies set earlier are cleared first and this one's stall is cleared again at the end.
    StandInServer& server = StandInServer::Started();
    server.Reset();
    StandInReply stall;
    stall.stallBeforeHeaders = true;
    server.SetReply(QStringLiteral("/my-php-stuff/updatepackages/brevlo.send-update.php"), stall);
    // The edition settings are global. They must point at the local server before the first start,
    // and the plain test edition is put back after the last stop.
    EditionSettings edition = TestEdition();
    edition.serverHost = server.Url(QString()).toString();
    Edition::SetSettings(edition);

    ScratchHome home;
    App& app = *App::Instance();
    const auto start = [&] { StartToMainWindow(app); };
    const auto stop = [&] {
        // Every start finds the day unchecked.
        Module_Preferences::SetLastUpdateCheckDateID(0);
        // The preference above is written while the program is still open; only then come the
        // window's close, the program's closing and the state reset, so that the next start begins
        // from nothing held in memory.
        app.MainWindow()->close();
        app.Event_Closing();
        ResetProgramState();
    };
    // One start and stop outside the timed loop: the scratch home is new, and the timed starts are
    // meant to be later ones that find what a first start leaves behind.
    start();
    stop();
    for (auto _ : state) {
        start();
        state.PauseTiming();
        stop();
        state.ResumeTiming();
    }
    server.Reset();
    Edition::SetSettings(TestEdition());
}
BENCHMARK(BM_LaterStartToMainWindowStalledUpdateServer)->Unit(benchmark::kMillisecond);

// The longest the event loop goes without serving a 1 ms timer while `work` runs and until
// `done` holds, in milliseconds.
double LongestEventLoopGap(const std::function<void()>& work, const std::function<bool()>& done)
{
    double longest = 0;
    // Restarted at each tick, so its reading is the time since the timer was last served.
    QElapsedTimer sinceTick;
    QTimer tick;
    // Qt's default coarse timer may shift its ticks to save wake-ups, which would blur gaps of a
    // few milliseconds.
    tick.setTimerType(Qt::PreciseTimer);
    // The lambda holds references to the locals above. The timer is declared after them and so
    // destroyed first, which ends the connection before they go.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    // Started before the work, so that work which never returns to the event loop is still
    // measured from its beginning.
    sinceTick.start();
    tick.start(1);
    work();
    // Waiting cannot sleep for good, because the 1 ms timer itself wakes the loop and `done` is
    // asked again. There is no time limit, though: the caller's condition must come to hold.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The gap still open at the end counts too. If the work blocks for 80 ms and `done` holds at
    // once, no tick is ever served and this line alone yields the 80.
    return std::max(longest, sinceTick.nsecsElapsed() / 1e6);
}

// A reply of 150 MB meets the 64 MB limit of a reply kept in memory, with (Arg 1) or without
// (Arg 0) a Content-Length. The figure that matters is "longest_gap_ms": the longest the event
// loop went without serving a 1 ms timer while the reply came and was refused.
void BM_HugeReplyLongestEventLoopGap(benchmark::State& state)
{
    StandInServer& server = StandInServer::Started();
    server.Reset();
    StandInReply huge;
    huge.hugeBytes = 150 * 1024 * 1024;
    // Without a Content-Length a client can learn the size only as the bytes arrive; with one it
    // can tell from the headers. The two arguments cover both ways to a refusal.
    huge.noLength = state.range(0) == 0;
    server.SetReply(QStringLiteral("/huge"), huge);
    HttpRequest request;
    request.url = server.Url(QStringLiteral("/huge"));
    double longest = 0;
    for (auto _ : state) {
        HttpClient client;
        bool done = false;
        QObject::connect(&client, &HttpClient::Finished, [&](const HttpResult& result) {
            done = true;
            if (result.errorCode != HttpResult::TooLarge)
                state.SkipWithError("the reply was not refused as too large");
        });
        // Send is the work and the Finished handler ends the wait, so the gap spans the whole
        // exchange. The largest of the rounds is kept, not their average.
        longest = std::max(longest, LongestEventLoopGap([&] { client.Send(request); }, [&] { return done; }));
    }
    state.counters["longest_gap_ms"] = longest;
    server.Reset();
}
BENCHMARK(BM_HugeReplyLongestEventLoopGap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Release notes of 20 MB on one line, shown in the content notice (Arg 0) and in the
// self-update window (Arg 1). "longest_gap_ms" covers reading the reply, showing the window
// and the notes drawn.
void BM_LongReleaseNotesLongestEventLoopGap(benchmark::State& state)
{
    // 20,971,520 letters without a space or line break, so the text offers no word boundary at
    // which to wrap it. It is built once, outside the measured rounds.
    const QString notes = QStringLiteral("Notes ") + QString(20 * 1024 * 1024, QLatin1Char('n'));
    StartedStores stores;
    auto fakeDialogs = std::make_unique<FakeDialogs>();
    // Taken before the pointer is moved away: the object itself stays where it is, so the
    // reference holds until SetDialogs(nullptr) at the end.
    FakeDialogs& dialogs = *fakeDialogs;
    Platform::SetDialogs(std::move(fakeDialogs));
    qint64 package = 1;
    double longest = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const QString reply = QString::fromUtf8(QJsonDocument(QJsonObject{
                {QStringLiteral("updatetype"), QStringLiteral("newrecords")},
                {QStringLiteral("newrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("d")},
                                                                             {QStringLiteral("ReleaseNotes"), notes},
                                                                             {QStringLiteral("NewRecordPackage_ID"), 1000 + package++}}}}})
                                                        .toJson(QJsonDocument::Compact));
            bool shown = false;
            dialogs.modalResponders.push_back([&](QDialog& window) {
                // A widget has no window handle until its native window is made, and it is not
                // exposed until it is on screen. Events are handled in slices of up to 5 ms, so
                // the 1 ms timer is served during the wait and only real stalls lengthen the gap.
                while (!window.windowHandle() || !window.windowHandle()->isExposed())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                // One more pass lets painting that is already queued happen before the notes count
                // as shown.
                QCoreApplication::processEvents();
                shown = true;
                window.accept();
            });
            longest = std::max(longest, LongestEventLoopGap([&] { Module_Database::MainDatabaseParseUpdateJSON(reply, false); },
                                                            [&] { return shown; }));
        } else {
            auto update = std::make_shared<Tide::UpdateInformation>(QJsonObject{
                {QStringLiteral("AppName"), QStringLiteral("Tarnwick")}, {QStringLiteral("Version"), QStringLiteral("2.20")},
                {QStringLiteral("ReleaseNotes"), notes}});
            bool loaded = false;
            Tide::TideUpdateWindow* window = nullptr;
            longest = std::max(longest, LongestEventLoopGap(
                                            [&] {
                                                window = &Tide::TideUpdateWindow::Shared();
                                                // Connected before ChooseUpdate is called, so the
                                                // end of the load cannot be missed. Fetching the
                                                // window is part of the work, so any cost of making
                                                // it is measured as well.
                                                QObject::connect(window->hvNotes, &QWebEngineView::loadFinished, [&] { loaded = true; });
                                                window->ChooseUpdate(nullptr, {update});
                                            },
                                            [&] { return loaded; }));
            // Ends the connection whose lambda refers to this round's `loaded`, before that
            // variable goes out of scope.
            delete window;
        }
    }
    state.counters["longest_gap_ms"] = longest;
    Platform::SetDialogs(nullptr);
}
BENCHMARK(BM_LongReleaseNotesLongestEventLoopGap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A content package of 20,000 rows, from its reply text to the notice: new learning objectives
// (Arg 0), or an edited-record package that changes the text of 20,000 of them (Arg 1).
// "longest_gap_ms" is the longest the event loop went unserved.
void BM_TwentyThousandRowPackageLongestEventLoopGap(benchmark::State& state)
{
    StartedStores stores;
    auto fakeDialogs = std::make_unique<FakeDialogs>();
    FakeDialogs& dialogs = *fakeDialogs;
    Platform::SetDialogs(std::move(fakeDialogs));
    auto& bank = *Module_Database::MainDatabase;
    const QVariantMap types = Module_Database::TableSchemaDictionary(bank, QStringLiteral("LearningObjectives"))
                                  .value(QStringLiteral("datatypes")).toMap();
    QString textColumn;
    // A QVariantMap is walked in key order, so this picks the alphabetically first text column,
    // the one the edits will change.
    for (auto type = types.begin(); type != types.end(); ++type)
        if (type.value().toString() == QLatin1String("s") && textColumn.isEmpty())
            textColumn = type.key();
    qint64 next = Module_Database::SelectFirstText(QStringLiteral("SELECT MAX(LO_ID) + 1 AS v FROM LearningObjectives"),
                                                   QStringLiteral("v")).toLongLong();
    const bool edits = state.range(0) == 1;
    qint64 package = 1;
    double longest = 0;
    // Builds the reply for LO_IDs `first` to `first` + 19,999. Both reply builders draw on the one
    // `package` counter: with edits the first round uses 2001 for the new rows and 3002 for the
    // edits, the next 2003 and 3004.
    const auto newRows = [&](qint64 first) {
        QJsonArray rows;
        for (qint64 id = first; id < first + 20000; ++id) {
            QJsonObject row;
            for (auto type = types.begin(); type != types.end(); ++type)
                row.insert(type.key(), type.key() == QLatin1String("LO_ID") ? QJsonValue(id)
                                       : type.value().toString() == QLatin1String("s")
                                           ? QJsonValue(QStringLiteral("A new learning objective, number %1, with a sentence of text").arg(id))
                                           : QJsonValue(1));
            rows.append(row);
        }
        return QString::fromUtf8(QJsonDocument(QJsonObject{
            {QStringLiteral("updatetype"), QStringLiteral("newrecords")},
            {QStringLiteral("newrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("d")},
                                                                         {QStringLiteral("ReleaseNotes"), QStringLiteral("silent update")},
                                                                         {QStringLiteral("NewRecordPackage_ID"), 2000 + package++}}}},
            {QStringLiteral("LearningObjectives"), rows}}).toJson(QJsonDocument::Compact));
    };
    const auto editedRows = [&](qint64 first) {
        QJsonArray rows;
        for (qint64 id = first; id < first + 20000; ++id)
            rows.append(QJsonObject{{QStringLiteral("LO_ID"), id},
                                    {textColumn, QStringLiteral("An edited learning objective, number %1, with its sentence").arg(id)}});
        // The edited rows travel as JSON text inside a JSON string, so the receiver has a second
        // document to parse within the first.
        const QString data = QString::fromUtf8(QJsonDocument(QJsonObject{
            {QStringLiteral("tablename"), QStringLiteral("LearningObjectives")}, {QStringLiteral("primarykey"), QStringLiteral("LO_ID")},
            {QStringLiteral("data"), rows}}).toJson(QJsonDocument::Compact));
        return QString::fromUtf8(QJsonDocument(QJsonObject{
            {QStringLiteral("updatetype"), QStringLiteral("editedrecords")},
            {QStringLiteral("editedrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("EditedRecordPackage_ID"), 3000 + package++},
                                                                            {QStringLiteral("Data"), data}}}}}).toJson(QJsonDocument::Compact));
    };
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 first = next;
        next += 20000;
        QString reply = newRows(first);
        // Edits need rows to change, so the new ones are first added with the clock paused and
        // outside the gap measurement; then the edit of the same keys takes the reply's place.
        if (edits) {
            Module_Database::MainDatabaseParseUpdateJSON(reply, false);
            reply = editedRows(first);
        }
        // Drops messages from earlier rounds and from the untimed insert, so the check below sees
        // only what the measured call announced.
        dialogs.messageBoxes.clear();
        state.ResumeTiming();
        bool done = false;
        longest = std::max(longest, LongestEventLoopGap(
                                        [&] {
                                            Module_Database::MainDatabaseParseUpdateJSON(reply, false);
                                            // Set when the call returns, so the wait afterwards
                                            // ends at once. Ticks are served during the work only
                                            // if the call handles events itself; otherwise its
                                            // whole length is one gap.
                                            done = true;
                                        },
                                        [&] { return done; }));
        // The list must match exactly, so a missing or extra message also fails the round. A
        // package of 20,000 edited rows is announced as 1 edit, while new rows are counted singly.
        if (dialogs.messageBoxes != QStringList{edits ? QStringLiteral("1 Study Note edit made") : QStringLiteral("20000 learning objectives added")})
            state.SkipWithError("the package was not applied");
    }
    state.counters["longest_gap_ms"] = longest;
    // A total over the rounds, 60,000 for three; rows inserted only to be edited are not in it.
    state.counters["rows"] = benchmark::Counter(20000.0 * state.iterations());
    Platform::SetDialogs(nullptr);
}
BENCHMARK(BM_TwentyThousandRowPackageLongestEventLoopGap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
