/*
 * Unpacks a zip archive into a folder of its own on a worker thread and reports the result by
 * signal. Decompress starts the thread, which runs Extract; Extract makes the folder, lets
 * ExtractInto check and write each entry, and removes the folder again on refusal. The worker
 * shares just a stop flag, a failure text and a success flag with the object, and the finished
 * handler reads the last two once the thread is done. Close sets the stop flag and waits, so an
 * object has one job at a time and a stopped job emits nothing.
 */
#include "selfupdate/ZipShell.h"

#include "selfupdate/Tide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <algorithm>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

namespace Tide {

namespace {

// A relative path that stays inside its folder: no absolute start, no ".." step, no empty
// or "." trickery that could climb out.
bool StaysInside(const QString& relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    // The depth is checked after each step and not just at the end. "a/../b" goes 1, 0, 1 and
    // passes; "../a" would end at 0 but is refused at -1. Empty parts and "." leave the depth as
    // it is.
    int depth = 0;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

// A link at `entryPath` whose target is `target` resolves inside the folder.
bool LinkStaysInside(const QString& entryPath, const QString& target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // A link's target counts from the folder that holds the link. For "bin/run" the target
    // "../lib/x" joins to "bin/../lib/x" and passes, while the same target on a link at the top
    // level is refused. The check works on the text alone and does not look at the disk.
    const QString folder = QFileInfo(entryPath).path();
    const QString joined = folder == QLatin1String(".") ? target : folder + QLatin1Char('/') + target;
    return StaysInside(joined);
}

// Frees the handle on each of the many early returns in ExtractInto; ArchiveWriter does the same
// for the writing side.
struct ArchiveReader {
    archive* handle = archive_read_new();
    ~ArchiveReader() { archive_read_free(handle); }
};
struct ArchiveWriter {
    archive* handle = archive_write_disk_new();
    ~ArchiveWriter() { archive_write_free(handle); }
};

QString ArchiveMessage(archive* handle)
{
    const char* text = archive_error_string(handle);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

} // namespace

// Twenty times the archive's size, but at least 64 MB: an archive of 1 MB may unpack to 64 MB, one
// of 10 MB to 200 MB.
qint64 ZipShell::MaximumUnpackedBytes(qint64 archiveBytes)
{
    return std::max<qint64>(qint64(64) * 1024 * 1024, archiveBytes * 20);
}

// The link test is needed beside exists, which follows links and reports a dangling one as absent.
// A maximumBytes of zero or less selects the limit computed from the archive's size, and a null
// stop means the work cannot be interrupted.
bool ZipShell::Extract(const QString& archivePath, const QString& targetFolder, QString& failure,
                       const std::atomic<bool>* stop, qint64 maximumBytes)
{
    // A fresh folder, so nothing already there can be followed or overwritten.
    if (QFileInfo::exists(targetFolder) || QFileInfo(targetFolder).isSymLink()) {
        failure = QStringLiteral("The unpack folder exists already.");
        return false;
    }
    // mkdir fails when anything has the name already, so a folder that appeared since the test
    // above is refused too. It makes no parent folders, so the parent must exist. Mode 0700 keeps
    // other users out while entries are being written.
    if (::mkdir(QFile::encodeName(targetFolder).constData(), 0700) != 0) {
        failure = QStringLiteral("The unpack folder cannot be made.");
        return false;
    }
    // The folder is this call's own: what a refused archive left in it goes with it.
    if (!ExtractInto(archivePath, targetFolder, failure, stop,
                     maximumBytes > 0 ? maximumBytes : MaximumUnpackedBytes(QFileInfo(archivePath).size()))) {
        QDir(targetFolder).removeRecursively();
        return false;
    }
    return true;
}

bool ZipShell::ExtractInto(const QString& archivePath, const QString& targetFolder, QString& failure,
                           const std::atomic<bool>* stop, qint64 maximumBytes)
{
    // The links in the path are resolved first. Entries are written by full path with
    // SECURE_SYMLINKS on, and a link above the target folder would otherwise make the writer
    // refuse them.
    const QString root = QDir(targetFolder).canonicalPath();
    qint64 written = 0;

    ArchiveReader reader;
    archive_read_support_format_zip(reader.handle);
    archive_read_support_filter_all(reader.handle);
    if (archive_read_open_filename(reader.handle, QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK) {
        failure = QStringLiteral("The archive cannot be opened: ") + ArchiveMessage(reader.handle);
        return false;
    }
    ArchiveWriter writer;
    // EXTRACT_PERM applies an entry's mode without the umask, so the mask put on the permissions
    // further down decides the final mode: 0666 becomes 0644 and 04777 becomes 0755.
    archive_write_disk_set_options(writer.handle,
        ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS
        | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    archive_write_disk_set_standard_lookup(writer.handle);

    archive_entry* entry = nullptr;
    for (;;) {
        if (stop && stop->load()) {
            failure = QStringLiteral("Stopped.");
            return false;
        }
        const int status = archive_read_next_header(reader.handle, &entry);
        if (status == ARCHIVE_EOF)
            break;
        // The library's error codes are negative and fall with severity, so this test lets a
        // warning through and refuses failures and fatal errors. The calls below are judged the
        // same way, except the final close.
        if (status < ARCHIVE_WARN) {
            failure = QStringLiteral("The archive is damaged: ") + ArchiveMessage(reader.handle);
            return false;
        }
        // The UTF-8 form is missing when the stored name cannot be converted; the raw bytes are
        // used then.
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                                 : archive_entry_pathname(entry));
        if (!StaysInside(name)) {
            failure = QStringLiteral("The archive holds an entry outside its folder: ") + name;
            return false;
        }
        // Only files, folders and links are accepted, so devices, pipes and sockets are refused
        // before anything is created for them.
        const mode_t type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
            failure = QStringLiteral("The archive holds an entry of an unexpected kind: ") + name;
            return false;
        }
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (!target || !LinkStaysInside(name, QString::fromUtf8(target))) {
                failure = QStringLiteral("The archive holds a link leading outside its folder: ") + name;
                return false;
            }
        }
        // A hard link carries a second path, which the checks above do not look at, so the whole
        // archive is refused.
        if (archive_entry_hardlink(entry)) {
            failure = QStringLiteral("The archive holds a hard link: ") + name;
            return false;
        }
        // Written below the fresh folder by its full path: the entry itself was checked above.
        archive_entry_set_pathname(entry, QFile::encodeName(root + QLatin1Char('/') + name).constData());
        // No set-user or set-group bits from a download, and never writeable by others.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        // The header creates the entry on disk, so the path and permissions have to be set before
        // this call.
        if (archive_write_header(writer.handle, entry) < ARCHIVE_WARN) {
            failure = QStringLiteral("An entry cannot be written: ") + ArchiveMessage(writer.handle);
            return false;
        }
        if (type == AE_IFREG && archive_entry_size(entry) > 0) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int read = archive_read_data_block(reader.handle, &block, &size, &offset);
                if (read == ARCHIVE_EOF)
                    break;
                if (read < ARCHIVE_WARN) {
                    failure = QStringLiteral("The archive is damaged: ") + ArchiveMessage(reader.handle);
                    return false;
                }
                // Counted as it unpacks: the sizes an archive declares need not be true.
                written += qint64(size);
                // Counted over all entries together and tested before the block is written, so the
                // block that crosses the limit does not reach the disk. A total of exactly
                // maximumBytes still passes.
                if (written > maximumBytes) {
                    failure = QStringLiteral("The archive unpacks to more than %1 MB, far more than a program update holds.")
                                  .arg(maximumBytes / (1024 * 1024));
                    return false;
                }
                // Tested for each block as well as for each entry, so that Close does not have to
                // wait for the rest of a large file.
                if (stop && stop->load()) {
                    failure = QStringLiteral("Stopped.");
                    return false;
                }
                if (archive_write_data_block(writer.handle, block, size, offset) < ARCHIVE_WARN) {
                    failure = QStringLiteral("An entry cannot be written: ") + ArchiveMessage(writer.handle);
                    return false;
                }
            }
        }
        if (archive_write_finish_entry(writer.handle) < ARCHIVE_WARN) {
            failure = QStringLiteral("An entry cannot be finished: ") + ArchiveMessage(writer.handle);
            return false;
        }
    }
    // Closing applies work the writer puts off, such as folder times and permissions, so it can
    // still fail after the last entry. Here even a warning counts as failure.
    if (archive_write_close(writer.handle) != ARCHIVE_OK) {
        failure = QStringLiteral("The unpacked files cannot be finished: ") + ArchiveMessage(writer.handle);
        return false;
    }
    return true;
}

ZipShell::ZipShell(QObject* parent) : QObject(parent) {}

ZipShell::~ZipShell() { Close(); }

void ZipShell::Decompress(const QString& archive, const QString& targetFolder)
{
    // A job still running is stopped first, which blocks until its thread ends. That job emits no
    // signal.
    Close();
    // Without a target, an archive at "/tmp/a.zip" unpacks to "/tmp/decompressed". Extract refuses
    // a folder that exists already, so an earlier result there must be gone.
    mResultFolder = targetFolder.isEmpty() ? QFileInfo(archive).absolutePath() + QStringLiteral("/decompressed") : targetFolder;
    mZipFile = archive;
    mCurrentOperation = Operation::Decompressing;
    // The flag and both results are held by shared pointers that the worker and the finished
    // handler copy, so they last as long as either needs them.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    mStop = stop;
    auto failure = std::make_shared<QString>();
    auto succeeded = std::make_shared<bool>(false);
    // Copies for the worker, because Close clears the members on the object's own thread.
    const QString zip = mZipFile, folder = mResultFolder;
    // An exception leaving the thread's function would end the process, so any exception counts as
    // a failed unpack.
    mWorker = QThread::create([=] {
        try {
            *succeeded = Extract(zip, folder, *failure, stop.get());
        } catch (...) {
            *succeeded = false;
        }
    });
    QPointer<ZipShell> self(this);
    QThread* worker = mWorker;
    // With this object as context the handler runs on its thread, after the worker has finished,
    // so the results are read without a lock.
    connect(worker, &QThread::finished, this, [self, worker, stop, failure, succeeded] {
        worker->deleteLater();
        // A finish may be delivered after Close, or after Close and a new Decompress. Such a late
        // one must not clear the state of the new job or emit for the old one.
        if (!self || self->mWorker != worker || stop->load())
            return;
        self->mWorker = nullptr;
        // The paths are copied and the object is set back to idle before a signal goes out, so a
        // receiver may call Decompress again from its handler.
        const QString zipFile = self->mZipFile, resultFolder = self->mResultFolder;
        const bool decompressing = self->mCurrentOperation == Operation::Decompressing;
        self->mZipFile.clear();
        self->mResultFolder.clear();
        self->mCurrentOperation = Operation::Idle;
        if (!*succeeded) {
            qCWarning(tideLog) << "The update archive was not unpacked:" << *failure;
            self->mLastFailure = *failure;
            emit self->Error();
        } else if (decompressing) {
            emit self->DecompressCompleted(zipFile, resultFolder);
        }
    });
    // Started only after the connection is made, so that even a very short job has its finish
    // delivered.
    worker->start();
}

void ZipShell::Close()
{
    if (!mWorker)
        return;
    // The flag has to be set before the wait, or this would block until the whole archive is
    // unpacked. It also makes the finished handler drop the job, so closing is silent.
    mStop->store(true);
    // A running thread is never destroyed: wait for the unpack to notice the stop.
    mWorker->wait();
    mWorker->deleteLater();
    mWorker = nullptr;
    mZipFile.clear();
    mResultFolder.clear();
    mCurrentOperation = Operation::Idle;
}

} // namespace Tide
