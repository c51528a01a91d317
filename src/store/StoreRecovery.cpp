#include "store/StoreRecovery.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Utilities.h"
#include "platform/Dialogs.h"
#include "platform/EncryptedVFS.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <vector>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoreRecovery {

namespace {

constexpr int CorruptCode = 11;   // SQLITE_CORRUPT
constexpr qint64 SmallestStore = 512;

QString DataFile(const QString& name) { return QDir(Module_Utilities::AppDataFolder()).filePath(name); }
QString LiveStore() { return DataFile(QStringLiteral("UserData.db")); }
QString StagedStore() { return DataFile(QStringLiteral("UserData.db.restoring")); }

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString SystemError(int number)
{
    return QString::number(number) + QStringLiteral(" - ") + QString::fromLocal8Bit(std::strerror(number));
}

void RemoveStoreFiles(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    Module_Database::RemoveWriteAheadLog(path);
}

// Makes a rename or a new link in the folder durable.
void SyncFolder(const QString& folder)
{
    const int descriptor = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// A complete, flushed, private copy at a name that must not exist yet; errno tells a failure.
bool CopyWhole(const QString& from, const QString& to)
{
    const int source = open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    const int target = open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (target < 0) {
        const int saved = errno;
        close(source);
        errno = saved;
        return false;
    }
    bool copied = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        for (ssize_t done = 0; copied && done < got;) {
            const ssize_t put = write(target, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                copied = false;
            else
                done += put;
        }
        if (!copied)
            break;
    }
    copied = copied && fsync(target) == 0;
    const int saved = errno;
    copied = close(target) == 0 && copied;
    close(source);
    if (!copied) {
        unlink(QFile::encodeName(to).constData());
        errno = saved ? saved : EIO;
    }
    return copied;
}

// A second name for a file, by a hard link where the file system has them, else by a copy.
bool KeepUnder(const QString& from, const QString& to)
{
    if (link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return CopyWhole(from, to);
}

bool HasLogContent(const QString& store)
{
    return QFileInfo(store + QStringLiteral("-wal")).size() > 0;
}

// Folds what a closed store's log still holds into the store itself, so the store is one file.
void CheckpointLog(const QString& store)
{
    if (!HasLogContent(store))
        return;
    try {
        auto connection = Sqlite::Connection::Open(store, Module_Database::EncryptKey());
        connection->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DatabaseError&) {
        // A store that will not open keeps its log; the log is kept beside it instead.
    }
}

} // namespace

StoreState InspectStore(const QString& path, const QByteArray& key, bool allowPlain, bool headerOnly)
{
    const QFileInfo file(path);
    if (!file.exists())
        return StoreState::Missing;
    if (!file.isFile())
        return StoreState::Unreadable;
    if (file.size() == 0)
        return StoreState::Empty;
    // No store, plain or encrypted, is shorter than SQLite's smallest page. A shorter file would
    // open as a new, empty database (the encryption reads one cut inside its own header as no
    // pages at all) and be written over.
    if (file.size() < SmallestStore)
        return StoreState::Damaged;
    // A read-only look leaves the file as it is, but on a store in write-ahead-log mode it makes
    // an empty log and its index, which it cannot remove itself.
    const QString log = path + QStringLiteral("-wal"), index = path + QStringLiteral("-shm");
    const bool hadLog = QFileInfo::exists(log), hadIndex = QFileInfo::exists(index);
    struct Tidy {
        const QString& log;
        const QString& index;
        bool hadLog, hadIndex;
        ~Tidy()
        {
            if (hadLog || QFileInfo(log).size() > 0)
                return;
            QFile::remove(log);
            if (!hadIndex)
                QFile::remove(index);
        }
    };
    auto check = [&](const QByteArray& withKey) {
        const Tidy tidy{log, index, hadLog, hadIndex};
        // Closed before the tidying, which runs however the look ends.
        auto connection = Sqlite::Connection::Open(path, withKey, false, true);
        if (headerOnly) {
            connection->Select(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
            return true;
        }
        const auto result = connection->Select(QStringLiteral("PRAGMA quick_check"));
        return !result->EndOfFile() && result->Field(0).toString() == QLatin1String("ok");
    };
    try {
        return check(key) ? StoreState::Sound : StoreState::Damaged;
    } catch (const DatabaseError& error) {
        if (error.ErrorNumber() == CorruptCode)
            return StoreState::Damaged;
        if (error.ErrorNumber() != Sqlite::NotADatabase)
            return StoreState::Unreadable;
    }
    if (!allowPlain || key.isEmpty())
        return StoreState::Damaged;
    try {
        return check(QByteArray()) ? StoreState::Plain : StoreState::Damaged;
    } catch (const DatabaseError& error) {
        if (error.ErrorNumber() == CorruptCode || error.ErrorNumber() == Sqlite::NotADatabase)
            return StoreState::Damaged;
    }
    return StoreState::Unreadable;
}

QDateTime BackupTime(const QString& backup) { return QFileInfo(backup).lastModified(); }

QString BackupFolder() { return Module_FileManagement::DocAppResourcesPath({QStringLiteral("Backups")}); }

QStringList BackupFiles()
{
    const QString folder = BackupFolder();
    // By the time each file was written, not by its name: the name holds the clock's local time
    // then, which can run ahead or go back (a clock set wrong, a change of time zone or season).
    std::vector<std::pair<QDateTime, QString>> backups;
    for (const QString& name : Module_FileManagement::GetFolderContents(folder))
        if (Module_Database::IsBackupFileName(name)) {
            const QString path = QDir(folder).filePath(name);
            backups.emplace_back(BackupTime(path), path);
        }
    std::sort(backups.begin(), backups.end(), [](const auto& left, const auto& right) {
        if (left.first != right.first)
            return left.first < right.first;
        return QFileInfo(left.second).fileName().compare(QFileInfo(right.second).fileName(), Qt::CaseInsensitive) < 0;
    });
    QStringList paths;
    for (const auto& backup : backups)
        paths << backup.second;
    return paths;
}

bool IsLiveUserData(const QString& path) { return Module_FileManagement::IsSameFile(path, LiveStore()); }

QString KeptName(const QString& prefix)
{
    const QString stamp = prefix + QLatin1Char('_') + Module_Database::FileTimeStamp();
    QString name = stamp + QStringLiteral(".db");
    for (int count = 2; QFileInfo::exists(DataFile(name)); ++count)
        name = stamp + QLatin1Char('_') + QString::number(count) + QStringLiteral(".db");
    return name;
}

QString StageUserDataCopy(const QString& backup, QString& failure)
{
    const QString staged = StagedStore();
    const QString name = QFileInfo(backup).fileName();
    RemoveStoreFiles(staged);
    if (!CopyWhole(backup, staged)) {
        failure = QStringLiteral("Error. Unable to copy ") + name + QStringLiteral(" to UserData.db. ") + SystemError(errno)
            + QLatin1Char('.');
        RemoveStoreFiles(staged);
        return {};
    }
    const StoreState state = InspectStore(staged, Module_Database::EncryptKey(), true);
    if ((state != StoreState::Sound && state != StoreState::Plain) || !Module_Database::IsUserDataFile(staged)) {
        failure = QStringLiteral("The backup ") + name + QStringLiteral(" is damaged or is not a copy of your data, so it cannot be restored.");
        RemoveStoreFiles(staged);
        return {};
    }
    return staged;
}

bool SwapInUserData(const QString& staged, const QString& keptName, QString& failure)
{
    const QString live = LiveStore();
    const QString kept = DataFile(keptName);
    const QString liveLog = live + QStringLiteral("-wal");
    const QString keptLog = kept + QStringLiteral("-wal");
    bool keptTheLog = false;
    if (QFileInfo::exists(live)) {
        CheckpointLog(live);
        if (!KeepUnder(live, kept)) {
            failure = QStringLiteral("Error. Unable to move UserData.db to ") + keptName + QStringLiteral(". ") + SystemError(errno)
                + QLatin1Char('.');
            RemoveStoreFiles(staged);
            return false;
        }
        // Ticks the log still holds belong to the kept store.
        if (HasLogContent(live)) {
            keptTheLog = KeepUnder(liveLog, keptLog);
            if (!keptTheLog) {
                failure = QStringLiteral("Error. Unable to move UserData.db to ") + keptName + QStringLiteral(". ")
                    + SystemError(errno) + QLatin1Char('.');
                QFile::remove(kept);
                RemoveStoreFiles(staged);
                return false;
            }
        }
    }
    // The old store's log must not be replayed into the new one.
    Module_Database::RemoveWriteAheadLog(live);
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(live).constData()) != 0) {
        failure = QStringLiteral("Error. Unable to copy the backup to UserData.db. ") + SystemError(errno) + QLatin1Char('.');
        // The current store stays; so does its log, and the second name it got is taken back.
        if (keptTheLog)
            KeepUnder(keptLog, liveLog);
        else
            QFile::remove(kept);
        RemoveStoreFiles(staged);
        return false;
    }
    SyncFolder(Module_Utilities::AppDataFolder());
    return true;
}

namespace {

enum class Trouble { Damaged, Empty, Missing };

// The prompt of the opening: what happened, where things are, and the one way on besides quitting.
bool AskToGoOn(Trouble trouble, const QString& backup, const QString& keptName)
{
    const QString dataFolder = Native(Module_Utilities::AppDataFolder());
    MessageDialogSpec spec;
    spec.cautionIcon = true;
    spec.cancelCaption = QStringLiteral("Quit");
    switch (trouble) {
    case Trouble::Damaged:
        spec.message = QStringLiteral("Your study data is damaged and cannot be opened");
        spec.explanation = QStringLiteral("The file that holds your ticks, answers, tests and plans, UserData.db in ") + dataFolder
            + QStringLiteral(", could not be read.");
        break;
    case Trouble::Empty:
        spec.message = QStringLiteral("Your study data file is empty");
        spec.explanation = QStringLiteral("The file that should hold your ticks, answers, tests and plans, UserData.db in ")
            + dataFolder + QStringLiteral(", has nothing in it.");
        break;
    case Trouble::Missing:
        spec.message = QStringLiteral("Your study data is missing");
        spec.explanation = QStringLiteral("The file that holds your ticks, answers, tests and plans, UserData.db, is no longer in ")
            + dataFolder + QStringLiteral(".");
        break;
    }
    const QString keptNote = trouble == Trouble::Missing
        ? QString()
        : QStringLiteral(" The present file is kept as ") + keptName + QStringLiteral(" in the same folder; nothing is deleted.");
    if (!backup.isEmpty()) {
        const QDateTime made = BackupTime(backup);
        const QLocale locale;
        spec.explanation += QStringLiteral("\n\nYour backups are in ") + Native(BackupFolder()) + QStringLiteral(". You can restore the newest, ")
            + QFileInfo(backup).fileName() + QStringLiteral(", made on ") + locale.toString(made.date(), QLocale::LongFormat)
            + QStringLiteral(" at ") + locale.toString(made.time(), QLocale::ShortFormat)
            + QStringLiteral(" (anything done since then is not in it),")
            + QStringLiteral(" or quit and leave everything as it is.") + keptNote;
        spec.actionCaption = QStringLiteral("Restore Newest Backup");
    } else {
        spec.explanation += QStringLiteral("\n\nNo usable backup was found in ") + Native(BackupFolder())
            + QStringLiteral(". You can start again with new, empty study data, or quit and leave everything as it is.") + keptNote;
        spec.actionCaption = QStringLiteral("Start With New Data");
    }
    return Platform::TheDialogs().MessageDialog(spec) == DialogButton::Action;
}

// A new, empty store in place of the present one, which is kept.
bool StartAfresh(const QString& keptName)
{
    const QString building = LiveStore() + QStringLiteral(".new");
    if (!Module_Database::BuildUserDataStore(building)) {
        Platform::TheDialogs().MessageBox(QStringLiteral("New study data could not be made. Nothing has been changed."));
        return false;
    }
    QString failure;
    if (!SwapInUserData(building, keptName, failure)) {
        Platform::TheDialogs().MessageBox(failure + QStringLiteral(" Nothing has been changed."));
        return false;
    }
    return true;
}

} // namespace

namespace {

// Puts the trouble to the user, newest backup first (a backup that fails its check gives way
// to the one before it), and acts on the answer. `closeStores` runs before anything takes the
// store's place. True when a store the user chose is in place, or a missing one is to be made
// anew; false when the user quits or the change failed.
bool Resolve(Trouble trouble, const std::function<void()>& closeStores)
{
    const QString keptName = trouble == Trouble::Missing ? QString() : KeptName(QStringLiteral("UserData_damaged"));
    QStringList backups = BackupFiles();
    while (!backups.isEmpty()) {
        const QString newest = backups.takeLast();
        if (!AskToGoOn(trouble, newest, keptName))
            return false;
        QString failure;
        const QString staged = StageUserDataCopy(newest, failure);
        if (staged.isEmpty()) {
            Platform::TheDialogs().MessageBox(failure);
            continue;
        }
        closeStores();
        if (SwapInUserData(staged, keptName, failure))
            return true;
        Platform::TheDialogs().MessageBox(failure + QStringLiteral(" Nothing has been changed."));
        return false;
    }
    if (!AskToGoOn(trouble, QString(), keptName))
        return false;
    if (trouble == Trouble::Missing)
        return true;
    closeStores();
    return StartAfresh(keptName);
}

// The run's watch on the user data. The damage listener runs on any thread inside SQLite.
std::mutex gWatchMutex;
std::string gWatchedPath;   // canonical; empty while the user data is not open in this run
std::function<void()> gOnDamage;   // event loop only
std::atomic<bool> gDamageMet{false};

void NoteDamage(const char* path)
{
    {
        std::lock_guard lock(gWatchMutex);
        if (gWatchedPath.empty() || gWatchedPath != path)
            return;
    }
    if (gDamageMet.exchange(true))
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (gOnDamage)
                gOnDamage();
        },
        Qt::QueuedConnection);
}

void StopWatching()
{
    std::lock_guard lock(gWatchMutex);
    gWatchedPath.clear();
}

// What identifies the store file: a store put in its place while the program was closed is
// checked in full.
QByteArray StoreIdentity(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ' ' + QByteArray::number(static_cast<qulonglong>(info.st_ino))
        + ' ' + QByteArray::number(static_cast<qlonglong>(info.st_size));
}

// Takes the clean-close note away; true when it stands for the store as it is now.
bool TakeCleanClose(const QString& live)
{
    QFile marker(CleanCloseMarker());
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QByteArray noted = marker.read(256);
    marker.close();
    marker.remove();
    const QByteArray identity = StoreIdentity(live);
    return !identity.isEmpty() && noted == identity && !HasLogContent(live);
}

} // namespace

bool CheckUserDataAtOpening()
{
    const QString live = LiveStore();
    StopWatching();
    gDamageMet = false;
    // A restore that was cut short leaves its copy; the backup it came from is still there.
    RemoveStoreFiles(StagedStore());

    Trouble trouble = Trouble::Damaged;
    switch (InspectStore(live, Module_Database::EncryptKey(), true, TakeCleanClose(live))) {
    case StoreState::Sound:
    case StoreState::Plain:
    case StoreState::Unreadable:   // the opening reports what stops it
        return true;
    case StoreState::Missing:
        trouble = Trouble::Missing;
        break;
    case StoreState::Empty:
        trouble = Trouble::Empty;
        break;
    case StoreState::Damaged:
        trouble = Trouble::Damaged;
        break;
    }
    // A first start: nothing to lose, nothing to say.
    if (trouble == Trouble::Missing && BackupFiles().isEmpty())
        return true;
    return Resolve(trouble, [] {});
}

QString CleanCloseMarker() { return DataFile(QStringLiteral(".UserData-closed")); }

void WatchUserData(std::function<void()> onDamage)
{
    gOnDamage = std::move(onDamage);
    gDamageMet = false;
    {
        std::lock_guard lock(gWatchMutex);
        gWatchedPath = QFile::encodeName(QFileInfo(LiveStore()).canonicalFilePath()).toStdString();
    }
    EncryptedVFS::SetDamageListener(NoteDamage);
}

void NoteCleanClose()
{
    {
        std::lock_guard lock(gWatchMutex);
        if (gWatchedPath.empty())
            return;
        gWatchedPath.clear();
    }
    if (gDamageMet)
        return;
    const QByteArray identity = StoreIdentity(LiveStore());
    QFile marker(CleanCloseMarker());
    if (identity.isEmpty() || !marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // A note cut short does not match, which only costs the next opening a full check.
    marker.write(identity);
}

bool IsDamageAlreadyShown(const std::exception& error)
{
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    return gDamageMet && database && (database->ErrorNumber() == Sqlite::NotADatabase || database->ErrorNumber() == CorruptCode);
}

void ResolveDamageMetInUse(const std::function<void()>& closeStores)
{
    bool closed = false;
    const auto closeOnce = [&] {
        if (!closed)
            closeStores();
        closed = true;
    };
    if (Resolve(Trouble::Damaged, closeOnce))
        Platform::TheDialogs().MessageBox(QStringLiteral("Your study data has been replaced. The application will now quit. Please re-open ")
                                          + Module_Global::App_().Name + QLatin1Char('.'));
}

} // namespace StoreRecovery
