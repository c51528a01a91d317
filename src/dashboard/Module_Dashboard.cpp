/*
 * Reads and writes the dashboard's settings. The exam date lives in the user database, and a
 * change to it goes through a synced write and then to the dashboard if that is the page shown.
 * The chart choices go straight to the preferences, with no sync record.
 */
#include "dashboard/Module_Dashboard.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "calendar/Module_Calendar.h"
#include "navigation/Module_Navigation.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"

namespace Module_Dashboard {

QDateTime WrittenExamDate()
{
    const auto rows = Module_Database::SelectRecordset(QStringLiteral("SELECT WrittenExamSQLDate FROM ud.UserDataGlobal"));
    if (!rows || rows->EndOfFile())
        return {};
    const QString text = rows->Text(QStringLiteral("WrittenExamSQLDate"));
    if (text.isEmpty())
        return {};
    const QDateTime date = Module_Calendar::DateTimeFromSQL(text);
    // Clearing goes through the normal setter, so it too is logged for the other devices and
    // reaches a shown dashboard. The invalid date is still what the caller gets.
    if (!date.isValid())
        SetWrittenExamDate({});
    return date;
}

void SetWrittenExamDate(const QDateTime& date)
{
    const QString sql = QStringLiteral("UPDATE ud.UserDataGlobal SET WrittenExamSQLDate = ?");
    const QString text = Module_Calendar::SQLDate(date);
    try {
        // Opened before the update so that the new date and its sync record are committed
        // together.
        Module_Synchronisation::SyncedWrite write;
        RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")->Execute(sql, {text});
        // The table is used as a single row: the update has no WHERE clause, and the record names
        // rowid 1.
        Module_Synchronisation::LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), QStringLiteral("ud.UserDataGlobal"),
                                                                                QStringLiteral("WrittenExamSQLDate"), text,
                                                                                QStringLiteral("rowid"), 1),
                                          sql);
        write.Commit();
    } catch (const DatabaseError& error) {
        // Nothing is shown and nothing logged: the stored date stays as it was.
        Module_ErrorHandling::LogDebugError(error.Message());
        return;
    }
    // Reached after a successful commit alone. The cast gives null when no page or some other page
    // is shown, and then there is nothing to update.
    if (auto* page = dynamic_cast<DashboardInterface*>(Module_Navigation::mSelectedPrimaryLayout.data()))
        page->UpdateWrittenExamDate(date.isValid() ? Module_Calendar::DateOnly(date) : QDateTime());
}

QString ProgressChartType() { return Module_Preferences::Store().Text(QStringLiteral("ProgressChartType")); }
void SetProgressChartType(const QString& type) { Module_Preferences::Store().Set(QStringLiteral("ProgressChartType"), type); }
QString TopicChartType() { return Module_Preferences::Store().Text(QStringLiteral("TopicChartType")); }
void SetTopicChartType(const QString& type) { Module_Preferences::Store().Set(QStringLiteral("TopicChartType"), type); }

QString CountdownText(qint64 days)
{
    // Catches zero and negative counts, so the formatter below gets at least 1.
    if (days <= 0)
        return QStringLiteral("SHOWTIME!!!");
    return Module_Global::WeekAndDayFormat(days, false) + QStringLiteral(" to exam");
}

} // namespace Module_Dashboard
