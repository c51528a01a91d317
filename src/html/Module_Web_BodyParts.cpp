#include "html/Module_Web.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace Module_Web {

namespace {

bool OneOf(QStringView name, std::initializer_list<QLatin1StringView> names)
{
    for (QLatin1StringView candidate : names)
        if (name.size() == candidate.size() && name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements the parser places or reads by rules of their own (raw text, tables, forms, foreign
// content, frames): a body holding one is not cut.
bool Unsplittable(QStringView name)
{
    return OneOf(name, {"script"_L1, "style"_L1, "textarea"_L1, "title"_L1, "xmp"_L1, "iframe"_L1, "noembed"_L1,
                        "noframes"_L1, "noscript"_L1, "plaintext"_L1, "template"_L1, "svg"_L1, "math"_L1, "table"_L1,
                        "caption"_L1, "colgroup"_L1, "col"_L1, "tbody"_L1, "thead"_L1, "tfoot"_L1, "tr"_L1, "td"_L1,
                        "th"_L1, "form"_L1, "select"_L1, "option"_L1, "optgroup"_L1, "frameset"_L1, "frame"_L1,
                        "object"_L1, "applet"_L1, "marquee"_L1, "body"_L1, "html"_L1, "head"_L1, "image"_L1,
                        "isindex"_L1});
}

bool Void(QStringView name)
{
    return OneOf(name, {"area"_L1, "base"_L1, "br"_L1, "embed"_L1, "hr"_L1, "img"_L1, "input"_L1, "keygen"_L1,
                        "link"_L1, "meta"_L1, "param"_L1, "source"_L1, "track"_L1, "wbr"_L1, "basefont"_L1,
                        "bgsound"_L1});
}

// The parser remembers these after they close and opens them again in later text when they
// were closed out of turn.
bool Formatting(QStringView name)
{
    return OneOf(name, {"a"_L1, "b"_L1, "big"_L1, "code"_L1, "em"_L1, "font"_L1, "i"_L1, "nobr"_L1, "s"_L1,
                        "small"_L1, "strike"_L1, "strong"_L1, "tt"_L1, "u"_L1});
}

// Start tags before which the parser closes an open paragraph.
bool ClosesParagraph(QStringView name)
{
    return OneOf(name, {"address"_L1, "article"_L1, "aside"_L1, "blockquote"_L1, "center"_L1, "details"_L1,
                        "dialog"_L1, "dir"_L1, "div"_L1, "dl"_L1, "fieldset"_L1, "figcaption"_L1, "figure"_L1,
                        "footer"_L1, "header"_L1, "hgroup"_L1, "main"_L1, "menu"_L1, "nav"_L1, "ol"_L1, "p"_L1,
                        "section"_L1, "summary"_L1, "ul"_L1, "h1"_L1, "h2"_L1, "h3"_L1, "h4"_L1, "h5"_L1, "h6"_L1,
                        "pre"_L1, "listing"_L1, "li"_L1, "dd"_L1, "dt"_L1});
}

// The open elements as the text has them so far, and whether the text stays within what the
// parser reads as written: every element closed by its own end tag, or by the end tag of a
// division or list around it, never one the parser would move, reopen or close by itself.
class OpenElements {
public:
    bool Valid() const { return mValid; }
    qsizetype Depth() const { return qsizetype(mNames.size()); }
    // Only divisions are open, none of them deeper than `maxDepth`.
    bool OnlyDivisions(int maxDepth) const
    {
        if (mNames.empty() || Depth() > maxDepth)
            return false;
        for (QStringView name : mNames)
            if (name.compare("div"_L1, Qt::CaseInsensitive) != 0)
                return false;
        return true;
    }

    void Start(QStringView name)
    {
        if (Unsplittable(name)) {
            mValid = false;
            return;
        }
        // The parser would close these itself, or treat a second one specially.
        if ((ClosesParagraph(name) && Has("p"_L1)) || (OneOf(name, {"li"_L1}) && Has("li"_L1)) ||
            (OneOf(name, {"dd"_L1, "dt"_L1}) && (Has("dd"_L1) || Has("dt"_L1))) ||
            (OneOf(name, {"h1"_L1, "h2"_L1, "h3"_L1, "h4"_L1, "h5"_L1, "h6"_L1}) && Heading()) ||
            (OneOf(name, {"a"_L1, "nobr"_L1, "button"_L1}) && Has(name))) {
            mValid = false;
            return;
        }
        if (!Void(name))
            mNames.push_back(name);
    }

    void End(QStringView name)
    {
        qsizetype at = Depth() - 1;
        while (at >= 0 && mNames[at].compare(name, Qt::CaseInsensitive) != 0)
            --at;
        if (at < 0) {
            // An end tag with nothing to close is dropped, but for one the parser answers with
            // an element of its own.
            if (OneOf(name, {"p"_L1, "br"_L1}))
                mValid = false;
            return;
        }
        // Closed out of turn: only a division or list may close what it holds, and none of that
        // may be a formatting element the parser would reopen.
        if (at != Depth() - 1) {
            if (Formatting(name) || !OneOf(name, {"div"_L1, "ul"_L1, "ol"_L1, "li"_L1, "dl"_L1, "dd"_L1, "dt"_L1}))
                mValid = false;
            for (qsizetype inner = at + 1; inner < Depth(); ++inner)
                if (Formatting(mNames[inner]))
                    mValid = false;
        }
        mNames.resize(at);
    }

private:
    template <typename Name>
    bool Has(Name name) const
    {
        for (QStringView open : mNames)
            if (open.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    bool Heading() const
    {
        return !mNames.empty() &&
               OneOf(mNames.back(), {"h1"_L1, "h2"_L1, "h3"_L1, "h4"_L1, "h5"_L1, "h6"_L1});
    }

    std::vector<QStringView> mNames;
    bool mValid = true;
};

bool NameCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':'); }

} // namespace

BodyCuts CutBody(const QString& body, qsizetype headLength, qsizetype chunkLength, int maxDepth)
{
    BodyCuts cuts;
    if (body.size() <= headLength)
        return cuts;
    OpenElements open;
    const qsizetype length = body.size();
    qsizetype chunkStart = 0;
    int partDepth = 0;
    bool inHead = true;
    for (qsizetype at = body.indexOf(QLatin1Char('<')); at >= 0 && at < length; at = body.indexOf(QLatin1Char('<'), at)) {
        if (QStringView(body).mid(at, 4) == "<!--"_L1) {
            const qsizetype end = body.indexOf(QLatin1String("-->"), at + 4);
            if (end < 0)
                return {};
            at = end + 3;
            continue;
        }
        const bool endTag = at + 1 < length && body[at + 1] == QLatin1Char('/');
        const qsizetype nameStart = at + (endTag ? 2 : 1);
        if (nameStart >= length)
            break;
        if (!body[nameStart].isLetter()) {
            // "<!", "<?" and "</" without a name start markup the parser reads its own way;
            // any other "<" is text.
            if (endTag || body[nameStart] == QLatin1Char('!') || body[nameStart] == QLatin1Char('?'))
                return {};
            ++at;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < length && NameCharacter(body[nameEnd]))
            ++nameEnd;
        // The tag ends at the first ">" outside a quoted attribute value.
        qsizetype close = nameEnd;
        QChar quote;
        for (; close < length; ++close) {
            const QChar c = body[close];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        if (close >= length)
            return {};
        const QStringView name = QStringView(body).mid(nameStart, nameEnd - nameStart);
        const qsizetype after = close + 1;
        const qsizetype depthBefore = open.Depth();
        if (endTag)
            open.End(name);
        else
            open.Start(name);
        if (!open.Valid())
            return {};
        at = after;
        if (!inHead && open.Depth() < partDepth) {
            // The division the part goes into has closed: the part ends with its end tag, which
            // the part's own parsing then drops.
            cuts.parts.push_back({after, partDepth, true, false});
            partDepth = int(open.Depth());
            continue;
        }
        if (!endTag || depthBefore == open.Depth() || name.compare("div"_L1, Qt::CaseInsensitive) != 0 ||
            !open.OnlyDivisions(maxDepth))
            continue;
        // Between two rows: a place to cut.
        if (inHead) {
            if (after < headLength)
                continue;
            cuts.headEnd = after;
            inHead = false;
        } else if (after - chunkStart >= chunkLength) {
            cuts.parts.push_back({after, partDepth, false, true});
        } else {
            continue;
        }
        chunkStart = after;
        partDepth = int(open.Depth());
    }
    if (inHead || !open.Valid())
        return {};
    if (cuts.parts.empty() || cuts.parts.back().end < length)
        cuts.parts.push_back({length, partDepth, false, true});
    else
        cuts.parts.back().breaks = true;
    return cuts;
}

} // namespace Module_Web
