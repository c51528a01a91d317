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

QString ScriptLiteral(const QString& text)
{
    // Written as the JSON writer writes a string (a list's body is megabytes: its document, its
    // UTF-8 and its copies cost more than the escaping), then with U+2028 and U+2029 escaped.
    static const char16_t hex[] = u"0123456789abcdef";
    QString literal;
    literal.reserve(text.size() + text.size() / 16 + 2);
    literal += QLatin1Char('"');
    const char16_t* at = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = at + text.size();
    while (at < end) {
        // Runs that need no escape go in whole.
        const char16_t* run = at;
        while (at < end && *at >= 0x20 && *at != u'"' && *at != u'\\' && *at != 0x2028 && *at != 0x2029 &&
               (*at < 0xD800 || *at > 0xDFFF))
            ++at;
        literal.append(QStringView(run, at - run));
        if (at == end)
            break;
        const char16_t c = *at++;
        if (c >= 0xD800 && c <= 0xDBFF && at < end && *at >= 0xDC00 && *at <= 0xDFFF) {
            literal.append(QChar(c)).append(QChar(*at++));
            continue;
        }
        switch (c) {
        case u'"': literal += QLatin1String("\\\""); break;
        case u'\\': literal += QLatin1String("\\\\"); break;
        case u'\b': literal += QLatin1String("\\b"); break;
        case u'\f': literal += QLatin1String("\\f"); break;
        case u'\n': literal += QLatin1String("\\n"); break;
        case u'\r': literal += QLatin1String("\\r"); break;
        case u'\t': literal += QLatin1String("\\t"); break;
        default: {
            // Control characters, the two separators and a lone half of a surrogate pair.
            const char16_t escaped[] = {u'\\', u'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
            literal.append(QStringView(escaped, 6));
        }
        }
    }
    literal += QLatin1Char('"');
    return literal;
}

QString ScriptLiteral(const QJsonValue& value)
{
    if (value.isString())
        return ScriptLiteral(value.toString());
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
