#pragma once
// Unpacks a downloaded update archive into a folder, off the event-loop thread, and reports
// the end as an event. Entries that would land outside the folder (absolute paths, "..",
// links pointing out of it, hard links to other files) refuse the whole archive, and so does
// one that unpacks to far more than it weighs; a refused archive leaves no folder behind.

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace Tide {

class ZipShell : public QObject {
    Q_OBJECT
public:
    enum class Operation { Idle = 0, Decompressing = 2 };

    explicit ZipShell(QObject* parent = nullptr);
    ~ZipShell() override;

    Operation CurrentOperation() const { return mCurrentOperation; }
    bool IsRunning() const { return mWorker != nullptr; }
    // Why the last unpack that reported Error failed, in words a user can read.
    QString LastFailure() const { return mLastFailure; }
    // An empty target unpacks beside the archive. The target is made fresh and private.
    void Decompress(const QString& archive, const QString& targetFolder = QString());
    // Stops a running unpack; nothing is reported for it.
    void Close();

    // Unpacks synchronously; false with `failure` set when the archive is refused or broken.
    // `maximumBytes` bounds what is written; 0 takes MaximumUnpackedBytes of the archive.
    static bool Extract(const QString& archive, const QString& targetFolder, QString& failure,
                        const std::atomic<bool>* stop = nullptr, qint64 maximumBytes = 0);
    // The most an archive of this size may unpack to: twenty times its size, and at least
    // 64 MiB. A program folder unpacks to two or three times its archive.
    static qint64 MaximumUnpackedBytes(qint64 archiveBytes);

signals:
    void DecompressCompleted(const QString& zipFile, const QString& containingFolder);
    void Error();

private:
    static bool ExtractInto(const QString& archive, const QString& targetFolder, QString& failure,
                            const std::atomic<bool>* stop, qint64 maximumBytes);

    Operation mCurrentOperation = Operation::Idle;
    QString mZipFile;
    QString mResultFolder;
    QString mLastFailure;
    QThread* mWorker = nullptr;
    std::shared_ptr<std::atomic<bool>> mStop;
};

} // namespace Tide
