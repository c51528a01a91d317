// Text helpers, palettes and drawing helpers of Module_Global. Everything here is
// stateless; the module's state and dialogs live in Module_Global.cpp.

#include "app/Module_Global.h"

#include "app/Module_FileManagement.h"
#include "platform/Clock.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace Module_Global {

namespace {

// Leading zero kept for negative values too ("-05"), as the clock texts expect two digits.
QString TwoDigits(qint64 value)
{
    const QString digits = QStringLiteral("%1").arg(value < 0 ? -value : value, 2, 10, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

namespace {

// Whether any step of Listify could change the text. Each needs a "<" (the merges), a bullet,
// or at the start of a line, after blanks and "(" only, a number and "." or ")", or up to four
// letters, blanks and ")": most texts hold none, and are spared the regular expressions.
// Blanks, letters, digits and line breaks are taken as widely as the expressions could take them.
bool MayHoldAList(QStringView text)
{
    const auto isLineBreak = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
               c == QChar(0x2029);
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c == u'<' || c == 0x2022 || c == 0x25B9 || c == 0x25E6)
            return true;
        if (c != u'.' && c != u')')
            continue;
        qsizetype start = at;
        // A crossed line break is no line start of its own here: a number or letters must follow it.
        if (c == u')')
            while (start > 0 && text[start - 1].isSpace())
                --start;
        const qsizetype end = start;
        while (start > 0 && (c == u'.' ? text[start - 1].isDigit() : text[start - 1].isLetterOrNumber()))
            --start;
        if (start == end)
            continue;
        while (start > 0 && (text[start - 1].isSpace() || text[start - 1] == u'(')) {
            --start;
            if (isLineBreak(text[start]))
                return true;
        }
        if (start == 0)
            return true;
    }
    return false;
}

// Appends `text` with every line end as `lineBreak` and each special character as its entity
// ("&" among them, so no entity is escaped twice), the plain runs between copied whole. Long
// pages escape thousands of texts, most of them with little or nothing to escape. With
// `appendPlain` false a text with nothing to escape is not appended; gives whether anything
// was escaped.
bool AppendEscaped(QString& out, QStringView text, QLatin1String lineBreak, bool curlyApostrophe, bool appendPlain)
{
    const QChar* const begin = text.begin();
    const QChar* const end = text.end();
    const QChar* run = begin;
    for (const QChar* at = begin; at != end; ++at) {
        QLatin1String entity;
        const QChar* next = at + 1;
        switch (at->unicode()) {
        case '\r':
            if (next != end && *next == QLatin1Char('\n'))
                ++next;
            entity = lineBreak;
            break;
        case '\n': entity = lineBreak; break;
        case '&': entity = QLatin1String("&amp;"); break;
        case '"': entity = QLatin1String("&quot;"); break;
        case '\'': entity = curlyApostrophe ? QLatin1String("&rsquo;") : QLatin1String("&apos;"); break;
        case 0x2019:
            if (!curlyApostrophe)
                continue;
            entity = QLatin1String("&rsquo;");
            break;
        case '<': entity = QLatin1String("&lt;"); break;
        case '>': entity = QLatin1String("&gt;"); break;
        default: continue;
        }
        // Reserved only for a text of its own: exact reserves on a growing page would undo
        // its doubling.
        if (run == begin && out.isEmpty())
            out.reserve(text.size() + text.size() / 8 + 16);
        out.append(run, at - run);
        out += entity;
        run = next;
        at = next - 1;
    }
    if (run == begin && !appendPlain)
        return false;
    out.append(run, end - run);
    return run != begin;
}

} // namespace

QString HTMLify(const QString& text, bool makeLists, bool curlyApostrophe)
{
    QString s;
    // A text with nothing to escape is shared, not copied.
    if (!AppendEscaped(s, text, makeLists ? QLatin1String("\n") : QLatin1String("<br>\n"), curlyApostrophe, false))
        s = text;
    if (makeLists)
        s = Listify(s).replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    return s;
}

void AppendHTMLify(QString& page, QStringView text, bool makeLists, bool curlyApostrophe)
{
    // Escaping adds no bullet, number, "." or ")" and keeps every line break one, so a text
    // without a list escapes to one; its line breaks then become "<br>\n" as HTMLify's do.
    if (makeLists && MayHoldAList(text)) {
        page += HTMLify(text.toString(), true, curlyApostrophe);
        return;
    }
    AppendEscaped(page, text, QLatin1String("<br>\n"), curlyApostrophe, true);
}

QString deHTMLify(const QString& text, bool curlyApostrophe)
{
    QString s = text;
    s.replace(QStringLiteral("<br>"), QStringLiteral("\n"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"), Qt::CaseInsensitive);
    if (curlyApostrophe)
        s.replace(QStringLiteral("&rsquo;"), QStringLiteral("\u2019"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
    return s;
}

QString Listify(const QString& text)
{
    // Order matters: each step merges the one-item lists the step before produced, and
    // lines already turned into tags start with "<" so later line patterns skip them.
    static const QString closers = QStringList{QStringLiteral("</ul>"), QStringLiteral("</ol>"),
                                               QStringLiteral("</ol type='a'>")}
                                       .join(QLatin1Char('|'));
    static const std::pair<QString, QString> steps[] = {
        {QStringLiteral("^\\s*\u2022\\s*(.+)$"), QStringLiteral("<ul><li>\\1</li></ul>")},
        {QStringLiteral("</ul>\\s*<ul>"), QString()},
        {QStringLiteral("^\\s*(\u25B9|\u25E6)\\s*(.+)$"), QStringLiteral("<ul><ul><li>\\2</li></ul></ul>")},
        {QStringLiteral("</ul></ul>\\s*<ul><ul>"), QString()},
        {QStringLiteral("</ul>\\s*<ul>"), QString()},
        {QStringLiteral("^\\s*\\(*\\d+(\\.|\\))\\s*(.+)$"), QStringLiteral("<ol><li>\\2</li></ol>")},
        {QStringLiteral("</ol>\\s*<ol>"), QString()},
        {QStringLiteral("^\\s*\\(*[a-zA-Z]{1,4}\\s*\\)\\s*(.+)$"),
         QStringLiteral("<ol type='a'><li>\\1</li></ol type='a'>")},
        {QStringLiteral("</ol type='a'>\\s*<ol type='a'>"), QString()},
        {QLatin1Char('(') + closers + QStringLiteral(")\\s+"), QStringLiteral("\\1")},
    };

    // Compiled once: list pages listify every objective and comment they show.
    static const std::vector<std::pair<QRegularExpression, QString>> compiled = [] {
        std::vector<std::pair<QRegularExpression, QString>> list;
        for (const auto& [pattern, replacement] : steps) {
            QRegularExpression re(pattern, QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
            // Compiled here, inside the guarded initialisation, so threads only ever read it.
            re.optimize();
            list.emplace_back(std::move(re), replacement);
        }
        return list;
    }();
    if (!MayHoldAList(text))
        return text;
    QString s = text;
    for (const auto& [re, replacement] : compiled)
        s.replace(re, replacement);
    return s;
}

QString Labelify(const QString& text)
{
    QString s = text;
    return s.replace(QStringLiteral("&"), QStringLiteral("&&"));
}

QString SecsToTimeString(qint64 seconds, bool padHours, bool padMinutes)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;

    QString result;
    if (hours != 0)
        result += QString::number(hours) + QLatin1Char(':');
    else if (padHours)
        result += QStringLiteral("00:");

    if (minutes != 0)
        result += TwoDigits(minutes) + QLatin1Char(':');
    else if (hours != 0 || padMinutes)
        result += QStringLiteral("00:");

    return result + TwoDigits(rest);
}

QString PercentText(double fraction) { return FormatNumber(fraction, QStringLiteral("0.0%")); }

QString WeekAndDayFormat(qint64 days, bool shortForm)
{
    const qint64 rest = days % 7;
    const qint64 weeks = days / 7;

    if (shortForm) {
        QString result;
        if (weeks > 0)
            result = QString::number(weeks) + QStringLiteral("wk ");
        return result + QString::number(rest) + QLatin1Char('d');
    }

    if (days == 0)
        return QStringLiteral("0 days");
    QString result;
    if (weeks == 1)
        result = QStringLiteral("1 week");
    else if (weeks > 1)
        result = QString::number(weeks) + QStringLiteral(" weeks");
    if (weeks > 0 && rest > 0)
        result += QStringLiteral(", ");
    if (rest == 1)
        result += QStringLiteral("1 day");
    else if (rest >= 2)
        result += QString::number(rest) + QStringLiteral(" days");
    return result;
}

QString FileNameFromURL(const QString& url)
{
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // Decoding can make separators or ".." of an encoded name: such a name is no file name.
    const QString name = QUrl::fromPercentEncoding(url.mid(slash + 1).toUtf8());
    return Module_FileManagement::IsSafeFileName(name) ? name : QString();
}

QStringList RemoveDuplicates(const QStringList& texts)
{
    QStringList result;
    for (const QString& text : texts) {
        if (!result.contains(text, Qt::CaseInsensitive))
            result.append(text);
    }
    return result;
}

void AppendArray(QStringList& target, const QStringList& source)
{
    // A copy first, so appending an array to itself doubles it rather than looping.
    const QStringList items = source;
    target.append(items);
}

qint64 ArrayMax(const std::vector<qint64>& values)
{
    if (values.empty())
        return 0;
    return *std::max_element(values.begin(), values.end());
}

double ArrayMax(const std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    // Only a strictly greater later element replaces the current maximum (NaN never does).
    double result = values.front();
    for (double value : values) {
        if (value > result)
            result = value;
    }
    return result;
}

QString CollegeCopyrightNotice(const QString& separator)
{
    // The college's full name is fixed text: the notice must not change with the edition.
    static const QString college = QStringLiteral("Dederodazi vez Ade Zirizez Iradaza ru Zerudazoraror");
    const QString permission = QStringLiteral("Reproduced with permission of the ") + college + QLatin1Char('.');
    const QString rights = QStringLiteral("\u00A9 Copyright ") + QString::number(Clock::Today().year())
                           + QStringLiteral(" \u2013 ") + college + QStringLiteral(". All rights reserved.");
    return permission + separator + rights;
}

namespace {

// Adds one unit in the last place of a run of decimal digits; true when it carried out of
// the first digit ("99" becomes "00").
bool IncrementDigits(QString& digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
        digits[i] = QLatin1Char('0');
    }
    return true;
}

} // namespace

QString ShortenedForDisplay(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("...");
}

QString ShortenedHTMLForDisplay(const QString& html, qsizetype limit)
{
    if (html.size() <= limit)
        return html;
    QString shortened = ShortenedForDisplay(html, limit);
    shortened.chop(3);
    // A tag or an entity begun and not ended would swallow the "..." or show as text.
    const qsizetype tag = shortened.lastIndexOf(QLatin1Char('<'));
    if (tag >= 0 && shortened.indexOf(QLatin1Char('>'), tag) < 0)
        shortened.truncate(tag);
    const qsizetype entity = shortened.lastIndexOf(QLatin1Char('&'));
    if (entity >= 0 && shortened.indexOf(QLatin1Char(';'), entity) < 0 && shortened.size() - entity <= 12)
        shortened.truncate(entity);
    return shortened + QStringLiteral("...");
}

QString FormatNumber(double value, const QString& pattern)
{
    static const QString placeholders = QStringLiteral("#0.,");
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (placeholders.contains(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    const QString number = pattern.mid(first, last - first + 1);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QString wholePattern = point < 0 ? number : number.left(point);
    const QString fractionPattern = point < 0 ? QString() : number.mid(point + 1);
    const qsizetype minWhole = wholePattern.count(QLatin1Char('0'));
    const bool grouped = wholePattern.contains(QLatin1Char(','));
    qsizetype maxFraction = 0;
    qsizetype minFraction = 0;
    for (const QChar c : fractionPattern) {
        if (c == QLatin1Char('#') || c == QLatin1Char('0'))
            ++maxFraction;
        if (c == QLatin1Char('0'))
            minFraction = maxFraction;
    }

    if (!std::isfinite(value))
        return prefix + QString::number(value) + suffix;

    // The shortest decimal digits that read back as the value, and where the point falls in
    // them; rounding those (not the binary value) is what the user expects of 0.125 or 65.55.
    const QString scientific = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const qsizetype exponentAt = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(exponentAt);
    digits.remove(QLatin1Char('.'));
    qsizetype pointAt = scientific.mid(exponentAt + 1).toInt() + 1;
    if (pattern.contains(QLatin1Char('%')))
        pointAt += 2;
    if (std::fabs(value) == 0)
        digits.clear();

    const qsizetype keep = pointAt + maxFraction;
    if (keep < digits.size()) {
        const bool roundUp = keep >= 0 && digits[keep] >= QLatin1Char('5');
        digits.truncate(std::max<qsizetype>(keep, 0));
        // A carry out of the first digit (or a round-up of only leading zeros) adds a digit
        // in front.
        if (roundUp && (digits.isEmpty() || IncrementDigits(digits))) {
            digits.prepend(QLatin1Char('1'));
            ++pointAt;
        }
    }

    QString whole;
    QString fraction;
    if (pointAt <= 0) {
        fraction = QString(-pointAt, QLatin1Char('0')) + digits;
    } else if (pointAt >= digits.size()) {
        whole = digits + QString(pointAt - digits.size(), QLatin1Char('0'));
    } else {
        whole = digits.left(pointAt);
        fraction = digits.mid(pointAt);
    }
    fraction = fraction.left(maxFraction);
    while (fraction.size() < minFraction)
        fraction.append(QLatin1Char('0'));
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const bool zero = whole.isEmpty() && !std::any_of(fraction.begin(), fraction.end(), [](QChar c) { return c != QLatin1Char('0'); });
    while (whole.size() < minWhole)
        whole.prepend(QLatin1Char('0'));
    // A share below one percent reads "0.5%", never ".5%", and none at all "0.0%".
    if (whole.isEmpty() && pattern.contains(QLatin1Char('%')))
        whole = QStringLiteral("0");
    if (grouped)
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, QLatin1Char(','));

    QString text = (value < 0 && !zero) ? QStringLiteral("-") + prefix : prefix;
    text += whole;
    if (point >= 0)
        text += QLatin1Char('.') + fraction;
    return text + suffix;
}

double LeadingNumber(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    const double number = match.captured(1).toDouble();
    return std::isfinite(number) ? number : 0;
}

qint64 LeadingInteger(const QString& text)
{
    const double number = std::trunc(LeadingNumber(text));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    return std::fabs(number) < 9223372036854775808.0 ? static_cast<qint64>(number) : 0;
}

QString ConcatenateText(const QString& value) { return value; }

QString ConcatenateText(const char* value) { return value ? QString::fromUtf8(value) : QString(); }

QString ConcatenateText(qint64 value) { return QString::number(value); }

QString ConcatenateText(double value)
{
    // Fixed notation with the shortest exact digits: never an exponent, no trailing zeros.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QColor DIstinctColor(int value)
{
    static constexpr QRgb palette[] = {
        0x800000, 0x9A6324, 0x808000, 0x469990, 0x000075, 0x000000, 0xE6194B, 0xF58231,
        0xFFE119, 0xBFEF45, 0x3CB44B, 0x42D4F4, 0x4363D8, 0x911EB4, 0xF032E6, 0xA9A9A9,
        0xFABEBE, 0xFFD8B1, 0xFFFAC8, 0xAAFFC3, 0xE6BEFF, 0xFFFFFF,
    };
    if (value < 0 || value >= static_cast<int>(std::size(palette)))
        return QColor(Qt::black);
    return QColor::fromRgb(palette[value]);
}

QColor GenericButtonColor(int part, int state)
{
    const bool over = state == static_cast<int>(GenericButtonEnum::MouseOver);
    const bool normal = state == static_cast<int>(GenericButtonEnum::Normal);
    if (!over && !normal)
        return QColor(Qt::black);
    switch (static_cast<GenericButtonEnum>(part)) {
    case GenericButtonEnum::Border: return QColor::fromRgb(over ? 0x333333 : 0x999999);
    case GenericButtonEnum::Fill: return QColor::fromRgb(over ? 0xDDDDDD : 0xEEEEEE);
    case GenericButtonEnum::Text: return QColor::fromRgb(over ? 0x000FF0 : 0x999999);
    default: return QColor(Qt::black);
    }
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background)
{
    if (ContrastRatio(text, background) >= 3.0)
        return text;
    const QColor black(0, 0, 0), white(0xFF, 0xFF, 0xFF);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

QImage CreateGradient(qint64 width, qint64 height, const QColor& startColor, const QColor& endColor)
{
    QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    // Row by row in memory: drawing a line per row cost tens of milliseconds for a header band,
    // paid at every repaint of the page switched to.
    for (int y = 0; y < picture.height(); ++y) {
        const double t = static_cast<double>(y) / static_cast<double>(height);
        // Truncation, not rounding: the halfway row of black to white is 0x7F.
        auto channel = [t](int start, int end) { return static_cast<int>(start * (1 - t) + end * t); };
        const QRgb colour = qRgb(channel(startColor.red(), endColor.red()), channel(startColor.green(), endColor.green()),
                                 channel(startColor.blue(), endColor.blue()));
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(row, row + picture.width(), colour);
    }
    return picture;
}

void DrawRepeatingPicture(QPainter& graphics, const QImage& picture, qint64 tileHeight)
{
    const QPaintDevice* device = graphics.device();
    if (!device || picture.isNull() || tileHeight <= 0)
        return;
    // On high-density images this is the pixel size, larger than the logical one; the extra
    // tiles only fall past the edge.
    const QSizeF area(device->width(), device->height());

    const double scale = static_cast<double>(tileHeight) / picture.height();
    const double tileWidth = picture.width() * scale;
    const qint64 columns = static_cast<qint64>(std::floor(area.width() / tileWidth)) + 1;
    const qint64 rows = static_cast<qint64>(std::floor(area.height() / tileHeight)) + 1;
    for (qint64 r = 0; r < rows; ++r) {
        for (qint64 c = 0; c < columns; ++c)
            graphics.drawImage(QRectF(c * tileWidth, r * tileHeight, tileWidth, tileHeight), picture);
    }
}

QPoint CentredPosition(const QRect& mainWindow, const QSize& window)
{
    // The sum is truncated, not the half-difference: 100 + 389.5 lands on 489.
    const double left = mainWindow.left() + (mainWindow.width() - window.width()) / 2.0;
    const double top = mainWindow.top() + (mainWindow.height() - window.height()) / 2.0;
    return QPoint(static_cast<int>(std::trunc(left)), static_cast<int>(std::trunc(top)));
}

qint64 ControlSetCount(const QWidget& control)
{
    // Embedded page containers own their controls the way a window does.
    auto isOwner = [](const QWidget* widget) {
        return widget->isWindow() || widget->property("tarnwickContainer").toBool();
    };
    const QWidget* owner = control.parentWidget();
    if (!owner)
        return 1;
    while (!isOwner(owner) && owner->parentWidget())
        owner = owner->parentWidget();

    const QString name = control.objectName();
    const auto members = owner->findChildren<QWidget*>();
    return std::count_if(members.begin(), members.end(), [&name](const QWidget* widget) {
        return widget->objectName().compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace Module_Global
