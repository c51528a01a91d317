#pragma once
// The practice tests' view of the change log.

#include "store/Module_Database.h"
#include "platform/Sqlite.h"
#include "support/Fakes.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace PracticeTest {

// The change log while it lives, as "update ud.UserDataSAQ.Completed = 1 where SAQ_ID = 5"
// lines; a change offered once its write has committed fails the test, since a crash between
// the two would keep the change here and never send it.
class LoggedChanges {
public:
    LoggedChanges()
    {
        mLog.onChange = [](const Module_Synchronisation::SyncChange& change) {
            EXPECT_EQ(sqlite3_get_autocommit(Module_Database::MainDatabase->Handle()), 0)
                << "logged after its commit: " << change.table.toStdString() << " " << change.keyValue.toString().toStdString();
        };
    }
    QStringList Lines() const
    {
        QStringList lines;
        for (const Module_Synchronisation::SyncChange& change : mLog.changes)
            lines << QStringLiteral("%1 %2.%3 = %4 where %5 = %6")
                         .arg(change.statementType, change.table, change.column, change.value.toString(), change.keyColumn,
                              change.keyValue.toString());
        return lines;
    }

private:
    WatchedChangeLog mLog;
};

} // namespace PracticeTest
