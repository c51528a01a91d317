// Divergence noticed: each computer publishes a digest of the synchronised tables beside its log,
// with the log positions it reflects; once each has read the other that far and the digests
// differ, what the logs can decide is put right on its own and the rest is the user's choice.
// A digest file that is damaged, torn or made up changes nothing.

#include "sync/SyncTestSupport.h"

#include "bridge/Module_Web_Bridge.h"
#include "dashboard/Module_Tasks.h"
#include "navigation/Module_Navigation.h"
#include "studyplan/ui/cc_StudyPlan.h"
#include "platform/Dialogs.h"

#include <QMessageBox>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace SyncTest;

class DigestTest : public Fixture {
protected:
    static qint64 LO(int offset) { return Count(QStringLiteral("SELECT LO_ID FROM ud.UserDataLO ORDER BY LO_ID LIMIT 1 OFFSET ?"), {offset}); }
    static void Tick(qint64 lo, bool on)
    {
        Module_Web::ParseHTMLViewerOutput(QStringLiteral(R"({"type":"checkbox","id":"LO-%1","completed":"%2"})")
                                              .arg(lo)
                                              .arg(on ? QStringLiteral("t") : QStringLiteral("f")));
    }
    static QVariant LOTick(qint64 id) { return Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {id}); }
    // A change made in the store outside the log, as another program or a damaged copy might.
    static void ChangeOutsideTheLog(const QString& sql, const QVariantList& values = {}) { Main().Execute(sql, values); }

    QString DigestPath(const Device& device) const { return sharedFolder + QStringLiteral("/Tarnwick_Digest-") + device.name + QStringLiteral(".json"); }
    QJsonObject DigestOf(const Device& device) const
    {
        QFile file(DigestPath(device));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Writes a digest file with a checksum that holds, as a forger who knows the format would.
    void WriteSealed(const Device& device, QJsonObject body)
    {
        body.remove(QStringLiteral("check"));
        const QByteArray check = QCryptographicHash::hash(QJsonDocument(body).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256).toHex();
        body.insert(QStringLiteral("check"), QString::fromLatin1(check));
        WriteRaw(device, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    void WriteRaw(const Device& device, const QByteArray& bytes)
    {
        QFile file(DigestPath(device));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Page displays on each computer in turn, as a user going back and forth, until neither
    // changes its digest any more.
    void GoBackAndForth(int rounds = 4)
    {
        for (int round = 0; round < rounds; ++round)
            for (Device* device : {&a, &b}) {
                Use(*device);
                ASSERT_TRUE(Replay()) << *device;
            }
    }
    // Pairs the two and forgets the pairing's own confirmation.
    void PairAndForget()
    {
        Pair();
        dialogs->messageDialogs.clear();
    }
    std::map<QString, TableRows> SynchronisedOf(Device& device)
    {
        Use(device);
        return Synchronised();
    }
    QStringList Asked() const
    {
        QStringList texts;
        for (const MessageDialogSpec& spec : dialogs->messageDialogs)
            texts << spec.message + QLatin1Char('|') + spec.explanation + QLatin1Char('|') + spec.actionCaption + QLatin1Char('|')
                         + spec.alternateCaption + QLatin1Char('|') + spec.cancelCaption;
        return texts;
    }
    // With TARNWICK_SCREENSHOTS set to a folder, the texts shown are kept there as pictures.
    static void Shoot(QWidget& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        window.show();
        QApplication::processEvents();
        window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    QStringList PutRight() const { return dialogs->messageBoxes.filter(QStringLiteral("no longer held the same progress")); }
};

TEST_F(DigestTest, AHandMadeDivergenceIsFoundAndBothComeToOneState)
{
    PairAndForget();
    Use(a);
    Tick(LO(0), true);
    Tick(LO(1), true);
    const auto task = Module_Tasks::AddTask(45000);
    ASSERT_TRUE(task);
    const auto dated = Module_Tasks::AddTask(45010);
    ASSERT_TRUE(dated);
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        page.btn_AddEvent1_Pressed();
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    const QString topic = Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 WHERE StudyTopic = 'NewTopic'")).toString();
    ASSERT_FALSE(topic.isEmpty());
    GoBackAndForth(2);
    // Alike: both digests name the same tables, and neither carries rows.
    EXPECT_EQ(DigestOf(a).value(QStringLiteral("tables")), DigestOf(b).value(QStringLiteral("tables")));
    EXPECT_FALSE(DigestOf(a).contains(QStringLiteral("snapshot")));
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(PutRight().isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();

    // Home's store is changed outside the log: a tick the logs know of is undone there, a task
    // and a topic the logs added are gone, another task's day is not the one it was added with,
    // and a tick no log ever made appears.
    Use(b);
    ChangeOutsideTheLog(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 0 WHERE LO_ID = ?"), {LO(0)});
    ChangeOutsideTheLog(QStringLiteral("DELETE FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid});
    ChangeOutsideTheLog(QStringLiteral("UPDATE ud.UserDataTasks SET DueDate_ID = 45999 WHERE UUID = ?"), {dated->uuid});
    ChangeOutsideTheLog(QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE UUID = ?"), {topic});
    ChangeOutsideTheLog(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = ?"), {LO(5)});
    Leave();
    const auto office = SynchronisedOf(a);
    ASSERT_NE(SynchronisedOf(b), office);

    // Office is asked only about the tick no log tells of, and keeps its own progress there.
    dialogs->dialogAnswers.push_back(DialogButton::Action);
    GoBackAndForth();
    EXPECT_EQ(Asked(), QStringList{QStringLiteral("This computer and Home no longer hold the same progress|The change logs cannot tell which "
                                                  "computer's change is the later one for 1 learning objective. Choose the computer whose "
                                                  "progress both should keep for these; the other computer's is replaced.|Keep This "
                                                  "Computer's|Keep Home's|Not Now")});
    // Home puts right what the logs decide on its own and says so.
    EXPECT_EQ(PutRight(), QStringList{QStringLiteral("This computer and Office no longer held the same progress. From the change logs, 1 learning "
                                                     "objective, 1 study topic and 2 tasks on this computer were put right, each to its latest "
                                                     "change.")});
    Shoot(*Platform::MakeMessageDialog(dialogs->messageDialogs.front()), QStringLiteral("sync-digests-differ-ask"));
    if (!PutRight().isEmpty())
        Shoot(*Platform::MakeMessageBox(PutRight().front()), QStringLiteral("sync-digests-differ-put-right"));
    const auto home = SynchronisedOf(b);
    EXPECT_EQ(home, SynchronisedOf(a));
    EXPECT_EQ(home, office);
    Use(b);
    EXPECT_EQ(LOTick(LO(0)), QVariant(1));
    EXPECT_TRUE(LOTick(LO(5)).isNull());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataTasks WHERE UUID = ?"), {task->uuid}), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT DueDate_ID FROM ud.UserDataTasks WHERE UUID = ?"), {dated->uuid}), 45010);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ud.UserDataEvent1 WHERE UUID = ?"), {topic}), 1);
    EXPECT_EQ(DigestOf(a).value(QStringLiteral("tables")), DigestOf(b).value(QStringLiteral("tables")));
}

TEST_F(DigestTest, ATopicOfTheResetPlanPutBackKeepsItsCategoryAndHours)
{
    PairAndForget();
    Use(a);
    {
        cc_StudyPlan page;
        Module_Navigation::mSelectedPrimaryLayout = &page;
        page.ResetStudyPlan();
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
    }
    GoBackAndForth(2);
    Use(b);
    const QString topic = Value(QStringLiteral("SELECT UUID FROM ud.UserDataEvent1 WHERE Category <> '5' AND HoursRequired IS NOT NULL "
                                               "ORDER BY Event1_ID LIMIT 1")).toString();
    ASSERT_FALSE(topic.isEmpty());
    ChangeOutsideTheLog(QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE UUID = ?"), {topic});
    Leave();
    GoBackAndForth();
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_EQ(PutRight().size(), 1);
    EXPECT_EQ(SynchronisedOf(b), SynchronisedOf(a));
}

TEST_F(DigestTest, TheUserMayKeepTheOtherComputersProgressOrDecideLater)
{
    PairAndForget();
    GoBackAndForth(1);
    Use(a);
    ChangeOutsideTheLog(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID IN (?, ?)"), {LO(2), LO(3)});
    ChangeOutsideTheLog(QStringLiteral("UPDATE ud.UserDataGlobal SET StudyPlanTotalHours = 321 WHERE rowid = 1"));
    Leave();
    const auto home = SynchronisedOf(b);
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // Home finds the difference first; "Not Now" leaves both as they are, and Home does not ask
    // again until its next start.
    dialogs->dialogAnswers.push_back(DialogButton::Cancel);
    Use(b);
    ASSERT_TRUE(Replay());
    ASSERT_TRUE(Replay());
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs.back().alternateCaption, QStringLiteral("Keep Office's"));
    EXPECT_EQ(dialogs->messageDialogs.back().explanation,
              QStringLiteral("The change logs cannot tell which computer's change is the later one for 2 learning objectives and 1 exam "
                             "date and study-plan setting. Choose the computer whose progress both should keep for these; the other computer's "
                             "is replaced."));
    EXPECT_EQ(Synchronised(), home);
    // Office asks in turn, and Home's progress is kept on both.
    dialogs->dialogAnswers.push_back(DialogButton::Alternate);
    Use(a);
    ASSERT_TRUE(Replay());
    ASSERT_EQ(dialogs->messageDialogs.size(), 2u);
    EXPECT_EQ(Synchronised(), home);
    GoBackAndForth();
    EXPECT_EQ(dialogs->messageDialogs.size(), 2u);
    EXPECT_EQ(SynchronisedOf(a), home);
    EXPECT_EQ(SynchronisedOf(b), home);
}

TEST_F(DigestTest, ADamagedTornOrMadeUpDigestChangesNothing)
{
    PairAndForget();
    GoBackAndForth(1);
    Use(b);
    const qint64 lo = LO(4);
    const qint64 other = LO(6);
    ChangeOutsideTheLog(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = ?"), {lo});
    Leave();
    // Home's genuine digest, with its rows, once Office's has named the same positions.
    GoBackAndForth(1);
    Use(b);
    ASSERT_TRUE(Replay());
    Leave();
    const QJsonObject genuine = DigestOf(b);
    ASSERT_TRUE(genuine.contains(QStringLiteral("snapshot"))) << QJsonDocument(genuine).toJson().toStdString();
    QFile file(DigestPath(b));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    dialogs->messageDialogs.clear();
    const auto office = SynchronisedOf(a);
    Leave();

    const auto with = [&genuine](const std::function<void(QJsonObject&)>& change) {
        QJsonObject body = genuine;
        change(body);
        return body;
    };
    const QJsonArray hostileRow{QStringLiteral("i%1").arg(lo), QStringLiteral("i7")};
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"damaged", [&] { WriteRaw(b, QByteArray("\x01\x02 not a digest \xff", 18)); }},
        {"torn", [&] { WriteRaw(b, bytes.left(bytes.size() / 2)); }},
        {"altered after its checksum", [&] { WriteRaw(b, QByteArray(bytes).replace("\"rule\":3", "\"rule\":4")); }},
        {"naming another computer", [&] { WriteSealed(b, with([](QJsonObject& o) { o[QStringLiteral("device")] = QStringLiteral("Laptop"); })); }},
        {"naming a row Home's log does not hold",
         [&] {
             WriteSealed(b, with([](QJsonObject& o) {
                 QJsonObject own = o[QStringLiteral("own")].toObject();
                 own[QStringLiteral("lastRow")] = QString(64, QLatin1Char('0'));
                 o[QStringLiteral("own")] = own;
             }));
         }},
        {"with rows its digest does not name",
         [&] {
             WriteSealed(b, with([&](QJsonObject& o) {
                 QJsonObject snapshot = o[QStringLiteral("snapshot")].toObject();
                 snapshot[QStringLiteral("UserDataLO")] = QJsonArray{QJsonArray{QStringLiteral("i%1").arg(other), QStringLiteral("i1")}};
                 o[QStringLiteral("snapshot")] = snapshot;
             }));
         }},
        {"with rows no change could make",
         [&] {
             WriteSealed(b, with([&](QJsonObject& o) {
                 QJsonArray rows{hostileRow};
                 QCryptographicHash hash(QCryptographicHash::Sha256);
                 for (const QJsonValue& value : hostileRow) {
                     const QByteArray text = value.toString().toUtf8();
                     hash.addData(QByteArray::number(text.size()) + ':');
                     hash.addData(text);
                 }
                 hash.addData(QByteArrayView("\n", 1));
                 QJsonObject snapshot = o[QStringLiteral("snapshot")].toObject();
                 snapshot[QStringLiteral("UserDataLO")] = rows;
                 o[QStringLiteral("snapshot")] = snapshot;
                 QJsonObject tables = o[QStringLiteral("tables")].toObject();
                 tables[QStringLiteral("UserDataLO")] = QString::fromLatin1(hash.result().toHex());
                 o[QStringLiteral("tables")] = tables;
             }));
         }},
    };
    for (const Case& c : cases) {
        c.write();
        Use(a);
        EXPECT_TRUE(Replay()) << c.what;
        EXPECT_TRUE(Replay()) << c.what;
        EXPECT_TRUE(dialogs->messageDialogs.empty()) << c.what;
        EXPECT_TRUE(PutRight().isEmpty()) << c.what;
        EXPECT_EQ(Synchronised(), office) << c.what;
        Leave();
    }
    // A readable digest again, and the difference is found.
    WriteRaw(b, bytes);
    dialogs->dialogAnswers.push_back(DialogButton::Cancel);
    Use(a);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(Synchronised(), office);
}

} // namespace
