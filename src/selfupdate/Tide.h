#pragma once
// The self-updater's shared functions: version texts and their comparable values, the file
// helpers of a download and its installation, the manifest signature, the pending
// replacement held by the application, and the notice after a replacement.
//
// On Linux the program is installed as one user-writable folder ("Tarnwick") holding
// bin/<executable> and Resources/, with the marker file "TarnwickBundle.txt" in Resources.
// That folder is what an update replaces as a whole; a build tree or a system install has
// no marker and is never replaced.

#include "platform/Errors.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(tideLog)

namespace Tide {

class UpdateInitiater;

// The updater's own error: a message and the operation that raised it.
class TideException : public TarnwickError {
public:
    TideException(const QString& message, const QString& location,
                  std::source_location where = std::source_location::current());
    QString Location() const { return mLocation; }

private:
    QString mLocation;
};

enum class BitTypes { None = 0, Bits32 = 1, Bits64 = 2 };

// The running program's version text ("2.19").
QString AppVersionString();
QString VersionStringFor(qint64 major, qint64 minor, qint64 bug, qint64 stageCode, qint64 nonRelease);
// Larger is newer; 0 for the empty text. Throws TideException for a text of another form.
double VersionToDouble(const QString& version);

// MD5 of the file as 32 hexadecimal digits; empty when it cannot be read.
QString HashOfFile(const QString& path);
// A new, empty folder private to this user, another one at every call. Throws IOError.
QString GetTemporaryFolder();
// Removes a file or a folder tree without following links; an item that is missing or not
// writeable is left alone. Throws IOError when an entry cannot be removed.
void DeleteRecursive(const QString& path);
// True when the item and, for a folder, everything below it can be written.
bool IsWriteableRecursive(const QString& path);

// The marker that makes a folder an installed bundle, and the bundle an executable lives in:
// empty when the executable is not bin/<name> of a folder with the marker.
QString BundleMarkerName();
QString BundleFolderOf(const QString& executablePath);
// The bundle of the running program; throws TideException when it does not run from one.
QString TrueExecutableFile();
// Tests make the updater treat another executable path as the running one.
void SetRunningExecutableForTests(const QString& executablePath);
QString RunningExecutablePath();

bool XcopySupported();
// Removes "user:password@" after "://" or at the start.
QString StripURLCredentials(const QString& url);

// True when `signature` is an RSA (PKCS #1 v1.5, SHA-256) signature of `data` by the key
// given as hexadecimal DER (SubjectPublicKeyInfo, or a bare RSA public key). An empty or
// unusable key verifies nothing.
bool RSAVerifySignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyHex);

// The pending replacement the application holds until it quits (releasing it then starts the
// installer). The application says where it holds it as it starts; null: no application.
void SetPendingUpdateHolder(std::shared_ptr<UpdateInitiater>* holder);
void StartUpdate(std::shared_ptr<UpdateInitiater> initiater);
void CancelUpdate();
std::shared_ptr<UpdateInitiater> PendingUpdate();

// The launch command line after a replacement: "--tide-success <version>" or "--tide-fail".
bool DidLastUpdateSucceed(const QString& commandLine, QString& previousVersion, BitTypes& bits);
bool DidLastUpdateFail(const QString& commandLine);
// Removes what an update that finished or was cut off left beside the program folder (the old
// copy, a staged or failed new one) and in the temporary folder (downloads no copy of the
// program uses any more). A download folder is in use while its lock file is held.
void TidyAfterUpdate(const QStringList& arguments);
QString DownloadLockName();
// The notice at start-up after a replacement; tidies first.
void CheckPostTideUpdate(const QStringList& arguments);

} // namespace Tide
