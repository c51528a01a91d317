// A content update cut off by a crash while its new records commit: the question bank and the
// user data are two files, each atomic on its own but not together. A child process applies
// the update and dies at a chosen step of the commit; the program then opens the stores again
// and takes the next update. Nothing the user had may be lost, nothing applied twice, and
// every question-bank record must have its user-data row.

#include "platform/EncryptedVFS.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "network/NetworkTestSupport.h"
#include "updates/ContentUpdateCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kDiedAtThePoint = 42;

// The child dies when SQLite deletes the bank's rollback journal: at that moment the user
// data's log holds its commit while the bank's commit is not yet final (before the delete), or
// just became final (after it).
enum class DieWhen { BeforeTheBankCommits, AfterTheBankCommits };
std::string gJournalToWatch;
DieWhen gDieWhen = DieWhen::BeforeTheBankCommits;
int (*gDelete)(sqlite3_vfs*, const char*, int) = nullptr;

int DeleteOrDie(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    const bool watched = name && gJournalToWatch == name;
    if (watched && gDieWhen == DieWhen::BeforeTheBankCommits)
        _exit(kDiedAtThePoint);
    const int result = gDelete(vfs, name, syncDir);
    if (watched)
        _exit(kDiedAtThePoint);
    return result;
}

// Puts a copy of the encrypting VFS, whose delete can end the process, in its place.
void WatchTheBanksJournal(const QString& bank, DieWhen when)
{
    static sqlite3_vfs watching;
    sqlite3_vfs* encrypting = sqlite3_vfs_find(EncryptedVFS::Name);
    watching = *encrypting;
    gDelete = encrypting->xDelete;
    watching.xDelete = DeleteOrDie;
    gJournalToWatch = QFile::encodeName(bank + QStringLiteral("-journal")).toStdString();
    gDieWhen = when;
    sqlite3_vfs_unregister(encrypting);
    sqlite3_vfs_register(&watching, 0);
}

class ContentUpdateCrashTest : public NetworkStoresTest {
protected:
    QString BankFile() const { return TempRoot() + QStringLiteral("/bank.db"); }
    QString UserDataPath() const { return TempRoot() + QStringLiteral("/UserData.db"); }

    // Both stores as the program opens them: the bank with a rollback journal, the user data
    // attached with its write-ahead log.
    void OpenStores()
    {
        Module_Database::MainDatabase = Sqlite::Connection::Open(BankFile(), Module_Database::EncryptKey());
        Module_Database::MainDatabaseFile = BankFile();
        Module_Database::UserDataFile = UserDataPath();
        ASSERT_TRUE(Module_Database::AttachUserDataDatabase());
    }
    void CloseStores() { Module_Database::MainDatabase.reset(); }

    QString Text(const QString& sql) { return Module_Database::SelectFirstText(sql, QStringLiteral("v")); }
    qint64 Number(const QString& sql) { return Text(sql).toLongLong(); }

    QJsonObject RowFor(const QString& table, qint64 id) { return NewRecordRow(Bank(), table, id); }

    // Keys of the question bank without their user-data row, and the reverse, for the four
    // tables the user ticks.
    QString Misalignment()
    {
        QStringList found;
        const char* const pairs[][3] = {{"LearningObjectives", "ud.UserDataLO", "LO_ID"},
                                        {"ShortAnswerQuestions", "ud.UserDataSAQ", "SAQ_ID"},
                                        {"MultipleChoiceQuestions", "ud.UserDataMCQ", "MCQ_ID"},
                                        {"Concepts", "ud.UserDataConcept", "Concept_ID"}};
        for (const auto& pair : pairs) {
            const QString bank = QString::fromLatin1(pair[0]), userData = QString::fromLatin1(pair[1]),
                          key = QString::fromLatin1(pair[2]);
            const QString missing = Text(QStringLiteral("SELECT group_concat(%3) AS v FROM %1 WHERE %3 NOT IN (SELECT %3 FROM %2)")
                                             .arg(bank, userData, key));
            const QString stray = Text(QStringLiteral("SELECT group_concat(%3) AS v FROM %2 WHERE %3 NOT IN (SELECT %3 FROM %1)")
                                           .arg(bank, userData, key));
            if (!missing.isEmpty())
                found << userData + QStringLiteral(" lacks ") + missing;
            if (!stray.isEmpty())
                found << userData + QStringLiteral(" has stray ") + stray;
        }
        return found.join(QStringLiteral("; "));
    }

    // Applies the reply in a child process that dies at the chosen step; true when it died
    // there.
    bool ApplyInAChildThatDies(const QByteArray& reply, DieWhen when)
    {
        CloseStores();
        const pid_t child = fork();
        if (child == 0) {
            // Before the stores open: a connection keeps the VFS it was opened with.
            WatchTheBanksJournal(BankFile(), when);
            OpenStores();
            if (!Module_Database::MainDatabase)
                _exit(2);
            Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(reply), false);
            _exit(0);   // the commit never deleted the journal
        }
        int status = 0;
        const bool died = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                          WEXITSTATUS(status) == kDiedAtThePoint;
        OpenStores();
        return died;
    }
};

TEST_F(ContentUpdateCrashTest, ACrashBetweenTheTwoFilesCommitsLosesNothingAndAppliesNothingTwice)
{
    struct Case { const char* name; DieWhen when; };
    const Case cases[] = {{"the user data committed, the bank not yet", DieWhen::BeforeTheBankCommits},
                          {"both committed, nothing after", DieWhen::AfterTheBankCommits}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CloseStores();
        for (const QString& file : {BankFile(), UserDataPath()})
            for (const char* suffix : {"", "-journal", "-wal", "-shm", ".realign"})
                QFile::remove(file + QLatin1String(suffix));
        OpenBankCopy(TempRoot());
        CloseStores();
        OpenStores();
        ASSERT_TRUE(Module_Database::ResyncUserData(false));
        ASSERT_EQ(Misalignment(), QString());

        // The user's progress before the update.
        const qint64 ticked = Number(QStringLiteral("SELECT MIN(LO_ID) AS v FROM LearningObjectives"));
        Bank().Execute(QStringLiteral("UPDATE ud.UserDataLO SET Completed = 1 WHERE LO_ID = ?"), {ticked});
        const qint64 packageBefore = Number(QStringLiteral("SELECT ifnull(LatestNewRecordPackage_fID, 0) AS v FROM Globals"));
        const qint64 lo = Number(QStringLiteral("SELECT MAX(LO_ID) + 1000 AS v FROM LearningObjectives"));
        const qint64 saq = Number(QStringLiteral("SELECT MAX(SAQ_ID) + 1000 AS v FROM ShortAnswerQuestions"));
        const qint64 mcq = Number(QStringLiteral("SELECT MAX(MCQ_ID) + 1000 AS v FROM MultipleChoiceQuestions"));
        const qint64 conceptId = Number(QStringLiteral("SELECT MAX(Concept_ID) + 1000 AS v FROM Concepts"));
        const QJsonObject update{
            {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
            {QStringLiteral("newrecordpackages"),
             QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("2 March 2027")},
                                    {QStringLiteral("ReleaseNotes"), QStringLiteral("silent update")},
                                    {QStringLiteral("NewRecordPackage_ID"), packageBefore + 1}}}},
            {QStringLiteral("LearningObjectives"), QJsonArray{RowFor(QStringLiteral("LearningObjectives"), lo),
                                                              RowFor(QStringLiteral("LearningObjectives"), lo + 1)}},
            {QStringLiteral("ShortAnswerQuestions"), QJsonArray{RowFor(QStringLiteral("ShortAnswerQuestions"), saq)}},
            {QStringLiteral("MultipleChoiceQuestions"), QJsonArray{RowFor(QStringLiteral("MultipleChoiceQuestions"), mcq)}},
            {QStringLiteral("Concepts"), QJsonArray{RowFor(QStringLiteral("Concepts"), conceptId)}},
        };
        const QByteArray reply = QJsonDocument(update).toJson(QJsonDocument::Compact);

        ASSERT_TRUE(ApplyInAChildThatDies(reply, test.when));

        // Opened again: the bank holds the package whole or not at all, with its id.
        const qint64 arrived = Number(QStringLiteral("SELECT COUNT(*) AS v FROM LearningObjectives WHERE LO_ID IN (%1, %2)").arg(lo).arg(lo + 1));
        const qint64 packageNow = Number(QStringLiteral("SELECT ifnull(LatestNewRecordPackage_fID, 0) AS v FROM Globals"));
        if (test.when == DieWhen::BeforeTheBankCommits) {
            EXPECT_EQ(arrived, 0);
            EXPECT_EQ(packageNow, packageBefore);
        } else {
            EXPECT_EQ(arrived, 2);
            EXPECT_EQ(packageNow, packageBefore + 1);
        }
        EXPECT_EQ(Misalignment(), QString());
        EXPECT_EQ(Number(QStringLiteral("SELECT Completed AS v FROM ud.UserDataLO WHERE LO_ID = %1").arg(ticked)), 1);
        EXPECT_FALSE(QFileInfo::exists(BankFile() + QStringLiteral(".realign")));

        // The next update: the server sends what the bank says it lacks.
        dialogs->messageBoxes.clear();
        if (packageNow == packageBefore)
            Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(reply), true);
        else
            Module_Database::MainDatabaseParseUpdateJSON(QStringLiteral(R"({"updatetype": "globalupdate"})"), true);
        EXPECT_EQ(dialogs->messageBoxes.size(), 1);
        if (packageNow == packageBefore)
            EXPECT_EQ(dialogs->messageBoxes.value(0), QStringLiteral("2 learning objectives added\n1 SAQ added\n1 MCQ added\n"
                                                                     "1 study note concept added"));
        else
            EXPECT_EQ(dialogs->messageBoxes.value(0), QStringLiteral("No new updates available"));
        EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM LearningObjectives WHERE LO_ID IN (%1, %2)").arg(lo).arg(lo + 1)), 2);
        EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM ShortAnswerQuestions WHERE SAQ_ID = %1").arg(saq)), 1);
        EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM ud.UserDataLO WHERE LO_ID IN (%1, %2)").arg(lo).arg(lo + 1)), 2);
        EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM ud.UserDataConcept WHERE Concept_ID = %1").arg(conceptId)), 1);
        EXPECT_EQ(Number(QStringLiteral("SELECT LatestNewRecordPackage_fID AS v FROM Globals")), packageBefore + 1);
        EXPECT_EQ(Misalignment(), QString());
        EXPECT_EQ(Number(QStringLiteral("SELECT Completed AS v FROM ud.UserDataLO WHERE LO_ID = %1").arg(ticked)), 1);
        EXPECT_EQ(Text(QStringLiteral("SELECT integrity_check AS v FROM pragma_integrity_check")), QStringLiteral("ok"));
    }
}

} // namespace
