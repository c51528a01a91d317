// Encrypted against plain database files on one query set: a 20k-row insert in one
// transaction, indexed point lookups, a full scan with aggregation and an update of a tenth of
// the rows (every page goes through the rollback journal). Lookups and scans open a new
// connection each round, so every page they need comes through the VFS once, from the
// operating system's cache. Compare each "encrypted" figure with its "plain" neighbour.

#include "platform/EncryptedVFS.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

void BM_VFS_Insert20k(benchmark::State& state, bool encrypted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("insert.db"));
    for (auto _ : state) {
        sqlite3* db = Open(path, encrypted);
        Fill(db);
        sqlite3_close(db);
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_VFS_Insert20k, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VFS_Insert20k, encrypted, true)->Unit(benchmark::kMillisecond);

void BM_VFS_PointLookups(benchmark::State& state, bool encrypted)
{
    const QString& path = Prepared(encrypted);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, kRows - 1);
    for (auto _ : state) {
        sqlite3* db = Open(path, encrypted);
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
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK_CAPTURE(BM_VFS_PointLookups, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VFS_PointLookups, encrypted, true)->Unit(benchmark::kMillisecond);

void BM_VFS_ScanAggregate(benchmark::State& state, bool encrypted)
{
    const QString& path = Prepared(encrypted);
    for (auto _ : state) {
        sqlite3* db = Open(path, encrypted);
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
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_VFS_ScanAggregate, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VFS_ScanAggregate, encrypted, true)->Unit(benchmark::kMillisecond);

void BM_VFS_UpdateTenthOfRows(benchmark::State& state, bool encrypted)
{
    const QString& path = Prepared(encrypted);
    sqlite3* db = Open(path, encrypted);
    for (auto _ : state)
        Exec(db, "UPDATE items SET score = score + 1 WHERE id % 10 = 0");
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows / 10);
}
BENCHMARK_CAPTURE(BM_VFS_UpdateTenthOfRows, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VFS_UpdateTenthOfRows, encrypted, true)->Unit(benchmark::kMillisecond);

} // namespace
