// The encrypting VFS: files read back at every page size, refuse wrong keys and tampering, keep
// plaintext off the disk (journals and temporary files too), mix with plain files, convert by
// the online backup and survive a writer killed at any moment.

#include "platform/EncryptedVFS.h"
#include "EncryptedVFSGoldenFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <random>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kKey = "00112233445566778899aabbccddeeff";
const QByteArray kOtherKey = "ffeeddccbbaa99887766554433221100";
const char* const kPlainVfs = nullptr;
constexpr int kReadWriteCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

class Connection {
public:
    explicit Connection(const QString& path, const char* vfs = EncryptedVFS::Name, int flags = kReadWriteCreate)
    {
        openCode = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, vfs);
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() { sqlite3_close_v2(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs every statement and row; the first failure's code, or SQLITE_OK.
    int Run(const QString& sql)
    {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    // The first column of the first row, or "error N: message".
    std::string Value(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
        std::string result;
        if (code == SQLITE_OK) {
            code = sqlite3_step(statement);
            if (code == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(statement, 0);
                result = text ? reinterpret_cast<const char*>(text) : "";
                code = SQLITE_OK;
            } else if (code == SQLITE_DONE) {
                code = SQLITE_OK;
            }
        }
        if (code != SQLITE_OK)
            result = "error " + std::to_string(code) + ": " + sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return result;
    }

    sqlite3* db = nullptr;
    int openCode = SQLITE_OK;
};

const std::string kNotADatabase = "error 26: file is not a database";

QString Rows(int count, const char* marker)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO t(body, tag) SELECT printf('%2-%06d-%s', i, hex(randomblob(40))), i * 7 FROM n")
        .arg(count)
        .arg(QLatin1String(marker));
}

// Changes whenever a row, a length or a character moves.
const QString kFingerprint = QStringLiteral(
    "SELECT count(*) || '/' || sum(length(body)) || '/' || sum(tag) || '/' || sum(unicode(substr(body, 1 + id % 60))) "
    "FROM t");

void MakeTable(Connection& c, int rows, const char* marker = "row")
{
    ASSERT_EQ(c.Run(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT, tag INTEGER)")), SQLITE_OK);
    ASSERT_EQ(c.Run(QStringLiteral("BEGIN; %1; COMMIT").arg(Rows(rows, marker))), SQLITE_OK);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class EncryptedVFSTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EncryptedVFS::Register();
        ASSERT_TRUE(mDir.isValid());
    }
    void TearDown() override
    {
        for (const QString& path : mKeyed)
            EncryptedVFS::ClearKey(path);
    }

    QString Path(const QString& name) const { return mDir.filePath(name); }
    QString Keyed(const QString& name, const QByteArray& key = kKey)
    {
        const QString path = Path(name);
        EncryptedVFS::SetKey(path, key);
        mKeyed << path;
        return path;
    }

private:
    QTemporaryDir mDir;
    QStringList mKeyed;
};

TEST_F(EncryptedVFSTest, ReadsBackWhatItWroteAtEveryPageSize)
{
    // A cache of 8 pages is far smaller than each file, so pages are evicted and read again.
    for (const int pageSize : {512, 1024, 4096, 65536}) {
        SCOPED_TRACE(pageSize);
        const QString path = Keyed(QStringLiteral("pages%1.db").arg(pageSize));
        const int rows = pageSize == 65536 ? 6000 : 1500;
        std::string before;
        {
            Connection c(path);
            ASSERT_EQ(c.Run(QStringLiteral("PRAGMA page_size = %1; PRAGMA cache_size = 8").arg(pageSize)), SQLITE_OK);
            MakeTable(c, rows);
            ASSERT_EQ(c.Run(QStringLiteral("CREATE INDEX t_body ON t(body); DELETE FROM t WHERE id % 5 = 0")), SQLITE_OK);
            before = c.Value(kFingerprint);
        }
        Connection c(path);
        ASSERT_EQ(c.Run(QStringLiteral("PRAGMA cache_size = 8")), SQLITE_OK);
        EXPECT_EQ(c.Value(QStringLiteral("PRAGMA page_size")), std::to_string(pageSize));
        EXPECT_GT(std::stoi(c.Value(QStringLiteral("PRAGMA page_count"))), 8);
        EXPECT_EQ(c.Value(kFingerprint), before);
        EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t INDEXED BY t_body WHERE body > ''")),
                  std::to_string(rows - rows / 5));
        EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
        // SQLite's pages keep no reserved bytes: the tags live outside them.
        int reserve = -1;
        ASSERT_EQ(sqlite3_file_control(c.db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve), SQLITE_OK);
        EXPECT_EQ(reserve, 0);
        EXPECT_FALSE(ReadAll(path).startsWith("SQLite format 3"));
    }
}

TEST_F(EncryptedVFSTest, IsNotADatabaseWithoutItsKey)
{
    const QString path = Keyed(QStringLiteral("secret.db"));
    std::string fingerprint;
    {
        Connection c(path);
        MakeTable(c, 200);
        fingerprint = c.Value(kFingerprint);
    }
    const QByteArray pristine = ReadAll(path);

    struct Case {
        const char* name;
        QByteArray key;   // empty: no key registered
        const char* vfs;
    };
    for (const Case& test : {Case{"wrong key", kOtherKey, EncryptedVFS::Name},
                             Case{"no key", QByteArray(), EncryptedVFS::Name},
                             Case{"default VFS", QByteArray(), kPlainVfs}}) {
        SCOPED_TRACE(test.name);
        EncryptedVFS::SetKey(path, test.key);
        Connection c(path, test.vfs, SQLITE_OPEN_READWRITE);
        ASSERT_EQ(c.openCode, SQLITE_OK);   // SQLite opens lazily: the first statement finds out
        EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t")), kNotADatabase);
        EXPECT_EQ(c.Run(QStringLiteral("CREATE TABLE u(x)")), SQLITE_NOTADB);
    }
    // The failed attempts changed nothing.
    EXPECT_EQ(ReadAll(path), pristine);
    EncryptedVFS::SetKey(path, kKey);
    Connection c(path);
    EXPECT_EQ(c.Value(kFingerprint), fingerprint);

    // A key registered for a plain file makes it unreadable too, rather than half-read.
    const QString plain = Path(QStringLiteral("plain.db"));
    {
        Connection p(plain, kPlainVfs);
        MakeTable(p, 10);
    }
    EncryptedVFS::SetKey(plain, kKey);
    {
        Connection p(plain);
        EXPECT_EQ(p.Value(QStringLiteral("SELECT count(*) FROM t")), kNotADatabase);
    }
    EncryptedVFS::ClearKey(plain);
    Connection p(plain);
    EXPECT_EQ(p.Value(QStringLiteral("SELECT count(*) FROM t")), "10");
}

TEST_F(EncryptedVFSTest, TamperedOrMovedBytesAreAnErrorNeverData)
{
    // A table without indexes: past the header page every page belongs to it, so a full scan
    // reads them all. Slot k of a 4096-byte-page file starts at k * 4124.
    constexpr int kSlot = 4096 + 28;
    const QString path = Keyed(QStringLiteral("pristine.db"));
    const QString otherPath = Keyed(QStringLiteral("other.db"));
    for (const QString& file : {path, otherPath}) {
        Connection c(file);
        MakeTable(c, 600);
    }
    const QByteArray pristine = ReadAll(path);
    const QByteArray other = ReadAll(otherPath);
    ASSERT_GT(pristine.size(), 6 * kSlot);

    const auto flip = [](int at) {
        return [at](QByteArray& bytes) { bytes[at] = static_cast<char>(bytes[at] ^ 0x01); };
    };
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
    };
    const Case cases[] = {
        {"salt", flip(3)},
        {"header page nonce", flip(16 + 5)},
        {"header page tag", flip(16 + 12 + 7)},
        {"header page body", flip(16 + 28 + 80)},
        {"data page nonce", flip(4 * kSlot + 1)},
        {"data page body", flip(4 * kSlot + 28 + 2000)},
        {"last page tag", flip(static_cast<int>(pristine.size()) - kSlot + 12 + 15)},
        {"two pages swapped",
         [](QByteArray& bytes) {
             const QByteArray third = bytes.mid(2 * kSlot, kSlot);
             bytes.replace(2 * kSlot, kSlot, bytes.mid(3 * kSlot, kSlot));
             bytes.replace(3 * kSlot, kSlot, third);
         }},
        {"page from another file with the same key",
         [&other](QByteArray& bytes) { bytes.replace(3 * kSlot, kSlot, other.mid(3 * kSlot, kSlot)); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QByteArray bytes = pristine;
        test.change(bytes);
        WriteAll(path, bytes);
        Connection c(path, EncryptedVFS::Name, SQLITE_OPEN_READWRITE);
        EXPECT_EQ(c.Value(QStringLiteral("SELECT sum(length(body)) FROM t")), kNotADatabase);
    }
    WriteAll(path, pristine);
    Connection c(path);
    EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
}

TEST_F(EncryptedVFSTest, NoPlaintextReachesTheDiskInAnyJournalMode)
{
    // A small cache makes SQLite write the journal and spill changed pages while the
    // transaction is still open, so both files are looked at mid-transaction.
    struct Case {
        const char* mode;
        const char* journal;
    };
    for (const Case& test : {Case{"DELETE", "-journal"}, Case{"PERSIST", "-journal"}, Case{"TRUNCATE", "-journal"},
                             Case{"WAL", "-wal"}}) {
        SCOPED_TRACE(test.mode);
        const QString path = Keyed(QStringLiteral("marker-%1.db").arg(QLatin1String(test.mode)));
        const QString journal = path + QLatin1String(test.journal);
        Connection c(path);
        ASSERT_EQ(c.Value(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(test.mode))),
                  QString::fromLatin1(test.mode).toLower().toStdString());
        ASSERT_EQ(c.Run(QStringLiteral("PRAGMA cache_size = 5")), SQLITE_OK);
        MakeTable(c, 400, "OLD-MARKER-TEXT");
        ASSERT_EQ(c.Run(QStringLiteral("BEGIN; UPDATE t SET body = replace(body, 'OLD', 'NEW')")), SQLITE_OK);

        const QByteArray databaseBytes = ReadAll(path);
        const QByteArray journalBytes = ReadAll(journal);
        EXPECT_GT(journalBytes.size(), 20000);
        EXPECT_FALSE(databaseBytes.contains("MARKER"));
        EXPECT_FALSE(journalBytes.contains("MARKER"));
        ASSERT_EQ(c.Run(QStringLiteral("COMMIT")), SQLITE_OK);
        EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t WHERE body LIKE 'NEW-MARKER-TEXT-%'")),
                  "400");
        EXPECT_FALSE(ReadAll(path).contains("MARKER"));
        EXPECT_FALSE(ReadAll(journal).contains("MARKER"));
    }
}

TEST_F(EncryptedVFSTest, TemporaryFilesAreEncryptedWithoutAnyKey)
{
    // Temporary files are unlinked as soon as SQLite opens them; the process's open file
    // descriptors still reach them.
    const auto temporaryFiles = [] {
        QList<QByteArray> contents;
        for (const QFileInfo& entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
            if (entry.symLinkTarget().contains(QLatin1String("etilqs_")))
                contents << ReadAll(entry.filePath());
        }
        return contents;
    };
    Connection c(Path(QStringLiteral("plain-with-temp.db")));   // no key at all
    ASSERT_EQ(c.Run(QStringLiteral("PRAGMA temp_store = FILE; PRAGMA temp.cache_size = 5;"
                                   "CREATE TEMP TABLE t(id INTEGER PRIMARY KEY, body TEXT, tag INTEGER)")),
              SQLITE_OK);
    ASSERT_EQ(c.Run(QStringLiteral("BEGIN; %1; COMMIT").arg(Rows(20000, "TEMP-MARKER-TEXT"))), SQLITE_OK);

    // A sort bigger than the sorter's memory spills to files of its own.
    sqlite3_stmt* sorted = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(c.db, "SELECT body FROM t ORDER BY substr(body, 30)", -1, &sorted, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(sorted), SQLITE_ROW);
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(sorted, 0))).startsWith("TEMP-MARKER"));

    const QList<QByteArray> files = temporaryFiles();
    qint64 bytes = 0;
    for (const QByteArray& content : files) {
        bytes += content.size();
        EXPECT_FALSE(content.contains("MARKER"));
    }
    EXPECT_GE(files.size(), 2);
    EXPECT_GT(bytes, 1000000);
    sqlite3_finalize(sorted);
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t")), "20000");
}

TEST_F(EncryptedVFSTest, AttachMixesPlainAndEncryptedFiles)
{
    // Each file keeps its own form whichever one the connection was opened on; a change to
    // both commits through a super-journal.
    for (const bool encryptedMain : {false, true}) {
        SCOPED_TRACE(encryptedMain ? "encrypted main" : "plain main");
        const QString suffix = encryptedMain ? QStringLiteral("-b") : QStringLiteral("-a");
        const QString plain = Path(QStringLiteral("plain%1.db").arg(suffix));
        const QString secret = Keyed(QStringLiteral("secret%1.db").arg(suffix));
        {
            Connection p(plain, kPlainVfs);
            MakeTable(p, 50, "plain");
        }
        {
            Connection c(encryptedMain ? secret : plain);
            const QString other = encryptedMain ? plain : secret;
            const QString otherName = encryptedMain ? QStringLiteral("p") : QStringLiteral("s");
            ASSERT_EQ(c.Run(QStringLiteral("ATTACH '%1' AS %2").arg(other, otherName)), SQLITE_OK);
            const QString secretSchema = encryptedMain ? QStringLiteral("main") : QStringLiteral("s");
            const QString plainSchema = encryptedMain ? QStringLiteral("p") : QStringLiteral("main");
            ASSERT_EQ(c.Run(QStringLiteral("CREATE TABLE %1.t(id INTEGER PRIMARY KEY, body TEXT, tag INTEGER);"
                                           "INSERT INTO %1.t SELECT * FROM %2.t WHERE id <= 30")
                                .arg(secretSchema, plainSchema)),
                      SQLITE_OK);
            ASSERT_EQ(c.Run(QStringLiteral("BEGIN; INSERT INTO %1.t(body, tag) VALUES('both', 1);"
                                           "INSERT INTO %2.t(body, tag) VALUES('both', 1); COMMIT")
                                .arg(secretSchema, plainSchema)),
                      SQLITE_OK);
            EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM %1.t AS a JOIN %2.t AS b USING (body)")
                                  .arg(secretSchema, plainSchema)),
                      "31");
        }
        Connection p(plain, kPlainVfs);
        EXPECT_EQ(p.Value(QStringLiteral("SELECT count(*) FROM t")), "51");
        EXPECT_EQ(p.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
        Connection rejected(secret, kPlainVfs);
        EXPECT_EQ(rejected.Value(QStringLiteral("SELECT count(*) FROM t")), kNotADatabase);
        Connection s(secret);
        EXPECT_EQ(s.Value(QStringLiteral("SELECT count(*) FROM t WHERE body LIKE 'plain-%' OR body = 'both'")),
                  "31");
        EXPECT_EQ(s.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
    }
}

TEST_F(EncryptedVFSTest, ConnectionsSeeFilesThatOthersCreateOrReplace)
{
    // One connection is opened before the file exists; later the file is emptied and made
    // again (with a new salt) while that connection still holds it open.
    const QString path = Keyed(QStringLiteral("shared.db"));
    Connection early(path);
    {
        Connection creator(path);
        MakeTable(creator, 10);
    }
    EXPECT_EQ(early.Value(QStringLiteral("SELECT count(*) FROM t")), "10");
    ASSERT_EQ(early.Run(QStringLiteral("INSERT INTO t(body, tag) VALUES ('early', 0)")), SQLITE_OK);

    ASSERT_TRUE(QFile::resize(path, 0));
    {
        Connection creator(path);
        MakeTable(creator, 3);
    }
    EXPECT_EQ(early.Value(QStringLiteral("SELECT count(*) FROM t")), "3");
    ASSERT_EQ(early.Run(QStringLiteral("INSERT INTO t(body, tag) VALUES ('early', 0)")), SQLITE_OK);
    Connection late(path);
    EXPECT_EQ(late.Value(QStringLiteral("SELECT count(*) FROM t")), "4");
}

TEST_F(EncryptedVFSTest, ConnectionsTakingTurnsSeeEachOthersCommits)
{
    // Each commit changes the header page (and, with a new table, the schema on it) under a
    // connection that has read it before: a header page remembered past a change would show
    // the reader an old schema or row count. In WAL mode the readers keep their lock on the
    // database file throughout, while checkpoints rewrite the header page under them.
    for (const char* mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        const QString path = Keyed(QStringLiteral("turns-%1.db").arg(QLatin1String(mode)));
        Connection first(path), second(path);
        ASSERT_EQ(first.Run(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(mode))), SQLITE_OK);
        MakeTable(first, 50);
        Connection* connections[] = {&first, &second};
        for (int round = 1; round <= 12; ++round) {
            SCOPED_TRACE(round);
            Connection& writer = *connections[round % 2];
            Connection& reader = *connections[1 - round % 2];
            ASSERT_EQ(writer.Run(QStringLiteral("INSERT INTO t(body, tag) VALUES ('turn', %1)").arg(round)), SQLITE_OK);
            if (round % 3 == 0) {
                ASSERT_EQ(writer.Run(QStringLiteral("CREATE TABLE extra%1(x)").arg(round)), SQLITE_OK);
            }
            if (round % 4 == 0) {
                ASSERT_EQ(writer.Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), SQLITE_OK);
            }
            EXPECT_EQ(reader.Value(QStringLiteral("SELECT count(*) FROM t")), std::to_string(50 + round));
            EXPECT_EQ(reader.Value(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'extra%'")),
                      std::to_string(round / 3));
        }
        EXPECT_EQ(second.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
    }
}

TEST_F(EncryptedVFSTest, PagesReadAheadAreNeverOlderThanTheFile)
{
    // A scan reads pages in order, which the layer answers from pages it read ahead. Between
    // two reads of the same rows another connection commits, and inside one transaction the
    // scanning connection's own changes go out to the file as its 8-page cache spills; each
    // read after them takes its pages from the file as it is.
    const QString path = Keyed(QStringLiteral("ahead.db"));
    Connection reader(path), writer(path);
    MakeTable(writer, 4000);
    for (Connection* c : {&reader, &writer})
        ASSERT_EQ(c->Run(QStringLiteral("PRAGMA cache_size = 8")), SQLITE_OK);
    ASSERT_GT(std::stoi(reader.Value(QStringLiteral("PRAGMA page_count"))), 100);
    const QString range = QStringLiteral("SELECT sum(tag) FROM t WHERE id BETWEEN 1001 AND 1300");
    const long long before = std::stoll(reader.Value(range));
    ASSERT_EQ(writer.Run(QStringLiteral("UPDATE t SET tag = tag + 1 WHERE id BETWEEN 1001 AND 1300")), SQLITE_OK);
    EXPECT_EQ(std::stoll(reader.Value(range)), before + 300);

    const QString sum = QStringLiteral("SELECT sum(tag) FROM t");
    const long long all = std::stoll(reader.Value(sum));
    ASSERT_EQ(reader.Run(QStringLiteral("BEGIN")), SQLITE_OK);
    EXPECT_EQ(std::stoll(reader.Value(sum)), all);
    ASSERT_EQ(reader.Run(QStringLiteral("UPDATE t SET tag = tag + 2")), SQLITE_OK);
    EXPECT_EQ(std::stoll(reader.Value(sum)), all + 8000);
    ASSERT_EQ(reader.Run(QStringLiteral("COMMIT")), SQLITE_OK);
    EXPECT_EQ(writer.Value(kFingerprint), reader.Value(kFingerprint));
    EXPECT_EQ(writer.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
}

// A file opened directly through a VFS's methods, as SQLite's pager and journals use them.
class RawFile {
public:
    RawFile(sqlite3_vfs* vfs, const char* name, int flags) : mMemory(vfs->szOsFile)
    {
        mFile = reinterpret_cast<sqlite3_file*>(mMemory.data());
        int outFlags = 0;
        openCode = vfs->xOpen(vfs, name, mFile, flags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &outFlags);
    }
    ~RawFile()
    {
        if (mFile->pMethods)
            mFile->pMethods->xClose(mFile);
    }
    int Read(std::string& out, int amount, sqlite3_int64 offset)
    {
        out.assign(amount, '\x55');
        return mFile->pMethods->xRead(mFile, out.data(), amount, offset);
    }
    int Write(const std::string& data, sqlite3_int64 offset)
    {
        return mFile->pMethods->xWrite(mFile, data.data(), static_cast<int>(data.size()), offset);
    }
    int Truncate(sqlite3_int64 size) { return mFile->pMethods->xTruncate(mFile, size); }
    int Sync() { return mFile->pMethods->xSync(mFile, SQLITE_SYNC_NORMAL); }
    sqlite3_int64 Size()
    {
        sqlite3_int64 size = -1;
        mFile->pMethods->xFileSize(mFile, &size);
        return size;
    }
    int openCode = SQLITE_OK;

private:
    std::vector<char> mMemory;   // sqlite3_file must be aligned like any allocation
    sqlite3_file* mFile = nullptr;
};

// Where two buffers first differ, or -1: keeps failure messages short.
long FirstDifference(const std::string& a, const std::string& b)
{
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return left == a.end() && right == b.end() ? -1 : static_cast<long>(left - a.begin());
}

TEST_F(EncryptedVFSTest, ByteForByteLikeThePlainVfsWhateverTheWrites)
{
    // Random reads, writes (unaligned, across chunks, past the end) and truncations go to an
    // encrypted file and to a plain one; every answer must match, also after reopening.
    // Databases are written the way the pager writes them: never with a hole and always with
    // the magic in front, which is where the salt is kept. A write-ahead log keeps the page size
    // of its header, and is also written as SQLite appends frames: a frame header, then its page,
    // sometimes with a sync or a read in between. A rollback journal is also written as SQLite
    // appends records: a page number, a page and a checksum, sometimes with a sync, a read or a
    // write of its database in between. Journals left by an earlier build, in its layout, are
    // read and written on as well. No file is ever 1 byte long: the default VFS reports that size
    // as 0 (an old workaround of its own).
    sqlite3_vfs* plainVfs = sqlite3_vfs_find(nullptr);
    sqlite3_vfs* encryptedVfs = sqlite3_vfs_find(EncryptedVFS::Name);
    ASSERT_TRUE(plainVfs && encryptedVfs);
    const std::string magic("SQLite format 3", 16);
    constexpr int kWalPage = 1024, kWalFrame = 24 + kWalPage;
    // Magic, format version, page size, checkpoint sequence, salts and checksum.
    const std::string walHeader("\x37\x7f\x06\x82\x00\x2d\xe2\x18\x00\x00\x04\x00\x00\x00\x00\x00"
                                "saltsaltchecksum",
                                32);
    struct Case {
        const char* name;
        int flags;
        bool database;
        bool reopens;
        bool wal = false;
        bool rollback = false;   // a rollback journal of an open database
        const char* earlier = nullptr;   // what the file holds at first, as an earlier build wrote it
    };
    const Case cases[] = {
        {"database", SQLITE_OPEN_MAIN_DB, true, true},
        {"journal", SQLITE_OPEN_SUPER_JOURNAL, false, true},
        {"temporary database", SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_DELETEONCLOSE, true, false},
        {"temporary journal", SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_DELETEONCLOSE, false, false},
        {"write-ahead log", SQLITE_OPEN_WAL, false, true, true},
        {"rollback journal", SQLITE_OPEN_MAIN_JOURNAL, false, true, false, true},
        {"journal of an earlier build", SQLITE_OPEN_SUPER_JOURNAL, false, true, false, false, GoldenFiles::kHotJournal},
        {"rollback journal of an earlier build", SQLITE_OPEN_MAIN_JOURNAL, false, true, false, true,
         GoldenFiles::kHotJournal},
    };
    std::mt19937 random(20240611);
    const auto pick = [&random](sqlite3_int64 low, sqlite3_int64 high) {
        return std::uniform_int_distribution<sqlite3_int64>(low, high)(random);
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString base = Keyed(QStringLiteral("raw-%1.db").arg(&test - cases));
        QByteArray encryptedName = QFile::encodeName(test.database ? base : base + QStringLiteral("-journal"));
        const QByteArray plainName = QFile::encodeName(Path(QStringLiteral("reference-%1").arg(&test - cases)));
        // A log takes its key from its database, which SQLite finds from the name it made.
        std::unique_ptr<Connection> owner;
        const char* ownedName = nullptr;
        sqlite3_file* ownerFile = nullptr;
        if (test.wal || test.rollback) {
            owner = std::make_unique<Connection>(base);
            ASSERT_EQ(owner->Run(QStringLiteral("CREATE TABLE owner(x)")), SQLITE_OK);
            const sqlite3_filename database = sqlite3_db_filename(owner->db, "main");
            ownedName = test.wal ? sqlite3_filename_wal(database) : sqlite3_filename_journal(database);
            encryptedName = ownedName;
            ASSERT_EQ(sqlite3_file_control(owner->db, "main", SQLITE_FCNTL_FILE_POINTER, &ownerFile), SQLITE_OK);
        }
        const auto openEncrypted = [&] {
            return std::make_unique<RawFile>(encryptedVfs, ownedName ? ownedName : encryptedName.constData(), test.flags);
        };
        const bool named = test.reopens;
        if (test.earlier)
            WriteAll(QFile::decodeName(encryptedName), QByteArray::fromBase64(QByteArray(test.earlier)));
        auto encrypted = named ? openEncrypted() : std::make_unique<RawFile>(encryptedVfs, nullptr, test.flags);
        auto plain = std::make_unique<RawFile>(plainVfs, named ? plainName.constData() : nullptr,
                                               ownedName ? SQLITE_OPEN_SUPER_JOURNAL : test.flags);
        ASSERT_EQ(encrypted->openCode, SQLITE_OK);
        ASSERT_EQ(plain->openCode, SQLITE_OK);
        if (test.earlier) {
            std::string content;
            const sqlite3_int64 size = encrypted->Size();
            ASSERT_GT(size, 1000);
            ASSERT_EQ(encrypted->Read(content, static_cast<int>(size), 0), SQLITE_OK);
            ASSERT_EQ(plain->Write(content, 0), SQLITE_OK);
        }
        if (test.wal) {
            for (auto* file : {plain.get(), encrypted.get()})
                ASSERT_EQ(file->Write(walHeader, 0), SQLITE_OK);
        }
        const auto randomBytes = [&pick](sqlite3_int64 length) {
            std::string data(length, '\0');
            for (char& c : data)
                c = static_cast<char>(pick(0, 255));
            return data;
        };
        // Writes to both files, keeping what must stay at the start of each kind of file.
        const auto writeBoth = [&](std::string data, sqlite3_int64 offset) {
            for (sqlite3_int64 i = offset; i < offset + static_cast<sqlite3_int64>(data.size()); ++i) {
                if (test.database && i < 16)
                    data[i - offset] = magic[i];
                else if (test.wal && i >= 8 && i < 12)
                    data[i - offset] = walHeader[i];
            }
            const int code = plain->Write(data, offset);
            return std::pair{encrypted->Write(data, offset), code};
        };

        std::string expected, actual;
        if (test.database) {
            // Page 2 before page 1: the first write need not be the header page.
            for (auto* file : {plain.get(), encrypted.get()}) {
                ASSERT_EQ(file->Write(magic, 0), SQLITE_OK);
                ASSERT_EQ(file->Write(std::string(4096, 'p'), 4096), SQLITE_OK);
            }
            if (test.reopens) {
                encrypted = openEncrypted();
                ASSERT_EQ(encrypted->Read(actual, 4096, 4096), SQLITE_OK);
                EXPECT_EQ(FirstDifference(actual, std::string(4096, 'p')), -1);
            }
        }
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE(step);
            const sqlite3_int64 size = plain->Size();
            ASSERT_EQ(encrypted->Size(), size);
            const int action = static_cast<int>(pick(0, test.wal || test.rollback ? 11 : 9));
            if (action >= 10 && test.rollback) {
                // Records appended as SQLite journals pages; whatever the database is told then
                // finds every one of them on the disk already, as a second handle reads it.
                for (int record = static_cast<int>(pick(1, 3)); record > 0; --record) {
                    for (const sqlite3_int64 length : {4, 4096, 4}) {
                        const auto [code, plainCode] = writeBoth(randomBytes(length), plain->Size());
                        ASSERT_EQ(code, plainCode);
                    }
                }
                const int next = static_cast<int>(pick(0, 3));
                if (next == 1) {
                    ASSERT_EQ(encrypted->Sync(), SQLITE_OK);
                } else if (next >= 2) {
                    // The database's header page written back as it is, or its file synced.
                    std::string page(4096, '\0');
                    ASSERT_EQ(ownerFile->pMethods->xRead(ownerFile, page.data(), 4096, 0), SQLITE_OK);
                    ASSERT_EQ(next == 2 ? ownerFile->pMethods->xWrite(ownerFile, page.data(), 4096, 0)
                                        : ownerFile->pMethods->xSync(ownerFile, SQLITE_SYNC_NORMAL),
                              SQLITE_OK);
                    RawFile reader(encryptedVfs, encryptedName.constData(), SQLITE_OPEN_SUPER_JOURNAL);
                    const sqlite3_int64 onDisk = reader.Size();
                    ASSERT_EQ(onDisk, plain->Size());
                    ASSERT_EQ(reader.Read(actual, static_cast<int>(onDisk), 0),
                              plain->Read(expected, static_cast<int>(onDisk), 0));
                    ASSERT_EQ(FirstDifference(actual, expected), -1);
                }
            } else if (action >= 10) {
                // A frame as SQLite writes one: appended, or again over one of this transaction.
                const sqlite3_int64 frames = (size - 32) / kWalFrame;
                const sqlite3_int64 at = 32 + pick(std::max<sqlite3_int64>(0, frames - 3), frames) * kWalFrame;
                const auto [header, headerPlain] = writeBoth(randomBytes(24), at);
                ASSERT_EQ(header, headerPlain);
                const int split = static_cast<int>(pick(0, 3));
                if (split == 1) {
                    // A read before the page comes: the header must be there.
                    ASSERT_EQ(encrypted->Read(actual, 24, at), plain->Read(expected, 24, at));
                    ASSERT_EQ(FirstDifference(actual, expected), -1);
                }
                const std::string page = randomBytes(kWalPage);
                const int cut = split == 2 ? static_cast<int>(pick(1, kWalPage - 1)) : kWalPage;
                auto [first, firstPlain] = writeBoth(page.substr(0, cut), at + 24);
                ASSERT_EQ(first, firstPlain);
                if (cut < kWalPage) {
                    // SQLite syncs at its sync point, which may fall inside a frame.
                    ASSERT_EQ(encrypted->Sync(), SQLITE_OK);
                    auto [rest, restPlain] = writeBoth(page.substr(cut), at + 24 + cut);
                    ASSERT_EQ(rest, restPlain);
                }
            } else if (action < 4) {
                const sqlite3_int64 offset = test.database ? pick(0, size) : pick(0, size + 3000);
                const auto [code, plainCode] = writeBoth(randomBytes(pick(2, 9000)), offset);
                ASSERT_EQ(code, plainCode);
            } else if (action < 8) {
                const int amount = static_cast<int>(pick(1, 9000));
                const sqlite3_int64 offset = pick(0, size + 2000);
                ASSERT_EQ(encrypted->Read(actual, amount, offset), plain->Read(expected, amount, offset));
                ASSERT_EQ(FirstDifference(actual, expected), -1) << "reading " << amount << " at " << offset;
            } else if (action == 8) {
                // A log keeps at least its header, as SQLite writes one before any frame.
                const sqlite3_int64 to = pick(test.database ? 4096 : test.wal ? 32 : 0, std::max<sqlite3_int64>(size, 4096));
                if (to <= size && to != 1) {
                    ASSERT_EQ(encrypted->Truncate(to), plain->Truncate(to));
                }
            } else if (action == 9 && test.reopens) {
                encrypted = openEncrypted();
                ASSERT_EQ(encrypted->openCode, SQLITE_OK);
            }
        }
        const int size = static_cast<int>(plain->Size());
        ASSERT_EQ(encrypted->Read(actual, size, 0), plain->Read(expected, size, 0));
        EXPECT_EQ(FirstDifference(actual, expected), -1);
        if (test.reopens && size > 200) {
            EXPECT_EQ(ReadAll(QFile::decodeName(encryptedName)).indexOf(QByteArray(expected.data() + 100, 40)), -1);
        }
    }
}

// Copies schema "main" of one connection over another with the online backup.
int Backup(Connection& from, Connection& to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        return sqlite3_errcode(to.db);
    sqlite3_backup_step(backup, 7);   // several steps, as a long copy would take
    sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup);
}

TEST_F(EncryptedVFSTest, BackupConvertsBetweenPlainAndEncryptedFiles)
{
    const QString plain = Path(QStringLiteral("source.db"));
    std::string fingerprint;
    {
        Connection p(plain, kPlainVfs);
        ASSERT_EQ(p.Run(QStringLiteral("PRAGMA page_size = 1024")), SQLITE_OK);
        MakeTable(p, 800);
        fingerprint = p.Value(kFingerprint);
    }

    // Into a new encrypted file, which takes the source's page size, and back out again.
    const QString secret = Keyed(QStringLiteral("converted.db"));
    const QString roundTrip = Path(QStringLiteral("round-trip.db"));
    {
        Connection from(plain, kPlainVfs);
        Connection to(secret);
        ASSERT_EQ(Backup(from, to), SQLITE_OK);
    }
    {
        Connection from(secret);
        Connection to(roundTrip, kPlainVfs);
        ASSERT_EQ(Backup(from, to), SQLITE_OK);
        EXPECT_EQ(from.Value(QStringLiteral("PRAGMA page_size")), "1024");
    }
    Connection rejected(secret, kPlainVfs);
    EXPECT_EQ(rejected.Value(QStringLiteral("SELECT count(*) FROM t")), kNotADatabase);
    for (const auto& [path, vfs] : {std::pair{secret, EncryptedVFS::Name}, std::pair{roundTrip, kPlainVfs}}) {
        Connection c(path, vfs);
        EXPECT_EQ(c.Value(kFingerprint), fingerprint);
        EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
    }
}

// The size of a connection's open rollback journal as SQLite sees it (records may still wait in
// memory, so the file on disk can be shorter).
sqlite3_int64 JournalSize(Connection& c)
{
    sqlite3_file* journal = nullptr;
    sqlite3_int64 size = -1;
    if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || !journal
        || !journal->pMethods || journal->pMethods->xFileSize(journal, &size) != SQLITE_OK)
        return -1;
    return size;
}

TEST_F(EncryptedVFSTest, PageSizeChangesKeepTheFileReadable)
{
    // An existing encrypted file keeps its slot size (its first page size) when SQLite's page
    // size changes under it, by a backup from a file with other pages or by VACUUM. Later
    // writes, smaller or larger than a slot, must read back, and with pages smaller than a slot
    // SQLite must journal all the pages sharing one, as only whole slots are rewritten.
    struct Case {
        const char* name;
        int oldPageSize;
        int newPageSize;
        bool byBackup;
    };
    for (const Case& test : {Case{"backup of smaller pages", 4096, 1024, true},
                             Case{"backup of larger pages", 4096, 16384, true},
                             Case{"vacuum to smaller pages", 16384, 512, false},
                             Case{"vacuum to larger pages", 1024, 8192, false}}) {
        SCOPED_TRACE(test.name);
        const QString path = Keyed(QStringLiteral("resized-%1-%2.db").arg(test.newPageSize).arg(test.byBackup));
        {
            Connection c(path);
            ASSERT_EQ(c.Run(QStringLiteral("PRAGMA page_size = %1").arg(test.oldPageSize)), SQLITE_OK);
            MakeTable(c, 700, "before");
        }
        if (test.byBackup) {
            const QString source = Path(QStringLiteral("source-%1.db").arg(test.newPageSize));
            Connection from(source, kPlainVfs);
            ASSERT_EQ(from.Run(QStringLiteral("PRAGMA page_size = %1").arg(test.newPageSize)), SQLITE_OK);
            MakeTable(from, 300, "copied");
            Connection to(path);
            ASSERT_EQ(Backup(from, to), SQLITE_OK);
        } else {
            Connection c(path);
            ASSERT_EQ(c.Run(QStringLiteral("PRAGMA page_size = %1; VACUUM").arg(test.newPageSize)), SQLITE_OK);
        }
        const int rows = test.byBackup ? 300 : 700;
        {
            Connection c(path);
            ASSERT_EQ(c.Value(QStringLiteral("PRAGMA page_size")), std::to_string(test.newPageSize));
            ASSERT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
            ASSERT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t")), std::to_string(rows));
            ASSERT_EQ(c.Run(QStringLiteral("BEGIN; UPDATE t SET tag = -tag WHERE id = 150")), SQLITE_OK);
            EXPECT_GE(JournalSize(c), std::max(test.oldPageSize, test.newPageSize));
            ASSERT_EQ(c.Run(QStringLiteral("COMMIT; PRAGMA cache_size = 4; %1; DELETE FROM t WHERE id % 3 = 0")
                                .arg(Rows(500, "after"))),
                      SQLITE_OK);
        }
        Connection c(path);
        EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
        EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t WHERE body LIKE 'after-%'")),
                  c.Value(QStringLiteral("SELECT count(*) FROM t WHERE id > %1 AND id % 3 <> 0").arg(rows)));
    }
}

// Opens the file with a wrong key and with none (through this VFS); both must be refused
// without SQLite touching the file's hot journal or WAL.
void ExpectRefusedWithoutItsKey(const QString& path)
{
    for (const QByteArray& key : {kOtherKey, QByteArray()}) {
        SCOPED_TRACE(key.isEmpty() ? "no key" : "wrong key");
        EncryptedVFS::SetKey(path, key);
        Connection c(path, EncryptedVFS::Name, SQLITE_OPEN_READWRITE);
        EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM sqlite_schema")), kNotADatabase);
    }
    EncryptedVFS::SetKey(path, kKey);
}

TEST_F(EncryptedVFSTest, WalKeepsItsCommitsThroughOpensWithoutTheKey)
{
    // The committed rows live only in the WAL: an open without the key must neither read them
    // as garbage nor let SQLite discard the WAL as empty when it closes.
    const QString path = Keyed(QStringLiteral("wal.db"));
    std::string fingerprint;
    {
        Connection c(path);
        ASSERT_EQ(c.Value(QStringLiteral("PRAGMA journal_mode = WAL")), "wal");
        ASSERT_EQ(c.Run(QStringLiteral("PRAGMA wal_autocheckpoint = 0")), SQLITE_OK);
        MakeTable(c, 400);
        fingerprint = c.Value(kFingerprint);
        ASSERT_EQ(sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    }
    const QString wal = path + QStringLiteral("-wal");
    const QByteArray walBytes = ReadAll(wal);
    ASSERT_GT(walBytes.size(), 50000);
    ExpectRefusedWithoutItsKey(path);
    EXPECT_EQ(ReadAll(wal), walBytes);
    Connection c(path);
    EXPECT_EQ(c.Value(kFingerprint), fingerprint);
    EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
}

TEST_F(EncryptedVFSTest, ATornAppendToTheWalLosesOnlyTheCommitBeingWritten)
{
    // The second commit's frames are the last units of the log; whatever a crash leaves of
    // them, the first commit's frames read back whole and the second commit is either all there
    // or not at all.
    constexpr int kUnit = 28 + 24 + 4096;
    const QString path = Keyed(QStringLiteral("torn.db"));
    const QString wal = path + QStringLiteral("-wal");
    std::string before, after;
    qint64 committedSize = 0;
    {
        Connection c(path);
        ASSERT_EQ(c.Value(QStringLiteral("PRAGMA journal_mode = WAL")), "wal");
        ASSERT_EQ(c.Run(QStringLiteral("PRAGMA wal_autocheckpoint = 0")), SQLITE_OK);
        MakeTable(c, 300);
        before = c.Value(kFingerprint);
        committedSize = QFileInfo(wal).size();
        ASSERT_EQ(c.Run(QStringLiteral("UPDATE t SET tag = tag + 1 WHERE id % 7 = 0")), SQLITE_OK);
        after = c.Value(kFingerprint);
        ASSERT_EQ(sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    }
    const QByteArray database = ReadAll(path), log = ReadAll(wal);
    ASSERT_EQ((log.size() - committedSize) % kUnit, 0);
    ASSERT_GE(log.size() - committedSize, 3 * kUnit);
    struct Case {
        const char* name;
        QByteArray log;
        const std::string& expected;
    };
    QByteArray changed = log;
    changed[changed.size() - 100] = static_cast<char>(changed[changed.size() - 100] ^ 0x01);
    const Case cases[] = {
        {"whole", log, after},
        {"last unit a byte short", log.left(log.size() - 1), before},
        {"last unit cut in its page", log.left(log.size() - 2000), before},
        {"last unit cut in its frame header", log.left(log.size() - kUnit + 28 + 10), before},
        {"last unit missing", log.left(log.size() - kUnit), before},
        {"a byte of the last unit changed", changed, before},
        {"nothing of the second commit", log.left(committedSize), before},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteAll(path, database);
        WriteAll(wal, test.log);
        QFile::remove(path + QStringLiteral("-shm"));
        Connection c(path);
        EXPECT_EQ(c.Value(kFingerprint), test.expected);
        EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
    }
}

TEST_F(EncryptedVFSTest, AWalOfAnEarlierBuildIsReadAndContinuedUntilSQLiteStartsItAfresh)
{
    // The earlier build wrote its logs as streams. Such a log, holding the only copy of five
    // rows, is replayed, appended to, and after a checkpoint started afresh as a log of frames,
    // while a second connection that read it before goes on reading it.
    const QString name = QStringLiteral("earlier-wal.db");
    WriteAll(Path(name), QByteArray::fromBase64(QByteArray(GoldenFiles::kWalDatabase)));
    WriteAll(Path(name + QStringLiteral("-wal")), QByteArray::fromBase64(QByteArray(GoldenFiles::kWal)));
    const QString path = Keyed(name);
    const QString wal = path + QStringLiteral("-wal");
    const auto earlierLayout = [&wal] { return ReadAll(wal).left(16) == QByteArray(16, '\0'); };
    const QString golden = QStringLiteral("SELECT count(*) || '/' || sum(length(body)) || '/' || "
                                          "sum(unicode(substr(body, 1 + id % 20))) FROM t WHERE body NOT LIKE 'later-%'");
    ASSERT_TRUE(earlierLayout());
    {
        Connection writer(path), reader(path);
        ASSERT_EQ(writer.Run(QStringLiteral("PRAGMA wal_autocheckpoint = 0")), SQLITE_OK);
        ASSERT_EQ(reader.Value(golden), "5/135/530");
        ASSERT_EQ(writer.Run(QStringLiteral("INSERT INTO t(body) VALUES ('later-1'), ('later-2')")), SQLITE_OK);
        EXPECT_TRUE(earlierLayout());
        EXPECT_EQ(reader.Value(QStringLiteral("SELECT count(*) FROM t")), "7");
        ASSERT_EQ(writer.Value(QStringLiteral("PRAGMA wal_checkpoint(RESTART)")), "0");
        ASSERT_EQ(writer.Run(QStringLiteral("INSERT INTO t(body) VALUES ('later-3')")), SQLITE_OK);
        EXPECT_FALSE(earlierLayout());
        EXPECT_EQ(reader.Value(QStringLiteral("SELECT count(*) FROM t")), "8");
        for (Connection* c : {&writer, &reader})
            ASSERT_EQ(sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    }
    // The last row's only copy is in the log of frames.
    ExpectRefusedWithoutItsKey(path);
    Connection c(path);
    EXPECT_EQ(c.Value(golden), "5/135/530");
    EXPECT_EQ(c.Value(QStringLiteral("SELECT group_concat(body) FROM (SELECT body FROM t WHERE body LIKE 'later-%' ORDER BY id)")),
              "later-1,later-2,later-3");
    EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
}

// The child's whole life: commit transactions until killed. Only SQLite calls, then _exit.
// Each transaction inserts 20 rows, rewrites 5, deletes 10 (so freed pages get reused) and
// keeps a tally of the rows in the same commit. After the first commit it writes one byte to
// `committedPipe`, so the parent kills it while it writes, however slowly it got going.
[[noreturn]] void WriteUntilKilled(const QByteArray& path, const QByteArray& synchronous, int committedPipe)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, EncryptedVFS::Name) != SQLITE_OK)
        _exit(2);
    sqlite3_busy_timeout(db, 5000);
    const QByteArray setup = "PRAGMA cache_size = 6; PRAGMA synchronous = " + synchronous;
    if (sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        _exit(3);
    const char* transaction =
        "BEGIN IMMEDIATE;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO t(body) SELECT randomblob(300 + abs(random()) % 600) FROM n;"
        "UPDATE t SET body = randomblob(500) WHERE id IN (SELECT id FROM t ORDER BY random() LIMIT 5);"
        "DELETE FROM t WHERE id IN (SELECT id FROM t ORDER BY random() LIMIT 10);"
        "UPDATE tally SET n = n + 10; COMMIT";
    for (bool first = true;; first = false) {
        if (sqlite3_exec(db, transaction, nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(4);
        if (first && write(committedPipe, "c", 1) != 1)
            _exit(5);
    }
}

TEST_F(EncryptedVFSTest, WriterKilledMidCommitLeavesTheOldOrNewState)
{
    constexpr int kNetRowsPerCommit = 10;
    struct Case {
        const char* journalMode;
        const char* synchronous;
    };
    const Case cases[] = {{"DELETE", "FULL"}, {"DELETE", "OFF"}, {"PERSIST", "NORMAL"}, {"WAL", "NORMAL"},
                          {"WAL", "OFF"}};
    std::mt19937 random(std::random_device{}());
    // After the first commit, so the kill lands at any point of a later one.
    std::uniform_int_distribution<int> delay(0, 60);
    int round = 0;
    for (const Case& test : cases) {
        for (int repeat = 0; repeat < 2; ++repeat, ++round) {
            const int milliseconds = delay(random);
            SCOPED_TRACE(testing::Message() << test.journalMode << " synchronous=" << test.synchronous
                                            << " killed after " << milliseconds << " ms");
            const QString path = Keyed(QStringLiteral("killed%1.db").arg(round));
            {
                Connection c(path);
                ASSERT_EQ(c.Run(QStringLiteral("PRAGMA journal_mode = %1;"
                                               "CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB);"
                                               "CREATE INDEX t_body ON t(substr(body, 1, 8));"
                                               "CREATE TABLE tally(n INTEGER); INSERT INTO tally VALUES (0)")
                                    .arg(QLatin1String(test.journalMode))),
                          SQLITE_OK);
            }
            int committedPipe[2];
            ASSERT_EQ(pipe(committedPipe), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(committedPipe[0]);
                WriteUntilKilled(QFile::encodeName(path), test.synchronous, committedPipe[1]);
            }
            close(committedPipe[1]);
            // The first commit, or the child's end (the pipe closes), whichever comes first.
            pollfd first{committedPipe[0], POLLIN, 0};
            const bool answered = poll(&first, 1, 60000) == 1;
            char byte = 0;
            const bool committedOnce = answered && read(committedPipe[0], &byte, 1) == 1;
            close(committedPipe[0]);
            if (committedOnce)
                usleep(milliseconds * 1000);
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);
            ASSERT_TRUE(committedOnce) << "the writer never committed";

            // The hot journal or WAL waits, untouched, for the key.
            ExpectRefusedWithoutItsKey(path);
            Connection c(path);
            ASSERT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
            const int rows = std::stoi(c.Value(QStringLiteral("SELECT count(*) FROM t")));
            EXPECT_GE(rows, kNetRowsPerCommit);
            EXPECT_EQ(rows % kNetRowsPerCommit, 0);
            EXPECT_EQ(c.Value(QStringLiteral("SELECT n FROM tally")), std::to_string(rows));
        }
    }
}

// A writer whose process ends at once after a statement returns (no close, nothing more
// through SQLite): what SQLite wrote by then must be on disk, as with a plain file. The first
// statement changes every row through a tiny cache, so pages go to the database or the log
// before the end; the second changes half of them again, which in a log means rewriting frames
// of the same transaction and then their checksums, just before the commit returns.
TEST_F(EncryptedVFSTest, AWriterEndingRightAfterAStatementLeavesWhatItCommitted)
{
    struct Case {
        const char* journalMode;
        const char* synchronous;
        bool commits;
    };
    const Case cases[] = {{"WAL", "NORMAL", true},     {"WAL", "OFF", true},        {"WAL", "NORMAL", false},
                          {"DELETE", "OFF", false},    {"DELETE", "FULL", false},   {"PERSIST", "OFF", false},
                          {"TRUNCATE", "OFF", true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.journalMode << " synchronous=" << test.synchronous
                                        << (test.commits ? " committed" : " mid-transaction"));
        const QString path = Keyed(QStringLiteral("ended-%1.db").arg(&test - cases));
        std::string before;
        {
            Connection c(path);
            ASSERT_EQ(c.Run(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(test.journalMode))), SQLITE_OK);
            MakeTable(c, 400);
            before = c.Value(kFingerprint);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, EncryptedVFS::Name)
                != SQLITE_OK)
                _exit(2);
            const QByteArray work = "PRAGMA cache_size = 4; PRAGMA synchronous = " + QByteArray(test.synchronous)
                + "; BEGIN; UPDATE t SET body = printf('changed-%06d-%s', id, hex(randomblob(300)));"
                  "UPDATE t SET tag = -tag WHERE id % 2 = 0;"
                + (test.commits ? "COMMIT" : "");
            _exit(sqlite3_exec(db, work.constData(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";

        Connection c(path);
        ASSERT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
        if (test.commits) {
            EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t WHERE body LIKE 'changed-%'")), "400");
            EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t WHERE tag < 0")), "200");
        } else {
            EXPECT_EQ(c.Value(kFingerprint), before);
        }
    }
}

// The unix VFS's calls that change files (writes, cuts, deletions), seen through SQLite's
// system-call hooks while one lives: the watcher runs before each with the file's path, and an
// errno it returns fails the call, as a full or failing disk would.
class FileChanges {
public:
    using Watcher = std::function<int(const QString& path)>;

    explicit FileChanges(Watcher watcher)
    {
        sWatcher = std::move(watcher);
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        for (Hook& hook : Hooks()) {
            hook.original = unix->xGetSystemCall(unix, hook.name);
            if (hook.original)
                unix->xSetSystemCall(unix, hook.name, hook.replacement);
        }
    }
    ~FileChanges()
    {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        for (Hook& hook : Hooks())
            if (hook.original)
                unix->xSetSystemCall(unix, hook.name, hook.original);
        sWatcher = nullptr;
    }
    FileChanges(const FileChanges&) = delete;
    FileChanges& operator=(const FileChanges&) = delete;

private:
    struct Hook {
        const char* name;
        sqlite3_syscall_ptr replacement;
        sqlite3_syscall_ptr original = nullptr;
    };
    template <typename Function>
    static Function Original(int index)
    {
        return reinterpret_cast<Function>(Hooks()[index].original);
    }
    static QString PathOf(int fd)
    {
        return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    }
    static bool Refused(const QString& path)
    {
        const int error = sWatcher ? sWatcher(path) : 0;
        errno = error;
        return error != 0;
    }
    static ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset)
    {
        return Refused(PathOf(fd)) ? -1 : Original<decltype(&Pwrite)>(0)(fd, data, size, offset);
    }
    static ssize_t Pwrite64(int fd, const void* data, size_t size, off_t offset)
    {
        return Refused(PathOf(fd)) ? -1 : Original<decltype(&Pwrite64)>(1)(fd, data, size, offset);
    }
    static ssize_t Write(int fd, const void* data, size_t size)
    {
        return Refused(PathOf(fd)) ? -1 : Original<decltype(&Write)>(2)(fd, data, size);
    }
    static int Ftruncate(int fd, off_t size)
    {
        return Refused(PathOf(fd)) ? -1 : Original<decltype(&Ftruncate)>(3)(fd, size);
    }
    static int Unlink(const char* path)
    {
        return Refused(QFileInfo(QFile::decodeName(path)).absoluteFilePath()) ? -1
                                                                             : Original<decltype(&Unlink)>(4)(path);
    }
    static std::vector<Hook>& Hooks()
    {
        static std::vector<Hook> hooks = {{"pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite)},
                                          {"pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite64)},
                                          {"write", reinterpret_cast<sqlite3_syscall_ptr>(&Write)},
                                          {"ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(&Ftruncate)},
                                          {"unlink", reinterpret_cast<sqlite3_syscall_ptr>(&Unlink)}};
        return hooks;
    }
    static inline Watcher sWatcher;
};

// Whatever call of a big transaction a crash stops at, the database and its journal on disk
// hold the old state or the new one: journal records reach the disk before the pages they
// cover, and the journal is ended only once every page is written. An image of both files is
// taken before each change of either, and every image is opened in turn. The transaction
// changes about 300 pages, more than the layer holds in memory at once, with a cache that
// holds them all, or 60 pages with a cache that spills them early.
TEST_F(EncryptedVFSTest, ACrashAtAnyCallOfABigTransactionLeavesTheOldOrNewState)
{
    struct Case {
        const char* journalMode;
        const char* synchronous;
        int cachePages;
        int rows;
    };
    const Case cases[] = {{"DELETE", "FULL", 2000, 12000},  {"DELETE", "OFF", 2000, 2500},
                          {"TRUNCATE", "NORMAL", 2000, 12000}, {"PERSIST", "FULL", 2000, 12000},
                          {"DELETE", "FULL", 20, 2500},     {"TRUNCATE", "OFF", 20, 2500}};
    for (const Case& test : cases) {
        const int index = static_cast<int>(&test - cases);
        SCOPED_TRACE(testing::Message() << test.journalMode << " synchronous=" << test.synchronous << " cache "
                                        << test.cachePages);
        const QString path = Keyed(QStringLiteral("crash-%1.db").arg(index));
        const QString journal = path + QStringLiteral("-journal");
        std::string before, after;
        {
            Connection c(path);
            ASSERT_EQ(c.Run(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(test.journalMode))), SQLITE_OK);
            MakeTable(c, test.rows);
            before = c.Value(kFingerprint);
        }
        struct Image {
            QByteArray database, journal;
        };
        std::vector<Image> images;
        {
            Connection c(path);
            ASSERT_EQ(c.Run(QStringLiteral("PRAGMA synchronous = %1; PRAGMA cache_size = %2")
                                .arg(QLatin1String(test.synchronous))
                                .arg(test.cachePages)),
                      SQLITE_OK);
            const QString databaseFile = QFileInfo(path).absoluteFilePath(), journalFile = databaseFile + "-journal";
            FileChanges watch([&](const QString& changed) {
                if (changed == databaseFile || changed == journalFile)
                    images.push_back({ReadAll(path), QFileInfo::exists(journal) ? ReadAll(journal) : QByteArray()});
                return 0;
            });
            ASSERT_EQ(c.Run(QStringLiteral("UPDATE t SET body = printf('changed-%06d-%s', id, hex(randomblob(40)))")),
                      SQLITE_OK);
            after = c.Value(kFingerprint);
        }
        ASSERT_NE(after, before);
        EXPECT_GE(images.size(), 10u);
        const QString imagePath = Keyed(QStringLiteral("crash-%1-image.db").arg(index));
        for (size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "image " << i << " of " << images.size());
            QFile::remove(imagePath + QStringLiteral("-journal"));
            WriteAll(imagePath, images[i].database);
            if (!images[i].journal.isEmpty())
                WriteAll(imagePath + QStringLiteral("-journal"), images[i].journal);
            Connection c(imagePath);
            ASSERT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
            const std::string state = c.Value(kFingerprint);
            ASSERT_TRUE(state == before || state == after) << state;
        }
    }
}

// Whole pages written under the exclusive lock once the journal is synced (as at a commit) may
// wait in memory to go out together; a read or a size asked for meanwhile sees them. Written
// here through the file's own methods, as SQLite would, and put back before the rollback.
TEST_F(EncryptedVFSTest, PagesWaitingToGoOutAreWhatAReadOrASizeSees)
{
    const QString path = Keyed(QStringLiteral("waiting.db"));
    Connection c(path);
    MakeTable(c, 400);
    ASSERT_EQ(c.Run(QStringLiteral("BEGIN EXCLUSIVE; UPDATE t SET tag = tag + 1")), SQLITE_OK);
    sqlite3_file* database = nullptr;
    sqlite3_file* journal = nullptr;
    ASSERT_EQ(sqlite3_file_control(c.db, "main", SQLITE_FCNTL_FILE_POINTER, &database), SQLITE_OK);
    ASSERT_EQ(sqlite3_file_control(c.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal), SQLITE_OK);
    ASSERT_TRUE(database && journal && journal->pMethods);
    ASSERT_EQ(journal->pMethods->xSync(journal, SQLITE_SYNC_NORMAL), SQLITE_OK);
    const int page = std::stoi(c.Value(QStringLiteral("PRAGMA page_size")));
    const sqlite3_io_methods& file = *database->pMethods;
    sqlite3_int64 size = 0, grown = 0;
    ASSERT_EQ(file.xFileSize(database, &size), SQLITE_OK);
    ASSERT_GE(size, 4 * page);
    std::vector<unsigned char> original(page), changed(page, 0x5a), back(page);
    const sqlite3_int64 at = 2 * page;
    ASSERT_EQ(file.xRead(database, original.data(), page, at), SQLITE_OK);
    ASSERT_EQ(file.xWrite(database, original.data(), page, at), SQLITE_OK);
    ASSERT_EQ(file.xWrite(database, changed.data(), page, at), SQLITE_OK);
    ASSERT_EQ(file.xWrite(database, changed.data(), page, size), SQLITE_OK);
    ASSERT_EQ(file.xRead(database, back.data(), page, at), SQLITE_OK);
    EXPECT_EQ(back, changed);
    ASSERT_EQ(file.xFileSize(database, &grown), SQLITE_OK);
    EXPECT_EQ(grown, size + page);
    ASSERT_EQ(file.xWrite(database, original.data(), page, at), SQLITE_OK);
    ASSERT_EQ(file.xTruncate(database, size), SQLITE_OK);
    ASSERT_EQ(c.Run(QStringLiteral("ROLLBACK")), SQLITE_OK);
    EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t")), "400");
}

// A write, cut or deletion the disk refuses while a transaction's journal records or pages go
// out fails the statement that sent them, and loses nothing: afterwards the file holds the old
// state, or the new one where the commit reported success. Each run refuses the next call.
TEST_F(EncryptedVFSTest, ACallTheDiskRefusesFailsTheCommitNeverSilently)
{
    for (const char* synchronous : {"FULL", "OFF"}) {
        int runs = 0;
        for (int refused = 1; refused <= 200; ++refused, ++runs) {
            SCOPED_TRACE(testing::Message() << "synchronous=" << synchronous << ", call " << refused << " refused");
            const QString path = Keyed(QStringLiteral("refused-%1-%2.db").arg(QLatin1String(synchronous)).arg(refused));
            std::string before;
            {
                Connection c(path);
                MakeTable(c, 3000);
                before = c.Value(kFingerprint);
            }
            int calls = 0, code = SQLITE_OK;
            {
                Connection c(path);
                ASSERT_EQ(c.Run(QStringLiteral("PRAGMA synchronous = %1").arg(QLatin1String(synchronous))), SQLITE_OK);
                const QString databaseFile = QFileInfo(path).absoluteFilePath();
                FileChanges watch([&](const QString& changed) {
                    return changed.startsWith(databaseFile) && ++calls == refused ? EIO : 0;
                });
                code = c.Run(QStringLiteral("BEGIN; UPDATE t SET body = printf('changed-%06d', id); COMMIT"));
            }
            Connection c(path);
            ASSERT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
            if (code == SQLITE_OK) {
                EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t WHERE body LIKE 'changed-%'")), "3000");
            } else {
                EXPECT_EQ(c.Value(kFingerprint), before);
            }
            if (calls < refused) {
                EXPECT_EQ(code, SQLITE_OK);
                break;
            }
        }
        EXPECT_GE(runs, 5);
        EXPECT_LT(runs, 200);
    }
}

TEST_F(EncryptedVFSTest, FilesWrittenByEarlierBuildsStillOpen)
{
    // A hot rollback journal over a database whose commit reached the disk, and a WAL holding
    // the only copy of its rows, as the first release wrote them; and a hot journal of the
    // layout with one chunk per block, over a database holding part of a transaction.
    const auto write = [this](const QString& name, const char* base64) {
        WriteAll(Path(name), QByteArray::fromBase64(QByteArray(base64)));
    };
    const QString kGoldenFingerprint = QStringLiteral(
        "SELECT count(*) || '/' || sum(length(body)) || '/' || sum(unicode(substr(body, 1 + id % 20))) FROM t");
    struct Case {
        const char* name;
        const char* database;
        const char* companion;   // its journal or WAL, or null
        const char* suffix;
        const char* fingerprint;
    };
    const Case cases[] = {
        {"hot journal rolled back", GoldenFiles::kJournalDatabase, GoldenFiles::kHotJournal, "-journal", "24/648/2265"},
        {"committed pages alone", GoldenFiles::kJournalDatabase, nullptr, "", "24/840/1689"},
        {"rows only in the WAL", GoldenFiles::kWalDatabase, GoldenFiles::kWal, "-wal", "5/135/530"},
        {"hot journal of blocks rolled back", GoldenFiles::kBlockJournalDatabase, GoldenFiles::kBlockHotJournal,
         "-journal", "260/5010/20835"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString name = QStringLiteral("golden-%1.db").arg(&test - cases);
        write(name, test.database);
        if (test.companion)
            write(name + QLatin1String(test.suffix), test.companion);
        ExpectRefusedWithoutItsKey(Path(name));
        const QString path = Keyed(name);
        Connection c(path);
        EXPECT_EQ(c.Value(kGoldenFingerprint), test.fingerprint);
        EXPECT_EQ(c.Value(QStringLiteral("PRAGMA integrity_check")), "ok");
    }
}

TEST(EncryptedVFSKeys, FollowTheFileNotTheSpelling)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real/inner")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    const QString canonical = dir.filePath(QStringLiteral("real/store.db"));

    EncryptedVFS::SetKey(dir.filePath(QStringLiteral("real/inner/../store.db")), kKey);
    EXPECT_TRUE(EncryptedVFS::HasKey(canonical));
    EXPECT_TRUE(EncryptedVFS::HasKey(dir.filePath(QStringLiteral("link/store.db"))));
    EXPECT_FALSE(EncryptedVFS::HasKey(dir.filePath(QStringLiteral("real/store.db-journal"))));

    // A key set under one spelling opens the file under another.
    {
        EncryptedVFS::Register();
        Connection c(dir.filePath(QStringLiteral("link/store.db")));
        MakeTable(c, 5);
    }
    Connection plain(canonical, kPlainVfs);
    EXPECT_EQ(plain.Value(QStringLiteral("SELECT count(*) FROM t")), kNotADatabase);

    EncryptedVFS::ClearKey(dir.filePath(QStringLiteral("link/store.db")));
    EXPECT_FALSE(EncryptedVFS::HasKey(canonical));
    EncryptedVFS::SetKey(canonical, kKey);
    EncryptedVFS::SetKey(canonical, QByteArray());   // an empty passphrase means plain
    EXPECT_FALSE(EncryptedVFS::HasKey(canonical));
}

} // namespace
