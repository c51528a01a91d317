// The seeded interleaving soak: two paired devices run random sequences of every logged
// writer through the program's own code, replay in random order, are killed in the middle of
// a write, crash at any moment after an Activate before any clean quit, have their clocks
// apart and set back, lose their folder or a writable log for a while, get an older copy of
// their own log put back, show the Synchronisation page while a file is away, set settings to
// the value they hold, run the version before the change clock for the first part of a trial,
// and (each with a folder of its own) get the other's log from a courier that tears, delays,
// loses and duplicates copies. After each trial both devices quiesce; then both stores must be
// equal, hold what the oracle works out from the two change logs, hold what the user's actions
// intended (a second oracle kept from the actions themselves, as the harness made them), hold
// no row twice, pass the integrity check, and have published digests of their synchronised
// tables that agree.
//
// `./dev.sh soak N [SEED]` runs N trials (SyncSoak.Trials, sharded over processes); the test
// suite runs a fixed slice of them. A failing trial prints its seed and steps.

#include "sync/SyncIntent.h"
#include "sync/SyncOracle.h"
#include "sync/SyncTestSupport.h"

#include "bridge/Module_Web_Bridge.h"
#include "controls/ReorderEditableListBox.h"
#include "dashboard/Module_Dashboard.h"
#include "dashboard/Module_Tasks.h"
#include "navigation/Module_Navigation.h"
#include "practice/Module_Test.h"
#include "practice/PaperDraws.h"
#include "practice/TestDraws.h"
#include "settings/cc_Reset.h"
#include "studyplan/Module_StudyPlan.h"
#include "studyplan/ui/cc_StudyPlan.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QThread>
#include <QWidget>
#include <array>
#include <csignal>
#include <optional>
#include <set>
#include <cstdio>
#include <sqlite3.h>

namespace SyncSoak {

using namespace SyncTest;

// Trial k of a run with seed S has the seed S + k * SeedStep (modulo 2^32): trial 0's seed is
// the run's, so `./dev.sh soak 1 <trial seed>` runs one trial again alone.
constexpr quint32 SeedStep = 2654435761u;
quint32 TrialSeed(quint32 seed, qint64 trial) { return seed + static_cast<quint32>(trial) * SeedStep; }

// What the trials may draw: everything, unless TARNWICK_SOAK_WITHOUT names some of "skew"
// (clocks apart, set back or running during actions), "ties" (steps in the same second),
// "resets", "kills", "courier", "away" (folders gone, or logs refusing rows, for a while),
// "crashes" (crashes after an Activate and instead of quits), "putback" (an older copy of a
// device's own log put back), "page" (the Synchronisation page shown while a file is away),
// "stored" (settings set to the value they hold) and "older" (a device running the version
// before the change clock for the first part of a trial), to tell which of them a divergence
// needs.
struct Profile {
    bool skew = true, ties = true, resets = true, kills = true, courier = true, away = true;
    bool crashes = true, putback = true, page = true, stored = true, older = true;
    auto Flags() { return std::array<std::pair<const char*, bool*>, 11>{{{"skew", &skew}, {"ties", &ties}, {"resets", &resets},
        {"kills", &kills}, {"courier", &courier}, {"away", &away}, {"crashes", &crashes}, {"putback", &putback}, {"page", &page},
        {"stored", &stored}, {"older", &older}}}; }
    static Profile FromEnvironment()
    {
        const QStringList without = qEnvironmentVariable("TARNWICK_SOAK_WITHOUT").split(QLatin1Char(','));
        Profile profile;
        for (const auto& [name, on] : profile.Flags())
            *on = !without.contains(QLatin1String(name));
        return profile;
    }
    // The names of what is left out, as TARNWICK_SOAK_WITHOUT takes them.
    QString Without() const
    {
        QStringList names;
        Profile copy(*this);
        for (const auto& [name, on] : copy.Flags())
            if (!*on)
                names << QLatin1String(name);
        return names.join(QLatin1Char(','));
    }
};

struct Draw {
    QRandomGenerator random;
    int Below(qsizetype n) { return n <= 0 ? 0 : static_cast<int>(random.bounded(static_cast<quint32>(n))); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
};

Sqlite::Connection& Main() { return *Module_Database::MainDatabase; }

std::vector<QVariantList> Rows(const QString& sql, const QVariantList& values = {}) { return Main().Select(sql, values)->Rows(); }

// ---- The writers ----

// Every writer of a synchronised table, called as its page calls it, with its arguments drawn
// from a few rows of each kind so that the two devices often change the same ones.
class Writers {
public:
    // The user answers the writers' questions through `dialogs`. With `stored` a setting is now
    // and then set to the value it holds.
    Writers(Draw& draw, FakeDialogs& dialogs, bool resets, bool stored = false)
        : mDraw(draw), mDialogs(dialogs), mResets(resets), mStored(stored)
    {
    }
    ~Writers() { ClosePage(); }
    Writers(const Writers&) = delete;
    Writers& operator=(const Writers&) = delete;

    // Runs one drawn writer on the program in use; says what it did.
    QString RunOne()
    {

        struct Choice { int weight; QString (Writers::*write)(); };
        static const Choice choices[] = {
            {16, &Writers::Tick},         {3, &Writers::TickGroup},   {5, &Writers::Answer},       {3, &Writers::ExamDate},
            {4, &Writers::PlanSetting},   {3, &Writers::AddTopic},    {3, &Writers::RenameTopic},  {3, &Writers::StepTopic},
            {2, &Writers::MoveTopic},     {2, &Writers::DeleteTopic}, {3, &Writers::AddEvent},     {2, &Writers::RenameEvent},
            {2, &Writers::DateEvent},     {1, &Writers::EventLength}, {2, &Writers::DeleteEvent},  {4, &Writers::AddTask},
            {2, &Writers::RenameTask},    {1, &Writers::DueTask},     {3, &Writers::CompleteTask}, {2, &Writers::DeleteTask},
            {2, &Writers::ClearTasks},    {2, &Writers::RecordTest},  {1, &Writers::RecordPaper},  {3, &Writers::ResetProgress},
            {2, &Writers::ResetPlan},
        };
        int total = 0;
        for (const Choice& choice : choices)
            total += choice.weight;
        int drawn = mDraw.Below(total);
        for (const Choice& choice : choices) {
            if (drawn < choice.weight)
                return (!mResets && (choice.write == &Writers::ResetProgress || choice.write == &Writers::ResetPlan)) ? Tick()
                                                                                                                      : (this->*choice.write)();
            drawn -= choice.weight;
        }
        return {};
    }

    // Called after each replay that a page display makes on the way to a writer.
    void OnReplay(std::function<void()> watcher) { mOnReplay = std::move(watcher); }

    // The study-plan page goes with the program it shows; the next page display fills it anew.
    void ClosePage()
    {
        if (Module_Navigation::mSelectedPrimaryLayout == mPage.get())
            Module_Navigation::mSelectedPrimaryLayout = nullptr;
        mPage.reset();
    }

private:
    // The study-plan page, displayed as the window displays a page: the replay first, then
    // the page filled.
    cc_StudyPlan& Page()
    {
        if (!mPage) {
            if (Module_Synchronisation::CheckChangeLog() && mOnReplay)
                mOnReplay();
            mPage = std::make_unique<cc_StudyPlan>();
            Module_Navigation::mSelectedPrimaryLayout = mPage.get();
            mPage->PopulateStudyPlan();
        }
        return *mPage;
    }

    std::vector<qint64> Pool(const char* table, const char* key, int count)
    {
        std::vector<qint64> ids;
        for (const QVariantList& row : Rows(QStringLiteral("SELECT %1 FROM ud.%2 ORDER BY %1 LIMIT %3")
                                                .arg(QLatin1String(key), QLatin1String(table))
                                                .arg(count)))
            ids.push_back(row.at(0).toLongLong());
        return ids;
    }
    struct Kind { const char* name; const char* table; const char* key; const char* bank; };
    const Kind& AnyKind()
    {
        static const Kind kinds[] = {{"LO", "UserDataLO", "LO_ID", "LearningObjectives"},
                                     {"SAQ", "UserDataSAQ", "SAQ_ID", "ShortAnswerQuestions"},
                                     {"MCQ", "UserDataMCQ", "MCQ_ID", "MultipleChoiceQuestions"},
                                     {"Concept", "UserDataConcept", "Concept_ID", "Concepts"}};
        return kinds[mDraw.Below(4)];
    }
    qint64 AnyId(const Kind& kind)
    {
        const std::vector<qint64> ids = Pool(kind.table, kind.key, 4);
        return ids.empty() ? 0 : ids[static_cast<size_t>(mDraw.Below(ids.size()))];
    }
    QString AnyName()
    {
        static const char* const names[] = {"Cardiac output", "Read 'renal' notes", "Pharmacokinetics", "Acid–base", "", "Nerve & muscle"};
        return QString::fromUtf8(names[mDraw.Below(6)]);
    }
    QDate AnyDate() { return QDate(2027, 1, 1).addDays(mDraw.Below(300)); }

    QString Tick()
    {
        const Kind& kind = AnyKind();
        const qint64 id = AnyId(kind);
        const bool on = mDraw.Chance(60);
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"%1-%2","completed":"%3"})")
                                              .arg(QLatin1String(kind.name))
                                              .arg(id)
                                              .arg(on ? QStringLiteral("t") : QStringLiteral("f")));
        return QStringLiteral("tick %1-%2 %3").arg(QLatin1String(kind.name)).arg(id).arg(on ? QStringLiteral("on") : QStringLiteral("off"));
    }
    QString TickGroup()
    {
        QStringList ids;
        for (int i = mDraw.Between(2, 4); i > 0; --i) {
            const Kind& kind = AnyKind();
            ids << QStringLiteral("\"%1-%2\"").arg(QLatin1String(kind.name)).arg(AnyId(kind));
        }
        const bool on = mDraw.Chance(60);
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox-group","ids":[%1],"completed":"%2"})")
                                              .arg(ids.join(QLatin1Char(',')), on ? QStringLiteral("t") : QStringLiteral("f")));
        return QStringLiteral("tick group %1 %2").arg(ids.join(QLatin1Char(' ')), on ? QStringLiteral("on") : QStringLiteral("off"));
    }
    QString Answer()
    {
        static const Kind mcqs{"MCQ", "UserDataMCQ", "MCQ_ID", "MultipleChoiceQuestions"};
        const qint64 mcq = AnyId(mcqs);
        const QString answer = QString(QChar(u'A' + mDraw.Below(5)));
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"radiobutton","selectedanswer":"%1","mcqid":"%2"})").arg(answer).arg(mcq));
        return QStringLiteral("answer MCQ-%1 %2").arg(mcq).arg(answer);
    }
    // The setting's value as the store holds it, or none.
    static QVariant Held(const char* column)
    {
        const auto rows = Rows(QStringLiteral("SELECT %1 FROM ud.UserDataGlobal ORDER BY rowid LIMIT 1").arg(QLatin1String(column)));
        return rows.empty() ? QVariant() : rows.front().at(0);
    }
    // A date drawn, or now and then the one the setting holds.
    QDate AnyDateOr(const char* column)
    {
        const QDate held = QDate::fromString(Held(column).toString(), QStringLiteral("yyyy-MM-dd"));
        return mStored && held.isValid() && mDraw.Chance(30) ? held : AnyDate();
    }
    int AnyNumberOr(const char* column, int low, int high)
    {
        const QVariant held = Held(column);
        return mStored && held.canConvert<int>() && !held.isNull() && mDraw.Chance(30) ? held.toInt() : mDraw.Between(low, high);
    }
    QString ExamDate()
    {
        const QDate date = AnyDateOr("WrittenExamSQLDate");
        Module_Dashboard::SetWrittenExamDate(QDateTime(date, QTime(9, 0)));
        return QStringLiteral("exam date ") + date.toString(Qt::ISODate);
    }
    QString PlanSetting()
    {
        switch (mDraw.Below(4)) {
        case 0: {
            const int hours = AnyNumberOr("StudyPlanTotalHours", 100, 900);
            Module_StudyPlan::SetStudyPlanTotalHours(hours);
            return QStringLiteral("plan hours %1").arg(hours);
        }
        case 1: {
            const int days = AnyNumberOr("StudyPlanDaysOfStudy", 30, 400);
            Page();
            Module_StudyPlan::SetStudyPlanDaysOfStudy(days);
            return QStringLiteral("plan days %1").arg(days);
        }
        case 2: {
            const QDate date = AnyDateOr("StudyPlanStartSQLDate");
            Page();
            Module_StudyPlan::SetStudyPlanStartDate(QDateTime(date, QTime(9, 0)));
            return QStringLiteral("plan start ") + date.toString(Qt::ISODate);
        }
        default: {
            const bool set = mStored && mDraw.Chance(30) ? Held("StudyPlanSet").toInt() != 0 : mDraw.Chance(50);
            Module_StudyPlan::SetStudyPlanSet(set);
            return QStringLiteral("plan set %1").arg(set);
        }
        }
    }

    // ---- The study plan's topics and events, on its page ----
    static void Edit(EditableListBox& list, int row, int column, const QString& text)
    {
        const QSignalBlocker quiet(&list);
        list.item(row, column)->setText(text);
    }
    // Runs `change` on a drawn row of the list; says what it did, or that the list is empty.
    QString OnAnyRow(EditableListBox& list, const QString& what, const std::function<QString(int row)>& change)
    {
        if (list.rowCount() == 0)
            return what + QStringLiteral(": none");
        const int row = mDraw.Below(list.rowCount());
        return what + QStringLiteral(" %1").arg(row) + change(row);
    }
    QString AddTopic()
    {
        Page().btn_AddEvent1_Pressed();
        return QStringLiteral("add topic");
    }
    QString RenameTopic()
    {
        return OnAnyRow(*Page().StudyPlanListBox(), QStringLiteral("rename topic"), [this](int row) {
            const QString name = AnyName();
            Edit(*mPage->StudyPlanListBox(), row, 0, name);
            mPage->StudyPlanListBox_CellAction(row, 0);
            return QStringLiteral(" \"%1\"").arg(name);
        });
    }
    QString StepTopic()
    {
        return OnAnyRow(*Page().StudyPlanListBox(), QStringLiteral("step topic"), [this](int row) {
            mPage->StudyPlanListBox()->selectRow(row);
            const int days = mDraw.Between(-7, 14);
            const bool duration = mDraw.Chance(60);
            if (duration)
                mPage->StudyPlanSelectedEventDurationChange(days);
            else
                mPage->StudyPlanSelectedEventStartDateChange(days);
            return QStringLiteral(" %1 by %2").arg(duration ? QStringLiteral("duration") : QStringLiteral("start")).arg(days);
        });
    }
    QString MoveTopic()
    {
        return OnAnyRow(*Page().StudyPlanListBox(), QStringLiteral("move topic"), [this](int row) {
            ReorderEditableListBox& topics = *mPage->StudyPlanListBox();
            const int to = mDraw.Below(topics.rowCount());
            topics.selectRow(row);
            topics.DragReorderRows(to, -1);
            return QStringLiteral(" to %1").arg(to);
        });
    }
    QString DeleteTopic()
    {
        return OnAnyRow(*Page().StudyPlanListBox(), QStringLiteral("delete topic"), [this](int row) {
            mPage->StudyPlanListBox_ButtonCellClicked(row, 3);
            return QString();
        });
    }
    QString AddEvent()
    {
        Page().Event2AddPushButton_Pressed();
        return QStringLiteral("add event");
    }
    // Types into a cell of a drawn event, as the user does, and ends the edit.
    QString EditEvent(const QString& what, int column, const QString& text)
    {
        return OnAnyRow(*Page().Event2Listbox(), what, [&](int row) {
            Edit(*mPage->Event2Listbox(), row, column, text);
            mPage->Event2Listbox_CellAction(row, column);
            return QStringLiteral(" \"%1\"").arg(text);
        });
    }
    QString RenameEvent() { return EditEvent(QStringLiteral("rename event"), 0, AnyName()); }
    QString DateEvent() { return EditEvent(QStringLiteral("date event"), 1, AnyDate().toString(QStringLiteral("d/M/yyyy"))); }
    QString EventLength() { return EditEvent(QStringLiteral("event length"), 2, QString::number(mDraw.Between(1, 9))); }
    QString DeleteEvent()
    {
        return OnAnyRow(*Page().Event2Listbox(), QStringLiteral("delete event"), [this](int row) {
            mPage->Event2Listbox_ButtonCellClicked(row, 3);
            return QString();
        });
    }

    // ---- Tasks ----
    // Runs `change` on a drawn task (its id and UUID); says what it did, or that there is none.
    QString OnAnyTask(const QString& what, const std::function<QString(qint64 id, const QString& uuid)>& change)
    {
        const auto tasks = Rows(QStringLiteral("SELECT Task_ID, UUID FROM ud.UserDataTasks ORDER BY Task_ID"));
        if (tasks.empty())
            return what + QStringLiteral(": none");
        const QVariantList& task = tasks[static_cast<size_t>(mDraw.Below(tasks.size()))];
        return what + QLatin1Char(' ') + task.at(1).toString().left(8) + change(task.at(0).toLongLong(), task.at(1).toString());
    }
    QString AddTask()
    {
        const int due = 45000 + mDraw.Below(60);
        Module_Tasks::AddTask(due);
        return QStringLiteral("add task due %1").arg(due);
    }
    QString UpdateTask(const QString& what, Module_Tasks::TaskColumn column, const QVariant& value)
    {
        return OnAnyTask(what, [&](qint64 id, const QString& uuid) {
            Module_Tasks::UpdateTask(id, uuid, column, value);
            return QStringLiteral(" \"%1\"").arg(value.toString());
        });
    }
    QString RenameTask() { return UpdateTask(QStringLiteral("rename task"), Module_Tasks::TaskColumn::TaskName, AnyName()); }
    QString DueTask() { return UpdateTask(QStringLiteral("due task"), Module_Tasks::TaskColumn::DueDate_ID, 45000 + mDraw.Below(60)); }
    QString CompleteTask() { return UpdateTask(QStringLiteral("complete task"), Module_Tasks::TaskColumn::Completed, mDraw.Chance(70) ? 1 : 0); }
    QString DeleteTask()
    {
        return OnAnyTask(QStringLiteral("delete task"), [](qint64 id, const QString& uuid) {
            Module_Tasks::DeleteTask(id, uuid);
            return QString();
        });
    }
    QString ClearTasks()
    {
        Module_Tasks::DeleteTasks(Module_Tasks::TaskDelete::Completed);
        return QStringLiteral("clear completed tasks");
    }

    // ---- Tests, papers and resets ----
    QString RecordTest()
    {
        static const Module_Test::TestEnum kinds[] = {Module_Test::TestEnum::SAQ, Module_Test::TestEnum::MCQ, Module_Test::TestEnum::Concept};
        static const Kind tables[] = {{"SAQ", "UserDataSAQ", "SAQ_ID", "ShortAnswerQuestions"},
                                      {"MCQ", "UserDataMCQ", "MCQ_ID", "MultipleChoiceQuestions"},
                                      {"Concept", "UserDataConcept", "Concept_ID", "Concepts"}};
        const int which = mDraw.Below(3);
        const Kind& kind = tables[which];
        const qint64 first = AnyId(kind), second = AnyId(kind);
        auto rows = Main().Select(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (?, ?) ORDER BY %1").arg(QLatin1String(kind.key), QLatin1String(kind.bank)),
                                  {first, second});
        Module_Test::TestEnum testKind = kinds[which];
        TestDraws::RecordTest(testKind, *rows, QDateTime(QDate(2026, 10, 1), QTime(10, 0)));
        Module_Test::TestReset();
        return QStringLiteral("%1 test of %2 and %3").arg(QLatin1String(kind.name)).arg(first).arg(second);
    }
    QString RecordPaper()
    {
        static const Kind saq{"SAQ", "UserDataSAQ", "SAQ_ID", "ShortAnswerQuestions"};
        const qint64 first = AnyId(saq), second = AnyId(saq);
        QList<QVariantMap> paper{QVariantMap{{QStringLiteral("SAQ_ID"), first}}, QVariantMap{{QStringLiteral("SAQ_ID"), second}}};
        PaperDraws::RecordPaper(Module_Test::TestEnum::SAQ, paper, QDateTime(QDate(2026, 10, 2), QTime(10, 0)));
        Module_Test::TestReset();
        return QStringLiteral("SAQ paper of %1 and %2").arg(first).arg(second);
    }
    QString ResetProgress()
    {
        const int row = mDraw.Below(5);
        mDialogs.dialogAnswers.push_back(DialogButton::Action);
        cc_Reset().AccountSettingsResetProgressButton_PostClick(row);
        static const char* const names[] = {"LO", "SAQ", "MCQ", "Concept", "all"};
        return QStringLiteral("reset %1 progress").arg(QLatin1String(names[row]));
    }
    QString ResetPlan()
    {
        Page().ResetStudyPlan();
        return QStringLiteral("reset study plan");
    }

    Draw& mDraw;
    FakeDialogs& mDialogs;
    const bool mResets;
    const bool mStored;
    std::unique_ptr<cc_StudyPlan> mPage;
    std::function<void()> mOnReplay;
};

// ---- The child that is killed ----

// Where a killed child dies: at the n-th of the main connection's commits (just before it)
// and the append's steps (its changes kept, and appended but still kept).
int gKillAt = 0;
int gKillPoints = 0;
void KillPoint(const char* where)
{
    if (++gKillPoints != gKillAt)
        return;
    std::printf("soak-child: killed at %s %d\n", where, gKillPoints);
    std::fflush(stdout);
    std::raise(SIGKILL);
}
int KillBeforeCommit(void*)
{
    KillPoint("a commit");
    return 0;
}

class SyncSoakChild : public TarnwickTest {};

// Run as a child process of a trial: opens the program in the device's home, runs a few drawn
// writers (and now and then a replay) and dies at the drawn kill point, if it comes.
TEST_F(SyncSoakChild, WritesUntilKilled)
{
    const QString home = qEnvironmentVariable("TARNWICK_SOAK_CHILD_HOME");
    if (home.isEmpty())
        GTEST_SKIP() << "only run as the child of a soak trial";
    Paths::SetOverrides({TestBundleFolder(), home + QStringLiteral("/appdata"), home + QStringLiteral("/tmp"), home + QStringLiteral("/Documents")});
    ResetProgramState();
    const QDateTime now = QDateTime::fromString(qEnvironmentVariable("TARNWICK_SOAK_CHILD_CLOCK"), Qt::ISODate);
    Clock::SetNow([now] { return now.toLocalTime(); });
    Module_Synchronisation::EmulateOlderWriter(qEnvironmentVariableIntValue("TARNWICK_SOAK_CHILD_OLDER") != 0);
    ASSERT_TRUE(App::Instance()->OpenGuarded());
    Module_Themes::SetTheme(Module_Themes::Themes::Classic);
    Module_Preferences::Store().Set(QStringLiteral("Sync_FolderPath"), qEnvironmentVariable("TARNWICK_SOAK_CHILD_FOLDER"));
    gKillAt = qEnvironmentVariableIntValue("TARNWICK_SOAK_CHILD_KILL");
    sqlite3_commit_hook(Main().Handle(), KillBeforeCommit, nullptr);
    Module_Synchronisation::SetAppendStepHook([](const QString& step) { KillPoint(step == QLatin1String("kept") ? "kept" : "appended"); });
    Draw draw{QRandomGenerator(static_cast<quint32>(qEnvironmentVariable("TARNWICK_SOAK_CHILD_SEED").toUInt()))};
    {
        Writers writers(draw, *dialogs, qEnvironmentVariableIntValue("TARNWICK_SOAK_CHILD_RESETS") != 0,
                        qEnvironmentVariableIntValue("TARNWICK_SOAK_CHILD_STORED") != 0);
        for (int op = qEnvironmentVariableIntValue("TARNWICK_SOAK_CHILD_OPS"); op > 0; --op) {
            QString done;
            if (draw.Chance(15)) {
                writers.ClosePage();
                done = Module_Synchronisation::CheckChangeLog() ? QStringLiteral("replay") : QStringLiteral("replay failed");
            } else {
                done = writers.RunOne();
            }
            std::printf("soak-child: %s\n", qUtf8Printable(done));
            std::fflush(stdout);
        }
    }
    sqlite3_commit_hook(Main().Handle(), nullptr, nullptr);
    Module_Synchronisation::SetAppendStepHook({});
    std::printf("soak-child: not killed\n");
    std::fflush(stdout);
    App::Instance()->Event_Closing();
}

// ---- A trial ----

struct Outcome {
    bool equal = false;
    bool asOracle = false;
    bool asIntended = false;
    QStringList problems;
};

class SyncSoak : public Fixture {
public:
    struct Counts {
        qint64 trials = 0, equal = 0, asOracle = 0, asIntended = 0;
    };

protected:
    void TearDown() override
    {
        if (mWriters)
            mWriters->ClosePage();
        Leave();
        Fixture::TearDown();
    }

    // One trial: pairs two new devices, runs the steps drawn from the seed (noted in `steps`),
    // quiesces and checks.
    Outcome RunTrial(quint32 seed, const Profile& profile, QStringList& steps);
    // The trials shard, shard + shards, ... below `trials` of the run with the seed; prints
    // each failing trial with its seed and steps.
    Counts RunTrials(quint32 seed, const Profile& profile, qint64 trials, qint64 shard, qint64 shards);

private:
    // ---- The devices ----
    // The device's clock: the trial's time and its offset, standing still or, in some trials,
    // moving on a second at every third reading, so that one action's changes can straddle
    // seconds. A running clock goes on from where it was when the device comes back to it,
    // unless its offset was set anew: it never goes back by itself.
    struct RunningClock {
        QDateTime base;
        qint64 offset = 0;
        std::shared_ptr<qint64> readings;
        QDateTime Now() const { return base.addSecs(*readings / 3); }
    };
    void InstallClock(const Device& device)
    {
        const QDateTime now = device.fixedClock.addSecs(device.clockOffsetSeconds);
        if (!mRunningClock) {
            Clock::SetNow([now] { return now.toLocalTime(); });
            return;
        }
        RunningClock& clock = mClocks[device.name];
        if (!clock.readings || clock.offset != device.clockOffsetSeconds || clock.Now() < now)
            clock = {now, device.clockOffsetSeconds, std::make_shared<qint64>(0)};
        Clock::SetNow([base = clock.base, readings = clock.readings] { return base.addSecs((*readings)++ / 3).toLocalTime(); });
    }
    // What the device's clock reads now.
    QDateTime ClockOf(const Device& device)
    {
        const QDateTime now = device.fixedClock.addSecs(device.clockOffsetSeconds);
        const auto found = mClocks.find(device.name);
        if (!mRunningClock || found == mClocks.end() || found->second.offset != device.clockOffsetSeconds)
            return now;
        return std::max(now, found->second.Now());
    }
    void Switch(Device& device)
    {
        if (current != &device) {
            mWriters->ClosePage();
            // In some trials a device is left by a crash as often as by a quit.
            if (current && mCrashLeaves && mDraw->Chance(50)) {
                *mSteps << Step(*current, QStringLiteral("crashed instead of quitting"));
                Crash();
            }
        }
        Use(device);
        InstallClock(device);
    }
    void Quit()
    {
        mWriters->ClosePage();
        Leave();
    }
    void Die()
    {
        mWriters->ClosePage();
        Crash();
    }
    // Both clocks stand at the trial's time, each with its own offset.
    void Advance(qint64 seconds)
    {
        mNow = mNow.addSecs(seconds);
        a.fixedClock = b.fixedClock = mNow;
        if (current)
            InstallClock(*current);
    }
    QString Step(const Device& device, const QString& what) { return device.name + QStringLiteral(": ") + what; }

    // ---- The courier between the two folders ----
    QString Arrived(const Device& from) const { return Other(from).syncFolder + QLatin1Char('/') + LogName(from); }
    const Device& Other(const Device& device) const { return &device == &a ? b : a; }
    // The digest a device publishes beside its log, as it lies in `in`'s folder.
    static QString DigestPath(const Device& in, const Device& of)
    {
        return in.syncFolder + QStringLiteral("/Tarnwick_Digest-") + of.name + QStringLiteral(".json");
    }
    // The courier carries a device's digest as it is, when there is one.
    void CarryDigest(const Device& from)
    {
        const QString source = DigestPath(from, from), target = DigestPath(Other(from), from);
        if (source == target || !QFile::exists(source))
            return;
        QFile::remove(target);
        QFile::copy(source, target);
    }
    QString Courier(Device& from, Draw& draw)
    {
        const QByteArray whole = ReadFile(LogPath(from));
        std::vector<QByteArray>& sent = mSent[from.name];
        const QString target = Arrived(from);
        QFile::remove(target + QStringLiteral("-journal"));
        const int fault = draw.Below(100);
        if (fault < 45 || sent.empty()) {
            WriteFile(target, whole);
            sent.push_back(whole);
            CarryDigest(from);
            return QStringLiteral("carried whole (%1 bytes)").arg(whole.size());
        }
        if (fault < 60) {
            const qsizetype cut = draw.Below(whole.size());
            WriteFile(target, whole.left(cut));
            return QStringLiteral("carried torn at %1 of %2 bytes").arg(cut).arg(whole.size());
        }
        if (fault < 75) {
            const size_t which = static_cast<size_t>(draw.Below(static_cast<qsizetype>(sent.size())));
            WriteFile(target, sent[which]);
            return QStringLiteral("carried a stale copy (%1 of %2)").arg(which + 1).arg(sent.size());
        }
        if (fault < 87) {
            QFile::remove(target);
            return QStringLiteral("copy vanished");
        }
        const QString conflicted = Other(from).syncFolder + QStringLiteral("/Tarnwick_Changelog-") + from.name + QStringLiteral(" (conflicted copy).db");
        WriteFile(conflicted, draw.Chance(50) ? whole : sent[static_cast<size_t>(draw.Below(static_cast<qsizetype>(sent.size())))]);
        return QStringLiteral("a conflicted copy beside the real name");
    }

    // ---- A killed child ----
    QString Killed(Device& device, Draw& draw, QStringList& problems)
    {
        Quit();
        const quint32 seed = draw.random.generate();
        const int ops = draw.Between(1, 4);
        const int killAt = draw.Between(1, 8);
        QDir().mkpath(HomePath() + QStringLiteral("/child-tmp"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_HOME"), device.home);
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_FOLDER"), QDir::toNativeSeparators(device.syncFolder));
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_CLOCK"), ClockOf(device).toString(Qt::ISODate));
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_SEED"), QString::number(seed));
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_OPS"), QString::number(ops));
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_KILL"), QString::number(killAt));
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_RESETS"), mResets ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_STORED"), mStored ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QStringLiteral("TARNWICK_SOAK_CHILD_OLDER"), device.olderWriter ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QStringLiteral("TMPDIR"), HomePath() + QStringLiteral("/child-tmp"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SyncSoakChild.WritesUntilKilled")});
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            problems << QStringLiteral("a child process never ended");
        }
        QStringList done;
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        for (const QString& line : output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("soak-child: ")))
                done << line.mid(12);
        const bool killed = !done.isEmpty() && done.last().startsWith(QLatin1String("killed at"));
        if (child.exitStatus() == QProcess::CrashExit ? !killed : (child.exitCode() != 0 || killed))
            problems << QStringLiteral("the child (seed %1) ended otherwise than killed or done:\n").arg(seed)
                            + output.right(3000) + QString::fromUtf8(child.readAllStandardError()).right(2000);
        return QStringLiteral("child (seed %1, %2 writers, kill point %3): %4").arg(seed).arg(ops).arg(killAt).arg(done.join(QStringLiteral("; ")));
    }

    // ---- The second oracle: the user's actions as the harness made them ----
    int Index(const Device& device) const { return &device == &a ? 0 : 1; }
    // The eight tables of the device in use as SyncIntent cells.
    static SyncIntent::Cells CellsNow()
    {
        struct Kind { const char* table; const char* key; bool byUUID; };
        static const Kind kinds[] = {{"UserDataLO", "LO_ID", false},         {"UserDataSAQ", "SAQ_ID", false},
                                     {"UserDataMCQ", "MCQ_ID", false},       {"UserDataConcept", "Concept_ID", false},
                                     {"UserDataGlobal", "rowid", false},     {"UserDataEvent1", "Event1_ID", true},
                                     {"UserDataEvent2", "Event2_ID", true},  {"UserDataTasks", "Task_ID", true}};
        SyncIntent::Cells cells;
        for (const Kind& kind : kinds) {
            const QString table = QLatin1String(kind.table);
            QStringList columns;
            for (const Sqlite::ColumnInfo& column : Main().TableInfo(QStringLiteral("ud.") + table))
                if (column.name != QLatin1String(kind.key) && column.name != QLatin1String("UUID"))
                    columns << column.name;
            QStringList quoted;
            for (const QString& column : columns)
                quoted << QStringLiteral("quote(") + column + QLatin1Char(')');
            const QString key = kind.byUUID ? QStringLiteral("UUID") : QLatin1String(kind.key);
            for (const QVariantList& row : Rows(QStringLiteral("SELECT ") + key + QStringLiteral(", ") + quoted.join(QStringLiteral(", "))
                                                + QStringLiteral(" FROM ud.") + table)) {
                if (row.at(0).isNull())
                    continue;
                const QString prefix = table + QLatin1Char('|') + row.at(0).toString() + QLatin1Char('|');
                if (kind.byUUID)
                    cells[prefix + QLatin1Char('*')] = QStringLiteral("1");
                for (qsizetype i = 0; i < columns.size(); ++i)
                    cells[prefix + columns[i]] = row.at(i + 1).toString();
            }
        }
        return cells;
    }
    // The rows of a change log (or of the changes recorded and kept here) without their
    // numbers, which tell when the other device has read an action's changes.
    static QString RowText()
    {
        return QStringLiteral("Timestamp || '|' || StatementType || '|' || TableName || '|' || ifnull(ColumnName, '') || '|' || "
                              "quote(ColumnValue) || '|' || ifnull(PKName, '') || '|' || quote(PKValue) || '|' || ifnull(SQLStatement, '')");
    }
    static QStringList RowsOfLog(Sqlite::Connection& connection, const QString& from)
    {
        QStringList rows;
        for (const QVariantList& row : RowsOf(connection, QStringLiteral("SELECT ") + RowText() + QStringLiteral(" FROM ") + from))
            rows << row.at(0).toString();
        rows.sort();
        return rows;
    }
    // The cell a recorded cell change names (as RowsOfLog writes the row), or none.
    static QString CellOfRow(const QString& row)
    {
        const QStringList fields = row.split(QLatin1Char('|'));
        if (fields.size() < 8 || fields[1].compare(QLatin1String("update"), Qt::CaseInsensitive) != 0 || !fields[2].startsWith(QLatin1String("ud.")))
            return {};
        const QString& column = fields[3];
        const QString& keyColumn = fields[5];
        QString key = fields[6];
        if (key.startsWith(QLatin1Char('\'')) && key.endsWith(QLatin1Char('\'')) && key.size() >= 2)
            key = key.mid(1, key.size() - 2);
        // The study-plan reset names its new rows by number; the row is its UUID here.
        if (column == QLatin1String("UUID"))
            return {};
        return fields[2].mid(3) + QLatin1Char('|') + (keyColumn == QLatin1String("rowid") ? QStringLiteral("1") : key) + QLatin1Char('|') + column;
    }
    // The sweep a recorded statement makes, or none.
    static std::optional<SyncIntent::Sweep> SweepOfRow(const QString& row)
    {
        static const QRegularExpression deleteAll(QStringLiteral("^DELETE FROM ud\\.(UserDataEvent[12]) WHERE TRUE$"));
        static const QRegularExpression reset(QStringLiteral("^UPDATE ud\\.(UserData(?:LO|SAQ|MCQ|Concept)) SET (Completed|SelectedAnswer) = (0|NULL) WHERE TRUE$"));
        static const QRegularExpression deleteOne(QStringLiteral("^DELETE FROM ud\\.(UserDataTasks|UserDataEvent1|UserDataEvent2) WHERE UUID = '([0-9A-Fa-f-]{36})'$"));
        const QString statement = row.section(QLatin1Char('|'), 7);
        if (const auto match = deleteOne.match(statement); match.hasMatch())
            return SyncIntent::Sweep{match.captured(1), QString(), QString(), match.captured(2)};
        if (const auto match = deleteAll.match(statement); match.hasMatch())
            return SyncIntent::Sweep{match.captured(1), QString(), QString(), QString()};
        if (const auto match = reset.match(statement); match.hasMatch())
            return SyncIntent::Sweep{match.captured(1), match.captured(2), match.captured(3), QString()};
        return std::nullopt;
    }
    static QStringList OwnRows() { return RowsOfLog(Main(), QStringLiteral("ud.SyncSentChanges")) + RowsOfLog(Main(), QStringLiteral("ud.SyncPendingChanges")); }
    static std::map<QString, int> Counted(const QStringList& rows)
    {
        std::map<QString, int> counts;
        for (const QString& row : rows)
            ++counts[row];
        return counts;
    }
    // Before a user's action on the device in use.
    void BeginAction()
    {
        if (!mTracking)
            return;
        mInAction = true;
        mBefore = CellsNow();
        mRowsBefore = OwnRows();
    }
    // After it: what it changed, which rows it recorded, and from those what it set where the
    // cell held that value already and what it swept.
    void EndAction(const Device& device, const QString& what)
    {
        if (!mTracking)
            return;
        mInAction = false;
        const int d = Index(device);
        SyncIntent::Action action;
        action.device = d;
        action.index = static_cast<int>(mActionRows[d].size()) + 1;
        action.seenOfOther = mSeen[d];
        action.olderWriter = device.olderWriter;
        action.what = device.name + QStringLiteral(" ") + QString::number(action.index) + QStringLiteral(": ") + what;
        const SyncIntent::Cells after = CellsNow();
        action.cells = SyncIntent::Changed(mBefore, after);
        std::map<QString, int> rows = Counted(OwnRows());
        for (const QString& row : mRowsBefore)
            if (auto found = rows.find(row); found != rows.end() && --found->second == 0)
                rows.erase(found);
        // A cell the action recorded was set by it, also where it held that value already; a
        // reset or a delete-all it recorded swept its column or table (also in a killed child).
        for (const auto& [row, count] : rows) {
            const QString key = CellOfRow(row);
            if (const auto found = after.find(key); !key.isEmpty() && found != after.end())
                action.cells[key] = found->second;
            if (const auto sweep = SweepOfRow(row))
                action.sweeps.push_back(*sweep);
        }
        // What a writer of the version before the change clock recorded is stamped by its clock.
        if (action.olderWriter)
            for (const auto& [row, count] : rows)
                mOlderRows.insert(row);
        mActions.push_back(std::move(action));
        mActionRows[d].push_back(std::move(rows));
    }
    // After a replay on the device in use that succeeded: the other device's actions whose
    // rows are all in the copy it read are known to it from now on.
    void NoteReplay()
    {
        if (!mTracking || !current)
            return;
        const Device& device = *current;
        const int d = Index(device);
        try {
            auto log = Sqlite::Connection::Open(device.syncFolder + QLatin1Char('/') + LogName(Other(device)), QByteArray(), false, true);
            mSeen[d] = SyncIntent::Seen(mActionRows[1 - d], Counted(RowsOfLog(*log, QStringLiteral("ChangeLog"))), mSeen[d]);
        } catch (const DatabaseError&) {
        }
        // A replay on the way to an action is none of the action's doing.
        if (mInAction)
            mBefore = CellsNow();
    }
    void StartTracking()
    {
        mTracking = true;
        mInAction = false;
        mActions.clear();
        mOlderRows.clear();
        mActionRows[0].clear();
        mActionRows[1].clear();
        mSeen[0] = mSeen[1] = 0;
    }
    // A drawn writer on the device, as one action.
    QString Write(Device& device)
    {
        Switch(device);
        BeginAction();
        const QString what = mWriters->RunOne();
        EndAction(device, what);
        return what;
    }
    bool ReplayNoted()
    {
        const bool replayed = Replay();
        if (replayed)
            NoteReplay();
        return replayed;
    }

    // ---- The new faults ----
    // Pairs as the user does, each Activate followed now and then by a crash instead of a
    // quit, and the secondary used for a while between its Activate and the primary's second.
    void PairWithFaults(Draw& draw, const Profile& profile, QStringList& steps, QStringList& problems);
    // Keeps a copy of the device's own log now and then, for a cloud tool to put back later.
    void KeepOwnCopy(const Device& device)
    {
        const QByteArray copy = ReadFile(LogPath(device));
        if (!copy.isEmpty())
            mOwnCopies[device.name].push_back(copy);
    }
    QString PutBackOwnCopy(Device& device, Draw& draw)
    {
        std::vector<QByteArray>& copies = mOwnCopies[device.name];
        if (copies.empty())
            return QStringLiteral("no older copy of its own log to put back");
        const size_t which = static_cast<size_t>(draw.Below(static_cast<qsizetype>(copies.size())));
        QFile::remove(LogPath(device) + QStringLiteral("-journal"));
        WriteFile(LogPath(device), copies[which]);
        return QStringLiteral("an older copy of its own log put back (%1 of %2, %3 bytes)").arg(which + 1).arg(copies.size()).arg(copies[which].size());
    }
    // Shows the Synchronisation page on the device while the other device's log is held back
    // (or the whole folder is away), changes a few things meanwhile, and gives the file back.
    QString PageWhileAway(Device& device, Draw& draw, bool folderAway, QStringList& problems)
    {
        Switch(device);
        const QString held = device.syncFolder + QLatin1Char('/') + LogName(Other(device));
        const bool hold = !folderAway && QFile::exists(held);
        if (hold)
            QFile::rename(held, held + QStringLiteral(".held"));
        {
            QWidget host;
            host.resize(1070, 540);
            auto* page = new cc_Synchronisation(&host);
            page->resize(host.size());
            host.show();
        }
        if (!Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")))
            problems << device.name + QStringLiteral(": the Synchronisation page turned sync off while a file was away");
        QStringList done;
        for (int i = draw.Below(3); i > 0; --i)
            done << Write(device);
        if (hold)
            QFile::rename(held + QStringLiteral(".held"), held);
        return QStringLiteral("its Synchronisation page shown while %1 away%2")
            .arg(folderAway ? QStringLiteral("its sync folder is") : hold ? LogName(Other(device)) + QStringLiteral(" is") : QStringLiteral("nothing is"),
                 done.isEmpty() ? QString() : QStringLiteral(", then ") + done.join(QStringLiteral("; ")));
    }
    // ---- The end of a trial ----
    // What the oracle reads and the checks see, of the device in use.
    struct Final {
        std::map<QString, TableRows> tables;
        SyncIntent::Cells cells;
        QStringList digest;                        // of its synchronised tables, as published
        std::vector<SyncOracle::Change> changes;   // its log's rows, then its kept changes
        QStringList problems;
    };
    Final Finish(const Device& device);
    static SyncOracle::State StateNow();
    static std::vector<std::map<QString, QVariant>> TemplateRows();
    bool Quiesce(QStringList& steps, QStringList& problems, std::map<QString, Final>& finals);
    // Once both have come to rest: what the two computers publish beside their logs must agree,
    // the digests of their synchronised tables (each that of its store, see Finish).
    void CheckWhatBothPublish(const std::map<QString, Final>& finals, QStringList& problems)
    {
        if (finals.at(a.name).digest != finals.at(b.name).digest)
            problems << QStringLiteral("the digests of the two stores differ");
    }

    // Counts the changes the device keeps for its log: each reaches the log exactly once.
    static void CountKeptChanges()
    {
        Main().Execute(QStringLiteral("CREATE TABLE ud.SoakKeptChanges (Kept INTEGER)"));
        Main().Execute(QStringLiteral("INSERT INTO ud.SoakKeptChanges VALUES (0)"));
        Main().Execute(QStringLiteral("CREATE TRIGGER ud.SoakCountKept AFTER INSERT ON SyncPendingChanges BEGIN "
                                      "UPDATE SoakKeptChanges SET Kept = Kept + 1; END"));
    }

    std::unique_ptr<Writers> mWriters;
    Draw* mDraw = nullptr;
    QStringList* mSteps = nullptr;
    QDateTime mNow;
    bool mCourier = false;
    bool mResets = true;
    bool mStored = false;
    bool mRunningClock = false;
    bool mCrashLeaves = false;
    std::map<QString, std::vector<QByteArray>> mSent;
    std::map<QString, std::vector<QByteArray>> mOwnCopies;
    std::map<QString, RunningClock> mClocks;
    // The second oracle's record: from the pairing on, every action with what it changed and
    // the rows it recorded (by device), and the last of the other's actions each device knows.
    bool mTracking = false;
    bool mInAction = false;
    std::vector<SyncIntent::Action> mActions;
    std::set<QString> mOlderRows;   // the rows older writers' actions recorded
    SyncIntent::ActionRows mActionRows[2];
    int mSeen[2] = {0, 0};
    SyncIntent::Cells mBefore;
    QStringList mRowsBefore;
};

SyncOracle::State SyncSoak::StateNow()
{
    SyncOracle::State state;
    for (const QString& name : Module_Synchronisation::SynchronisedTables()) {
        SyncOracle::Table& table = state[name];
        QStringList quoted;
        for (const Sqlite::ColumnInfo& column : Main().TableInfo(QStringLiteral("ud.") + name)) {
            table.columns << column.name;
            table.affinities.push_back(SyncOracle::AffinityOf(column.declaredType));
            if (column.primaryKey && name != QLatin1String("UserDataLO") && name != QLatin1String("UserDataSAQ")
                && name != QLatin1String("UserDataMCQ") && name != QLatin1String("UserDataConcept"))
                table.ownKey = column.name;
            quoted << QStringLiteral("quote(") + column.name + QLatin1Char(')');
        }
        for (const QVariantList& row : Rows(QStringLiteral("SELECT rowid, ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ud.") + name)) {
            std::map<QString, SyncOracle::Quoted> cells;
            cells[QStringLiteral("rowid")] = row.at(0).toString();
            for (qsizetype i = 0; i < table.columns.size(); ++i)
                cells[table.columns[i]] = row.at(i + 1).toString();
            table.rows.push_back(cells);
        }
    }
    return state;
}

std::vector<std::map<QString, QVariant>> SyncSoak::TemplateRows()
{
    std::vector<std::map<QString, QVariant>> rows;
    const auto records = Main().Select(QStringLiteral("SELECT * FROM main.Event1 ORDER BY Event1_ID"));
    for (const QVariantList& fields : records->Rows()) {
        std::map<QString, QVariant> row;
        for (qsizetype i = 0; i < records->Columns().size(); ++i)
            row[records->Columns()[i]] = fields.at(i);
        rows.push_back(row);
    }
    return rows;
}

SyncSoak::Final SyncSoak::Finish(const Device& device)
{
    Final final;
    final.tables = Synchronised();
    final.cells = CellsNow();
    // The digest it published beside its log after its last replay is that of its store.
    final.digest = Module_Synchronisation::SynchronisedTablesDigest();
    QFile published(device.syncFolder + QStringLiteral("/Tarnwick_Digest-") + device.name + QStringLiteral(".json"));
    QStringList publishedDigest;
    if (published.open(QIODevice::ReadOnly)) {
        const QJsonObject tables = QJsonDocument::fromJson(published.readAll()).object().value(QStringLiteral("tables")).toObject();
        for (auto table = tables.begin(); table != tables.end(); ++table)
            publishedDigest << table.key() + QLatin1Char(' ') + table.value().toString();
    }
    if (publishedDigest != final.digest)
        final.problems << device.name + QStringLiteral(": the digest it published is not that of its store");
    const QString check = Main().Select(QStringLiteral("PRAGMA ud.integrity_check"))->Field(0).toString();
    if (check != QLatin1String("ok"))
        final.problems << device.name + QStringLiteral(": integrity check: ") + check;
    for (const char* table : {"UserDataTasks", "UserDataEvent1", "UserDataEvent2"})
        for (const QVariantList& row : Rows(QStringLiteral("SELECT UUID, count(*) FROM ud.%1 GROUP BY UUID HAVING count(*) > 1").arg(QLatin1String(table))))
            final.problems << device.name + QStringLiteral(": %1 rows of %2 with the UUID %3").arg(row.at(1).toString(), QLatin1String(table), row.at(0).toString());
    const auto read = [&](Sqlite::Connection& connection, const QString& sql, const QString& origin) {
        for (const QVariantList& row : RowsOf(connection, sql))
            final.changes.push_back({row.at(1).toString(), row.at(2).toString(), row.at(3).toString(), row.at(4).toString(), row.at(5),
                                     row.at(6).toString(), row.at(7), row.at(8).toString(), origin + QLatin1Char(' ') + row.at(0).toString(),
                                     mOlderRows.count(row.at(9).toString()) > 0});
    };
    const QString columns = QStringLiteral("Timestamp, StatementType, TableName, ColumnName, ColumnValue, PKName, PKValue, SQLStatement, ") + RowText();
    auto log = Sqlite::Connection::Open(LogPath(device), QByteArray(), false, true);
    read(*log, QStringLiteral("SELECT ChangeLog_ID, ") + columns + QStringLiteral(" FROM ChangeLog ORDER BY ChangeLog_ID"), device.name + QStringLiteral(" log"));
    const size_t logged = final.changes.size();
    read(Main(), QStringLiteral("SELECT Pending_ID, ") + columns + QStringLiteral(" FROM ud.SyncPendingChanges ORDER BY Pending_ID"),
         device.name + QStringLiteral(" kept"));
    const size_t kept = final.changes.size() - logged;
    if (kept > 0)
        final.problems << device.name + QStringLiteral(": %1 change(s) still kept for the log").arg(kept);
    // The append leaves out a kept change the log already ends with (it was appended before a
    // crash), so one that repeats the change before it at the same time reaches the log once.
    const qint64 counted = Count(QStringLiteral("SELECT Kept FROM ud.SoakKeptChanges"));
    if (static_cast<qint64>(final.changes.size()) > counted)
        final.problems << device.name + QStringLiteral(": %1 change(s) kept in all, but %2 in its log and %3 still kept").arg(counted).arg(logged).arg(kept);
    return final;
}

void SyncSoak::PairWithFaults(Draw& draw, const Profile& profile, QStringList& steps, QStringList& problems)
{
    Device& primary = a.role == QLatin1String("PrimaryDevice") ? a : b;
    Device& secondary = &primary == &a ? b : a;
    // Each Activate is followed by a crash or a kill as often as by a quit.
    const auto leave = [&](Device& device) {
        if (profile.crashes && draw.Chance(50)) {
            Die();
            steps << Step(device, QStringLiteral("crashed after its Activate"));
        } else {
            Quit();
        }
    };
    const auto synced = [] { return Module_Preferences::Store().Boolean(QStringLiteral("Sync_Activated")); };
    Switch(primary);
    cc_Synchronisation(nullptr).ActivateSync();
    steps << Step(primary, QStringLiteral("Activate"));
    leave(primary);
    Switch(secondary);
    // The cloud service brings the primary's file over.
    Carry(primary, secondary);
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    cc_Synchronisation(nullptr).ActivateSync();
    if (!synced()) {
        problems << secondary.name + QStringLiteral(": its Activate left sync off: ") + dialogs->messageBoxes.join(QLatin1Char('|'));
        return;
    }
    steps << Step(secondary, QStringLiteral("Activate, Continue"));
    const auto imported = Synchronised();
    CountKeptChanges();
    // From here on every action counts for the second oracle; the secondary is used for a
    // while before the primary completes the pairing.
    StartTracking();
    for (int i = draw.Below(4); i > 0; --i)
        steps << Step(secondary, draw.Chance(20) ? (ReplayNoted() ? QStringLiteral("replay") : QStringLiteral("replay failed")) : Write(secondary));
    leave(secondary);
    Switch(primary);
    Carry(secondary, primary);
    cc_Synchronisation(nullptr).ActivateSync();
    if (!synced()) {
        problems << primary.name + QStringLiteral(": its second Activate left sync off");
        return;
    }
    steps << Step(primary, QStringLiteral("Activate again"));
    if (Synchronised() != imported)
        problems << QStringLiteral("the pairing left the two devices different");
    if (profile.crashes && draw.Chance(30)) {
        Die();
        steps << Step(primary, QStringLiteral("crashed after its Activate"));
        Switch(primary);
    }
}

bool SyncSoak::Quiesce(QStringList& steps, QStringList& problems, std::map<QString, Final>& finals)
{
    // Round after round each device starts, appends what it kept and replays the other's
    // whole log (and reads the other's digest), until a round changes nothing, digests
    // included; what the last round found is final.
    std::map<QString, QStringList> last;
    for (int round = 0; round < 12; ++round) {
        bool same = true;
        for (Device* device : {&a, &b}) {
            if (mCourier) {
                QFile::remove(Arrived(Other(*device)));
                if (!QFile::copy(LogPath(Other(*device)), Arrived(Other(*device))))
                    problems << QStringLiteral("the courier could not carry ") + LogName(Other(*device));
                CarryDigest(Other(*device));
            }
            Quit();
            Switch(*device);
            Module_Synchronisation::AppendPendingChanges();
            if (!ReplayNoted())
                problems << device->name + QStringLiteral(": a replay failed while quiescing");
            if (!Module_Synchronisation::LastSkippedRows().isEmpty())
                problems << device->name + QStringLiteral(" skipped while quiescing: ") + Module_Synchronisation::LastSkippedRows().join(QStringLiteral("; "));
            Final& final = finals[device->name] = Finish(*device);
            QStringList now{QString::number(final.changes.size())};
            for (const auto& [table, rows] : final.tables)
                now << table << rows;
            for (const Device* of : {&a, &b})
                now << QString::fromLatin1(ReadFile(DigestPath(*device, *of)).toBase64());
            same = same && last[device->name] == now;
            last[device->name] = now;
        }
        if (same) {
            steps << QStringLiteral("quiet after %1 round(s)").arg(round + 1);
            for (const auto& [name, final] : finals)
                problems << final.problems;
            return true;
        }
    }
    problems << QStringLiteral("the two devices never came to rest");
    return false;
}

Outcome SyncSoak::RunTrial(quint32 seed, const Profile& profile, QStringList& steps)
{
    Outcome outcome;
    QStringList& problems = outcome.problems;
    Draw draw{QRandomGenerator(seed)};
    mWriters = std::make_unique<Writers>(draw, *dialogs, profile.resets, profile.stored);
    mWriters->OnReplay([this] { NoteReplay(); });
    mResets = profile.resets;
    mStored = profile.stored;
    mDraw = &draw;
    mSteps = &steps;
    mCrashLeaves = false;
    mTracking = false;
    mSent.clear();
    mOwnCopies.clear();
    mClocks.clear();
    dialogs->messageBoxes.clear();

    // Two devices, in one shared folder or each in its own with a courier between them.
    const QString root = HomePath() + QStringLiteral("/trial-%1").arg(seed);
    mCourier = draw.Chance(60) && profile.courier;
    sharedFolder = root + QStringLiteral("/cloud");
    const bool aPrimary = draw.Chance(50);
    // Names whose order differs with and without regard to case, now and then.
    static const std::pair<const char*, const char*> names[] = {{"Office", "Home"}, {"Office", "home"}, {"laptop", "Desktop"}, {"Desktop", "laptop"}};
    const auto& [aName, bName] = names[draw.Below(4)];
    for (Device* device : {&a, &b}) {
        *device = Device();
        device->name = QLatin1String(device == &a ? aName : bName);
        device->role = (device == &a) == aPrimary ? QStringLiteral("PrimaryDevice") : QStringLiteral("SecondaryDevice");
        device->home = root + QLatin1Char('/') + device->name;
        device->syncFolder = mCourier ? root + QStringLiteral("/cloud-") + device->name : sharedFolder;
        for (const char* folder : {"/appdata", "/tmp", "/Documents"})
            QDir().mkpath(device->home + QLatin1String(folder));
        QDir().mkpath(device->syncFolder);
        device->clockOffsetSeconds = draw.Chance(50) || !profile.skew ? 0 : draw.Between(-3600, 3600);
    }
    mRunningClock = profile.skew && draw.Chance(30);
    mNow = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(draw.Below(36000));
    Advance(0);
    // The steps after the pairing; one device may run the version before the change clock
    // (and the writer's mark) until it is upgraded part-way through them.
    const int count = draw.Between(10, 40);
    Device* older = profile.older && draw.Chance(30) ? (draw.Chance(50) ? &a : &b) : nullptr;
    const int upgradeAt = older ? draw.Between(count / 4, count * 3 / 4) : -1;
    if (older)
        older->olderWriter = true;
    steps << QStringLiteral("%1 (clock %2 s) primary, %3 (clock %4 s) secondary; %5")
                 .arg(aPrimary ? a.name : b.name)
                 .arg(aPrimary ? a.clockOffsetSeconds : b.clockOffsetSeconds)
                 .arg(aPrimary ? b.name : a.name)
                 .arg(aPrimary ? b.clockOffsetSeconds : a.clockOffsetSeconds)
                 .arg(mCourier ? QStringLiteral("a folder each, carried by a courier") : QStringLiteral("one shared folder"))
             + (mRunningClock ? QStringLiteral("; clocks run during actions") : QString())
             + (older ? QStringLiteral("; %1 runs the version before the change clock until step %2").arg(older->name).arg(upgradeAt + 1) : QString());

    // Each device is used alone for a while first; the pairing gives the secondary the
    // primary's data.
    for (Device* device : {&a, &b})
        for (int i = draw.Below(5); i > 0 && !HasFatalFailure(); --i) {
            Switch(*device);
            steps << Step(*device, QStringLiteral("before pairing: ") + mWriters->RunOne());
        }
    Quit();
    PairWithFaults(draw, profile, steps, problems);
    if (HasFatalFailure() || !problems.isEmpty()) {
        problems << QStringLiteral("the pairing failed");
        return outcome;
    }
    // The state at the pairing, from the primary, which the pairing leaves in use.
    const SyncOracle::State paired = StateNow();
    const auto templateRows = TemplateRows();
    steps << QStringLiteral("paired with %1 topics, %2 events, %3 tasks")
                 .arg(paired.at(QStringLiteral("UserDataEvent1")).rows.size())
                 .arg(paired.at(QStringLiteral("UserDataEvent2")).rows.size())
                 .arg(paired.at(QStringLiteral("UserDataTasks")).rows.size());
    CountKeptChanges();
    mCrashLeaves = profile.crashes && draw.Chance(40);

    Device* on = draw.Chance(50) ? &a : &b;
    QStringList away;   // sync folders moved away
    QStringList full;   // devices whose log refuses rows
    for (int step = 0; step < count && !HasFatalFailure(); ++step) {
        if (step == upgradeAt) {
            older->olderWriter = false;
            if (current == older)
                Quit();
            steps << Step(*older, QStringLiteral("upgraded to this version"));
        }
        const int pause = draw.Below(100);
        Advance(pause < 50 ? (profile.ties ? 0 : 1) : pause < 80 ? 1 : pause < 95 ? draw.Between(2, 30) : draw.Between(60, 3600));
        if (draw.Chance(30))
            on = on == &a ? &b : &a;
        Device& device = *on;
        const int kind = draw.Below(100);
        const bool skipped = (kind >= 73 && kind < 77 && !profile.kills) || (kind >= 77 && kind < 86 && (!mCourier || !away.isEmpty()))
                             || (kind >= 86 && kind < 90 && (!profile.skew || device.olderWriter))
                             || (kind >= 90 && kind < 93 && (!profile.putback || away.contains(device.syncFolder)))
                             || (kind >= 93 && kind < 96 && !profile.page) || (kind >= 96 && !profile.away);
        if (kind < 52 || skipped) {
            steps << Step(device, Write(device));
        } else if (kind < 64) {
            Switch(device);
            mWriters->ClosePage();
            const bool replayed = ReplayNoted();
            QString what = replayed ? QStringLiteral("replay") : QStringLiteral("replay failed");
            if (!Module_Synchronisation::LastSkippedRows().isEmpty())
                what += QStringLiteral(", skipped ") + Module_Synchronisation::LastSkippedRows().join(QStringLiteral("; "));
            steps << Step(device, what);
        } else if (kind < 68) {
            Switch(device);
            Quit();
            steps << Step(device, QStringLiteral("quit"));
        } else if (kind < 73) {
            Switch(device);
            Die();
            steps << Step(device, QStringLiteral("crashed"));
        } else if (kind < 77) {
            // What the child did, as one action of the device's.
            Switch(device);
            BeginAction();
            const QString what = Killed(device, draw, problems);
            Switch(device);
            EndAction(device, what);
            steps << Step(device, what);
        } else if (kind < 86) {
            steps << Step(device, Courier(device, draw));
        } else if (kind < 90) {
            const qint64 before = device.clockOffsetSeconds;
            device.clockOffsetSeconds = draw.Chance(60) ? std::max<qint64>(-3600, before - draw.Between(1, 3600)) : draw.Between(-3600, 3600);
            Advance(0);
            steps << Step(device, QStringLiteral("clock from %1 s to %2 s").arg(before).arg(device.clockOffsetSeconds));
        } else if (kind < 93) {
            steps << Step(device, PutBackOwnCopy(device, draw));
        } else if (kind < 96) {
            steps << Step(device, PageWhileAway(device, draw, away.contains(device.syncFolder), problems));
        } else if (!draw.Chance(50) && !away.contains(device.syncFolder)) {
            // Its log refuses rows for a while, as on a full disk; it can still be read.
            auto log = Sqlite::Connection::Open(LogPath(device), QByteArray());
            if (full.removeAll(device.name) > 0) {
                log->Execute(QStringLiteral("DROP TRIGGER IF EXISTS SoakFull"));
                steps << Step(device, QStringLiteral("its log takes rows again"));
            } else {
                log->Execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS SoakFull BEFORE INSERT ON ChangeLog BEGIN SELECT RAISE(ABORT, 'full'); END"));
                full << device.name;
                steps << Step(device, QStringLiteral("its log refuses rows"));
            }
        } else {
            const QString folder = device.syncFolder;
            if (away.contains(folder)) {
                QDir().rename(folder + QStringLiteral("-away"), folder);
                away.removeAll(folder);
                steps << Step(device, QStringLiteral("its sync folder is back"));
            } else {
                QDir().rename(folder, folder + QStringLiteral("-away"));
                away << folder;
                steps << Step(device, QStringLiteral("its sync folder is away"));
            }
        }
        // Now and then the cloud tool keeps a copy of a device's own log as it stands.
        if (profile.putback && current && !away.contains(current->syncFolder) && !full.contains(current->name) && draw.Chance(25))
            KeepOwnCopy(*current);
    }
    for (const QString& folder : away)
        QDir().rename(folder + QStringLiteral("-away"), folder);
    if (older && older->olderWriter) {
        older->olderWriter = false;
        if (current == older)
            Quit();
        steps << Step(*older, QStringLiteral("upgraded to this version"));
    }
    // An older copy put back may hold the trigger, or lack it, whatever the step said.
    for (Device* device : {&a, &b})
        if (QFile::exists(LogPath(*device)))
            Sqlite::Connection::Open(LogPath(*device), QByteArray())->Execute(QStringLiteral("DROP TRIGGER IF EXISTS SoakFull"));
    if (HasFatalFailure()) {
        problems << QStringLiteral("a step failed");
        return outcome;
    }

    std::map<QString, Final> finals;
    if (!Quiesce(steps, problems, finals))
        return outcome;
    Quit();
    outcome.equal = finals[a.name].tables == finals[b.name].tables;
    CheckWhatBothPublish(finals, problems);

    // The oracle: the pairing's state, then every change in the merge order, as each device's
    // order of events stamps it.
    const bool aWinsTies = a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    auto winner = finals[aWinsTies ? a.name : b.name].changes;
    auto loser = finals[aWinsTies ? b.name : a.name].changes;
    SyncOracle::OrderByWhatEachHadSeen(winner, loser);
    SyncOracle::State model = paired;
    for (const SyncOracle::Change& change : SyncOracle::MergeOrder(winner, loser)) {
        QString problem;
        if (!SyncOracle::Apply(model, change, templateRows, problem))
            problems << QStringLiteral("the oracle cannot read ") + change.origin + QStringLiteral(": ") + problem;
    }
    const auto expected = SyncOracle::Rendered(model);
    if (!qEnvironmentVariableIsEmpty("TARNWICK_SOAK_VERBOSE"))
        for (const SyncOracle::Change& change : SyncOracle::MergeOrder(winner, loser))
            steps << QStringLiteral("merged: %1 %2 %3 %4.%5 = %6 where %7 = %8 %9")
                         .arg(change.origin, change.stamp, change.statementType, change.table, change.column,
                              SyncOracle::Quote(change.value), change.keyColumn, SyncOracle::Quote(change.key), change.sql);
    bool asOracle = true;
    for (Device* device : {&a, &b}) {
        const auto& tables = finals[device->name].tables;
        for (const auto& [table, rows] : expected) {
            const QStringList& stored = tables.count(table) ? tables.at(table) : QStringList();
            if (stored == rows)
                continue;
            asOracle = false;
            QStringList lines;
            for (const QString& row : stored)
                if (!rows.contains(row) && lines.size() < 6)
                    lines << QStringLiteral("    stored, not expected: ") + row;
            for (const QString& row : rows)
                if (!stored.contains(row) && lines.size() < 12)
                    lines << QStringLiteral("    expected, not stored: ") + row;
            problems << device->name + QStringLiteral(" differs from the oracle in ") + table + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
        }
    }
    outcome.asOracle = asOracle && problems.isEmpty();

    // The second oracle: what the user's actions intended, as each computer knew of the other's.
    outcome.asIntended = true;
    for (Device* device : {&a, &b}) {
        const QStringList unexplained = SyncIntent::Check(mActions, finals[device->name].cells);
        if (unexplained.isEmpty())
            continue;
        outcome.asIntended = false;
        problems << device->name + QStringLiteral(" holds what no action intended:\n    ") + unexplained.join(QStringLiteral("\n    "));
    }
    if (!outcome.asIntended || !qEnvironmentVariableIsEmpty("TARNWICK_SOAK_VERBOSE"))
        for (const SyncIntent::Action& action : mActions) {
            QStringList cells;
            for (const auto& [key, value] : action.cells)
                if (cells.size() < 6)
                    cells << key + QLatin1Char('=') + value;
            for (const SyncIntent::Sweep& sweep : action.sweeps)
                cells.prepend((sweep.row.isEmpty() ? QStringLiteral("all of ") + sweep.table : sweep.table + QLatin1Char(' ') + sweep.row)
                              + (sweep.column.isEmpty() ? QStringLiteral(" gone") : QLatin1Char('.') + sweep.column + QLatin1Char('=') + sweep.value));
            steps << QStringLiteral("action %1 (knew %2 of the other's%3): %4%5")
                         .arg(action.what)
                         .arg(action.seenOfOther)
                         .arg(action.olderWriter ? QStringLiteral(", older writer") : QString())
                         .arg(cells.join(QStringLiteral(", ")))
                         .arg(action.cells.size() > 6 ? QStringLiteral(", ... (%1 cells)").arg(action.cells.size()) : QString());
        }
    QDir(root).removeRecursively();
    return outcome;
}

// The failures recorded so far in the running test.
int Failures()
{
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result.total_part_count(); ++i)
        failures += result.GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

SyncSoak::Counts SyncSoak::RunTrials(quint32 seed, const Profile& profile, qint64 trials, qint64 shard, qint64 shards)
{
    Counts counts;
    for (qint64 trial = shard; trial < trials; trial += shards) {
        const quint32 trialSeed = TrialSeed(seed, trial);
        QStringList steps;
        const int failuresBefore = Failures();
        Outcome outcome = RunTrial(trialSeed, profile, steps);
        // A check of the program or the harness that failed during the trial (reported above
        // it) fails the trial as well.
        if (Failures() > failuresBefore) {
            outcome.asOracle = false;
            outcome.problems << QStringLiteral("%1 failed check(s) during the trial, reported above").arg(Failures() - failuresBefore);
        }
        ++counts.trials;
        counts.equal += outcome.equal ? 1 : 0;
        counts.asOracle += outcome.asOracle ? 1 : 0;
        counts.asIntended += outcome.asIntended ? 1 : 0;
        if (outcome.equal && outcome.asOracle && outcome.asIntended)
            continue;
        QString report = QStringLiteral("sync soak: trial %1 (seed %2) failed%3%4%5\n")
                             .arg(trial)
                             .arg(trialSeed)
                             .arg(outcome.equal ? QString() : QStringLiteral(", the stores differ"),
                                  outcome.asOracle ? QString() : QStringLiteral(", not as the oracle"),
                                  outcome.asIntended ? QString() : QStringLiteral(", not as intended"));
        for (const QString& problem : outcome.problems)
            report += QStringLiteral("  ") + problem + QLatin1Char('\n');
        report += QStringLiteral("  steps:\n");
        for (qsizetype i = 0; i < steps.size(); ++i)
            report += QStringLiteral("    %1. ").arg(i + 1) + steps[i] + QLatin1Char('\n');
        const QString without = profile.Without();
        report += QStringLiteral("  run it alone: %1./dev.sh soak 1 %2\n")
                      .arg(without.isEmpty() ? QString() : QStringLiteral("TARNWICK_SOAK_WITHOUT=") + without + QLatin1Char(' '))
                      .arg(trialSeed);
        std::fputs(qUtf8Printable(report), stdout);
        std::fflush(stdout);
        ADD_FAILURE() << "trial seed " << trialSeed;
        // A broken trial leaves nothing behind for the next one.
        Leave();
    }
    return counts;
}

QString Summary(const SyncSoak::Counts& counts, quint32 seed)
{
    return QStringLiteral("sync soak: %1 trials, %2 equal, %3 as the oracle, %4 as intended, seed %5")
        .arg(counts.trials)
        .arg(counts.equal)
        .arg(counts.asOracle)
        .arg(counts.asIntended)
        .arg(seed);
}

// `./dev.sh soak` runs this in one process per core, each taking every n-th trial.
TEST_F(SyncSoak, Trials)
{
    if (qEnvironmentVariableIsEmpty("TARNWICK_SOAK_SEED"))
        GTEST_SKIP() << "run by ./dev.sh soak N [SEED]";
    const quint32 seed = qEnvironmentVariable("TARNWICK_SOAK_SEED").toUInt();
    const qint64 trials = qEnvironmentVariableIsEmpty("TARNWICK_SOAK_TRIALS") ? 1 : qEnvironmentVariable("TARNWICK_SOAK_TRIALS").toLongLong();
    const qint64 shards = std::max<qint64>(1, qEnvironmentVariable("TARNWICK_SOAK_SHARDS").toLongLong());
    const qint64 shard = qEnvironmentVariable("TARNWICK_SOAK_SHARD").toLongLong();
    const Counts counts = RunTrials(seed, Profile::FromEnvironment(), trials, shard, shards);
    if (!qEnvironmentVariableIsEmpty("TARNWICK_SOAK_REPORT"))
        WriteFile(qEnvironmentVariable("TARNWICK_SOAK_REPORT"),
                  QStringLiteral("%1 %2 %3 %4\n").arg(counts.trials).arg(counts.equal).arg(counts.asOracle).arg(counts.asIntended).toUtf8());
    std::printf("%s\n", qUtf8Printable(Summary(counts, seed)));
}

// The suite's slice: its shards run side by side as `./dev.sh soak` runs them, a few at most.
TEST_F(SyncSoak, AFixedSliceOfTrialsEndsEqualAsTheOracleSaysAndAsIntended)
{
    constexpr quint32 Seed = 20261201;
    constexpr qint64 Trials = 50;
    const Profile profile;
    const int shards = std::clamp(QThread::idealThreadCount() / 2, 2, 5);
    std::vector<std::unique_ptr<QProcess>> children;
    for (int shard = 0; shard < shards; ++shard) {
        auto& child = children.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARNWICK_SOAK_SEED"), QString::number(Seed));
        environment.insert(QStringLiteral("TARNWICK_SOAK_TRIALS"), QString::number(Trials));
        environment.insert(QStringLiteral("TARNWICK_SOAK_SHARD"), QString::number(shard));
        environment.insert(QStringLiteral("TARNWICK_SOAK_SHARDS"), QString::number(shards));
        environment.insert(QStringLiteral("TARNWICK_SOAK_WITHOUT"), profile.Without());
        environment.insert(QStringLiteral("TARNWICK_SOAK_REPORT"), HomePath() + QStringLiteral("/shard-%1.counts").arg(shard));
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SyncSoak.Trials")});
    }
    Counts counts;
    for (int shard = 0; shard < shards; ++shard) {
        QProcess& child = *children[static_cast<size_t>(shard)];
        EXPECT_TRUE(child.waitForFinished(600000)) << "shard " << shard;
        const QByteArray output = child.readAllStandardOutput();
        const QList<QByteArray> shardCounts = ReadFile(HomePath() + QStringLiteral("/shard-%1.counts").arg(shard)).trimmed().split(' ');
        if (shardCounts.size() == 4) {
            counts.trials += shardCounts[0].toLongLong();
            counts.equal += shardCounts[1].toLongLong();
            counts.asOracle += shardCounts[2].toLongLong();
            counts.asIntended += shardCounts[3].toLongLong();
        }
        EXPECT_EQ(child.exitCode(), 0) << "shard " << shard;
        if (child.exitCode() != 0 || shardCounts.size() != 4)
            std::fputs(output.constData(), stdout);
    }
    std::printf("%s\n", qUtf8Printable(Summary(counts, Seed)));
    EXPECT_EQ(counts.trials, Trials);
    EXPECT_EQ(counts.equal, Trials);
    EXPECT_EQ(counts.asOracle, Trials);
    EXPECT_EQ(counts.asIntended, Trials);
}

} // namespace SyncSoak
