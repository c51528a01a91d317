// Two versions side by side: each change log says by which rule its writer keeps the two
// computers alike, in a table that older versions pass over, and a computer that finds the
// other writing by another rule says which one should be updated.

#include "sync/SyncTestSupport.h"

#include "bridge/Module_Web_Bridge.h"
#include "platform/Dialogs.h"

#include <QMessageBox>

namespace {

using namespace SyncTest;

class WriterRuleTest : public Fixture {
protected:
    static qint64 FirstLO(int offset = 0)
    {
        return Count(QStringLiteral("SELECT LO_ID FROM ud.UserDataLO ORDER BY LO_ID LIMIT 1 OFFSET ?"), {offset});
    }
    static void Tick(qint64 lo, bool on)
    {
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"%2"})")
                                              .arg(lo)
                                              .arg(on ? QStringLiteral("t") : QStringLiteral("f")));
    }
    static QVariant LOTick(qint64 id) { return Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {id}); }
    // The writer's rule a log names; 0 without the mark.
    static qint64 RuleOf(const Device& device)
    {
        auto log = Sqlite::Connection::Open(LogPath(device), QByteArray(), false, true);
        if (!log->HasTable(QStringLiteral("ChangeLogWriter")))
            return 0;
        return log->Select(QStringLiteral("SELECT WriterRule FROM ChangeLogWriter WHERE Writer_ID = 1"))->Field(0).toLongLong();
    }
    // Every row a log gives to a query, as text.
    static QStringList Read(const QString& path, const QString& sql, const QVariantList& values = {})
    {
        auto log = Sqlite::Connection::Open(path, QByteArray(), false, true);
        QStringList lines;
        for (const QVariantList& row : RowsOf(*log, sql, values)) {
            QStringList fields;
            for (const QVariant& field : row)
                fields << (field.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(field.typeName()) + QLatin1Char(':') + field.toString());
            lines << fields.join(QLatin1Char('|'));
        }
        return lines;
    }
    QStringList Told() const { return dialogs->messageBoxes.filter(QStringLiteral("version of Tarnwick")); }
};

TEST_F(WriterRuleTest, LogsSayTheirRuleInAFormOlderReadersPassOver)
{
    Pair();
    Use(a);
    Tick(FirstLO(), true);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(RuleOf(a), Module_Synchronisation::WriterRule);
    EXPECT_EQ(RuleOf(b), Module_Synchronisation::WriterRule);
    Leave();

    // The queries by which every earlier version read a log (the first by position, the later
    // ones by name) give the same rows from the marked log as from one without the mark, and the
    // file stays whole.
    const QString unmarked = sharedFolder + QStringLiteral("/unmarked.db");
    ASSERT_TRUE(QFile::copy(LogPath(a), unmarked));
    Sqlite::Connection::Open(unmarked, QByteArray())->Execute(QStringLiteral("DROP TABLE ChangeLogWriter"));
    for (const QString& sql : {QStringLiteral("SELECT * FROM Changelog WHERE ChangeLog_ID > ? ORDER BY ChangeLog_ID"),
                               QStringLiteral("SELECT ChangeLog_ID, Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, "
                                              "PKValue, SQLStatement FROM ChangeLog WHERE ChangeLog_ID > ? ORDER BY ChangeLog_ID")}) {
        const QStringList rows = Read(LogPath(a), sql, {0});
        EXPECT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows, Read(unmarked, sql, {0})) << sql.toStdString();
    }
    EXPECT_EQ(Read(LogPath(a), QStringLiteral("PRAGMA quick_check")), QStringList{QStringLiteral("QString:ok")});

    // Home goes back to a version from before the mark: it reads Office's marked log as every
    // older version does, takes its changes and says nothing; its own log loses the mark and
    // its changes are stamped by its clock alone, an hour behind.
    b.olderWriter = true;
    b.clockOffsetSeconds = -3600;
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(FirstLO()), QVariant(1));
    Tick(FirstLO(1), true);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(RuleOf(b), 0);
    EXPECT_TRUE(Told().isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    {
        auto log = Sqlite::Connection::Open(LogPath(b), QByteArray(), false, true);
        const QString homeStamp = log->Select(QStringLiteral("SELECT max(Timestamp) FROM ChangeLog"))->Field(0).toString();
        auto office = Sqlite::Connection::Open(LogPath(a), QByteArray(), false, true);
        const QString officeStamp = office->Select(QStringLiteral("SELECT max(Timestamp) FROM ChangeLog"))->Field(0).toString();
        EXPECT_LT(homeStamp, officeStamp) << "an older writer keeps no change clock";
    }

    // Office finds Home writing by an older rule and says so once a run, by name.
    Use(a);
    ASSERT_TRUE(Replay());
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(FirstLO(1)), QVariant(1));
    EXPECT_EQ(Told(), QStringList{QStringLiteral("Home is running an older version of Tarnwick, which keeps your changes in step by an "
                                                 "older rule. Please update Tarnwick on Home, so that both computers keep the same progress.")});

    if (const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS"); !folder.isEmpty()) {
        const auto box = Platform::MakeMessageBox(Told().front());
        box->show();
        QApplication::processEvents();
        box->grab().save(folder + QStringLiteral("/sync-partner-older.png"));
    }

    // Once Home is updated its log says its rule again and Office says nothing more.
    b.olderWriter = false;
    b.clockOffsetSeconds = 0;
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(RuleOf(b), Module_Synchronisation::WriterRule);
    Use(a);
    dialogs->messageBoxes.clear();
    ASSERT_TRUE(Replay());
    EXPECT_TRUE(Told().isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(WriterRuleTest, APartnerWritingByANewerRuleAsksForThisComputersUpdate)
{
    Pair();
    Use(b);
    Tick(FirstLO(), true);
    Leave();
    Sqlite::Connection::Open(LogPath(b), QByteArray())
        ->Execute(QStringLiteral("UPDATE ChangeLogWriter SET WriterRule = ? WHERE Writer_ID = 1"), {Module_Synchronisation::WriterRule + 1});
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(FirstLO()), QVariant(1));
    EXPECT_EQ(Told(), QStringList{QStringLiteral("Home is running a newer version of Tarnwick. Please update Tarnwick on this computer, so "
                                                 "that both computers keep the same progress.")});
}

TEST_F(WriterRuleTest, StoresAnOlderWriterPartedComeBackToOneStateOnceItIsUpdated)
{
    Pair();
    Use(a);
    const qint64 lo = FirstLO(2);
    Tick(lo, true);
    ASSERT_TRUE(Replay());
    // Home, an hour behind and on the older version, sees the tick and takes it off: stamped by
    // its clock alone, its change reads as the earlier one on Office, which keeps its tick.
    b.olderWriter = true;
    b.clockOffsetSeconds = -3600;
    Use(b);
    ASSERT_TRUE(Replay());
    Tick(lo, false);
    ASSERT_TRUE(Replay());
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo), QVariant(1));
    Use(b);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(LOTick(lo), QVariant(0));
    EXPECT_EQ(Told().size(), 1) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();

    // Home is updated; the two digests meet, and the logs decide: Office's tick is the later.
    b.olderWriter = false;
    for (int round = 0; round < 3; ++round)
        for (Device* device : {&b, &a}) {
            Use(*device);
            ASSERT_TRUE(Replay());
        }
    EXPECT_EQ(LOTick(lo), QVariant(1));
    Use(b);
    EXPECT_EQ(LOTick(lo), QVariant(1));
    EXPECT_TRUE(dialogs->messageDialogs.size() == 1u) << "only the pairing's confirmation";
    EXPECT_EQ(dialogs->messageBoxes.filter(QStringLiteral("were put right")).size(), 1);
}

} // namespace
