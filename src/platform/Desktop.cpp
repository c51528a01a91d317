/*
 * Hands addresses and files to the desktop through one replaceable Desktop object, and holds the
 * rules for which addresses qualify. SystemDesktop::OpenURL first asks IsOpenableURL, then passes
 * on the form that SystemForm returns. StorableWebLink applies a stricter rule and normalises the
 * link instead of opening it.
 */
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

namespace {
std::unique_ptr<Desktop> gDesktop;
}

namespace Platform {

Desktop& TheDesktop()
{
    // Made on first use, so a replacement installed earlier means SystemDesktop isn't created
    // here.
    if (!gDesktop)
        gDesktop = std::make_unique<SystemDesktop>();
    return *gDesktop;
}

std::unique_ptr<Desktop> SetDesktop(std::unique_ptr<Desktop> desktop)
{
    // After the swap the parameter holds the previous object, which is null if none was made yet.
    // Passing null makes the next TheDesktop call create a SystemDesktop.
    std::swap(gDesktop, desktop);
    return desktop;
}

bool IsOpenableURL(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return IsWebAddress(url) || (parsed.isValid() && parsed.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0);
}

bool IsWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString StorableWebLink(const QString& text, QString* refusal)
{
    const auto refuse = [refusal](const char* why) {
        if (refusal)
            *refusal = QString::fromLatin1(why);
        return QString();
    };
    QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // http passes this test so that the next one can refuse it with a reason of its own.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return refuse("is not a web address");
    if (scheme != QLatin1String("https"))
        return refuse("is not a secure (https) address");
    if (!url.userInfo().isEmpty())
        return refuse("carries a user name or password");
    url.setScheme(scheme);
    // Only the scheme and host ignore case; the path keeps its letters, since a server may tell
    // them apart.
    url.setHost(url.host().toLower());
    return url.toString(QUrl::FullyEncoded);
}

// Returns anything but a valid mailto address unchanged. Otherwise the query is rebuilt from the
// permitted fields, so "cc=x&body=Hi&subject=A&subject=B" becomes "subject=A&body=Hi".
QString SystemForm(const QString& url)
{
    QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0)
        return url;
    const QUrlQuery asked(address);
    QUrlQuery kept;
    for (const char* field : {"subject", "body"}) {
        // Values stay percent-encoded throughout, so an encoded "&" inside a body can't split it
        // into a further field.
        for (const auto& [name, value] : asked.queryItems(QUrl::FullyEncoded))
            if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                kept.addQueryItem(QLatin1String(field), value);
                // The first field of a name wins; later duplicates are dropped.
                break;
            }
    }
    // A null query removes the question mark as well.
    address.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    address.setFragment(QString());
    return address.toString(QUrl::FullyEncoded);
}

} // namespace Platform

bool SystemDesktop::OpenURL(const QString& url)
{
    if (!Platform::IsOpenableURL(url))
        return false;
    return QDesktopServices::openUrl(QUrl(Platform::SystemForm(url), QUrl::StrictMode));
}

bool SystemDesktop::OpenFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool SystemDesktop::RevealInFileManager(const QString& path)
{
    // The freedesktop file-manager interface selects the item; the path travels as one
    // argument, never through a shell.
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QProcess process;
    // With --print-reply the command waits for the answer, so its exit code tells whether the call
    // succeeded.
    process.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("--type=method_call"),
                   QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                   QStringLiteral("array:string:") + uri, QStringLiteral("string:")});
    // Blocks the caller for up to five seconds. It is also false when the command couldn't be
    // started; the second wait lets a killed process end before the QProcess is destroyed.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
