// Encrypted against plain database files on one query set: a 20k-row insert in one
// transaction, indexed point lookups, a full scan with aggregation and an update of a tenth of
// the rows (every page goes through the rollback journal). Lookups and scans open a new
// connection each round, so every page they need comes through the VFS once, from the
// operating system's cache. Compare each "encrypted" figure with its "plain" neighbour.
//
// Both variants of a pair run in every iteration, in turns (each goes first in every second
// iteration), and only the benchmark's own one is timed: the two see the machine at the same
// moments and follow each other alike, where one run after the other drifted with the machine
// by more than the pair's difference. Each also reports the pair from its own run:
// `plain_ms`, `encrypted_ms` (means per round) and `encrypted_per_plain` (their ratio).

#include "platform/EncryptedVFS.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 20000;
constexpr int kLookups = 2000;
const QByteArray kKey = "00112233445566778899aabbccddeeff";

void Check(sqlite3* db, int code)
{
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw std::runtime_error(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

sqlite3* Open(const QString& path, bool encrypted)
{
    EncryptedVFS::Register();
    if (encrypted)
        EncryptedVFS::SetKey(path, kKey);
    sqlite3* db = nullptr;
    Check(db, sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              encrypted ? EncryptedVFS::Name : nullptr));
    return db;
}

void Exec(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

std::string Code(int number)
{
    char code[16];
    std::snprintf(code, sizeof code, "Q%07d", number);
    return code;
}

void Fill(sqlite3* db)
{
    Exec(db, "CREATE TABLE items(id INTEGER PRIMARY KEY, code TEXT NOT NULL, title TEXT, score REAL);"
             "CREATE INDEX items_code ON items(code)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO items(code, title, score) VALUES (?, ?, ?)", -1, &insert, nullptr));
    for (int i = 0; i < kRows; ++i) {
        const std::string code = Code(static_cast<int>((i * 7919LL) % kRows));
        const std::string title = "Question " + std::to_string(i) + ": the renal handling of drug " +
                                  std::to_string(i % 97) + " in the elderly patient";
        sqlite3_bind_text(insert, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, (i % 1000) / 10.0);
        Check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
}

// Each variant's file is built once and shared by the read benchmarks.
const QString& Prepared(bool encrypted)
{
    static QTemporaryDir dir;
    static QString paths[2];
    QString& path = paths[encrypted ? 1 : 0];
    if (path.isEmpty()) {
        path = dir.filePath(encrypted ? QStringLiteral("encrypted.db") : QStringLiteral("plain.db"));
        sqlite3* db = Open(path, encrypted);
        Fill(db);
        sqlite3_close(db);
    }
    return path;
}

// A variant's file, and what its rounds share.
struct Variant {
    bool encrypted;
    QString path;
    sqlite3* db = nullptr;   // the update's connection, kept across rounds
};

using PairClock = std::chrono::steady_clock;

// Runs `round` on both variants in every iteration and times the benchmark's own one; `after`
// tidies up after a round, untimed.
template <typename Round, typename After>
void RunPair(benchmark::State& state, bool encrypted, Variant (&variants)[2], Round round, After after)
{
    double seconds[2] = {};
    int64_t rounds = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            // The own variant goes first in every second iteration.
            const bool variant = (turn == 0) == (rounds % 2 == 0) ? encrypted : !encrypted;
            const bool own = variant == encrypted;
            Variant& v = variants[variant ? 1 : 0];
            if (!own)
                state.PauseTiming();
            const auto start = PairClock::now();
            round(v);
            seconds[variant ? 1 : 0] += std::chrono::duration<double>(PairClock::now() - start).count();
            if (own)
                state.PauseTiming();
            after(v);
            state.ResumeTiming();
        }
        ++rounds;
    }
    if (rounds > 0 && seconds[0] > 0) {
        state.counters["plain_ms"] = seconds[0] * 1000 / rounds;
        state.counters["encrypted_ms"] = seconds[1] * 1000 / rounds;
        state.counters["encrypted_per_plain"] = seconds[1] / seconds[0];
    }
}

template <typename Round>
void RunPair(benchmark::State& state, bool encrypted, Variant (&variants)[2], Round round)
{
    RunPair(state, encrypted, variants, round, [](Variant&) {});
}

void InsertRound(Variant& v)
{
    sqlite3* db = Open(v.path, v.encrypted);
    Fill(db);
    sqlite3_close(db);
}

void BM_VFS_Insert20k(benchmark::State& state, bool encrypted)
{
    QTemporaryDir dir;
    Variant variants[2] = {{false, dir.filePath(QStringLiteral("insert-plain.db"))},
                           {true, dir.filePath(QStringLiteral("insert-encrypted.db"))}};
    RunPair(state, encrypted, variants, InsertRound, [](Variant& v) { QFile::remove(v.path); });
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_VFS_Insert20k, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VFS_Insert20k, encrypted, true)->Unit(benchmark::kMillisecond);

void BM_VFS_PointLookups(benchmark::State& state, bool encrypted)
{
    Variant variants[2] = {{false, Prepared(false)}, {true, Prepared(true)}};
    // Each variant draws the same codes in the same order.
    std::mt19937 randoms[2] = {std::mt19937(11), std::mt19937(11)};
    std::uniform_int_distribution<int> pick(0, kRows - 1);
    RunPair(state, encrypted, variants, [&](Variant& v) {
        std::mt19937& random = randoms[v.encrypted ? 1 : 0];
        sqlite3* db = Open(v.path, v.encrypted);
        sqlite3_stmt* lookup = nullptr;
        Check(db, sqlite3_prepare_v2(db, "SELECT title, score FROM items WHERE code = ?", -1, &lookup, nullptr));
        for (int i = 0; i < kLookups; ++i) {
            const std::string code = Code(pick(random));
            sqlite3_bind_text(lookup, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(lookup) != SQLITE_ROW)
                throw std::runtime_error("lookup found nothing");
            benchmark::DoNotOptimize(sqlite3_column_double(lookup, 1));
            sqlite3_reset(lookup);
        }
        sqlite3_finalize(lookup);
        sqlite3_close(db);
    });
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK_CAPTURE(BM_VFS_PointLookups, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VFS_PointLookups, encrypted, true)->Unit(benchmark::kMillisecond);

void ScanRound(Variant& v)
{
    sqlite3* db = Open(v.path, v.encrypted);
    sqlite3_stmt* scan = nullptr;
    // No GROUP BY: a sort would spill to temporary files and measure the sorter instead.
    Check(db, sqlite3_prepare_v2(db,
                                 "SELECT count(*), avg(score), sum(length(title)), max(code) FROM items "
                                 "WHERE title LIKE '%elderly%'",
                                 -1, &scan, nullptr));
    if (sqlite3_step(scan) != SQLITE_ROW || sqlite3_column_int(scan, 0) != kRows)
        throw std::runtime_error("the scan missed rows");
    sqlite3_finalize(scan);
    sqlite3_close(db);
}

void BM_VFS_ScanAggregate(benchmark::State& state, bool encrypted)
{
    Variant variants[2] = {{false, Prepared(false)}, {true, Prepared(true)}};
    RunPair(state, encrypted, variants, ScanRound);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_VFS_ScanAggregate, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VFS_ScanAggregate, encrypted, true)->Unit(benchmark::kMillisecond);

void UpdateRound(Variant& v) { Exec(v.db, "UPDATE items SET score = score + 1 WHERE id % 10 = 0"); }

void BM_VFS_UpdateTenthOfRows(benchmark::State& state, bool encrypted)
{
    Variant variants[2] = {{false, Prepared(false)}, {true, Prepared(true)}};
    for (Variant& v : variants)
        v.db = Open(v.path, v.encrypted);
    RunPair(state, encrypted, variants, UpdateRound);
    for (Variant& v : variants)
        sqlite3_close(v.db);
    state.SetItemsProcessed(state.iterations() * kRows / 10);
}
BENCHMARK_CAPTURE(BM_VFS_UpdateTenthOfRows, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VFS_UpdateTenthOfRows, encrypted, true)->Unit(benchmark::kMillisecond);

} // namespace
