#pragma once
// Two computers in one test process: each device has its own home (application data,
// documents, preferences and stores), its own sync preferences and its own clock. Switching
// devices closes the stores and saves the preferences as a quit does, points the folders at
// the other home and starts the program there. By default both devices use one shared sync
// folder; a test may give each its own and carry files across itself, as a cloud service would.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/Module_Preferences.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"
#include "sync/ui/cc_Synchronisation.h"
#include "themes/Module_Themes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <map>
#include <memory>
#include <ostream>

namespace SyncTest {

struct Device {
    QString name;
    QString home;
    QString syncFolder;
    QString role;                 // "PrimaryDevice" or "SecondaryDevice"
    qint64 clockOffsetSeconds = 0;
    // When set, the device's clock stands still at this UTC instant (plus its offset).
    QDateTime fixedClock;
    bool started = false;         // its sync preferences have been set once
    // Runs the version before the change clock and the writer's mark (see EmulateOlderWriter).
    bool olderWriter = false;
};

// The rows of one table, each row's fields joined, sorted: what two stores compare by.
using TableRows = QStringList;

inline std::ostream& operator<<(std::ostream& os, const Device& device) { return os << device.name.toStdString(); }

class Fixture : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        sharedFolder = HomePath() + QStringLiteral("/cloud");
        QDir().mkpath(sharedFolder);
        a = MakeDevice(QStringLiteral("Office"), QStringLiteral("PrimaryDevice"));
        b = MakeDevice(QStringLiteral("Home"), QStringLiteral("SecondaryDevice"));
    }
    void TearDown() override
    {
        Leave();
        Module_Synchronisation::EmulateOlderWriter(false);
        TarnwickTest::TearDown();
    }

    Device MakeDevice(const QString& name, const QString& role)
    {
        Device device;
        device.name = name;
        device.role = role;
        device.home = HomePath() + QStringLiteral("/") + name;
        device.syncFolder = sharedFolder;
        for (const char* folder : {"/appdata", "/tmp", "/Documents"})
            QDir().mkpath(device.home + QLatin1String(folder));
        return device;
    }
    Device& Other(const Device& device) { return &device == &a ? b : a; }

    // Starts the program as `device` (after quitting the one in use).
    void Use(Device& device)
    {
        if (current == &device)
            return;
        Leave();
        Paths::SetOverrides({TestBundleFolder(), device.home + QStringLiteral("/appdata"), device.home + QStringLiteral("/tmp"),
                             device.home + QStringLiteral("/Documents")});
        ResetProgramState();
        SetClock(device);
        Module_Synchronisation::EmulateOlderWriter(device.olderWriter);
        ASSERT_TRUE(App::Instance()->OpenGuarded()) << device;
        // As the main window does when it opens; the page's switch is drawn in it.
        Module_Themes::SetTheme(Module_Themes::Themes::Classic);
        current = &device;
        auto& prefs = Module_Preferences::Store();
        // Written at once, as the Synchronisation page writes them: a crash keeps them.
        if (!device.started) {
            prefs.SetNow(QStringLiteral("Sync_ThisDeviceName"), device.name);
            prefs.SetNow(QStringLiteral("Sync_OtherDeviceName"), Other(device).name);
            prefs.SetNow(QStringLiteral("Sync_ThisDeviceRole"), device.role);
            device.started = true;
        }
        prefs.SetNow(QStringLiteral("Sync_FolderPath"), QDir::toNativeSeparators(device.syncFolder));
    }
    // Quits the program in use as the program does: preferences saved, stores closed.
    void Leave()
    {
        if (!current)
            return;
        App::Instance()->Event_Closing();
        ResetProgramState();
        current = nullptr;
    }
    // Ends the program in use without saving its preferences, as a crash would.
    void Crash()
    {
        if (!current)
            return;
        Module_Database::CloseMainDatabase();
        Module_Database::CloseUserDataDatabase();
        ResetProgramState();
        current = nullptr;
    }
    static void SetClock(const Device& device)
    {
        const qint64 offset = device.clockOffsetSeconds;
        const QDateTime fixed = device.fixedClock;
        Clock::SetNow([offset, fixed] {
            return (fixed.isValid() ? fixed : QDateTime::currentDateTimeUtc()).addSecs(offset).toLocalTime();
        });
    }

    // Pairs the two devices through the Synchronisation page, as a user does: Activate on the
    // primary, Activate and Continue on the secondary, Activate on the primary again.
    void Pair()
    {
        Device& primary = a.role == QLatin1String("PrimaryDevice") ? a : b;
        Device& secondary = Other(primary);
        Use(primary);
        cc_Synchronisation(nullptr).ActivateSync();
        Use(secondary);
        // The cloud service brings the primary's file over.
        Carry(primary, secondary);
        dialogs->dialogAnswers.push_back(DialogButton::Action);
        cc_Synchronisation(nullptr).ActivateSync();
        ASSERT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated"))) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
        Use(primary);
        Carry(secondary, primary);
        cc_Synchronisation(nullptr).ActivateSync();
        ASSERT_TRUE(Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")));
    }

    // The file name of the device's change log.
    static QString LogName(const Device& device) { return QStringLiteral("Tarnwick_Changelog-") + device.name + QStringLiteral(".db"); }
    static QString LogPath(const Device& device) { return device.syncFolder + QLatin1Char('/') + LogName(device); }
    // Copies the device's own log from its folder to the other's folder, whole (nothing to do
    // when they share one).
    void Carry(const Device& from, const Device& to)
    {
        if (from.syncFolder == to.syncFolder)
            return;
        const QString target = to.syncFolder + QLatin1Char('/') + LogName(from);
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(LogPath(from), target));
    }

    // Replays on the device in use, as a page display does.
    static bool Replay() { return Module_Synchronisation::CheckChangeLog(); }

    static Sqlite::Connection& Main() { return *Module_Database::MainDatabase; }
    static QVariant Value(const QString& sql, const QVariantList& values = {})
    {
        const auto rows = Main().Select(sql, values);
        return rows->EndOfFile() ? QVariant() : rows->Field(0);
    }
    // The rows of a query, copied out of its record set.
    static std::vector<QVariantList> RowsOf(Sqlite::Connection& connection, const QString& sql, const QVariantList& values = {})
    {
        const auto records = connection.Select(sql, values);
        return records->Rows();
    }
    static qint64 Count(const QString& sql, const QVariantList& values = {}) { return Value(sql, values).toLongLong(); }

    // The synchronised tables of the device in use, compared without the integer keys of rows
    // that each device numbers itself (they travel by UUID).
    static std::map<QString, TableRows> Synchronised()
    {
        std::map<QString, TableRows> tables;
        for (const QString& table : Module_Synchronisation::SynchronisedTables()) {
            QStringList columns;
            for (const Sqlite::ColumnInfo& column : Main().TableInfo(QStringLiteral("ud.") + table))
                if (!(column.primaryKey && (table == QLatin1String("UserDataTasks") || table == QLatin1String("UserDataEvent2")
                                            || table == QLatin1String("UserDataEvent1"))))
                    columns << QStringLiteral("quote(") + column.name + QStringLiteral(")");
            TableRows rows;
            for (const QVariantList& row : RowsOf(Main(), QStringLiteral("SELECT ") + columns.join(QStringLiteral(" || '|' || "))
                                                                  + QStringLiteral(" FROM ud.") + table))
                rows << row.at(0).toString();
            rows.sort();
            tables[table] = rows;
        }
        return tables;
    }
    // The whole user data of the device in use as text: schema and every table.
    static QStringList Everything()
    {
        QStringList lines;
        for (const QVariantList& row :
             RowsOf(Main(), QStringLiteral("SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM ud.sqlite_schema ORDER BY name")))
            lines << row.at(0).toString();
        for (const QString& table : Main().TableNames(QStringLiteral("ud"))) {
            TableRows rows;
            for (const QVariantList& row : RowsOf(Main(), QStringLiteral("SELECT * FROM ud.") + table)) {
                QStringList fields;
                for (const QVariant& field : row)
                    fields << (field.isNull() ? QStringLiteral("NULL") : field.toString());
                rows << table + QLatin1Char(':') + fields.join(QLatin1Char('|'));
            }
            rows.sort();
            lines << rows;
        }
        return lines;
    }

    // Appends raw rows to a device's change log, as another program (or a damaged copy) might.
    static void AppendRow(const QString& logPath, const QVariantList& values)
    {
        auto log = Sqlite::Connection::Open(logPath, QByteArray());
        log->Execute(QStringLiteral("INSERT INTO ChangeLog (Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, PKValue, "
                                    "SQLStatement) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     values);
    }
    static qint64 LogCount(const QString& logPath)
    {
        auto log = Sqlite::Connection::Open(logPath, QByteArray(), false, true);
        return log->Select(QStringLiteral("SELECT count(*) FROM ChangeLog"))->Field(0).toLongLong();
    }

    QString sharedFolder;
    Device a;
    Device b;
    Device* current = nullptr;
};

} // namespace SyncTest
