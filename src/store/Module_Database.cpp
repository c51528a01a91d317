#include "store/Module_Database.h"

#include "app/AppClass.h"
#include "app/BuildInfo.h"
#include "app/EditionSettings.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Sqlite.h"
#include "store/StoreRecovery.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <unordered_set>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Module_Database {

// Set by the opening step (and the backup, which reopens the user data); cleared at closing.
std::shared_ptr<Sqlite::Connection> MainDatabase;
std::shared_ptr<Sqlite::Connection> UserDataDatabase;
QString MainDatabaseFile;
std::array<std::unique_ptr<Sqlite::RecordSet>, 5> mGlobalSearchRecordSet;
QString UserDataFile;

namespace {

constexpr int BusyTimeoutMilliseconds = 5000;

void ShowMessage(const QString& text) { Platform::TheDialogs().MessageBox(text); }

Sqlite::Connection& Main() { return *RequireObject(MainDatabase.get(), "Module_Database.MainDatabase"); }

QString AppDataFile(const QString& name) { return QDir(Module_Utilities::AppDataFolder()).filePath(name); }

// rename(2) replaces the target in one step, which QFile::rename does not. Only a store that
// no connection holds open is replaced, so what SQLite kept beside the old one goes with it.
bool ReplaceFile(const QString& from, const QString& to)
{
    RemoveWriteAheadLog(to);
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void RemoveWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    RemoveWriteAheadLog(path);
}

// Beside the question bank while its user-data rows may need realigning.
QString RealignmentMarker() { return MainDatabaseFile + QStringLiteral(".realign"); }

// The working copy a user-data store was last made from while it stayed open.
QString gUserDataMadeFrom;

} // namespace

void RemoveWriteAheadLog(const QString& path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

QByteArray EncryptKey() { return Edition::Settings().encryptKey.toLatin1(); }

QString FileTimeStamp() { return Clock::Now().toString(QStringLiteral("yyyyMMddHHmmss")); }

// ---- Opening ----

namespace {
// The size and time of last change of a file, as a line.
QByteArray FileStamp(const QString& path)
{
    const QFileInfo file(path);
    return QByteArray::number(file.size()) + ' ' +
           QByteArray::number(file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) + '\n';
}

QString CheckedStampPath(const QString& copy) { return copy + QStringLiteral("-checked"); }

// False when the file's bytes could not be flushed to the disk.
bool FlushFile(const QString& path)
{
    const int descriptor = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool flushed = fdatasync(descriptor) == 0;
    close(descriptor);
    return flushed;
}

// Checks a working copy page by page and, when it is sound, stamps it with `before`, its
// FileStamp taken before the check. A copy that changes during the check no longer matches its
// stamp, so the next start checks it again. False when the copy is not sound.
bool InspectAndStamp(const QString& copy, const QByteArray& key, const QByteArray& before)
{
    if (StoreRecovery::InspectStore(copy, key, false) != StoreRecovery::StoreState::Sound)
        return false;
    // Without the stamp the next start checks again. A file changed in the last moments could
    // change again within the same tick of the file times: it gets none yet.
    const QDateTime changed = QFileInfo(copy).fileTime(QFileDevice::FileModificationTime);
    QFile stamp(CheckedStampPath(copy));
    if (changed.secsTo(QDateTime::currentDateTimeUtc()) >= 2 && stamp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stamp.write(before);
    return true;
}

// Whether the open working copy was made at this start and may not be on the disk yet.
bool gCopyUnflushed = false;

// A working copy made at a start is left to the system's write-back, so that the window need
// not wait for the whole bank to reach the disk. Until a check has found it sound and stamped
// it, every start checks it page by page (and makes it anew from the bundle when a power cut
// has torn it). This check runs beside the program once the copy has stayed unchanged for a
// moment: it waits for the copy to be on the disk, then checks and stamps it, so that the next
// start need not.
class NewCopyCheck {
public:
    ~NewCopyCheck() { Stop(); }

    void Start(const QString& copy, const QByteArray& key)
    {
        Stop();
        mStopping = false;
        mThread = std::thread([this, copy, key] {
            try {
                Run(copy, key);
            } catch (...) {
                // Unchecked, the copy is checked by the next start instead.
            }
        });
    }

    void Stop()
    {
        if (!mThread.joinable())
            return;
        {
            std::lock_guard lock(mAccess);
            mStopping = true;
        }
        mWake.notify_all();
        mThread.join();
    }

    void Finish()
    {
        if (mThread.joinable())
            mThread.join();
    }

private:
    // True once the copy has stayed unchanged for two seconds; false when stopped or gone.
    bool WaitUntilSettled(const QString& copy)
    {
        for (;;) {
            const QFileInfo file(copy);
            if (!file.exists())
                return false;
            const qint64 age = file.fileTime(QFileDevice::FileModificationTime).msecsTo(QDateTime::currentDateTimeUtc());
            if (age >= 2000)
                return true;
            std::unique_lock lock(mAccess);
            const auto pause = std::chrono::milliseconds(std::clamp<qint64>(2000 - age, 1, 250));
            if (mWake.wait_for(lock, pause, [this] { return mStopping; }))
                return false;
        }
    }

    void Run(const QString& copy, const QByteArray& key)
    {
        if (!WaitUntilSettled(copy))
            return;
        const QByteArray before = FileStamp(copy);
        if (!FlushFile(copy))
            return;
        {
            std::lock_guard lock(mAccess);
            if (mStopping)
                return;
        }
        InspectAndStamp(copy, key, before);
    }

    std::thread mThread;
    std::mutex mAccess;
    std::condition_variable mWake;
    bool mStopping = false;
};

NewCopyCheck& TheNewCopyCheck()
{
    static NewCopyCheck check;
    return check;
}

// Copies the bundle's bank over the working copy: whole under a name of its own, then renamed
// into place in one step. The bytes are not flushed here (see NewCopyCheck). False, with
// nothing left behind, on any failure.
bool CopyBank(const QString& source, const QString& copy)
{
    const QString staging = QFileInfo(copy).absolutePath() + QStringLiteral("/.") + QFileInfo(copy).fileName()
                            + QStringLiteral(".copying");
    const QByteArray stagingName = QFile::encodeName(staging);
    const int from = open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    struct stat sourceInfo {};
    if (from < 0 || fstat(from, &sourceInfo) != 0) {
        if (from >= 0)
            close(from);
        return false;
    }
    unlink(stagingName.constData());
    const int to = open(stagingName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, sourceInfo.st_mode & 0777);
    bool copied = to >= 0;
    for (off_t left = sourceInfo.st_size; copied && left > 0;) {
        const ssize_t sent = sendfile(to, from, nullptr, static_cast<size_t>(left));
        if (sent < 0 && errno == EINTR)
            continue;
        copied = sent > 0;
        left -= sent > 0 ? sent : 0;
    }
    // The source must end where it was measured: a copy that came out short is no copy.
    char extra = 0;
    copied = copied && read(from, &extra, 1) == 0;
    if (to >= 0)
        copied = close(to) == 0 && copied;
    close(from);
    copied = copied && std::rename(stagingName.constData(), QFile::encodeName(copy).constData()) == 0;
    if (!copied)
        unlink(stagingName.constData());
    return copied;
}
} // namespace

bool CheckForNewerMainDatabase()
{
    const QString copy = AppDataFile(Module_Global::App_().DatabaseFilename);
    if (!QFileInfo::exists(copy))
        return true;
    // A damaged page anywhere would raise an error prompt on every start, and the version
    // row alone does not show it: a working copy that fails the check is made anew. Checking
    // every page reads the whole bank before the window comes (some 60 ms for a bank ten
    // times the shipped one), so a copy found sound is known by its stamp beside it and
    // checked again only once it has changed.
    QFile stamp(CheckedStampPath(copy));
    const QByteArray now = FileStamp(copy);
    const bool checkedAsItIs = stamp.open(QIODevice::ReadOnly) && stamp.read(64) == now;
    stamp.close();
    if (!checkedAsItIs && !InspectAndStamp(copy, EncryptKey(), now)) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.CheckForNewerMainDatabase\nThe working copy failed its check"));
        stamp.remove();
        return true;
    }
    try {
        auto connection = Sqlite::Connection::Open(copy, EncryptKey(), false, true);
        const auto versions = connection->Select(
            QStringLiteral("SELECT ProgramMajorVersion, ProgramMinorVersion, ProgramBugVersion FROM Globals WHERE TRUE"));
        if (versions->EndOfFile())
            return false;
        const qint64 major = versions->Field(0).toLongLong();
        const qint64 minor = versions->Field(1).toLongLong();
        const qint64 bug = versions->Field(2).toLongLong();
        if (major != BuildInfo::MajorVersion)
            return major < BuildInfo::MajorVersion;
        if (minor != BuildInfo::MinorVersion)
            return minor < BuildInfo::MinorVersion;
        return bug < BuildInfo::BugVersion;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.CheckForNewerMainDatabase\n") + error.Message());
        // A working copy that no longer opens would block every start; the bundle's copy
        // takes its place.
        return true;
    }
}

bool OpenMainDatabase(bool overwrite)
{
    const QString name = Module_Global::App_().DatabaseFilename;
    const QString source = QDir(Paths::BundleResourcesFolder()).filePath(QStringLiteral("Database/") + name);
    const QString folder = Module_Utilities::AppDataFolder();
    const QString copy = QDir(folder).filePath(name);
    TheNewCopyCheck().Stop();
    gCopyUnflushed = false;
    if (overwrite || !QFileInfo::exists(copy)) {
        // A journal or log left by the copy being replaced would be played into the new one,
        // and its stamp does not speak for its successor.
        QFile::remove(copy + QStringLiteral("-journal"));
        RemoveWriteAheadLog(copy);
        QFile::remove(CheckedStampPath(copy));
        if (!CopyBank(source, copy)) {
            Module_ErrorHandling::LogDebugError(QStringLiteral("Unable to copy %1 to %2").arg(source, copy), false);
            return false;
        }
        gCopyUnflushed = true;
    }
    try {
        MainDatabaseFile = copy;
        MainDatabase = Sqlite::Connection::Open(copy, EncryptKey());
        MainDatabase->SetBusyTimeout(BusyTimeoutMilliseconds);
        MainDatabase->Execute(QStringLiteral("PRAGMA cache_size = 20000"));
        if (gCopyUnflushed)
            TheNewCopyCheck().Start(copy, EncryptKey());
        return true;
    } catch (const DatabaseError& error) {
        MainDatabase.reset();
        Module_ErrorHandling::LogDebugError(error.Message());
    }
    return false;
}

bool OpenUserDataDatabase()
{
    gUserDataMadeFrom.clear();
    try {
        UserDataFile = AppDataFile(QStringLiteral("UserData.db"));
        const QFileInfo file(UserDataFile);
        if (!file.exists())
            return CreateUserDataDatabase();
        // SQLite would take an empty file for an empty store; it is the user's file all the
        // same, and the opening asks them about it.
        if (file.size() == 0)
            return false;
        UserDataDatabase.reset();
        try {
            UserDataDatabase = Sqlite::Connection::Open(UserDataFile, EncryptKey());
            UserDataDatabase->SetBusyTimeout(BusyTimeoutMilliseconds);
            // Stores made by earlier versions could be read by anyone.
            Paths::RestrictToOwner(UserDataFile, 0600);
            return true;
        } catch (const DatabaseError& error) {
            if (error.ErrorNumber() == Sqlite::NotADatabase)
                return EncryptUserDataDatabase();
            return false;
        }
    } catch (const NilObjectError&) {
        ShowMessage(QStringLiteral("Unable to access User Data. NilObjectException"));
    }
    return false;
}

bool EncryptUserDataDatabase()
{
    const QString folder = Module_Utilities::AppDataFolder();
    const QString encrypting = UserDataFile + QStringLiteral(".encrypting");
    try {
        // Only a readable plain file is encrypted; anything else stays as it is.
        auto plain = Sqlite::Connection::Open(UserDataFile, QByteArray());
        if (!QFileInfo(folder).isDir()) {
            ShowMessage(QStringLiteral("Module_Database.EncryptUserDataDatabase. Error: Unable to access ApplicationData folder"));
            return false;
        }
        const QString plainCopy = QDir(folder).filePath(QStringLiteral("UserData_") + FileTimeStamp() + QStringLiteral("_unencrypted.db"));
        {
            auto copy = Sqlite::Connection::Open(plainCopy, QByteArray(), true);
            plain->BackupTo(*copy);
        }
        // Encrypted beside the plain file, then renamed over it in one step.
        RemoveWithJournal(encrypting);
        {
            auto encrypted = Sqlite::Connection::Open(encrypting, EncryptKey(), true);
            plain->BackupTo(*encrypted);
        }
        plain.reset();
        if (!ReplaceFile(encrypting, UserDataFile))
            throw IOError(QStringLiteral("Unable to replace ") + UserDataFile);
        UserDataDatabase = Sqlite::Connection::Open(UserDataFile, EncryptKey());
        UserDataDatabase->SetBusyTimeout(BusyTimeoutMilliseconds);
        return true;
    } catch (const DatabaseError&) {
    } catch (const IOError&) {
    }
    RemoveWithJournal(encrypting);
    return false;
}

namespace {
std::function<void()>& UserDataUpgrade()
{
    static std::function<void()> upgrade;
    return upgrade;
}
} // namespace

void SetUserDataUpgrade(std::function<void()> upgrade) { UserDataUpgrade() = std::move(upgrade); }

bool BuildUserDataStore(const QString& path)
{
    RemoveWithJournal(path);
    try {
        UserDataDatabase = Sqlite::Connection::Open(path, EncryptKey(), true);
        // A store being built is thrown away whole when anything stops it, so its commits need
        // not wait for the disk one by one: it is flushed once, complete, before it is kept.
        UserDataDatabase->Execute(QStringLiteral("PRAGMA synchronous = OFF"));
        bool created = CreateUserDataSchema();
        // What the opening adds to stores of earlier versions is in a new one from the start,
        // so that its first opening has nothing to write.
        if (created && UserDataUpgrade())
            UserDataUpgrade()();
        UserDataDatabase.reset();
        created = created && FlushFile(path);
        if (created)
            return true;
    } catch (const DatabaseError&) {
    }
    UserDataDatabase.reset();
    RemoveWithJournal(path);
    return false;
}

bool CreateUserDataDatabase()
{
    if (UserDataFile.isEmpty())
        return false;
    // Built under another name and renamed when complete, so an interrupted creation never
    // leaves a half-made store that later starts would take as the user's data.
    const QString building = UserDataFile + QStringLiteral(".new");
    if (!BuildUserDataStore(building))
        return false;
    try {
        if (!ReplaceFile(building, UserDataFile))
            throw IOError(QStringLiteral("Unable to create ") + UserDataFile);
        UserDataDatabase = Sqlite::Connection::Open(UserDataFile, EncryptKey());
        UserDataDatabase->SetBusyTimeout(BusyTimeoutMilliseconds);
        gUserDataMadeFrom = MainDatabaseFile;
        return true;
    } catch (const DatabaseError&) {
    } catch (const IOError&) {
    }
    UserDataDatabase.reset();
    RemoveWithJournal(building);
    return false;
}

std::span<const char* const> UserDataIndexes()
{
    static const char* const indexes[] = {
        // A test's questions are read by its id as it is answered, reviewed or deleted.
        "CREATE INDEX IF NOT EXISTS idx_UserDataTestRecords_Test ON UserDataTestRecords (Test_fID)",
    };
    return indexes;
}

namespace {
// Added by the application as it starts, before any store is made.
std::vector<const char*>& EngineTables()
{
    static std::vector<const char*> schemas;
    return schemas;
}
} // namespace

void AddUserDataTable(const char* schema)
{
    std::vector<const char*>& schemas = EngineTables();
    if (std::find(schemas.begin(), schemas.end(), schema) == schemas.end())
        schemas.push_back(schema);
}

bool CreateUserDataSchema()
{
    Sqlite::Connection& userData = *RequireObject(UserDataDatabase.get(), "Module_Database.UserDataDatabase");
    try {
        userData.Attach(MainDatabaseFile, QStringLiteral("pex"), EncryptKey());
    } catch (const DatabaseError&) {
        Module_ErrorHandling::LogDebugError(
            QStringLiteral("Module_Database.CreateUserDataSchema\nFailed to attach MainDatabaseFile to UserDataDatabase"));
        return false;
    }

    static const char* const statements[] = {
        "CREATE TABLE UserDataLO (LO_ID INTEGER, Completed INTEGER, PRIMARY KEY(LO_ID))",
        "INSERT INTO UserDataLO (LO_ID) SELECT LO_ID FROM pex.LearningObjectives WHERE TRUE",
        "CREATE TABLE UserDataSAQ (SAQ_ID INTEGER, Completed INTEGER, PRIMARY KEY(SAQ_ID))",
        "INSERT INTO UserDataSAQ (SAQ_ID) SELECT SAQ_ID FROM pex.ShortAnswerQuestions WHERE TRUE",
        "CREATE TABLE UserDataMCQ (MCQ_ID INTEGER, Completed INTEGER, SelectedAnswer TEXT, PRIMARY KEY(MCQ_ID))",
        "INSERT INTO UserDataMCQ (MCQ_ID) SELECT MCQ_ID FROM pex.MultipleChoiceQuestions WHERE TRUE",
        "CREATE TABLE UserDataConcept (Concept_ID INTEGER, Completed INTEGER, PRIMARY KEY(Concept_ID))",
        "INSERT INTO UserDataConcept (Concept_ID) SELECT Concept_ID FROM pex.Concepts WHERE TRUE",
        "CREATE TABLE UserDataGlobal AS SELECT WrittenExamSQLDate, StudyPlanStartSQLDate, "
        "StudyPlanTotalHours, StudyPlanDaysOfStudy, StudyPlanSet FROM pex.Globals",
        "CREATE TABLE UserDataEvent1 (Event1_ID INTEGER, StudyTopic TEXT, Category TEXT, Duration INTEGER, "
        "HoursRequired INTEGER, SortIndex INTEGER, Offset INTEGER, StartDate_ID INTEGER, PRIMARY KEY(Event1_ID))",
        "INSERT INTO UserDataEvent1 (Event1_ID, StudyTopic, Category, Duration, HoursRequired, SortIndex, Offset, StartDate_ID) "
        "SELECT Event1_ID, StudyTopic, Category, Duration, HoursRequired, SortIndex, Offset, StartDate_ID FROM pex.Event1 WHERE TRUE",
        "CREATE TABLE UserDataEvent2 (Event2_ID INTEGER, Duration INTEGER, StartDate_ID INTEGER, Event2Name TEXT, UUID TEXT, "
        "PRIMARY KEY(Event2_ID))",
        "CREATE TABLE UserDataTasks (Task_ID INTEGER, TaskName TEXT, DueDate_ID INTEGER, Completed INTEGER, UUID TEXT, "
        "PRIMARY KEY(Task_ID))",
        "CREATE TABLE UserDataMyResources (Resource_ID INTEGER, Topic_fID INTEGER, ResourceName TEXT, Note TEXT, "
        "PRIMARY KEY(Resource_ID))",
        "CREATE TABLE UserDataMyTests (Test_ID INTEGER, TestType TEXT, TestDateTime TEXT, QuestionCount INTEGER, "
        "Score NUMERIC, TimePerQuestion INTEGER, PRIMARY KEY(Test_ID))",
        "CREATE TABLE UserDataTestRecords (TestRecord_ID INTEGER, Test_fID INTEGER, QuestionID INTEGER, SelectedAnswer TEXT, "
        "PRIMARY KEY(TestRecord_ID))",
        "CREATE TABLE UserDataTutorRecords (TutorRecord_ID INTEGER, TutorRecordType_fID INTEGER, Topic_fID INTEGER, "
        "FileName TEXT, FilePath TEXT, Comment TEXT, PRIMARY KEY(TutorRecord_ID))",
        "CREATE TABLE UserDataTutorRecordTypes (TutorRecordType_ID INTEGER, TutorRecordTypeName TEXT, PRIMARY KEY(TutorRecordType_ID))",
        "INSERT INTO UserDataTutorRecordTypes (TutorRecordTypeName) VALUES ('Vivas')",
        "INSERT INTO UserDataTutorRecordTypes (TutorRecordTypeName) VALUES ('SAQs')",
        "INSERT INTO UserDataTutorRecordTypes (TutorRecordTypeName) VALUES ('MCQs')",
        "INSERT INTO UserDataTutorRecordTypes (TutorRecordTypeName) VALUES ('Lesson Plans')",
        "INSERT INTO UserDataTutorRecordTypes (TutorRecordTypeName) VALUES ('Presentations')",
        "CREATE TABLE UserDataTutorCollections (TutorCollection_ID INTEGER, TutorCollectionName TEXT, "
        "TutorCollectionType_fID INTEGER DEFAULT 1, PRIMARY KEY(TutorCollection_ID))",
        "CREATE TABLE UserDataTutorCollectionTypes (TutorCollectionType_ID INTEGER, TutorCollectionTypeName TEXT, "
        "PRIMARY KEY(TutorCollectionType_ID))",
        "INSERT INTO UserDataTutorCollectionTypes (TutorCollectionTypeName) VALUES ('Unspecified')",
        "INSERT INTO UserDataTutorCollectionTypes (TutorCollectionTypeName) VALUES ('Trial Vivas')",
        "INSERT INTO UserDataTutorCollectionTypes (TutorCollectionTypeName) VALUES ('Mock Papers')",
        "CREATE TABLE UserDataTutorCollectionRecords (TutorCollectionRecord_ID INTEGER, TutorCollection_fID INTEGER, "
        "TutorRecord_fID INTEGER, PRIMARY KEY(TutorCollectionRecord_ID))",
    };
    std::vector<const char*> all(std::begin(statements), std::end(statements));
    all.insert(all.end(), UserDataIndexes().begin(), UserDataIndexes().end());
    all.insert(all.end(), EngineTables().begin(), EngineTables().end());
    QStringList errors;
    const auto note = [&errors](const DatabaseError& error) {
        errors << QString::number(error.ErrorNumber()) + QStringLiteral(" - ") + error.Message();
    };
    // One transaction: each statement on its own waited for the disk several times, some
    // thirty commits at a first start before the window could show. The store is built under
    // a name of its own and kept only when every statement worked, so committing once loses
    // nothing.
    try {
        Sqlite::Transaction building(userData);
        for (const char* statement : all) {
            try {
                userData.Execute(QString::fromUtf8(statement));
            } catch (const DatabaseError& error) {
                note(error);
            }
        }
        if (errors.isEmpty())
            building.Commit();
    } catch (const DatabaseError& error) {
        note(error);
    }
    try {
        userData.Detach(QStringLiteral("pex"));
    } catch (const DatabaseError&) {
        Module_ErrorHandling::LogDebugError(
            QStringLiteral("Module_Database.CreateUserDataSchema\nFailed to remove MainDatabaseFile from UserDataDatabase"));
        return false;
    }
    if (errors.isEmpty())
        return true;
    Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.CreateUserDataSchema\n") + errors.join(QLatin1Char('\n')));
    return false;
}

bool AttachUserDataDatabase()
{
    if (UserDataFile.isEmpty() || !QFileInfo::exists(UserDataFile)) {
        ShowMessage(QStringLiteral("UserData.db missing from Application Data folder"));
        return false;
    }
    try {
        Main().Attach(UserDataFile, QStringLiteral("ud"), EncryptKey());
        // Every tick is a transaction of its own. With a write-ahead log a commit appends to
        // one file and waits for the disk only at checkpoints; a crash of the program loses
        // no committed tick, and a power cut at worst the last ones, never the file.
        const auto mode = Main().Select(QStringLiteral("PRAGMA ud.journal_mode = WAL"));
        if (!mode->EndOfFile() && mode->Field(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            Main().Execute(QStringLiteral("PRAGMA ud.synchronous = NORMAL"));
        if (QFileInfo::exists(RealignmentMarker()) && ResyncUserData(false))
            SetUserDataRealignmentPending(false);
        return true;
    } catch (const DatabaseError& error) {
        ShowMessage(QStringLiteral("Error. Unable to attach User Data."));
        Module_ErrorHandling::ReportBug(Module_ErrorHandling::RuntimeErrorType(error),
                                        QStringLiteral("Module_Database.AttachUserDataDatabase"),
                                        QStringLiteral("Error number ") + QString::number(error.ErrorNumber())
                                            + QStringLiteral(" - ") + error.Message());
    }
    return false;
}

void UpdateMainDatabaseProgramVersions()
{
    const QString sql = QStringLiteral("UPDATE Globals SET ProgramMajorVersion = ?, ProgramMinorVersion = ?, ProgramBugVersion = ?");
    try {
        // Committed without waiting for the disk on a copy made at this start: the commit would
        // wait for the whole copy. Until the copy is checked, a start finds a torn one and makes
        // it anew, and a copy without this row is replaced once more.
        const QString level = gCopyUnflushed ? Main().Select(QStringLiteral("PRAGMA main.synchronous"))->Field(0).toString() : QString();
        if (!level.isEmpty())
            Main().Execute(QStringLiteral("PRAGMA main.synchronous = OFF"));
        const auto restore = [&] {
            if (!level.isEmpty())
                Main().Execute(QStringLiteral("PRAGMA main.synchronous = ") + QString::number(level.toInt()));
        };
        try {
            Main().Execute(sql, {BuildInfo::MajorVersion, BuildInfo::MinorVersion, BuildInfo::BugVersion});
        } catch (const DatabaseError&) {
            restore();
            throw;
        }
        restore();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error, QStringLiteral("Module_Database.UpdateMainDatabaseProgramVersions ") + sql);
    }
}

void FinishNewCopyCheck() { TheNewCopyCheck().Finish(); }

bool UserDataMadeFromOpenBank()
{
    return MainDatabase && UserDataDatabase && !gUserDataMadeFrom.isEmpty() && gUserDataMadeFrom == MainDatabaseFile;
}

bool MainDatabaseIsOpen() { return MainDatabase != nullptr; }
bool UserDataDatabaseIsOpen() { return UserDataDatabase != nullptr; }
void CloseMainDatabase()
{
    TheNewCopyCheck().Stop();
    gCopyUnflushed = false;
    MainDatabase.reset();
    gUserDataMadeFrom.clear();
}
void CloseUserDataDatabase()
{
    UserDataDatabase.reset();
    gUserDataMadeFrom.clear();
}

// ---- SQL helpers ----

std::unique_ptr<Sqlite::RecordSet> SelectRecordset(const QString& sql) { return SelectRecordset(sql, {}); }

std::unique_ptr<Sqlite::RecordSet> SelectRecordset(const QString& sql, const QVariantList& values)
{
    try {
        return Main().Select(sql, values);
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return nullptr;
}

bool MainDatabaseSelect(std::unique_ptr<Sqlite::RecordSet>& records, const QString& sql)
{
    records = SelectRecordset(sql);
    if (records)
        return true;
    Module_ErrorHandling::LogDebugError(sql, false);
    return false;
}

bool MainDatabaseExecuteSQL(const QString& sql, const QVariantList& values)
{
    try {
        Main().Execute(sql, values);
        return true;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return false;
}

namespace {

QString UpdateStatement(const QString& table, const QString& column, const QString& keyColumn)
{
    // Names come from the program's own constants; anything else is refused outright.
    if (!Sqlite::IsIdentifier(table) || !Sqlite::IsIdentifier(column) || !Sqlite::IsIdentifier(keyColumn))
        return {};
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column + QStringLiteral(" = ? WHERE ") + keyColumn
        + QStringLiteral(" = ?");
}

template <typename Keys>
bool UpdateArray(const QString& table, const QString& column, const QString& keyColumn, const std::vector<qint64>& values,
                 const Keys& keys)
{
    if (values.size() != static_cast<size_t>(keys.size()) || values.empty())
        return false;
    const QString sql = UpdateStatement(table, column, keyColumn);
    if (sql.isEmpty())
        return false;
    Sqlite::Connection& connection = Main();
    try {
        // Inside the caller's transaction (a write committed with its sync record) the rows
        // commit, or roll back, with it.
        std::optional<Sqlite::Transaction> transaction;
        if (sqlite3_get_autocommit(connection.Handle()))
            transaction.emplace(connection);
        Sqlite::Statement statement(connection, sql);
        for (size_t i = 0; i < values.size(); ++i) {
            statement.Reset();
            statement.BindAll({QVariant::fromValue(values[i]), QVariant::fromValue(keys[static_cast<qsizetype>(i)])});
            while (statement.Step()) {
            }
        }
        if (transaction)
            transaction->Commit();
        return true;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message() + QLatin1Char('\n') + sql, true, &error);
    }
    return false;
}

bool UpdateSingle(const QString& table, const QString& column, const QString& keyColumn, const QVariant& value, qint64 key)
{
    const QString sql = UpdateStatement(table, column, keyColumn);
    if (sql.isEmpty())
        return false;
    try {
        Main().Execute(sql, {value, QVariant::fromValue(key)});
        return true;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(error.Message() + QLatin1Char('\n') + sql, true, &error);
    }
    return false;
}

} // namespace

bool UpdateMainDatabasePrepared(const QString& table, const QString& column, const QString& keyColumn,
                                const std::vector<qint64>& values, const std::vector<qint64>& keys)
{
    return UpdateArray(table, column, keyColumn, values, keys);
}

bool UpdateMainDatabasePrepared(const QString& table, const QString& column, const QString& keyColumn,
                                const std::vector<qint64>& values, const QStringList& keys)
{
    return UpdateArray(table, column, keyColumn, values, keys);
}

bool UpdateMainDatabasePrepared(const QString& table, const QString& column, const QString& keyColumn, qint64 value, qint64 key)
{
    return UpdateSingle(table, column, keyColumn, QVariant::fromValue(value), key);
}

bool UpdateMainDatabasePrepared(const QString& table, const QString& column, const QString& keyColumn,
                                const QString& value, qint64 key)
{
    return UpdateSingle(table, column, keyColumn, value, key);
}

QString SQLify(const QString& text)
{
    QString result = text;
    return result.replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool HasColumn(Sqlite::Connection& connection, const QString& table, const QString& column)
{
    for (const Sqlite::ColumnInfo& info : connection.TableInfo(table))
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString DeclaredTypeCode(const QString& declaredType)
{
    const QString type = declaredType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    static const QStringList integers = {QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("SMALLINT"),
                                         QStringLiteral("MEDIUMINT"), QStringLiteral("BIGINT"), QStringLiteral("INT2"),
                                         QStringLiteral("INT8"), QStringLiteral("UNSIGNED BIG INT"), QStringLiteral("NUMERIC"),
                                         QStringLiteral("DECIMAL")};
    static const QStringList texts = {QStringLiteral("TEXT"), QStringLiteral("CHAR"), QStringLiteral("CHARACTER"),
                                      QStringLiteral("VARCHAR"), QStringLiteral("VARYING CHARACTER"), QStringLiteral("NCHAR"),
                                      QStringLiteral("NATIVE CHARACTER"), QStringLiteral("NVARCHAR"), QStringLiteral("STRING")};
    static const QStringList reals = {QStringLiteral("REAL"), QStringLiteral("FLOAT"), QStringLiteral("DOUBLE"),
                                      QStringLiteral("DOUBLE PRECISION")};
    if (integers.contains(type))
        return QStringLiteral("i");
    if (texts.contains(type))
        return QStringLiteral("s");
    if (reals.contains(type))
        return QStringLiteral("d");
    return {};
}

QVariantMap TableSchemaDictionary(Sqlite::Connection& connection, const QString& table)
{
    QVariantMap result;
    QVariantMap datatypes;
    try {
        QString primaryKey;
        const std::vector<Sqlite::ColumnInfo> columns = connection.TableInfo(table);
        // Every table has a column, so an empty listing means the table is missing.
        if (columns.empty())
            throw DatabaseError(QStringLiteral("no such table: ") + table, 1);
        for (const Sqlite::ColumnInfo& column : columns) {
            const QString code = DeclaredTypeCode(column.declaredType);
            if (!code.isEmpty())
                datatypes[column.name] = code;
            if (column.primaryKey)
                primaryKey = column.name;
        }
        result[QStringLiteral("tablename")] = table;
        result[QStringLiteral("datatypes")] = datatypes;
        result[QStringLiteral("primarykey")] = primaryKey;
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::ReportBug(error);
    }
    return result;
}

QString SelectFirstText(const QString& sql, const QString& column)
{
    if (!MainDatabase)
        throw DatabaseError(QStringLiteral("The question database is not open"), 1);
    const auto records = MainDatabase->Select(sql);
    return records->EndOfFile() ? QString() : records->Text(column);
}

// ---- Backups ----

bool AutomatedBackupOn()
{
    return Module_Preferences::Store().Text(QStringLiteral("AutomatedBackup")).compare(QLatin1String("On"), Qt::CaseInsensitive) == 0;
}

void SetAutomatedBackupOn(bool on)
{
    Module_Preferences::Store().Set(QStringLiteral("AutomatedBackup"), on ? QStringLiteral("On") : QStringLiteral("Off"));
}

bool IsBackupFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^UserData_\\d{14}\\.db$"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

namespace {

// A backup's copy while it is written, with the journal SQLite may keep beside it.
bool IsPartialBackupFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^UserData_\\d{14}\\.db\\.partial(-journal|-wal|-shm)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace

bool BackupUserData(bool showResult)
{
    QString partial;
    try {
        const QString folder = Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Backups")});
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            ShowMessage(QStringLiteral("Failed to backup User Data as the backup location does not exist or could not be accessed"));
            return false;
        }
        // The copies are the user's data: nobody else lists or opens the folder.
        Paths::RestrictToOwner(folder, 0700);
        if (!OpenUserDataDatabase()) {
            ShowMessage(QStringLiteral("Failed to backup User Data. Connection error."));
            return false;
        }
        // Interrupted backups of earlier runs leave their half-written copies.
        for (const QString& name : QDir(folder).entryList({QStringLiteral("UserData_*.db.partial*")}, QDir::Files | QDir::Hidden))
            if (IsPartialBackupFileName(name))
                QFile::remove(QDir(folder).filePath(name));
        const QDateTime now = Clock::Now();
        const QString written = QStringLiteral("UserData_") + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".db");
        const QString target = QDir(folder).filePath(written);
        // Written under another name and renamed when complete: a failed copy leaves no
        // half-written backup for the rotation or a restore to pick up.
        partial = target + QStringLiteral(".partial");
        RemoveWithJournal(partial);
        {
            auto backup = Sqlite::Connection::Open(partial, QByteArray(), true);
            QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            UserDataDatabase->BackupTo(*backup);
            // The copy carries the store's log mode in its header; a backup is one plain file.
            backup->Execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
        }
        if (!ReplaceFile(partial, target))
            throw IOError(QStringLiteral("Unable to write ") + target);
        partial.clear();

        const QLocale locale;
        const QString display = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(now.time(), QStringLiteral("HH:mm:ss"));
        // The resources-folder settings tab, when it is on show, watches the preference.
        Module_Preferences::Store().Set(QStringLiteral("LatestBackup"), display);

        // The backup just written always stays, even when a clock set back gives it a name
        // older than the others: it is one of the ten, with the nine newest of the rest.
        QStringList backups;
        for (const QString& name : Module_FileManagement::GetFolderContents(folder))
            if (IsBackupFileName(name) && name.compare(written, Qt::CaseInsensitive) != 0)
                backups << name;
        backups.sort(Qt::CaseInsensitive);
        for (qsizetype index = backups.size() - 10; index >= 0; --index) {
            const QString old = QDir(folder).filePath(backups.at(index));
            if (QFileInfo::exists(old) && !QFile::remove(old))
                throw IOError(QStringLiteral("Unable to remove the old backup ") + backups.at(index));
        }
        if (showResult)
            ShowMessage(QStringLiteral("Backup successful"));
        return true;
    } catch (const IOError& error) {
        ShowMessage(IsDiskFull(error) ? Module_ErrorHandling::DiskFullMessage(QStringLiteral("the backup"))
                                      : QStringLiteral("User Data backup failed. IOException: ") + error.Message());
    } catch (const DatabaseError& error) {
        ShowMessage(IsDiskFull(error) ? Module_ErrorHandling::DiskFullMessage(QStringLiteral("the backup"))
                                      : QStringLiteral("User Data backup failed. DatabaseException: ") + error.Message());
    } catch (const UnsupportedFormatError& error) {
        ShowMessage(QStringLiteral("User Data backup failed. UnsupportedFormatException: ") + error.Message());
    }
    if (!partial.isEmpty())
        RemoveWithJournal(partial);
    return false;
}

bool IsUserDataFile(const QString& path)
{
    static const QStringList required = {QStringLiteral("UserDataLO"), QStringLiteral("UserDataSAQ"),
                                         QStringLiteral("UserDataMCQ"), QStringLiteral("UserDataConcept"),
                                         QStringLiteral("UserDataGlobal")};
    if (!QFileInfo(path).isFile())
        return false;
    for (const QByteArray& key : {QByteArray(), EncryptKey()}) {
        try {
            auto connection = Sqlite::Connection::Open(path, key, false, true);
            const QStringList tables = connection->TableNames();
            for (const QString& table : required)
                if (!tables.contains(table, Qt::CaseInsensitive))
                    return false;
            return true;
        } catch (const DatabaseError&) {
        }
    }
    return false;
}

// ---- Realignment ----

void SetUserDataRealignmentPending(bool pending)
{
    if (MainDatabaseFile.isEmpty())
        return;
    if (!pending) {
        QFile::remove(RealignmentMarker());
        return;
    }
    // Without the mark the write still goes ahead; only a crash in it would go unnoticed.
    QFile marker(RealignmentMarker());
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
}

bool ResyncUserData(bool showResult)
{
    struct Pair { const char* questionBank; const char* userData; };
    static const Pair pairs[] = {{"LearningObjectives", "ud.UserDataLO"},
                                 {"ShortAnswerQuestions", "ud.UserDataSAQ"},
                                 {"MultipleChoiceQuestions", "ud.UserDataMCQ"},
                                 {"Concepts", "ud.UserDataConcept"}};
    struct Result { QString table; qint64 idCount = 0, resyncCount = 0, deleteCount = 0; };
    std::vector<Result> results;

    Sqlite::Connection& connection = Main();
    QString running;
    try {
        Sqlite::Transaction transaction(connection);
        for (const Pair& pair : pairs) {
            const QString questionBank = QString::fromLatin1(pair.questionBank);
            const QString userData = QString::fromLatin1(pair.userData);
            const QString key = TableSchemaDictionary(connection, questionBank).value(QStringLiteral("primarykey")).toString();
            Result result;
            result.table = questionBank;

            auto readKeys = [&](const QString& table) {
                running = QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE TRUE ORDER BY ") + key;
                std::vector<qint64> keys;
                Sqlite::Statement statement(connection, running);
                while (statement.Step())
                    keys.push_back(statement.Column(0).toLongLong());
                return keys;
            };
            const std::vector<qint64> bankKeys = readKeys(questionBank);
            const std::vector<qint64> userKeys = readKeys(userData);
            result.idCount = static_cast<qint64>(bankKeys.size());
            const std::unordered_set<qint64> inBank(bankKeys.begin(), bankKeys.end());
            const std::unordered_set<qint64> inUserData(userKeys.begin(), userKeys.end());

            running = QStringLiteral("INSERT INTO ") + userData + QStringLiteral(" (") + key + QStringLiteral(") VALUES (?)");
            for (qint64 id : bankKeys) {
                if (inUserData.count(id))
                    continue;
                connection.Execute(running, {QVariant::fromValue(id)});
                ++result.resyncCount;
            }
            running = QStringLiteral("DELETE FROM ") + userData + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?");
            for (qint64 id : userKeys) {
                if (inBank.count(id))
                    continue;
                connection.Execute(running, {QVariant::fromValue(id)});
                ++result.deleteCount;
            }
            results.push_back(result);
        }
        running = QStringLiteral("COMMIT");
        transaction.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.ResyncUserData. ") + running, false, &error);
        if (showResult)
            ShowMessage(QStringLiteral("An error occurred"));
        return false;
    }
    if (!showResult)
        return true;

    ShowMessage(QStringLiteral("Resync user data completed successfully"));
    QString log;
    for (const Result& result : results) {
        log += result.table + QLatin1Char('\n');
        log += QStringLiteral("No of records checked: ") + QString::number(result.idCount) + QLatin1Char('\n');
        log += QStringLiteral("No of records that required insertion: ") + QString::number(result.resyncCount) + QLatin1Char('\n');
        log += QStringLiteral("No of records that required deletion: ") + QString::number(result.deleteCount) + QLatin1Char('\n');
        log += QLatin1Char('\n');
    }
    const QString logFile = QDir(Paths::TemporaryFolder()).filePath(Module_Global::App_().Name + QStringLiteral(" Resync User Data Log.txt"));
    Module_FileManagement::ExportTextToFile(log, logFile, QString(), false);
    Platform::TheDesktop().OpenFile(logFile);
    return true;
}

} // namespace Module_Database
