// The one seam every writer of a synchronised table records its change through: its three
// forms, what it answers with synchronisation off and on, and what a watching test sees.

#include "support/TarnwickTest.h"

#include "app/Module_Preferences.h"
#include "platform/Errors.h"
#include "sync/Module_Synchronisation.h"

namespace {

using Module_Synchronisation::LogSyncChange;
using Module_Synchronisation::LogSyncChangeArray;
using Module_Synchronisation::SyncChange;

// Logs changes in each of the three forms, a whole statement, a single cell and a list of cells,
// and checks both the answer returned and the SyncChange records produced. Without a watcher the
// answer depends on the Sync_Activated preference and on the real log. While a WatchedChangeLog is
// in scope it collects each change offered, and its answer becomes the result of the call. Tests
// therefore create the watcher before the calls they want to see.
class ChangeLogTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
    }
    static void SetSyncActivated(bool on) { Module_Preferences::Store().Set(QStringLiteral("Sync_Activated"), on); }
    // One call of each form.
    static std::vector<bool> LogEachForm()
    {
        // A braced list is evaluated from left to right, so the changes arrive in this order. The
        // array call offers one change per row, which makes four changes from three calls.
        return {LogSyncChange(QStringLiteral("delete"), QStringLiteral("ud.UserDataTasks"),
                              QStringLiteral("DELETE FROM ud.UserDataTasks WHERE UUID = 'A'")),
                LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataLO"), QStringLiteral("Completed"), 1,
                              QStringLiteral("LO_ID"), 12),
                LogSyncChangeArray(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("Duration"), {3, 4},
                                   QStringLiteral("UUID"), {QStringLiteral("A"), QStringLiteral("B")})};
    }
};

TEST_F(ChangeLogTest, WithSynchronisationOffEveryFormRecordsNothingAndSucceeds)
{
    SetSyncActivated(false);
    EXPECT_EQ(LogEachForm(), (std::vector<bool>{true, true, true}));
    // Two empty lists have the same length, so this is a valid call with nothing to record.
    EXPECT_TRUE(LogSyncChangeArray(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("Duration"), {},
                                   QStringLiteral("UUID"), {}));
    // Switched on without a change log of this computer, nothing can be recorded: each says so.
    SetSyncActivated(true);
    EXPECT_EQ(LogEachForm(), (std::vector<bool>{false, false, false}));
}

TEST_F(ChangeLogTest, AWatcherSeesEachFormWithItsValuesAndTypes)
{
    WatchedChangeLog log;
    EXPECT_EQ(LogEachForm(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataTasks"), QStringLiteral("TaskName"), QString(""),
                              QStringLiteral("UUID"), QStringLiteral("T1")));
    // Four changes from LogEachForm and one from the call above. This has to be an ASSERT because
    // the lines below index into the list.
    ASSERT_EQ(log.changes.size(), 5u);

    const SyncChange& statement = log.changes[0];
    EXPECT_EQ(statement.form, SyncChange::Form::Statement);
    EXPECT_EQ(statement.statementType, QStringLiteral("delete"));
    EXPECT_EQ(statement.table, QStringLiteral("ud.UserDataTasks"));
    EXPECT_EQ(statement.sqlStatement, QStringLiteral("DELETE FROM ud.UserDataTasks WHERE UUID = 'A'"));
    // A statement carries its SQL only, so the column stays empty and the value is an invalid
    // QVariant.
    EXPECT_TRUE(statement.column.isEmpty());
    EXPECT_FALSE(statement.value.isValid());

    const SyncChange& cell = log.changes[1];
    EXPECT_EQ(cell.form, SyncChange::Form::Cell);
    EXPECT_EQ(cell.column, QStringLiteral("Completed"));
    // Value and key keep the type they were passed with: the literals 1 and 12 arrive as Int, not
    // as text or as a wider integer.
    EXPECT_EQ(cell.value.typeId(), QMetaType::Int);
    EXPECT_EQ(cell.keyValue.typeId(), QMetaType::Int);
    EXPECT_EQ(cell.keyValue.toInt(), 12);
    EXPECT_TRUE(cell.sqlStatement.isEmpty());

    // The array form offers its rows in order, integers against text keys.
    for (int row = 0; row < 2; ++row) {
        // Indexes 0 and 1 belong to the statement and the cell, so the array's rows are at 2 and
        // 3.
        const SyncChange& change = log.changes[2 + row];
        EXPECT_EQ(change.form, SyncChange::Form::Array);
        EXPECT_EQ(change.column, QStringLiteral("Duration"));
        // Unlike the cell form, the array form delivers its integers as 64-bit values, even for
        // literals as small as 3 and 4.
        EXPECT_EQ(change.value.typeId(), QMetaType::LongLong);
        EXPECT_EQ(change.value.toLongLong(), 3 + row);
        EXPECT_EQ(change.keyValue.typeId(), QMetaType::QString);
        EXPECT_EQ(change.keyValue.toString(), row == 0 ? QStringLiteral("A") : QStringLiteral("B"));
    }

    // An empty text stays a text, not a missing value.
    EXPECT_EQ(log.changes[4].value.typeId(), QMetaType::QString);
    EXPECT_FALSE(log.changes[4].value.isNull());
}

TEST_F(ChangeLogTest, TheWatchersAnswerStandsForTheLogs)
{
    WatchedChangeLog log;
    int offered = 0;
    // The callback runs before the answer is read, so clearing the answer during the second offer
    // already fails the second row.
    log.onChange = [&](const SyncChange&) {
        if (++offered == 2)
            log.answer = false;
    };
    // The second row fails: the call fails and offers no further row.
    EXPECT_FALSE(LogSyncChangeArray(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("StartDate_ID"),
                                    {40000, 40001, 40002}, QStringLiteral("UUID"),
                                    {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The refused row is counted because it was offered. 40002 never was.
    EXPECT_EQ(log.changes.size(), 2u);
    // The answer stays false until it is changed, so it fails the statement form as well.
    EXPECT_FALSE(LogSyncChange(QStringLiteral("insert"), QStringLiteral("ud.UserDataEvent2"), QStringLiteral("INSERT ...")));
}

TEST_F(ChangeLogTest, ListsOfDifferentLengthAreRefusedBeforeAnythingIsOffered)
{
    WatchedChangeLog log;
    // Two values against one key. A mismatch is a caller's mistake and throws, rather than
    // returning false as a failed log does.
    EXPECT_THROW(LogSyncChangeArray(QStringLiteral("update"), QStringLiteral("ud.UserDataEvent1"), QStringLiteral("Duration"), {1, 2},
                                    QStringLiteral("UUID"), {QStringLiteral("A")}),
                 OutOfBoundsError);
    // The lengths are compared before the first row is offered; otherwise the pair 1 and A would
    // already be recorded when the exception comes.
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(ChangeLogTest, AWatchEndsWithItsScope)
{
    // Synchronisation has to be on for the last check: switched off, an unwatched call would
    // succeed and look just like a watcher's yes.
    SetSyncActivated(true);
    {
        WatchedChangeLog outer;
        {
            // The innermost watcher takes the changes, and when it ends the outer one takes over
            // again.
            WatchedChangeLog inner;
            EXPECT_TRUE(LogSyncChange(QStringLiteral("executeSQL"), QStringLiteral("ud.UserDataLO"), QStringLiteral("UPDATE ...")));
            EXPECT_EQ(inner.changes.size(), 1u);
        }
        outer.answer = false;
        EXPECT_FALSE(LogSyncChange(QStringLiteral("executeSQL"), QStringLiteral("ud.UserDataLO"), QStringLiteral("UPDATE ...")));
        // One change, not two: the call made under the inner watcher never reached the outer one.
        EXPECT_EQ(outer.changes.size(), 1u);
    }
    // Unwatched again: the log's own answer.
    EXPECT_FALSE(LogSyncChange(QStringLiteral("executeSQL"), QStringLiteral("ud.UserDataLO"), QStringLiteral("UPDATE ...")));
}

} // namespace
