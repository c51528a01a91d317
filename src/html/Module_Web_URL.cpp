#include "html/Module_Web.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace Module_Web {

namespace {
// The old platform's defaults: letters match in any case, "^" and "$" at every line.
constexpr auto kDefaultOptions = QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;
}

QString URLify(const QString& text)
{
    // Leaves letters, digits, "-", ".", "_" and "~" as they are; every other UTF-8 byte is %XX.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString ScriptLiteral(const QJsonValue& value)
{
    // Wrapped in an array because the writer takes only arrays and objects; JSON is a script
    // literal once U+2028 and U+2029 are escaped.
    QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    text = text.mid(1, text.size() - 2);
    text.replace(QChar(0x2028), QStringLiteral("\\u2028")).replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

bool IsValidURL(const QString& text)
{
    // Anchored to the whole text: a line break must not let a second line pass for the address.
    // A top-level label is any run of 2 to 63 letters, as DNS allows ("example", "museum").
    static const QRegularExpression scheme(QStringLiteral("\\Ahttps?://"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(
            QStringLiteral("(http:\\/\\/www\\.|https:\\/\\/www\\.|http:\\/\\/|https:\\/\\/)?[a-z0-9]+([\\-\\.]{1}[a-z0-9]+)*"
                           "\\.[a-z]{2,63}(:[0-9]{1,5})?(\\/.*)?")),
        QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression* re : {&scheme, &address}) {
        if (!re->isValid()) {
            Platform::TheDialogs().MessageBox(re->errorString());
            return false;
        }
    }
    return scheme.match(text).hasMatch() && address.match(text).hasMatch();
}

QString DomainName(const QString& url)
{
    static const QRegularExpression host(QStringLiteral("^https?://([^/]+)"), kDefaultOptions);
    const QRegularExpressionMatch match = host.match(url);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString ParameterStringify(const QStringList& names, const QStringList& values)
{
    QString result;
    QString separator;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i >= values.size())
            throw OutOfBoundsError(QStringLiteral("No value for the parameter %1").arg(names.at(i)));
        result += separator + URLify(names.at(i)) + QLatin1Char('=') + URLify(values.at(i));
        separator = QStringLiteral("&");
    }
    return result;
}

QString dataimageify(const QString& fileName)
{
    QString type = fileName.section(QLatin1Char('.'), -1);
    if (type.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
        type.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
        type = QStringLiteral("jpeg");
    else if (type.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        type = QStringLiteral("png");
    return QStringLiteral("data:image/") + type + QStringLiteral(";base64,");
}

} // namespace Module_Web
