#pragma once
// Unpacks a downloaded update archive into a folder, off the event-loop thread, and reports
// the end as an event. Entries that would land outside the folder (absolute paths, "..",
// links pointing out of it, hard links to other files) refuse the whole archive.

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
    // An empty target unpacks beside the archive. The target is made fresh and private.
    void Decompress(const QString& archive, const QString& targetFolder = QString());
    // Stops a running unpack; nothing is reported for it.
    void Close();

    // Unpacks synchronously; false with `failure` set when the archive is refused or broken.
    static bool Extract(const QString& archive, const QString& targetFolder, QString& failure,
                        const std::atomic<bool>* stop = nullptr);

signals:
    void DecompressCompleted(const QString& zipFile, const QString& containingFolder);
    void Error();

private:
    Operation mCurrentOperation = Operation::Idle;
    QString mZipFile;
    QString mResultFolder;
    QThread* mWorker = nullptr;
    std::shared_ptr<std::atomic<bool>> mStop;
};

} // namespace Tide
