// The platform seams that have behaviour of their own: private folders, openable URLs,
// atomic writes and the error types.

#include "support/TarnwickTest.h"

#include "platform/AtomicFile.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/NativeWindows.h"
#include "platform/Paths.h"
#include "platform/Sqlite.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Only the low twelve bits are kept, so the file type is dropped while set-id and sticky bits
// still count in a comparison. If stat fails, the zeroed struct gives 0, which matches none of the
// modes the tests expect.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

TEST(PathsTest, PrivateFolderIsMadeOrNarrowedToTheUser)
{
    QTemporaryDir scratch;
    const QString fresh = scratch.filePath(QStringLiteral("fresh"));
    ASSERT_TRUE(Paths::EnsurePrivateFolder(fresh));
    EXPECT_EQ(ModeOf(fresh), 0700u);

    const QString open = scratch.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    // The mode given by mkdir passes through the umask, so the folder is opened wide explicitly.
    // Without this it might never have been wide enough to need narrowing.
    chmod(QFile::encodeName(open).constData(), 0777);
    ASSERT_TRUE(Paths::EnsurePrivateFolder(open));
    EXPECT_EQ(ModeOf(open), 0700u);

    // A link in the folder's place could point anywhere; it is refused.
    const QString link = scratch.filePath(QStringLiteral("link"));
    // The target is the folder made above, already 0700, so nothing about the target itself can
    // explain the refusal.
    ASSERT_TRUE(QFile::link(fresh, link));
    EXPECT_FALSE(Paths::EnsurePrivateFolder(link));

    const QString file = scratch.filePath(QStringLiteral("file"));
    // The temporary QFile closes at the end of the statement and leaves an empty regular file
    // where the folder should go.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Paths::EnsurePrivateFolder(file));
}

TEST(PathsTest, TemporaryFolderIsPrivate)
{
    // Empty overrides come first, so the folder asked for next does not depend on what an earlier
    // test set.
    Paths::SetOverrides({});
    const QString folder = Paths::TemporaryFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(ModeOf(folder), 0700u);
}

// Takes the desktop services' requests in place of the system's browser and mail client.
class SystemHandlers : public QObject {
    Q_OBJECT
public:
    // Handlers are registered for the whole process, so from here on QDesktopServices::openUrl
    // calls this object for these schemes until it is destroyed.
    explicit SystemHandlers(const QStringList& schemes) : mSchemes(schemes)
    {
        for (const QString& scheme : mSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~SystemHandlers() override
    {
        // Gives the schemes back, so that later tests in the same process do not find their
        // addresses recorded here.
        for (const QString& scheme : mSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // The desktop services look this method up by the name "open" in the meta-object, so it must
    // stay invokable and keep that name and its single QUrl parameter.
    Q_INVOKABLE void open(const QUrl& url) { opened << url.toString(); }
    QStringList opened;

private:
    // Kept so that the destructor unregisters exactly what the constructor registered.
    QStringList mSchemes;
};

TEST(DesktopTest, OnlyWebAndMailAddressesReachTheSystem)
{
    struct Case { const char* url; bool openable; };
    const Case cases[] = {
        {"https://www.tarnwick.example/FAQ", true}, {"http://example.org/a?b=c", true},
        {"mailto:support@tarnwick.example?subject=Bug", true}, {"file:///etc/passwd", false},
        {"javascript:alert(1)", false}, {"JavaScript:alert(1)", false}, {"smb://server/share", false},
        {"https://", false}, {"", false}, {"/usr/bin/xterm", false}, {"data:text/html,<b>x</b>", false},
    };
    // The schemes come from the cases themselves, refused ones included. An address that slipped
    // through would then be recorded by the handler and fail the test instead of starting a
    // program. QUrl lower-cases schemes, so both javascript spellings become one entry.
    QStringList schemes;
    for (const Case& c : cases)
        schemes << QUrl(QString::fromLatin1(c.url)).scheme();
    schemes.removeDuplicates();
    SystemHandlers system(schemes);

    // The system's own seam hands an address on only when it may be opened at all.
    SystemDesktop desktop;
    for (const Case& c : cases) {
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(Platform::IsOpenableURL(url), c.openable) << c.url;
        // Cleared for each case, so that the comparison below sees only what this one address
        // caused.
        system.opened.clear();
        EXPECT_EQ(desktop.OpenURL(url), c.openable) << c.url;
        // The handler runs within the call, so the list is complete once OpenURL returns. The
        // expected text also goes through QUrl, because the recorded one did and may be spelled
        // differently from the raw input.
        EXPECT_EQ(system.opened, c.openable ? QStringList{QUrl(url).toString()} : QStringList()) << c.url;
    }
}

TEST(DialogsTest, AShortMessageLeavesRoomForTheWholeTitle)
{
    // The frame shows the program's name beside its buttons: a box only as wide as "An error
    // occurred." cut it to "Ta…ck".
    QFont bold = QApplication::font();
    // Bold is the wider assumption for a window title, since the frame's own font is not known to
    // the program.
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(QGuiApplication::applicationDisplayName());
    MessageDialogSpec spec;
    spec.message = QStringLiteral("Done.");
    // Without a cancel button there is less in the box to widen it, which makes this the harder
    // case.
    spec.showCancel = false;
    const std::unique_ptr<QMessageBox> boxes[] = {Platform::MakeMessageBox(QStringLiteral("An error occurred.")),
                                                  Platform::MakeMessageDialog(spec)};
    for (const auto& box : boxes) {
        // A widget that was never shown reports only a default size, so it has to be shown before
        // its width means anything.
        box->show();
        // Asks for the title plus 96 pixels: a title 80 pixels wide needs a box of at least 176.
        EXPECT_GE(box->width(), title + 3 * 32) << box->text().toStdString();
        box->hide();
    }
}

TEST(AtomicFileTest, ReplacesWholeAndKeepsPermissions)
{
    // A scratch file skips only the flush: it is replaced as whole, and fails as plainly.
    for (const auto durability : {Platform::Durability::Flushed, Platform::Durability::Scratch}) {
        SCOPED_TRACE(static_cast<int>(durability));
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("notes.txt"));
        ASSERT_TRUE(Platform::WriteFileAtomically(path, "first", 0600, nullptr, durability));
        EXPECT_EQ(ModeOf(path), 0600u);
        // The mode argument counts only when the file is created. Here 0644 is asked for, but the
        // file already has 0600 and must keep it, so that a rewrite never widens who can read it.
        ASSERT_TRUE(Platform::WriteFileAtomically(path, "second version", 0644, nullptr, durability));
        EXPECT_EQ(ModeOf(path), 0600u);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("second version"));
        // A temporary file left beside the target under a visible name would appear as a second
        // entry.
        EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});

        QString errorText;
        // The parent folder does not exist, so there is nowhere to write. The failure has to come
        // back as false with a text for the user, not as an exception.
        EXPECT_FALSE(Platform::WriteFileAtomically(scratch.filePath(QStringLiteral("missing/x.txt")), "x", 0600, &errorText,
                                                   durability));
        EXPECT_FALSE(errorText.isEmpty());
    }
}

TEST(RecordSetTest, ReorderingPlacesEveryRowOnceOrLeavesTheRowsAsTheyWere)
{
    auto db = Sqlite::Connection::OpenMemory();
    auto rows = db->Select(QStringLiteral("SELECT 1 AS n, 'a' AS t UNION ALL SELECT 2, 'b' UNION ALL SELECT 3, 'c' ORDER BY n"));
    // Puts the cursor on the first row before the reordering, so that the check below can tell
    // where it stands afterwards.
    rows->MoveNext();
    // Each entry is the old index of the row that goes to that place: {2, 0, 1} turns the rows 1,
    // 2, 3 into 3, 1, 2.
    rows->ReorderRows({2, 0, 1});
    EXPECT_EQ(rows->Field(QStringLiteral("t")).toString(), QStringLiteral("c"));   // back on the first row
    // Reads the rows directly instead of stepping through them, so looking at the order does not
    // move the cursor.
    const auto order = [&rows] {
        std::vector<qint64> numbers;
        for (const QVariantList& row : rows->Rows())
            numbers.push_back(row.at(0).toLongLong());
        return numbers;
    };
    EXPECT_EQ(order(), (std::vector<qint64>{3, 1, 2}));
    // A row missing, twice or out of range: refused before anything moves.
    for (const std::vector<size_t>& bad : {std::vector<size_t>{0, 1}, std::vector<size_t>{0, 0, 1}, std::vector<size_t>{0, 1, 3}}) {
        EXPECT_THROW(rows->ReorderRows(bad), OutOfBoundsError);
        EXPECT_EQ(order(), (std::vector<qint64>{3, 1, 2}));
        // The numbers alone would not show a text that had been moved out of its row before the
        // refusal, so the text is checked too.
        EXPECT_EQ(rows->Rows()[0].at(1).toString(), QStringLiteral("c"));
    }
}

TEST(RecordSetTest, PackedTextsReadAsSeparateOnesDo)
{
    auto db = Sqlite::Connection::OpenMemory();
    // The column v has no declared type and so no affinity: integers, reals, texts and blobs are
    // stored as inserted instead of being converted to one class. The inserts below make 414 rows,
    // and the 400 generated ones alone hold about 561,000 "y" characters.
    db->Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
    // Every storage class, texts that decode oddly, and a text longer than a block followed by
    // enough others to fill several more, so the first rows are read back last.
    db->Execute(QStringLiteral(
        "INSERT INTO t (v) VALUES (NULL), (''), ('plain'), ('é à ü İ'), ('😀 and 中'),"
        " (CAST(X'EFBBBF78' AS TEXT)), (CAST(X'C361' AS TEXT)), (CAST(X'FF' AS TEXT)), (CAST(X'610062' AS TEXT)),"
        " (42), (-1.5), (X'00FF10'), (zeroblob(0));"
        "INSERT INTO t (v) VALUES (printf('%.*c', 300000, 'x'));"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
        " INSERT INTO t (v) SELECT printf('%d %.*c é', i, i * 7, 'y') FROM n;"));
    // The second query matches nothing, as the ids end at 414, and covers a result that has
    // columns but no rows.
    for (const char* sql : {"SELECT id, v, typeof(v) AS kind FROM t ORDER BY id", "SELECT v FROM t WHERE id > 1000"}) {
        SCOPED_TRACE(sql);
        const auto separate = db->Select(QString::fromLatin1(sql));
        const auto packed = db->SelectPacked(QString::fromLatin1(sql));
        EXPECT_EQ(packed->Columns(), separate->Columns());
        ASSERT_EQ(packed->Rows().size(), separate->Rows().size());
        for (size_t row = 0; row < separate->Rows().size(); ++row) {
            for (qsizetype field = 0; field < separate->Rows()[row].size(); ++field) {
                const QVariant& want = separate->Rows()[row].at(field);
                const QVariant& got = packed->Rows()[row].at(field);
                // The type is compared first because QVariant can call numbers of different types
                // equal, which would hide an integer read back as a real.
                ASSERT_EQ(got.typeId(), want.typeId()) << row << " " << field;
                ASSERT_EQ(got, want) << row << " " << field;
                if (want.typeId() == QMetaType::QString) {
                    // A null QString equals an empty one, so the comparison above cannot tell them
                    // apart. SQL's empty text has to come back the same way from both calls.
                    ASSERT_EQ(got.toString().isNull(), want.toString().isNull()) << row;
                }
            }
        }
    }
    // A statement that cannot be prepared raises the same error type as elsewhere in the store and
    // does not return an empty set.
    EXPECT_THROW(db->SelectPacked(QStringLiteral("SELECT nothing FROM t")), DatabaseError);
}

TEST(RecordSetTest, AppendedRowsKeepTheirTextsAfterTheirOwnSetIsGone)
{
    auto db = Sqlite::Connection::OpenMemory();
    // Both parameters get the same number, so each row's text can be worked out from n: for n = 2
    // it is 1800 times "x", a space and "é".
    const QString sql = QStringLiteral("SELECT ? AS n, printf('%.*c é', ? * 900, 'x') AS t");
    auto rows = db->SelectPacked(sql, {1, 1});
    for (int n : {2, 3}) {
        auto more = db->SelectPacked(sql, {n, n});
        // Append takes the other set's rows over and leaves it empty but still usable, as the
        // count below shows. That set is destroyed at the end of each round, so the appended texts
        // must not depend on it staying alive.
        rows->Append(std::move(*more));
        EXPECT_EQ(more->RecordCount(), 0);
    }
    // Into a set without texts of its own, and from one without rows.
    auto plain = db->Select(QStringLiteral("SELECT 0 AS n, 'p' AS t"));
    plain->Append(std::move(*rows));
    // The added WHERE 0 keeps the columns, so the set is accepted, but it brings no rows.
    plain->Append(std::move(*db->SelectPacked(sql + QStringLiteral(" WHERE 0"), {9, 9})));
    // Destroys the set the packed texts came through before they are read. Texts that only pointed
    // into it would show up in the loop below.
    rows.reset();
    // One row of its own, three taken from the packed set and none from the empty one.
    ASSERT_EQ(plain->RecordCount(), 4);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(plain->Rows()[n].at(0).toLongLong(), n);
        EXPECT_EQ(plain->Rows()[n].at(1).toString(), n == 0 ? QStringLiteral("p") : QString(n * 900, QLatin1Char('x')) + QStringLiteral(" é"));
    }
    // The columns differ in number and name, so the append is refused, and the count below shows
    // that no row was added before the refusal.
    EXPECT_THROW(plain->Append(std::move(*db->Select(QStringLiteral("SELECT 1 AS other")))), UnsupportedFormatError);
    EXPECT_EQ(plain->RecordCount(), 4);
}

// A trim lets the caches of a connection, its attachments and its readers go down to what is
// kept, and leaves each schema's cache size as it was; caches within what is kept are left.
TEST(SqliteReadersTest, TrimmedCachesKeepWhatIsAskedAndTheirSizes)
{
    QTemporaryDir scratch;
    const QString bankPath = scratch.filePath(QStringLiteral("bank.db"));
    const QString otherPath = scratch.filePath(QStringLiteral("other.db"));
    auto bank = Sqlite::Connection::Open(bankPath, QByteArray("trim test key"), true);
    // The placeholder takes a schema prefix, and both uses pass an empty one, so the table lands
    // in each file's main schema. 2000 blobs of 1500 bytes make about 3 MB per file, far more than
    // the trim is asked to keep.
    const QString fill = QStringLiteral("CREATE TABLE %1t (v BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n WHERE i < 2000) INSERT INTO %1t SELECT randomblob(1500) FROM n");
    bank->Execute(fill.arg(QString()));
    // This connection is a temporary, closed at the end of the statement, so the file is written
    // and released before the bank attaches it.
    Sqlite::Connection::Open(otherPath, QByteArray(), true)->Execute(fill.arg(QString()));
    bank->Attach(otherPath, QStringLiteral("other"), QByteArray());
    // Positive cache sizes count pages. The two values differ, so a trim that put back one
    // schema's size for the other would be noticed.
    bank->Execute(QStringLiteral("PRAGMA cache_size = 20000; PRAGMA other.cache_size = 3000"));
    // Asked for only after the sizes are set, because the reader is expected to have the bank's
    // 20000 as well.
    std::vector<Sqlite::Connection*> readers = bank->Readers(1);
    ASSERT_EQ(readers.size(), 1u);
    // Summing the lengths scans both tables in full, which pulls their pages into the caches of
    // whichever connection is passed.
    const auto readAll = [](Sqlite::Connection& connection) {
        connection.Select(QStringLiteral("SELECT sum(length(v)) FROM t UNION ALL SELECT sum(length(v)) FROM other.t"));
    };
    readAll(*bank);
    readAll(*readers[0]);
    const qint64 read = bank->CacheBytes();
    EXPECT_GT(read, 10 << 20);   // both files, twice

    constexpr qint64 kept = 512 << 10;
    EXPECT_TRUE(bank->TrimCaches(kept));
    // Each of the three connections' two schemas keeps at most about what is asked.
    EXPECT_LE(bank->CacheBytes(), 6 * kept + (64 << 10));
    // A trim that worked by shrinking the cache size and did not restore it would show here.
    EXPECT_EQ(bank->Select(QStringLiteral("PRAGMA cache_size"))->Field(0).toLongLong(), 20000);
    EXPECT_EQ(bank->Select(QStringLiteral("PRAGMA other.cache_size"))->Field(0).toLongLong(), 3000);
    EXPECT_EQ(readers[0]->Select(QStringLiteral("PRAGMA cache_size"))->Field(0).toLongLong(), 20000);
    // The caches grow again as before.
    readAll(*bank);
    // Only the bank reads again, not its reader, so the bound is about half the earlier one.
    EXPECT_GT(bank->CacheBytes(), 5 << 20);
    // With 1 GiB to keep, the caches are already within the limit, and the result says that
    // nothing was trimmed.
    EXPECT_FALSE(bank->TrimCaches(qint64(1) << 30));
}

// Readers of a connection's files see what it sees, refuse writes, follow its attachments, and
// are never given where they could see something else.
TEST(SqliteReadersTest, ReadWhatTheConnectionReadsOrAreNotGiven)
{
    QTemporaryDir scratch;
    const QString bankPath = scratch.filePath(QStringLiteral("bank.db"));
    const QString otherPath = scratch.filePath(QStringLiteral("other.db"));
    const QByteArray key("readers test key");
    auto bank = Sqlite::Connection::Open(bankPath, key, true);
    // SQLite's built-in lower() folds only ASCII. An accented capital therefore shows whether a
    // reader has the connection's own text functions as well as its data.
    bank->Execute(QStringLiteral("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('É')"));
    Sqlite::Connection::Open(otherPath, QByteArray(), true)->Execute(QStringLiteral("CREATE TABLE o (v); INSERT INTO o VALUES (1)"));
    bank->Attach(otherPath, QStringLiteral("other"), QByteArray());
    bank->SetBusyTimeout(1234);
    // One value covers both files: the lowered text comes from the main one and the row count from
    // the attached one, so 'É' with one row gives "é1". If the attachment is missing, the
    // statement throws.
    const auto readValue = [](Sqlite::Connection& connection) {
        return connection.Select(QStringLiteral("SELECT lower(v) || (SELECT count(*) FROM other.o) FROM t"))->Field(0).toString();
    };

    std::vector<Sqlite::Connection*> readers = bank->Readers(2);
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_NE(readers[0], readers[1]);
    EXPECT_EQ(bank->Readers(2), readers);   // kept, not opened again
    for (Sqlite::Connection* reader : readers) {
        EXPECT_EQ(readValue(*reader), QStringLiteral("é1"));
        // Writes are tried on the main file and on the attached one, since a reader could be
        // read-only for one and not the other.
        EXPECT_THROW(reader->Execute(QStringLiteral("INSERT INTO t VALUES ('x')")), DatabaseError);
        EXPECT_THROW(reader->Execute(QStringLiteral("INSERT INTO other.o VALUES (2)")), DatabaseError);
    }
    // Later commits, of either file, reach them.
    bank->Execute(QStringLiteral("UPDATE t SET v = 'Ü'; INSERT INTO other.o VALUES (2)"));
    EXPECT_EQ(readValue(*readers[1]), QStringLiteral("ü2"));
    // Side by side on threads.
    std::vector<QString> seen(readers.size());
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (size_t i = 0; i < readers.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = readValue(*readers[i]); });
    // All threads are joined before the results are read, and before the readers are used again
    // below.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(seen, std::vector<QString>(readers.size(), QStringLiteral("ü2")));

    // Where another connection would read something else: none.
    {
        // The block ends without a commit, and the later read of "ü2" shows that the uncommitted
        // text is gone by then. While the transaction is open, a second connection would still see
        // the old row.
        Sqlite::Transaction open(*bank);
        bank->Execute(QStringLiteral("UPDATE t SET v = 'uncommitted'"));
        EXPECT_TRUE(bank->Readers(2).empty());
    }
    // A temporary table belongs to one connection and hides the main table of the same name, so a
    // reader would answer the same query from a different table.
    bank->Execute(QStringLiteral("CREATE TEMP TABLE t (v TEXT)"));
    EXPECT_TRUE(bank->Readers(2).empty());
    bank->Execute(QStringLiteral("DROP TABLE temp.t"));
    // Even an authorizer that allows everything rules readers out: its mere presence decides, not
    // its answers.
    bank->SetAuthorizer([](const Sqlite::Connection::AuthorizerRequest&) { return true; });
    EXPECT_TRUE(bank->Readers(2).empty());
    bank->SetAuthorizer({});
    // An in-memory database belongs to the connection that attached it, so another connection
    // could not open the same one.
    bank->Execute(QStringLiteral("ATTACH DATABASE ':memory:' AS scratch"));
    EXPECT_TRUE(bank->Readers(2).empty());
    bank->Execute(QStringLiteral("DETACH DATABASE scratch"));
    // A connection with no file behind it has nothing that a second one could open.
    EXPECT_TRUE(Sqlite::Connection::OpenMemory()->Readers(2).empty());

    // A detached file is gone from new readers too; one attached later is theirs as well.
    readers = bank->Readers(1);
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_EQ(readValue(*readers[0]), QStringLiteral("ü2"));
    bank->Detach(QStringLiteral("other"));
    // The list is asked for again after every attach or detach, because the set of files a reader
    // has must follow the connection's.
    readers = bank->Readers(1);
    ASSERT_EQ(readers.size(), 1u);
    // The query names other.o, which no longer exists for the new reader, so it fails instead of
    // counting rows in a file the connection has let go.
    EXPECT_THROW(readValue(*readers[0]), DatabaseError);
    bank->Attach(otherPath, QStringLiteral("other"), QByteArray());
    readers = bank->Readers(1);
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_EQ(readValue(*readers[0]), QStringLiteral("ü2"));
}

// lower_like(p, x) must give exactly what LOWER(x) LIKE p gives: match, no match, NULL or the
// same error, for texts that fold oddly and for random texts and patterns.
TEST(SqliteFunctionsTest, LowerLikeIsLowerThenLike)
{
    auto db = Sqlite::Connection::OpenMemory();
    // Both expressions run in one statement on the same bound values, so any difference comes from
    // the function and not from how the values were passed. Column 0 is lower_like and column 1 is
    // the expression it must equal.
    const auto both = [&db](const QVariant& pattern, const QVariant& text) {
        const auto rows = db->Select(QStringLiteral("SELECT lower_like(?1, ?2), LOWER(?2) LIKE ?1"), {pattern, text});
        return std::pair(rows->Field(0), rows->Field(1));
    };
    const QVariant null;
    // Numbers and byte arrays are included because LIKE also works on values that are not text:
    // 1234 can match "12%" and 2.5 can match "2._".
    const QVariantList texts = {null, QString(), QStringLiteral("Blood PRESSURE"), QStringLiteral("\u00c9tude \u00e9t\u00e9"),
                                QStringLiteral("\u212Aelvin"), QStringLiteral("\u0130stanbul"), QStringLiteral("\u03a3\u039f\u03a3"),
                                QStringLiteral("Stra\u00dfe"), QStringLiteral("50% _off_"), QStringLiteral("a\u0000b"),
                                QStringLiteral("\U0001F600 Smile"), qlonglong(1234), 2.5, QByteArray("\xC3(x", 3),
                                // Beyond ASCII but nothing lower() changes, then bytes it decodes
                                // otherwise: overlong, surrogate, past U+10FFFF, cut short,
                                // noncharacter, leading byte-order mark.
                                QStringLiteral("Caf\u00e9 \u2013 5 \u00b5m \U0001F600 ok"), QByteArray("A\xC0\xAF" "b"),
                                QByteArray("A\xED\xA0\x80" "b"), QByteArray("A\xF4\x90\x80\x80" "b"), QByteArray("Ab\xE2\x82"),
                                QByteArray("A\xEF\xBF\xBE" "b"), QByteArray("\xEF\xBB\xBF" "Ab"), QByteArray("\xEF\xBB\xBF")};
    // LIKE ignores case only for ASCII, so "%PRESSURE%" still matches a lowered text while "%Ét%"
    // does not match "été". A backslash is an ordinary character without an ESCAPE clause, so
    // "%0\%%" asks for a real backslash.
    const QVariantList patterns = {null, QStringLiteral("%"), QStringLiteral("%pressure%"), QStringLiteral("%PRESSURE%"),
                                   QStringLiteral("%\u00e9t%"), QStringLiteral("%\u00c9t%"), QStringLiteral("kelvin"),
                                   QStringLiteral("i\u0307stanbul"), QStringLiteral("%\u03c3\u03bf\u03c3"), QStringLiteral("stra\u00dfe"),
                                   QStringLiteral("%0\\%%"), QStringLiteral("a_b"), QStringLiteral("a"), QStringLiteral("%smile"),
                                   QStringLiteral("12%"), QStringLiteral("2._"), QString(), QStringLiteral("%(x"),
                                   QStringLiteral("caf\u00e9 \u2013%"), QStringLiteral("%\u00b5m%"), QStringLiteral("%\uFFFD%"),
                                   QStringLiteral("a__b"), QStringLiteral("ab%"), QStringLiteral("_ab"),
                                   QStringLiteral("%\uFFFE%"), QStringLiteral("\uFEFFab")};
    for (const QVariant& text : texts) {
        for (const QVariant& pattern : patterns) {
            const auto [mine, sqlite] = both(pattern, text);
            ASSERT_EQ(mine, sqlite) << text.toString().toStdString() << " / " << pattern.toString().toStdString();
        }
    }
    // The seed is fixed, so a failing pair comes up again on the next run.
    QRandomGenerator random(20261217);
    // The alphabet is small and includes both wildcards, so random patterns match often enough to
    // exercise both outcomes. Its other letters are mainly ones whose lower case is unusual.
    const QString alphabet = QStringLiteral("aAbB%_ \u00e9\u00c9\u0130i\u0307\u212Ak\u03a3\u03c3\u03c2\U0001F600");
    // Split by code point, so that the emoji is drawn whole and never as half of a surrogate pair.
    const QList<uint> letters = alphabet.toUcs4();
    const auto randomText = [&](int most) {
        // bounded() leaves out its upper limit, so the added one makes lengths from 0 to most
        // possible, the empty text and the empty pattern among them.
        QList<uint> picked;
        for (int i = random.bounded(most + 1); i > 0; --i)
            picked << letters[random.bounded(static_cast<int>(letters.size()))];
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(picked.constData()), picked.size());
    };
    for (int round = 0; round < 3000; ++round) {
        const QString text = randomText(12);
        const QString pattern = randomText(5);
        const auto [mine, sqlite] = both(pattern, text);
        ASSERT_EQ(mine, sqlite) << text.toStdString() << " / " << pattern.toStdString();
    }
    // A pattern over SQLite's limit fails as LIKE fails.
    const QString tooLong(sqlite3_limit(db->Handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1) + 1, QLatin1Char('a'));
    // Both spellings have to raise the same message, so a caller cannot tell from the error which
    // one was used.
    for (const char* call : {"SELECT lower_like(?1, 'a')", "SELECT LOWER('a') LIKE ?1"}) {
        SCOPED_TRACE(call);
        try {
            db->Select(QString::fromLatin1(call), {tooLong});
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("LIKE or GLOB pattern too complex"))) << error.Message().toStdString();
        }
    }
}

TEST(NativeWindowsTest, BackgroundPixelsFollowTheVisualsChannelLayout)
{
    // Each channel is scaled to the width of its mask, rounded and moved to the mask's place. With
    // ten bits, 0x2F becomes 47 * 1023 / 255, about 188.5, so 189 or 0xBD, while green gives 0x216
    // and blue 0x3EB, which together make 0x0BD85BEB.
    struct Case {
        QColor colour;
        std::uint32_t red, green, blue;
        // Bits within the depth that no mask covers are set: at depth 32 the top byte becomes FF.
        // At depth 30 the masks cover everything, so white is 0x3FFFFFFF and the two bits above
        // stay clear.
        int depth;
        std::uint32_t pixel;
    } cases[] = {
        {QColor(0xF5, 0xF5, 0xF5), 0xFF0000, 0x00FF00, 0x0000FF, 24, 0xF5F5F5},
        {QColor(0xFF, 0xFB, 0xF4), 0xFF0000, 0x00FF00, 0x0000FF, 24, 0xFFFBF4},
        // A 32-bit visual's spare byte is alpha: the background stays opaque.
        {QColor(0xFF, 0xFB, 0xF4), 0xFF0000, 0x00FF00, 0x0000FF, 32, 0xFFFFFBF4},
        {QColor(0xFF, 0xFB, 0xF4), 0x0000FF, 0x00FF00, 0xFF0000, 24, 0xF4FBFF},
        // Narrower and wider channels are scaled, not cut.
        {QColor(0xFF, 0xFB, 0xF4), 0xF800, 0x07E0, 0x001F, 16, 0xFFDE},
        {QColor(0x2F, 0x85, 0xFA), 0x3FF00000, 0x000FFC00, 0x000003FF, 30, 0x0BD85BEB},
        {QColor(Qt::black), 0xFF0000, 0x00FF00, 0x0000FF, 24, 0x000000},
        {QColor(Qt::white), 0x3FF00000, 0x000FFC00, 0x000003FF, 30, 0x3FFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::TrueColourPixel(c.colour, c.red, c.green, c.blue, c.depth), c.pixel)
            << c.colour.name().toStdString() << " depth " << c.depth << " red mask " << c.red;
}

TEST(ErrorsTest, StoreErrorsCarryTheEngineCodeAndTextAndWhereTheyCameFrom)
{
    QTemporaryDir scratch;
    const QString notADatabase = scratch.filePath(QStringLiteral("notes.db"));
    QFile file(notADatabase);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes, so the engine finds the whole file on disk.
    file.close();
    auto db = Sqlite::Connection::OpenMemory();
    try {
        // Either statement may be the one that fails, depending on when the engine first reads the
        // file's header, so both stand inside the try.
        db->Execute(QStringLiteral("ATTACH DATABASE ? AS other"), {notADatabase});
        db->Select(QStringLiteral("SELECT COUNT(*) FROM other.sqlite_master"));
        ADD_FAILURE() << "a file that is not a database was read";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.ErrorNumber(), 26);   // the engine's "not a database" code
        EXPECT_EQ(error.Message(), QStringLiteral("file is not a database"));
        // The stack the report shows starts in the store's own code.
        EXPECT_TRUE(error.Stack().join(QLatin1Char('\n')).contains(QStringLiteral("Sqlite::"))) << error.Stack().join(QLatin1Char('\n')).toStdString();
    }

    // A message beyond ASCII reads the same through either accessor.
    try {
        db->Select(QStringLiteral("SELECT * FROM \"Gr\u00f6\u00dfe\""));
        ADD_FAILURE() << "a missing table was read";
    } catch (const TarnwickError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Gr\u00f6\u00dfe"))) << error.what();
        EXPECT_EQ(QString::fromUtf8(error.what()), error.Message());
        EXPECT_EQ(ErrorMessage(error), error.Message());
    }
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it. The bytes are the UTF-8 form that a standard exception carries.
    EXPECT_EQ(ErrorMessage(std::runtime_error("Gr\xc3\xb6\xc3\x9f" "e")), QStringLiteral("Gr\u00f6\u00dfe"));
    EXPECT_EQ(RuntimeErrorTypeName(KeyNotFoundError(QStringLiteral("k"))), QStringLiteral("KeyNotFoundError"));

    // A missing object is reported where it was required, not inside the check.
    int* nothing = nullptr;
    try {
        RequireObject(nothing, "Thing");
        ADD_FAILURE() << "a missing object passed";
    } catch (const NilObjectError& error) {
        // TestBody is the method googletest makes from this test's braces. A location taken inside
        // the check would name the check's own function instead.
        EXPECT_TRUE(QString::fromUtf8(error.Where().function_name()).contains(QStringLiteral("TestBody"))) << error.Where().function_name();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Thing")));
    }
}

// Kilobytes of anonymous memory the process has resident.
qint64 ResidentAnonymousKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

TEST(MemoryTest, HeapMemoryFreedAmongBlocksStillInUseGoesBackToTheSystem)
{
    // 48 MiB in small blocks, then all freed but one in 32: every free stretch lies between
    // blocks in use, so the allocator would keep all of it.
    constexpr std::size_t blockSize = 512, blocks = 96 * 1024;
    std::vector<char*> held(blocks);
    for (char*& block : held) {
        block = static_cast<char*>(std::malloc(blockSize));
        ASSERT_NE(block, nullptr);
        // Writing to each block makes its pages resident; memory that is only allocated might not
        // count in the measurement at all.
        std::memset(block, 1, blockSize);
    }
    for (std::size_t i = 0; i < blocks; ++i)
        if (i % 32 != 31) {
            std::free(held[i]);
            // Cleared so that the last loop can go over every entry: freeing null does nothing,
            // and no block is freed twice.
            held[i] = nullptr;
        }
    const qint64 before = ResidentAnonymousKb();
    ASSERT_GT(before, 0);
    Memory::ReturnFreedToSystem();
    // Measured before the remaining blocks are freed, so the drop comes only from the memory
    // between them.
    const qint64 after = ResidentAnonymousKb();
    for (char* block : held)
        std::free(block);
    // About 46.5 MiB was freed, and a little over half of that has to go back, which leaves room
    // for pages shared with held blocks and for other allocations in the process.
    EXPECT_GT(before - after, 24 * 1024) << before << " KiB before, " << after << " KiB after";
}

} // namespace

#include "Platform_test.moc"
