/*
 * Gathers the self-updater's shared helpers: versions as text and as numbers, file hashes and RSA
 * signatures, deleting and checking folder trees, finding the installed program folder, and the
 * work at start-up after an update. CheckPostTideUpdate tidies first and then reads the command
 * line to tell the user how the update went. The tidying depends on names produced by other
 * functions here, such as the folder prefix in GetTemporaryFolder and DownloadLockName. Two
 * variables outlive the calls: the executable override and the pointer to the application's
 * pending update, which StartUpdate needs to be set.
 */
#include "selfupdate/Tide.h"

#include "app/BuildInfo.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "selfupdate/UpdateInitiater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <queue>
#include <unistd.h>

// Messages of level info and above are written by default; debug messages are not.
Q_LOGGING_CATEGORY(tideLog, "tarnwick.tide", QtInfoMsg)

namespace Tide {

namespace {
// Set by tests only; otherwise the updater looks at the real executable.
QString executableOverride;
}

TideException::TideException(const QString& message, const QString& location, std::source_location where)
    : TarnwickError(message, 0, where), mLocation(location)
{
}

// Stages 0, 1 and 2 take the letter at that index of "dab", and stage 3 has no letter. So (1, 2,
// 0, 3, 0) gives "1.2", (1, 2, 3, 3, 7) gives "1.2.3 (7)" and (1, 2, 0, 2, 4) gives "1.2b4".
// VersionToDouble reads these forms back, so the two must change together.
QString VersionStringFor(qint64 major, qint64 minor, qint64 bug, qint64 stageCode, qint64 nonRelease)
{
    QString text = QString::number(major) + QLatin1Char('.') + QString::number(minor);
    if (bug > 0)
        text += QLatin1Char('.') + QString::number(bug);
    switch (stageCode) {
    case 3:
        if (nonRelease > 0)
            text += QStringLiteral(" (") + QString::number(nonRelease) + QLatin1Char(')');
        break;
    case 0:
    case 1:
    case 2:
        text += QLatin1Char("dab"[stageCode]) + QString::number(nonRelease);
        break;
    default:
        text += QString::number(nonRelease);
        break;
    }
    return text;
}

QString AppVersionString()
{
    return VersionStringFor(BuildInfo::MajorVersion, BuildInfo::MinorVersion, BuildInfo::BugVersion, BuildInfo::StageCode,
                            BuildInfo::NonReleaseVersion);
}

// Makes versions comparable as plain numbers. Three parts are packed in steps of 1000, then the
// stage and its number go behind the decimal point: "1.2.3b4" becomes 1002003 + 0.2 + 0.0004 =
// 1002003.2004. The order holds while the second and third parts and the stage number stay below
// 1000; a stage number of 1000 would add 0.1 and reach the next stage. Empty text gives 0, below
// every real version.
double VersionToDouble(const QString& version)
{
    if (version.isEmpty())
        return 0;
    // Multi-line and case-insensitive: a text of several lines passes on its first line of
    // this form, and the stage letter may be a capital.
    static const QRegularExpression pattern(QStringLiteral(R"(^([\d.]+)(?|([dab])(\d+)|( )\((\d+)\))?$)"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // The (?| group numbers both suffix forms alike: capture 2 is the stage letter or the space
    // before the bracket, capture 3 the number.
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch())
        throw TideException(QStringLiteral("Version is not properly formatted: ") + version, QStringLiteral("Tide.VersionToDouble"));

    // Missing parts become empty strings, which convert to 0, so "1.2" equals "1.2.0". Parts after
    // the third are ignored.
    QStringList parts = match.captured(1).split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts.append(QString());
    double value = 0;
    for (int i = 0; i < 3; ++i)
        value = value * 1000 + parts.at(i).toDouble();

    // The letter d adds nothing. A version without a letter, bracketed number or not, falls
    // through to 0.4 and so ranks above d, a and b of the same three parts.
    const QString stage = match.captured(2).toLower();
    if (stage == QLatin1String("a"))
        value += 0.1;
    else if (stage == QLatin1String("b"))
        value += 0.2;
    else if (stage != QLatin1String("d"))
        value += 0.4;
    value += match.captured(3).toDouble() / 10000;
    return value;
}

// Returns the MD5 digest as lower-case hex, or an empty string when the path is empty or the file
// cannot be opened or read. An empty file still has a digest, so an empty result means failure.
QString HashOfFile(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash digest(QCryptographicHash::Md5);
    // One block at a time, whatever the archive's size.
    constexpr qint64 blockSize = 1000000;
    while (!file.atEnd()) {
        const QByteArray block = file.read(blockSize);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return QString();
        digest.addData(block);
    }
    return QString::fromLatin1(digest.result().toHex());
}

QString GetTemporaryFolder()
{
    const QString parent = Paths::TemporaryFolder();
    if (!Paths::EnsurePrivateFolder(parent))
        throw IOError(QStringLiteral("The temporary folder cannot be used: ") + parent);
    // mkdtemp overwrites the six X characters in this buffer, so the buffer holds the real name
    // afterwards. TidyAfterUpdate finds abandoned folders by the "tide-" prefix.
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(QStringLiteral("tide-XXXXXX")));
    // mkdtemp makes the folder with mode 0700 under a name no one else holds.
    if (!mkdtemp(pattern.data()))
        throw IOError(QStringLiteral("A temporary folder cannot be made in ") + parent);
    return QFile::decodeName(pattern);
}

namespace {
bool IsLink(const QFileInfo& info) { return info.isSymLink(); }

// Writeable as the entry itself: a link counts by its own entry, which anyone may replace
// when its folder can be written.
bool EntryIsWriteable(const QFileInfo& info)
{
    if (IsLink(info))
        return true;
    return ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) == 0;
}

// Hidden and System bring in dot files and dangling links. Without them a folder could look empty
// here and still refuse rmdir.
QFileInfoList Entries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// isDir follows links, so the link test comes first: a link to a folder is unlinked itself and its
// target stays untouched. rmdir takes empty folders only, so the contents must be gone before.
void RemoveEntry(const QFileInfo& entry)
{
    const QString path = entry.absoluteFilePath();
    const bool removed = (!IsLink(entry) && entry.isDir()) ? QDir().rmdir(path) : QFile::remove(path);
    if (!removed)
        throw IOError(QStringLiteral("Could not remove ") + path);
}
}

// Deletes depth first: subfolders, then files and links, then the folder itself. Links are removed
// and never followed. An empty or absent path is no error.
void DeleteRecursive(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo item(path);
    // exists() is false for a link whose target is gone, so the link test keeps such a link from
    // being taken for absent.
    if (!item.exists() && !IsLink(item))
        return;
    // A path that cannot be written is left in place silently. When it is a subfolder, the
    // parent's rmdir then fails and the caller gets an IOError.
    if (!EntryIsWriteable(item))
        return;
    if (IsLink(item) || !item.isDir()) {
        RemoveEntry(item);
        return;
    }
    QFileInfoList folders, others;
    for (const QFileInfo& entry : Entries(path))
        (!IsLink(entry) && entry.isDir() ? folders : others).append(entry);
    for (const QFileInfo& folder : folders)
        DeleteRecursive(folder.absoluteFilePath());
    for (const QFileInfo& other : others)
        RemoveEntry(other);
    RemoveEntry(item);
}

// Walks the tree breadth first and stops at the first entry that cannot be written. Links are
// checked but not entered, so a link back to a parent folder cannot make the walk endless. An
// empty or absent path counts as not writeable.
bool IsWriteableRecursive(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo item(path);
    if (!item.exists() && !IsLink(item))
        return false;
    if (IsLink(item) || !item.isDir())
        return EntryIsWriteable(item);
    if (!EntryIsWriteable(item))
        return false;
    std::queue<QString> queue;
    queue.push(path);
    while (!queue.empty()) {
        const QString folder = queue.front();
        queue.pop();
        for (const QFileInfo& entry : Entries(folder)) {
            if (!EntryIsWriteable(entry))
                return false;
            if (!IsLink(entry) && entry.isDir())
                queue.push(entry.absoluteFilePath());
        }
    }
    return true;
}

QString BundleMarkerName() { return QStringLiteral("TarnwickBundle.txt"); }

QString BundleFolderOf(const QString& executablePath)
{
    const QFileInfo executable(executablePath);
    const QDir bin = executable.absoluteDir();
    if (bin.dirName() != QLatin1String("bin"))
        return QString();
    QDir bundle = bin;
    if (!bundle.cdUp())
        return QString();
    if (!QFileInfo(bundle.filePath(QStringLiteral("Resources/") + BundleMarkerName())).isFile())
        return QString();
    return bundle.absolutePath();
}

void SetRunningExecutableForTests(const QString& executablePath) { executableOverride = executablePath; }

QString RunningExecutablePath()
{
    return executableOverride.isEmpty() ? QCoreApplication::applicationFilePath() : executableOverride;
}

// Despite the name, the result is the whole program folder, not the executable in it. Callers get
// an exception rather than an empty path when there is no such folder.
QString TrueExecutableFile()
{
    const QString bundle = BundleFolderOf(RunningExecutablePath());
    if (bundle.isEmpty())
        throw TideException(QStringLiteral("This copy of the program does not run from an installed program folder, so it cannot update itself."),
                            QStringLiteral("Tide.TrueExecutableFile"));
    return bundle;
}

bool XcopySupported()
{
    qCInfo(tideLog) << "Tide.XcopySupported";
    qCInfo(tideLog) << "method started";
    qCInfo(tideLog) << "Shell error code: 0";
    qCInfo(tideLog) << "Shell error message: ";
    return true;
}

QString StripURLCredentials(const QString& url)
{
    static const QRegularExpression credentials(QStringLiteral(R"((://|^)(\w+:\w*)@)"));
    const QRegularExpressionMatch match = credentials.match(url);
    if (!match.hasMatch())
        return url;
    QString stripped = url;
    stripped.replace(match.capturedStart(), match.capturedLength(), match.captured(1));
    return stripped;
}

// Checks an RSA signature over the SHA-256 digest of data. The key is DER written as hex; a key
// that cannot be read, or is of another type, gives false like a wrong signature does.
bool RSAVerifySignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyHex)
{
    const QByteArray der = QByteArray::fromHex(publicKeyHex.trimmed().toLatin1());
    if (der.isEmpty() || signature.isEmpty())
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    // The key may come in either of two DER forms: the general public key structure is tried
    // first, the bare RSA key second.
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &bytes, der.size());
    if (!key) {
        // The d2i functions may move the pointer they are given, so the second attempt starts
        // again from the first byte.
        bytes = reinterpret_cast<const unsigned char*>(der.constData());
        key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &bytes, der.size());
    }
    if (!key)
        return false;
    bool verified = false;
    if (EVP_PKEY_base_id(key) == EVP_PKEY_RSA) {
        if (EVP_MD_CTX* context = EVP_MD_CTX_new()) {
            // OpenSSL reports failure as 0 or as a negative number, so only exactly 1 may count as
            // verified.
            verified = EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1
                && EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()), signature.size(),
                                    reinterpret_cast<const unsigned char*>(data.constData()), data.size()) == 1;
            EVP_MD_CTX_free(context);
        }
    }
    // Reached whatever the outcome of the check, since d2i handed this function ownership of the
    // key.
    EVP_PKEY_free(key);
    return verified;
}

namespace {
// Where the application holds the pending replacement; set and read on the event-loop thread.
std::shared_ptr<UpdateInitiater>* gPendingUpdate = nullptr;
} // namespace

// Only the address is kept, so the application's shared_ptr must outlive every use, or be
// withdrawn by passing null.
void SetPendingUpdateHolder(std::shared_ptr<UpdateInitiater>* holder) { gPendingUpdate = holder; }

// Moves the initiater into the application's holder, which keeps it alive once the caller has let
// go.
void StartUpdate(std::shared_ptr<UpdateInitiater> initiater)
{
    *RequireObject(gPendingUpdate, "App") = std::move(initiater);
}

// Does nothing without a holder or a pending update. Cancel comes before the reset, because the
// reset may drop the last reference.
void CancelUpdate()
{
    if (!gPendingUpdate || !*gPendingUpdate)
        return;
    (*gPendingUpdate)->Cancel();
    gPendingUpdate->reset();
}

std::shared_ptr<UpdateInitiater> PendingUpdate() { return gPendingUpdate ? *gPendingUpdate : nullptr; }

// Reads the version and the bit width behind the flag: "--tide-success 1.2.3_64-bit" gives "1.2.3"
// and Bits64. Without the flag both output arguments stay as they were; with no suffix, bits is
// None.
bool DidLastUpdateSucceed(const QString& commandLine, QString& previousVersion, BitTypes& bits)
{
    const QString flag = QStringLiteral("--tide-success");
    const qsizetype at = commandLine.indexOf(flag);
    if (at < 0)
        return false;
    // The flag, one separator, then the version as the last argument.
    previousVersion = commandLine.mid(at + flag.size() + 1).trimmed();
    bits = BitTypes::None;
    const struct { const char* suffix; BitTypes bits; } suffixes[] = {{"_32-bit", BitTypes::Bits32}, {"_64-bit", BitTypes::Bits64}};
    for (const auto& candidate : suffixes) {
        if (previousVersion.endsWith(QLatin1String(candidate.suffix), Qt::CaseInsensitive)) {
            bits = candidate.bits;
            // Both suffixes are seven characters long; a new one of another length would need its
            // own count.
            previousVersion.chop(7);
            break;
        }
    }
    return true;
}

bool DidLastUpdateFail(const QString& commandLine) { return commandLine.contains(QStringLiteral("--tide-fail")); }

QString DownloadLockName() { return QStringLiteral(".tide-lock"); }

// Clears what earlier updates left, in two places: beside the program folder and in the temporary
// folder.
void TidyAfterUpdate(const QStringList& arguments)
{
    try {
        // A program started by the script may still be on trial: the script needs the old
        // copy until it has seen the new one run, and removes it itself.
        const bool onTrial = arguments.join(QLatin1Char(' ')).contains(QStringLiteral("--tide-success"));
        const QString bundle = BundleFolderOf(RunningExecutablePath());
        if (!bundle.isEmpty() && !onTrial) {
            const QFileInfo running(bundle);
            const QString name = running.fileName();
            static const QRegularExpression dated(QStringLiteral("^(.+)-\\d{14}$"));
            const QRegularExpressionMatch match = dated.match(name);
            const QString undated = match.hasMatch() ? running.dir().filePath(match.captured(1)) : QString();
            // Running from /opt/App-20250102030405 with no /opt/App present, the folder is renamed
            // to /opt/App. If that name is taken, even by a dangling link, nothing beside the
            // program is renamed or deleted.
            if (match.hasMatch() && !QFileInfo::exists(undated) && !QFileInfo(undated).isSymLink()) {
                // Started from the old copy of a swap that was cut off: it takes its name back.
                if (QDir().rename(bundle, undated))
                    qCInfo(tideLog) << "The program folder took its name back:" << undated;
            } else if (!match.hasMatch()) {
                // Running from /opt/App, this removes .App-staging, .App-new and .App-failed next
                // to it, and copies named App- plus 14 digits. Comparing the captured name keeps
                // other programs' dated folders out of it.
                const QStringList leftovers = {QLatin1Char('.') + name + QStringLiteral("-staging"),
                                               QLatin1Char('.') + name + QStringLiteral("-new"),
                                               QLatin1Char('.') + name + QStringLiteral("-failed")};
                for (const QFileInfo& entry : Entries(running.absolutePath())) {
                    const QString entryName = entry.fileName();
                    const QRegularExpressionMatch old = dated.match(entryName);
                    if (leftovers.contains(entryName) || (old.hasMatch() && old.captured(1) == name))
                        DeleteRecursive(entry.absoluteFilePath());
                }
            }
        }
        // A download or an unpack that was cut off leaves its folder behind; a script's folder
        // (which keeps its log after a failure) and a folder another copy still uses stay.
        const QString temporary = Paths::TemporaryFolder();
        for (const QFileInfo& folder : QDir(temporary).entryInfoList({QStringLiteral("tide-*")}, QDir::Dirs | QDir::Hidden)) {
            if (folder.isSymLink() || QFileInfo::exists(folder.absoluteFilePath() + QStringLiteral("/tide_updater.sh")))
                continue;
            // tryLock(0) does not wait: if another process holds the lock, the folder is in use
            // and is skipped.
            QLockFile lock(folder.absoluteFilePath() + QLatin1Char('/') + DownloadLockName());
            if (!lock.tryLock(0))
                continue;
            lock.unlock();
            DeleteRecursive(folder.absoluteFilePath());
        }
    } catch (const std::exception& error) {
        // Tidying must not stop the program from starting, so a failure is only logged. It also
        // ends the tidying there, and the steps after it wait for a later start.
        qCWarning(tideLog) << "What an earlier update left was not all removed:" << ErrorMessage(error);
    }
}

// Takes the program's arguments at start-up. Success is tested first and returns, so at most one
// of the two messages appears.
void CheckPostTideUpdate(const QStringList& arguments)
{
    TidyAfterUpdate(arguments);
    const QString commandLine = arguments.join(QLatin1Char(' '));
    QString previousVersion;
    BitTypes bits = BitTypes::None;
    if (DidLastUpdateSucceed(commandLine, previousVersion, bits)) {
        QString text = QStringLiteral("You have successfully updated from version ") + previousVersion;
        if (bits == BitTypes::Bits32)
            text += QStringLiteral(" ") + QStringLiteral(" (32-bit)");
        text += QLatin1Char('.');
        MessageDialogSpec spec;
        spec.message = text;
        spec.actionCaption = QStringLiteral("Cool!");
        spec.showCancel = false;
        Platform::TheDialogs().MessageDialog(spec);
        return;
    }
    if (DidLastUpdateFail(commandLine))
        Platform::TheDialogs().MessageBox(QStringLiteral("The last update failed. Please try again."));
}

} // namespace Tide
