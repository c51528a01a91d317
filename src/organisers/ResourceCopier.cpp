#include "organisers/ResourceCopier.h"

#include "app/Module_ErrorHandling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <vector>

namespace ResourceCopier {

namespace {

constexpr qint64 PieceBytes = 1 << 20;
// A copy done sooner than this never shows its window.
constexpr int ShowAfterMilliseconds = 400;

std::function<void(QProgressDialog&)> gPieceWrittenHook;   // set by tests

struct Entry {
    QString source;     // links resolved
    QString relative;   // the place inside the copy
    bool folder = false;
    qint64 size = 0;
};

bool Inside(const QString& path, const QString& folder) { return path == folder || path.startsWith(folder + QLatin1Char('/')); }

// What the copy of `source` consists of, folders before their contents. `walking` holds the
// folders being walked down to here, so a link back to one of them is not followed for ever.
void Plan(const QString& source, const QString& relative, const QString& destination, QStringList& walking,
          std::vector<Entry>& plan)
{
    const QFileInfo info(source);
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || (!info.isDir() && !info.isFile())) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("ResourceCopier: left out ") + source + QStringLiteral(", which leads to no file"));
        return;
    }
    if (info.isFile()) {
        plan.push_back({resolved, relative, false, info.size()});
        return;
    }
    if (walking.contains(resolved) || Inside(destination, resolved)) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("ResourceCopier: left out ") + source + QStringLiteral(", which leads back into the copy"));
        return;
    }
    plan.push_back({resolved, relative, true, 0});
    walking.append(resolved);
    const QStringList children = QDir(resolved).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& child : children)
        Plan(QDir(resolved).filePath(child), relative + QLatin1Char('/') + child, destination, walking, plan);
    walking.removeLast();
}

class Copy {
public:
    Copy(qint64 total, const QString& name, QWidget* parent)
        : mProgress(QStringLiteral("Copying %1 to My Resources").arg(name), QStringLiteral("Cancel"), 0,
                    static_cast<int>(std::max<qint64>(1, total / 1024)), parent)
    {
        mProgress.setObjectName(QStringLiteral("MyResourcesCopyProgress"));
        mProgress.setWindowTitle(QStringLiteral("Copying"));
        mProgress.setWindowModality(Qt::WindowModal);
        mProgress.setMinimumDuration(ShowAfterMilliseconds);
        mProgress.setAutoReset(false);
        mProgress.setAutoClose(false);
        mProgress.setValue(0);
    }

    Outcome File(const QString& from, const QString& to)
    {
        QFile source(from), target(to);
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return Outcome::Failed;
        for (;;) {
            const QByteArray piece = source.read(PieceBytes);
            if (source.error() != QFileDevice::NoError)
                return Outcome::Failed;
            if (piece.isEmpty())
                break;
            if (target.write(piece) != piece.size())
                return Outcome::Failed;
            mDone += piece.size();
            mProgress.setValue(static_cast<int>(std::min<qint64>(mDone / 1024, mProgress.maximum())));
            if (gPieceWrittenHook)
                gPieceWrittenHook(mProgress);
            // The program's windows keep painting; the user's input waits for the progress
            // window, which once shown keeps it from the page underneath.
            QCoreApplication::processEvents(mProgress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            if (mProgress.wasCanceled())
                return Outcome::Cancelled;
        }
        if (!target.flush())
            return Outcome::Failed;
        target.close();
        if (target.error() != QFileDevice::NoError)
            return Outcome::Failed;
        target.setPermissions(source.permissions());
        return Outcome::Copied;
    }

private:
    QProgressDialog mProgress;
    qint64 mDone = 0;
};

} // namespace

Outcome CopyInto(const QString& item, const QString& folder, const QString& name, QWidget* parent)
{
    const QString destination = QFileInfo(folder).canonicalFilePath();
    const QString resolved = QFileInfo(item).canonicalFilePath();
    // Nothing to copy, or a folder that holds the place of its own copy.
    if (destination.isEmpty() || resolved.isEmpty() || Inside(destination, resolved))
        return Outcome::Failed;
    std::vector<Entry> plan;
    QStringList walking;
    Plan(item, name, destination, walking, plan);
    if (plan.empty())
        return Outcome::Failed;
    qint64 total = 0;
    for (const Entry& entry : plan)
        total += entry.size;

    // Removed with whatever it holds unless the copy is moved out of it whole.
    QTemporaryDir staging(QDir(destination).filePath(QStringLiteral(".adding-XXXXXX")));
    if (!staging.isValid())
        return Outcome::Failed;
    Copy copy(total, name, parent);
    for (const Entry& entry : plan) {
        const QString target = QDir(staging.path()).filePath(entry.relative);
        if (entry.folder) {
            if (!QDir().mkdir(target))
                return Outcome::Failed;
            continue;
        }
        if (const Outcome outcome = copy.File(entry.source, target); outcome != Outcome::Copied)
            return outcome;
    }
    if (!QDir().rename(QDir(staging.path()).filePath(name), QDir(destination).filePath(name)))
        return Outcome::Failed;
    return Outcome::Copied;
}

void SetPieceWrittenHookForTests(std::function<void(QProgressDialog&)> hook) { gPieceWrittenHook = std::move(hook); }

} // namespace ResourceCopier
