#pragma once
// One version of the program that the update manifest offers, and the downloadable binaries
// it names. A record fills itself from its manifest element by key; release notes and a
// picture named by address arrive later, each announced by a signal.

#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace Tide {

class HTTPSocketAsync;

class BinaryInformation {
public:
    BinaryInformation() = default;
    explicit BinaryInformation(const QJsonObject& data);

    QString URL;
    QString Hash;
    QString ExecutableName;
    // The archive's name: the address's last "/" field, percent-escapes decoded.
    QString FileName() const;
};

class UpdateInformation : public QObject {
    Q_OBJECT
public:
    UpdateInformation();
    // Throws when the element cannot be taken (a value of the wrong kind, a binary that is
    // not an object).
    explicit UpdateInformation(const QJsonObject& data);
    ~UpdateInformation() override;

    QString AppName;
    qint64 ImageScale = 1;
    QString ImageURL;
    QString MinimumRequiredVersion;
    bool RequiresPayment = false;
    bool UseTransparency = true;
    QString Version;

    // Setting the notes starts their fetch when they begin with an address.
    void SetReleaseNotes(const QString& notes);
    QString DisplayReleaseNotes() const;
    // The picture; the first read while none is held starts its fetch.
    QImage Image();

    QMap<QString, BinaryInformation>& Binaries() { return mBinaries; }
    static QStringList BinaryNames();
    const BinaryInformation* PlatformBinary64bit() const;
    const BinaryInformation* PlatformBinarySameBitness() const;
    int StageCode() const;
    double VersionAsDouble() const;

    // The bold "no information" notes.
    static QString NoInfoHTML();

signals:
    void ImageReceived(UpdateInformation* sender);
    void ReleaseNotesReceived(UpdateInformation* sender);

private:
    void ReleaseNotesSocket_ContentReceived(const QString& url, int httpStatus, const QByteArray& content);
    void ImageSocket_ContentReceived(const QString& url, int httpStatus, const QByteArray& content);

    QString mReleaseNotes;
    QString mReleaseNotesFromURL;
    QImage mImage;
    QMap<QString, BinaryInformation> mBinaries;
    HTTPSocketAsync* mImageSocket = nullptr;
    HTTPSocketAsync* mReleaseNotesSocket = nullptr;
};

// Decodes a fetched page by its "<meta charset=...>" declaration, UTF-8 when there is none or
// the name is not known.
QString DecodeByMetaCharset(const QByteArray& content);

} // namespace Tide
