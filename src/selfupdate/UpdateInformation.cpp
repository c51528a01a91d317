/*
 * Turns one JSON record into an update description and fetches the release notes and picture that
 * the record names by address. The constructor passes each plain value through ToText, ToInteger
 * or ToBoolean, which throw through Unfit when a value cannot fit, and then fills the map of
 * binaries. SetReleaseNotes and Image each make a socket when one is first needed and start a
 * request on it. The two ContentReceived slots store what arrived and then emit a signal, so a
 * receiver can read the result with DisplayReleaseNotes or Image from its handler.
 */
#include "selfupdate/UpdateInformation.h"

#include "platform/Errors.h"
#include "selfupdate/HTTPSocketAsync.h"
#include "selfupdate/Tide.h"
#include "selfupdate/TideLocale.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>
#include <functional>

namespace Tide {

namespace {

// Marked noreturn so that the converters below may end a switch branch with it and still have no
// path that runs off the end without a value.
[[noreturn]] void Unfit(const QString& key)
{
    throw JSONError(QStringLiteral("The value of \"") + key + QStringLiteral("\" cannot be used."));
}

// What each kind of member takes from a JSON value; objects and arrays never reach these.
QString ToText(const QJsonValue& value, const QString& key)
{
    switch (value.type()) {
    case QJsonValue::Null: return QString();
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Seventeen significant digits are enough to read a finite double back unchanged, and 'g'
    // drops trailing zeros: 2.5 becomes "2.5" and 3.0 becomes "3".
    case QJsonValue::Double: return QString::number(value.toDouble(), 'g', 17);
    default: Unfit(key);
    }
}

// Null counts as 0 and a bool as 1 or 0. A number loses its fraction, so 2.9 gives 2, but text
// must be a whole number once trimmed: " 2 " gives 2, while "2.9" and empty text throw.
qint64 ToInteger(const QJsonValue& value, const QString& key)
{
    switch (value.type()) {
    case QJsonValue::Null: return 0;
    case QJsonValue::Bool: return value.toBool() ? 1 : 0;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // A cast of a double outside the range of qint64 is undefined. The bound lies a little
        // under the largest qint64, about 9.22e18, so what passes here can be cast.
        if (!std::isfinite(number) || std::abs(number) > 9.0e18)
            Unfit(key);
        return static_cast<qint64>(number);
    }
    case QJsonValue::String: {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            Unfit(key);
        return number;
    }
    default: Unfit(key);
    }
}

// Null is false and any number but 0 is true. Text must spell true or false, with letter case and
// outer spaces ignored, so "1" as text throws although the number 1 is accepted.
bool ToBoolean(const QJsonValue& value, const QString& key)
{
    switch (value.type()) {
    case QJsonValue::Null: return false;
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: return value.toDouble() != 0;
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        Unfit(key);
    }
    default: Unfit(key);
    }
}

// A member that holds an object of the program (a picture, a connection, the binaries):
// only null empties it; any other plain value cannot fit.
void ObjectMember(const QJsonValue& value, const QString& key)
{
    if (!value.isNull())
        Unfit(key);
}

} // namespace

// ToText meets only null, text, bools and numbers here, so its throwing branch is not reached. A
// key that is absent leaves its member empty.
BinaryInformation::BinaryInformation(const QJsonObject& data)
{
    // Keys match member names exactly; objects and arrays are passed over.
    const auto take = [&](const char* key, QString& member) {
        const QString name = QString::fromLatin1(key);
        if (!data.contains(name))
            return;
        const QJsonValue value = data.value(name);
        if (!value.isObject() && !value.isArray())
            member = ToText(value, name);
    };
    take("ExecutableName", ExecutableName);
    take("Hash", Hash);
    take("URL", URL);
}

QString BinaryInformation::FileName() const
{
    if (URL.isEmpty())
        return QString();
    // The cut comes before the decoding, so an escaped slash does not move the split.
    // "files/My%20App.zip" gives "My App.zip", and an address that ends in "/" gives an empty
    // name.
    return QUrl::fromPercentEncoding(URL.section(QLatin1Char('/'), -1).toUtf8());
}

UpdateInformation::UpdateInformation() = default;

// A key that is absent, or that holds an object or array, leaves its member at the default:
// ImageScale stays 1 and UseTransparency stays true. Null does go through the converters and sets
// those two to 0 and false. An exception ends the construction, so the caller gets no half-filled
// record.
UpdateInformation::UpdateInformation(const QJsonObject& data)
{
    // The members in the order the record fills them: alphabetical, letter case ignored.
    const auto value = [&](const char* key, const std::function<void(const QJsonValue&, const QString&)>& set) {
        const QString name = QString::fromLatin1(key);
        if (!data.contains(name))
            return;
        const QJsonValue item = data.value(name);
        if (item.isObject() || item.isArray())
            return;
        set(item, name);
    };
    value("AppName", [&](const QJsonValue& v, const QString& k) { AppName = ToText(v, k); });
    value("ImageScale", [&](const QJsonValue& v, const QString& k) { ImageScale = ToInteger(v, k); });
    // Null is accepted and changes nothing, while text, a number or a bool throws. An object or
    // array was already passed over by the lambda above.
    value("ImageSocket", [&](const QJsonValue& v, const QString& k) { ObjectMember(v, k); });
    value("ImageURL", [&](const QJsonValue& v, const QString& k) { ImageURL = ToText(v, k); });
    value("mBinaries", [&](const QJsonValue& v, const QString& k) { ObjectMember(v, k); mBinaries.clear(); });
    value("mImage", [&](const QJsonValue& v, const QString& k) { ObjectMember(v, k); mImage = QImage(); });
    value("MinimumRequiredVersion", [&](const QJsonValue& v, const QString& k) { MinimumRequiredVersion = ToText(v, k); });
    value("mReleaseNotes", [&](const QJsonValue& v, const QString& k) { mReleaseNotes = ToText(v, k); });
    value("mReleaseNotesFromURL", [&](const QJsonValue& v, const QString& k) { mReleaseNotesFromURL = ToText(v, k); });
    // This has to come after the two raw keys before it. SetReleaseNotes clears
    // mReleaseNotesFromURL and overwrites mReleaseNotes, so when this key is present it wins over
    // both. A null becomes empty notes, which end up as the NoInfoHTML text.
    value("ReleaseNotes", [&](const QJsonValue& v, const QString& k) { SetReleaseNotes(ToText(v, k)); });
    value("ReleaseNotesSocket", [&](const QJsonValue& v, const QString& k) { ObjectMember(v, k); });
    value("RequiresPayment", [&](const QJsonValue& v, const QString& k) { RequiresPayment = ToBoolean(v, k); });
    value("UseTransparency", [&](const QJsonValue& v, const QString& k) { UseTransparency = ToBoolean(v, k); });
    value("Version", [&](const QJsonValue& v, const QString& k) { Version = ToText(v, k); });

    for (const QString& name : BinaryNames()) {
        if (!data.contains(name))
            continue;
        const QJsonValue binary = data.value(name);
        // Stricter than the members above: a binary key that is present must hold an object, so
        // even null throws here.
        if (!binary.isObject())
            throw JSONError(QStringLiteral("\"") + name + QStringLiteral("\" is not an object."));
        mBinaries.insert(name, BinaryInformation(binary.toObject()));
    }
}

UpdateInformation::~UpdateInformation()
{
    // No reply reaches a record that has gone.
    for (HTTPSocketAsync* socket : {mImageSocket, mReleaseNotesSocket}) {
        if (socket) {
            // The signals are cut before the socket is told to disconnect, so nothing it emits
            // while shutting down can call a slot of a record that is being destroyed.
            socket->disconnect(this);
            socket->Disconnect();
        }
    }
}

// These names serve both as the JSON keys the constructor looks for and as the keys of mBinaries.
// PlatformBinary64bit spells one of them again, so a rename has to be made in both places.
QStringList UpdateInformation::BinaryNames()
{
    return {QStringLiteral("MacBinary"), QStringLiteral("WindowsBinary"), QStringLiteral("LinuxBinary"),
            QStringLiteral("WindowsBinary64bit"), QStringLiteral("LinuxBinary64bit")};
}

// The pointer leads into mBinaries and belongs to the record: do not keep it past a change to the
// map or the end of the record. It is null when the manifest gave no such binary.
const BinaryInformation* UpdateInformation::PlatformBinary64bit() const
{
    const auto found = mBinaries.constFind(QStringLiteral("LinuxBinary64bit"));
    return found == mBinaries.constEnd() ? nullptr : &found.value();
}

const BinaryInformation* UpdateInformation::PlatformBinarySameBitness() const { return PlatformBinary64bit(); }

// Uses the first d, a or b found anywhere in Version, in either letter case, and returns its place
// in "dab": 0, 1 or 2. "1.2b3" gives 2, and "1.2" has none of them and gives 3, so a plain version
// ranks highest.
int UpdateInformation::StageCode() const
{
    static const QRegularExpression stage(QStringLiteral("[dab]"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = stage.match(Version);
    if (!match.hasMatch())
        return 3;
    return QStringLiteral("dab").indexOf(match.captured(0).toLower());
}

double UpdateInformation::VersionAsDouble() const { return VersionToDouble(Version); }

QString UpdateInformation::NoInfoHTML()
{
    // Built on the first call and kept, so a later change of the message text does not show here.
    static const QString html = QStringLiteral("<b>") + TideLocale::kNoUpdateInfoMessage() + QStringLiteral("</b>");
    return html;
}

void UpdateInformation::SetReleaseNotes(const QString& notes)
{
    // Fetched notes belong to the earlier text. If they stayed, DisplayReleaseNotes would go on
    // preferring them to the new ones.
    mReleaseNotesFromURL.clear();
    // An address alone on the first line, or in a leading comment, names fuller notes.
    static const QRegularExpression splitter(
        QStringLiteral(R"(\A\x20*(?|(?:(http[^\s]+)\x20*\R)|(?:<!--\s*(http[^\s]*)\s*-->))([\s\S]*))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString held = notes;
    // The branch reset group (?| numbers both forms alike, so capture 1 is the address and capture
    // 2 the rest whichever form matched. In the plain form a line break must follow the address;
    // an address with nothing after it does not match, and the text is held as it stands.
    const QRegularExpressionMatch match = splitter.match(notes);
    if (match.hasMatch()) {
        const QString url = match.captured(1).trimmed();
        held = match.captured(2).trimmed();
        // One socket serves later calls too. Connecting only when it is made keeps the slot from
        // running several times for one reply.
        if (!mReleaseNotesSocket) {
            mReleaseNotesSocket = new HTTPSocketAsync(this);
            connect(mReleaseNotesSocket, &HTTPSocketAsync::ContentReceived, this, &UpdateInformation::ReleaseNotesSocket_ContentReceived);
        }
        mReleaseNotesSocket->Get(url, true);
    }
    // Notes that held just an address leave nothing over, so the "no information" text stands in
    // until the page arrives, and stays if the fetch brings nothing usable.
    if (held.trimmed().isEmpty())
        held = NoInfoHTML();
    mReleaseNotes = held;
}

QString UpdateInformation::DisplayReleaseNotes() const
{
    return mReleaseNotesFromURL.isEmpty() ? mReleaseNotes : mReleaseNotesFromURL;
}

QString DecodeByMetaCharset(const QByteArray& content)
{
    // The quote must follow the equals sign, with spaces allowed between. The bytes are searched
    // as Latin-1, which gives one character for each byte and cannot fail, whatever the real
    // charset is.
    static const QRegularExpression finder(QStringLiteral(R"(<meta charset *= *["']([^"']+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The charset is declared near the top: a long page is not searched to its end.
    const QRegularExpressionMatch match = finder.match(QString::fromLatin1(content.left(4096)));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).trimmed().toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(content);
    }
    return QString::fromUtf8(content);
}

void UpdateInformation::ReleaseNotesSocket_ContentReceived(const QString&, int httpStatus, const QByteArray& content)
{
    // Only a page the server delivered counts: an error page is not the release notes.
    if (httpStatus < 200 || httpStatus > 299 || content.trimmed().isEmpty())
        return;
    const QString notes = DecodeByMetaCharset(content);
    if (notes.trimmed().isEmpty())
        return;
    // Stored before the signal, so that a receiver calling DisplayReleaseNotes gets the fetched
    // page. The replies refused above leave the held notes in place.
    mReleaseNotesFromURL = notes;
    emit ReleaseNotesReceived(this);
}

// Returns what is held now, which is a null image until a reply has been stored. While none is
// held and ImageURL is not blank, each call makes another request on the same socket, so callers
// should wait for ImageReceived and not poll.
QImage UpdateInformation::Image()
{
    if (!mImage.isNull())
        return mImage;
    const QString url = ImageURL.trimmed();
    if (url.isEmpty())
        return QImage();
    try {
        if (!mImageSocket) {
            mImageSocket = new HTTPSocketAsync(this);
            connect(mImageSocket, &HTTPSocketAsync::ContentReceived, this, &UpdateInformation::ImageSocket_ContentReceived);
        }
        mImageSocket->Get(url, true);
    } catch (const std::exception&) {
        mImage = QImage();
    }
    return mImage;
}

// Apart from 404 the status is not looked at: what decides is whether the bytes decode as a
// picture. Decoding goes into a local image, so a reply that fails leaves mImage as it was. With
// an ImageScale of 2, a picture 64 pixels wide is drawn 32 points wide.
void UpdateInformation::ImageSocket_ContentReceived(const QString&, int httpStatus, const QByteArray& content)
{
    if (httpStatus == 404 || content.isEmpty())
        return;
    QImage picture;
    if (!picture.loadFromData(content))
        return;
    // A picture of several pixels per point is drawn at its size in points, in full detail.
    if (ImageScale > 1)
        picture.setDevicePixelRatio(static_cast<qreal>(ImageScale));
    mImage = picture;
    emit ImageReceived(this);
}

} // namespace Tide
