#include "studyplan/Module_StudyPlan.h"

#include "app/Module_ErrorHandling.h"
#include "calendar/Module_Calendar.h"
#include "navigation/Module_Navigation.h"
#include "platform/Dialogs.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"

#include <QLabel>
#include <cmath>

namespace Module_StudyPlan {

bool CommitWithRecord(const std::function<bool()>& writeAndRecord)
{
    try {
        Module_Synchronisation::SyncedWrite write;
        if (!writeAndRecord())
            return false;
        write.Commit();
        return true;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return false;
}

namespace {

const QString kGlobalTable = QStringLiteral("ud.UserDataGlobal");
const QString kPlanTopicTable = QStringLiteral("ud.UserDataEvent1");

// The stored value of a setting; a null QVariant when the query failed or there is none.
QVariant StoredSetting(const QString& column)
{
    const auto rows = Module_Database::SelectRecordset(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ")
                                                       + kGlobalTable);
    if (!rows || rows->EndOfFile())
        return {};
    return rows->Field(0);
}

// Writes a setting and logs it, also when it holds that value already: the user chose it
// now, and a change made before on the other computer must not win over it. False when the
// write failed (reported by the shared helper, not logged).
bool StoreSetting(const QString& column, const QVariant& value)
{
    const QString sql = QStringLiteral("UPDATE ") + kGlobalTable + QStringLiteral(" SET ") + column + QStringLiteral(" = ?");
    return CommitWithRecord([&] {
        if (!Module_Database::MainDatabaseExecuteSQL(sql, {value}))
            return false;
        Module_Synchronisation::LogOrNote(
            Module_Synchronisation::LogSyncChange(QStringLiteral("update"), kGlobalTable, column, value, QStringLiteral("rowid"), 1), sql);
        return true;
    });
}

// Writes one integer column of the topics by UUID in one transaction and logs it, only for
// the topics whose stored value differs (every topic when `stored` is empty). False when the
// write failed.
bool StoreTopicColumn(const QString& column, const std::vector<Topic>& topics, const std::vector<qint64>& values,
                      const std::vector<qint64>& stored)
{
    std::vector<qint64> changedValues;
    QStringList changedKeys;
    for (size_t index = 0; index < topics.size() && index < values.size(); ++index) {
        if (topics[index].uuid.isEmpty() || (index < stored.size() && stored[index] == values[index]))
            continue;
        changedValues.push_back(values[index]);
        changedKeys.append(topics[index].uuid);
    }
    if (changedValues.empty())
        return true;
    return CommitWithRecord([&] {
        if (!Module_Database::UpdateMainDatabasePrepared(kPlanTopicTable, column, QStringLiteral("UUID"), changedValues, changedKeys))
            return false;
        Module_Synchronisation::LogOrNote(Module_Synchronisation::LogSyncChangeArray(QStringLiteral("update"), kPlanTopicTable, column,
                                                                                     changedValues, QStringLiteral("UUID"), changedKeys),
                                          QStringLiteral("Update ud.UserDataEvent1 ") + column);
        return true;
    });
}

} // namespace

StudyPlanInterface* ShownPage() { return dynamic_cast<StudyPlanInterface*>(Module_Navigation::mSelectedPrimaryLayout.data()); }

// ---- Settings ----

QDateTime StudyPlanStartDate() { return Module_Calendar::DateTimeFromSQL(StoredSetting(QStringLiteral("StudyPlanStartSQLDate")).toString()); }

void SetStudyPlanStartDate(const QDateTime& date)
{
    if (!StoreSetting(QStringLiteral("StudyPlanStartSQLDate"), Module_Calendar::SQLDate(date)))
        return;
    if (StudyPlanInterface* page = ShownPage()) {
        page->ShowStudyPlanStartDate(date);
        page->RefreshStudyPlanListbox(true);
    }
}

qint64 StudyPlanTotalHours() { return StoredSetting(QStringLiteral("StudyPlanTotalHours")).toLongLong(); }

void SetStudyPlanTotalHours(qint64 hours)
{
    if (!StoreSetting(QStringLiteral("StudyPlanTotalHours"), hours))
        return;
    if (StudyPlanInterface* page = ShownPage())
        page->ShowStudyPlanTotalHours(hours);
}

qint64 StudyPlanDaysOfStudy() { return StoredSetting(QStringLiteral("StudyPlanDaysOfStudy")).toLongLong(); }

namespace {

// The days stored, shown, and shared out over the topics while the plan is not set. A choice
// of the user's is recorded whole, also where it changes nothing: shares worked out on the
// other computer from days chosen before must not stand beside these days. The page's fill
// only shares the stored days out again, and records what that changes.
void StoreDaysOfStudyIn(qint64 days, bool chosen)
{
    if (chosen && !StoreSetting(QStringLiteral("StudyPlanDaysOfStudy"), days))
        return;
    StudyPlanInterface* page = ShownPage();
    if (page)
        page->ShowStudyPlanDaysOfStudy(days);
    // A set plan keeps its durations.
    if (StudyPlanSet())
        return;
    bool read = false;
    const std::vector<Topic> topics = ReadTopics(&read);
    if (!read)
        return;
    std::vector<qint64> stored;
    if (!chosen)
        for (const Topic& topic : topics)
            stored.push_back(topic.duration);
    if (!StoreTopicColumn(QStringLiteral("Duration"), topics, SharedDurations(topics, days), stored))
        return;
    if ((page = ShownPage()))
        page->RefreshStudyPlanListbox(true);
}

// The days and the shares they give the topics are one change, with one stamp.
void StoreDaysOfStudy(qint64 days, bool chosen)
{
    CommitWithRecord([&] {
        StoreDaysOfStudyIn(days, chosen);
        return true;
    });
}

} // namespace

void SetStudyPlanDaysOfStudy(qint64 days) { StoreDaysOfStudy(days, true); }

void ShareOutStudyPlanDays() { StoreDaysOfStudy(StudyPlanDaysOfStudy(), false); }

bool StudyPlanSet() { return StoredSetting(QStringLiteral("StudyPlanSet")).toLongLong() == 1; }

void SetStudyPlanSet(bool set)
{
    if (!StoreSetting(QStringLiteral("StudyPlanSet"), set ? 1 : 0))
        return;
    if (StudyPlanInterface* page = ShownPage())
        page->ToggleStudyPlanButtons();
}

void SetStudyPlanHoursPerDay(double hours)
{
    if (StudyPlanInterface* page = ShownPage())
        page->ShowStudyPlanHoursPerDay(hours);
}

double HoursPerDay(qint64 totalHours, qint64 days)
{
    return days == 0 ? 0.0 : static_cast<double>(totalHours) / static_cast<double>(days);
}

QString HoursText(double hours)
{
    if (!std::isfinite(hours))
        hours = 0;
    QString text = QString::number(hours, 'f', 1);
    // The pattern writes no digit before the point when the whole part is 0.
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

QString LengthOfStudyText(qint64 days)
{
    const qint64 months = days / 30, rest = days % 30;
    QString text;
    if (months == 1)
        text = QStringLiteral("1 month");
    else if (months > 1)
        text = QString::number(months) + QStringLiteral(" months");
    if (months >= 1 && rest >= 1)
        text += QStringLiteral(", ");
    if (rest == 1)
        text += QStringLiteral("1 day");
    else if (rest > 1)
        text += QString::number(rest) + QStringLiteral(" days");
    return text;
}

// ---- Topics ----

std::vector<Topic> ReadTopics(bool* ok)
{
    std::vector<Topic> topics;
    const auto rows = Module_Database::SelectRecordset(QStringLiteral(
        "SELECT Event1_ID, StudyTopic, Category, HoursRequired, Duration, SortIndex, Offset, StartDate_ID, UUID "
        "FROM ud.UserDataEvent1 ORDER BY SortIndex, Event1_ID"));
    if (ok)
        *ok = rows != nullptr;
    if (!rows)
        return topics;
    topics.reserve(static_cast<size_t>(rows->RecordCount()));
    for (const QVariantList& row : rows->Rows()) {
        Topic topic;
        topic.id = row.at(0).toLongLong();
        topic.name = row.at(1).toString();
        topic.category = row.at(2).toString().trimmed().toLongLong();
        topic.hoursRequired = row.at(3).toLongLong();
        topic.duration = row.at(4).toLongLong();
        topic.offset = row.at(6).toLongLong();
        topic.hasStartKey = !row.at(7).isNull();
        topic.startKey = row.at(7).toLongLong();
        topic.uuid = row.at(8).toString();
        topics.push_back(std::move(topic));
    }
    return topics;
}

std::vector<QDate> LaidOutStartDates(const std::vector<Topic>& topics, const QDate& start)
{
    std::vector<QDate> starts;
    starts.reserve(topics.size());
    QDate running = start;
    for (const Topic& topic : topics) {
        running = running.addDays(topic.offset);
        starts.push_back(running);
        running = running.addDays(topic.duration);
    }
    return starts;
}

bool StoreStartDates(const std::vector<Topic>& topics, const std::vector<QDate>& starts)
{
    std::vector<qint64> keys, stored;
    for (size_t index = 0; index < topics.size() && index < starts.size(); ++index) {
        keys.push_back(Module_Calendar::DateID(starts[index]));
        // A key never stored differs from every day.
        stored.push_back(topics[index].hasStartKey ? topics[index].startKey : keys.back() - 1);
    }
    return StoreTopicColumn(QStringLiteral("StartDate_ID"), topics, keys, stored);
}

std::vector<qint64> SharedDurations(const std::vector<Topic>& topics, qint64 days)
{
    qint64 total = 0;
    for (const Topic& topic : topics)
        total += topic.hoursRequired;
    std::vector<qint64> durations;
    durations.reserve(topics.size());
    for (const Topic& topic : topics)
        durations.push_back(total == 0 ? 0
                                       : static_cast<qint64>(static_cast<double>(days * topic.hoursRequired)
                                                             / static_cast<double>(total)));
    return durations;
}

void SetEvent1StartDates()
{
    bool read = false;
    const std::vector<Topic> topics = ReadTopics(&read);
    if (!read) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Unable to get Event1 start dates"));
        return;
    }
    // Without a start date there is nothing to count from.
    const QDateTime start = StudyPlanStartDate();
    if (!start.isValid())
        return;
    if (!StoreStartDates(topics, LaidOutStartDates(topics, start.date())))
        Platform::TheDialogs().MessageBox(QStringLiteral("An error occurred. Module_StudyPlan.SetEvent1StartDates"));
}

} // namespace Module_StudyPlan
