/*
 * Builds a multipart/form-data body in memory and stores it in a request together with the content
 * type that names its boundary. SetFormData settles the boundary, then Body writes one part per
 * field in list order, reading each file whole. The request is changed only after the body is
 * complete, so an IOError from an unreadable file leaves it as it was.
 */
#include "submissions/MultipartForm.h"

#include "platform/Errors.h"
#include "platform/HttpClient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace MultipartForm {

QString NewBoundary()
{
    // The clock alone repeats within a microsecond; a random number keeps two uploads apart.
    const QByteArray seed = QByteArray::number(QDateTime::currentMSecsSinceEpoch() * 1000) + '.' +
                            QByteArray::number(QRandomGenerator::system()->generate64());
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex());
    // 35 characters, within the 70 that multipart allows, and none that needs quoting in the
    // Content-Type header.
    return QStringLiteral("--") + digest.right(24) + QStringLiteral("-bOuNdArY");
}

QByteArray QuotedFileName(const QString& name)
{
    QByteArray quoted = name.toUtf8();
    // A quote would end the filename value early and a line break would end the header: a"b.pdf is
    // sent as a%22b.pdf.
    quoted.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return quoted;
}

QByteArray Body(const QList<MultipartField>& fields, const QString& boundary)
{
    const QByteArray delimiter = "--" + boundary.toUtf8() + "\r\n";
    QByteArray body;
    for (const MultipartField& field : fields) {
        body += delimiter;
        // Field names are the program's own.
        body += "Content-Disposition: form-data; name=\"" + field.name.toUtf8() + '"';
        if (!field.IsFile()) {
            body += "\r\n\r\n" + field.text.toUtf8() + "\r\n";
            continue;
        }
        QFile file(field.filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw IOError(QStringLiteral("%1 could not be read: %2").arg(QFileInfo(field.filePath).fileName(), file.errorString()));
        const QByteArray content = file.readAll();
        // readAll returns whatever it got before a failure, so without this check a truncated file
        // would be sent as complete.
        if (file.error() != QFileDevice::NoError)
            throw IOError(QStringLiteral("%1 could not be read: %2").arg(QFileInfo(field.filePath).fileName(), file.errorString()));
        body += "; filename=\"" + QuotedFileName(QFileInfo(field.filePath).fileName()) + "\"\r\n";
        body += "Content-Type: application/pdf\r\n\r\n";
        body += content + "\r\n";
    }
    // The two trailing hyphens mark the end of the form; an empty field list yields this line
    // alone.
    body += "--" + boundary.toUtf8() + "--\r\n";
    return body;
}

void SetFormData(HttpRequest& request, const QList<MultipartField>& fields, const QString& boundary)
{
    QString chosen = boundary;
    QByteArray body;
    if (chosen.trimmed().isEmpty()) {
        // A fresh boundary that a file happens to contain would cut its part short.
        do {
            chosen = NewBoundary();
            // The boundary occurs once per part and once in the closing line, so seven fields must
            // give eight; any more means the content contains it, and the body is rebuilt, reading
            // the files again.
            body = Body(fields, chosen);
        } while (body.count(chosen.toUtf8()) != fields.size() + 1);
    } else {
        body = Body(fields, chosen);
    }
    request.body = body;
    request.contentType = "multipart/form-data; boundary=" + chosen.toUtf8();
}

} // namespace MultipartForm
