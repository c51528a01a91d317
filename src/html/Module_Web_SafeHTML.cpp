// HTML of the question bank and the server as it may go into a page: it formats, but nothing in
// it runs. The fragment is read as the engine's parser reads markup and written anew from what
// was read, so that the page gets only tags and text of known form: tag names of letters and
// digits, attribute names of a few characters, every value quoted (as it was, or in double
// quotes), every "<" of the text escaped. What could run or load code goes: elements that do, with their content;
// attributes of events; addresses of any scheme but the web's and mail (and pictures' data);
// comments and declarations.

#include "html/Module_Web.h"

#include <QStringView>

#include <initializer_list>
#include <string_view>

namespace Module_Web {

namespace {

bool IsSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool IsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// A tag's or attribute's name in small letters, when it is made only of ASCII letters, digits
// and "-", ":", "." or "_" and is short; `ok` false for any other.
struct AsciiName {
    char text[32];
    qsizetype size = 0;
    bool ok = false;
    explicit AsciiName(QStringView name)
    {
        if (name.isEmpty() || name.size() > qsizetype(sizeof text))
            return;
        for (QChar c : name) {
            char16_t u = c.unicode();
            if (u >= 'A' && u <= 'Z')
                u = char16_t(u + ('a' - 'A'));
            else if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == ':' || u == '.' || u == '_'))
                return;
            text[size++] = char(u);
        }
        ok = true;
    }
    std::string_view View() const { return {text, size_t(size)}; }
    QLatin1String Latin1() const { return QLatin1String(text, size); }
};

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view one : names)
        if (name == one)
            return true;
    return false;
}

enum class TagKind {
    Kept,
    // The tag goes, its content stays: elements that load, change where addresses lead, or make
    // controls that page scripts answer.
    TagDropped,
    // The element goes with all it holds: scripts, frames and plug-ins, the elements whose
    // content the parser reads by rules of its own, and the foreign elements (SVG, MathML) that
    // read markup by other rules again.
    Dropped,
    // No name a page's markup uses.
    Refused,
};

TagKind KindOf(const AsciiName& name)
{
    const std::string_view n = name.View();
    if (!name.ok || !IsAsciiLetter(QLatin1Char(n.front())) || n.find_first_of(":._") != std::string_view::npos)
        return TagKind::Refused;
    if (OneOf(n, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext",
                  "template", "object", "applet", "select", "frameset", "svg", "math", "portal", "fencedframe"}))
        return TagKind::Dropped;
    if (OneOf(n, {"base", "meta", "link", "embed", "frame", "form", "input", "button", "option", "optgroup", "keygen", "isindex",
                  "param", "image"}))
        return TagKind::TagDropped;
    return TagKind::Kept;
}

enum class AttributeKind { Plain, Address, Refused };

AttributeKind KindOfAttribute(const AsciiName& name)
{
    const std::string_view n = name.View();
    if (!name.ok || n.substr(0, 2) == "on" || OneOf(n, {"srcdoc", "srcset", "is"}))
        return AttributeKind::Refused;
    if (OneOf(n, {"href", "src", "xlink:href", "action", "formaction", "background", "poster", "cite", "longdesc", "lowsrc",
                  "dynsrc", "ping", "data", "codebase", "manifest", "profile", "usemap", "itemtype"}))
        return AttributeKind::Address;
    return AttributeKind::Plain;
}

// The value as the engine reads the address in it: character references decoded, and the
// blanks and control characters it ignores left out.
QString AddressAsRead(QStringView value)
{
    QString read;
    read.reserve(std::min<qsizetype>(value.size(), 64));
    for (qsizetype at = 0; at < value.size() && read.size() < 64; ++at) {
        QChar c = value[at];
        if (c == QLatin1Char('&')) {
            qsizetype end = at + 1;
            if (end < value.size() && value[end] == QLatin1Char('#')) {
                ++end;
                const bool hex = end < value.size() && (value[end] == QLatin1Char('x') || value[end] == QLatin1Char('X'));
                if (hex)
                    ++end;
                const qsizetype digits = end;
                while (end < value.size() && (IsAsciiDigit(value[end]) || (hex && QStringLiteral("abcdefABCDEF").contains(value[end]))))
                    ++end;
                bool ok = false;
                const uint code = value.mid(digits, end - digits).toUInt(&ok, hex ? 16 : 10);
                if (ok && end > digits) {
                    if (end < value.size() && value[end] == QLatin1Char(';'))
                        ++end;
                    at = end - 1;
                    if (code > 0x20 && code < 0x7f)
                        read += QChar(char16_t(code));
                    else if (code > 0x7f)
                        read += QLatin1Char('?');
                    continue;
                }
            } else {
                const QStringView rest = value.mid(at);
                bool known = false;
                for (const auto& [entity, character] : {std::pair{"&colon;", ':'}, std::pair{"&tab;", '\0'},
                                                        std::pair{"&newline;", '\0'}}) {
                    if (rest.startsWith(QLatin1String(entity), Qt::CaseInsensitive)) {
                        if (character)
                            read += QLatin1Char(character);
                        at += qsizetype(qstrlen(entity)) - 1;
                        known = true;
                        break;
                    }
                }
                if (known)
                    continue;
            }
        }
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            continue;
        read += c.toLower();
    }
    return read;
}

// Whether the address may stay: relative, or of the web or mail, or (for a picture's source) an
// image's data.
bool SafeAddress(std::string_view attribute, QStringView value)
{
    const QString read = AddressAsRead(value);
    qsizetype colon = -1;
    for (qsizetype at = 0; at < read.size(); ++at) {
        const QChar c = read[at];
        if (c == QLatin1Char(':')) {
            colon = at;
            break;
        }
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return !read.startsWith(QLatin1Char('&')) && c != QLatin1Char('&');
    }
    if (colon < 0)
        return true;
    const QStringView scheme = QStringView(read).left(colon);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return true;
    return scheme == QLatin1String("data") && attribute == "src" && read.startsWith(QLatin1String("data:image/"));
}

class Reader {
public:
    Reader(QString& out, QStringView html) : mOut(out), mHtml(html) {}

    void Run()
    {
        const bool nulls = mHtml.contains(QChar(0));
        qsizetype run = 0;
        while (mAt < mHtml.size()) {
            // Text runs to the next markup, or a NUL the parser would not keep.
            qsizetype next = mHtml.indexOf(QLatin1Char('<'), mAt);
            if (nulls) {
                const qsizetype nul = mHtml.indexOf(QChar(0), mAt);
                if (nul >= 0 && (next < 0 || nul < next))
                    next = nul;
            }
            if (next < 0)
                break;
            mAt = next;
            mOut.append(mHtml.mid(run, mAt - run));
            if (mHtml[mAt].unicode() == 0)
                ++mAt;
            else
                Markup();
            run = mAt;
        }
        mOut.append(mHtml.mid(run));
    }

private:
    QChar At(qsizetype at) const { return at < mHtml.size() ? mHtml[at] : QChar(); }

    // Past the next `what`, or the end when none follows.
    void SkipPast(QLatin1String what)
    {
        const qsizetype found = mHtml.indexOf(what, mAt);
        mAt = found < 0 ? mHtml.size() : found + what.size();
    }

    void Markup()
    {
        const QChar next = At(mAt + 1);
        if (next == QLatin1Char('!')) {
            if (mHtml.mid(mAt, 4) == QLatin1String("<!--")) {
                mAt += 4;
                SkipPast(QLatin1String("-->"));
            } else {
                SkipPast(QLatin1String(">"));
            }
            return;
        }
        if (next == QLatin1Char('?')) {
            SkipPast(QLatin1String(">"));
            return;
        }
        if (next == QLatin1Char('/')) {
            if (!IsAsciiLetter(At(mAt + 2))) {
                // "</>" and the like: the parser takes them for nothing or a comment.
                SkipPast(QLatin1String(">"));
                return;
            }
            mAt += 2;
            const AsciiName name(Name());
            SkipTagRest();
            if (KindOf(name) == TagKind::Kept) {
                mOut += QLatin1String("</");
                mOut += name.Latin1();
                mOut += QLatin1Char('>');
            }
            return;
        }
        if (!IsAsciiLetter(next)) {
            mOut += QLatin1String("&lt;");
            ++mAt;
            return;
        }
        ++mAt;
        const QStringView written = Name();
        const AsciiName name(written);
        const TagKind kind = KindOf(name);
        const bool kept = kind == TagKind::Kept;
        // Written straight into the page (a picture's tag is long), and taken back when the tag
        // runs to the end: the parser drops such a tag.
        const qsizetype start = mOut.size();
        if (kept) {
            mOut += QLatin1Char('<');
            mOut += name.Latin1();
        }
        if (!Attributes(kept ? &mOut : nullptr)) {
            mOut.truncate(start);
            return;
        }
        if (kept)
            mOut += QLatin1Char('>');
        else if (kind == TagKind::Dropped)
            DropContentOf(written);
    }

    QStringView Name()
    {
        const qsizetype start = mAt;
        while (mAt < mHtml.size() && !IsSpace(mHtml[mAt]) && mHtml[mAt] != QLatin1Char('/') && mHtml[mAt] != QLatin1Char('>'))
            ++mAt;
        return mHtml.mid(start, mAt - start);
    }

    // Reads the attributes up to the tag's end, writing the ones that may stay into `tag`.
    // False when the tag never ends.
    bool Attributes(QString* tag)
    {
        while (true) {
            while (mAt < mHtml.size() && (IsSpace(mHtml[mAt]) || mHtml[mAt] == QLatin1Char('/')))
                ++mAt;
            if (mAt >= mHtml.size())
                return false;
            if (mHtml[mAt] == QLatin1Char('>')) {
                ++mAt;
                return true;
            }
            const qsizetype nameStart = mAt;
            // A "=" first belongs to the name, as the parser reads it.
            ++mAt;
            while (mAt < mHtml.size() && !IsSpace(mHtml[mAt]) && mHtml[mAt] != QLatin1Char('/') && mHtml[mAt] != QLatin1Char('>') &&
                   mHtml[mAt] != QLatin1Char('='))
                ++mAt;
            const QStringView name = mHtml.mid(nameStart, mAt - nameStart);
            while (mAt < mHtml.size() && IsSpace(mHtml[mAt]))
                ++mAt;
            QStringView value;
            bool hasValue = false;
            QChar quoted = QLatin1Char('"');
            if (At(mAt) == QLatin1Char('=')) {
                ++mAt;
                while (mAt < mHtml.size() && IsSpace(mHtml[mAt]))
                    ++mAt;
                hasValue = true;
                const QChar quote = At(mAt);
                if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
                    quoted = quote;
                    const qsizetype end = mHtml.indexOf(quote, mAt + 1);
                    if (end < 0)
                        return false;
                    value = mHtml.mid(mAt + 1, end - mAt - 1);
                    mAt = end + 1;
                } else {
                    const qsizetype start = mAt;
                    while (mAt < mHtml.size() && !IsSpace(mHtml[mAt]) && mHtml[mAt] != QLatin1Char('>'))
                        ++mAt;
                    value = mHtml.mid(start, mAt - start);
                }
            }
            if (!tag)
                continue;
            const AsciiName attribute(name);
            const AttributeKind kind = KindOfAttribute(attribute);
            if (kind == AttributeKind::Refused || (kind == AttributeKind::Address && !SafeAddress(attribute.View(), value)))
                continue;
            *tag += QLatin1Char(' ');
            *tag += attribute.Latin1();
            if (hasValue) {
                *tag += QLatin1Char('=');
                *tag += quoted;
                // A quoted value holds no quote of its kind; one that had none may hold any but ">"
                // and blanks, and only a double quote then needs escaping.
                if (quoted == QLatin1Char('"') && value.contains(QLatin1Char('"')))
                    tag->append(value.toString().replace(QLatin1Char('"'), QLatin1String("&quot;")));
                else
                    tag->append(value);
                *tag += quoted;
            }
        }
    }

    void SkipTagRest()
    {
        // An end tag's attributes mean nothing, but their quotes still hold a ">".
        Attributes(nullptr);
    }

    // Past the element's end tag, or to the end when it has none.
    void DropContentOf(QStringView name)
    {
        const QString end = QStringLiteral("</") + name.toString();
        while (true) {
            const qsizetype found = mHtml.indexOf(end, mAt, Qt::CaseInsensitive);
            if (found < 0) {
                mAt = mHtml.size();
                return;
            }
            const QChar after = At(found + end.size());
            mAt = found + end.size();
            if (after.isNull() || IsSpace(after) || after == QLatin1Char('/') || after == QLatin1Char('>')) {
                SkipTagRest();
                return;
            }
        }
    }

    QString& mOut;
    QStringView mHtml;
    qsizetype mAt = 0;
};

} // namespace

void AppendScriptFree(QString& page, QStringView html)
{
    // Most content holds no markup that needs reading.
    if (!html.contains(QLatin1Char('<')) && !html.contains(QChar(0))) {
        page.append(html);
        return;
    }
    Reader(page, html).Run();
}

QString ScriptFree(QStringView html)
{
    QString safe;
    AppendScriptFree(safe, html);
    return safe;
}

} // namespace Module_Web
