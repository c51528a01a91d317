#pragma once
// multipart/form-data bodies (RFC 7578), built whole in memory: the PDF upload's form.

#include <QByteArray>
#include <QList>
#include <QString>

struct HttpRequest;

struct MultipartField {
    QString name;
    QString text;       // a text field's value
    QString filePath;   // set for a file field: its bytes are sent as "application/pdf"
    bool IsFile() const { return !filePath.isEmpty(); }
};

namespace MultipartForm {

// "--" + 24 hexadecimal digits of a digest of the microsecond clock + "-bOuNdArY": fresh for
// every call.
QString NewBoundary();
// The file name as it stands between the quotes of a part header: UTF-8, with '"', CR and LF
// written as %22, %0D and %0A, so no name can end the header or add a parameter.
QByteArray QuotedFileName(const QString& name);
// Every line ends in CR LF; a part per field in the given order, then the closing line.
// Throws IOError when a file cannot be read.
QByteArray Body(const QList<MultipartField>& fields, const QString& boundary);
// Sets the body and its content type on the request. An empty or blank boundary is replaced
// by a fresh one that none of the field values contains.
void SetFormData(HttpRequest& request, const QList<MultipartField>& fields, const QString& boundary);

} // namespace MultipartForm
