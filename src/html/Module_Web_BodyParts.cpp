#include "html/Module_Web.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace Module_Web {

namespace {

// What the parser does with an element of a name, as flags.
enum TagRule : unsigned {
    // Placed or read by rules of its own (raw text, tables, forms, foreign content, frames): a
    // body holding one is not cut.
    Unsplittable = 1,
    Void = 2,
    // Remembered after it closes, and opened again in later text when closed out of turn.
    Formatting = 4,
    // A start tag before which the parser closes an open paragraph.
    ClosesParagraph = 8,
    Heading = 16,
    // May close what it holds out of turn.
    ClosesInner = 32,
};

// The rules of the name, found by its lower-case spelling (a list's body has tens of thousands
// of tags: one look-up each rather than a walk through every list of names).
unsigned Rules(QStringView name)
{
    struct Entry {
        std::string_view name;
        unsigned rules;
    };
    static const std::vector<Entry> table = [] {
        std::vector<Entry> entries;
        const auto add = [&entries](std::initializer_list<std::string_view> names, unsigned rules) {
            for (std::string_view one : names) {
                auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == one; });
                if (found == entries.end())
                    entries.push_back({one, rules});
                else
                    found->rules |= rules;
            }
        };
        add({"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext",
             "template", "svg", "math", "table", "caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td",
             "th", "form", "select", "option", "optgroup", "frameset", "frame", "object", "applet", "marquee", "body",
             "html", "head", "image", "isindex"},
            Unsplittable);
        add({"area", "base", "br", "embed", "hr", "img", "input", "keygen", "link", "meta", "param", "source", "track",
             "wbr", "basefont", "bgsound"},
            Void);
        add({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"}, Formatting);
        add({"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl", "fieldset",
             "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p", "section", "summary",
             "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "li", "dd", "dt"},
            ClosesParagraph);
        add({"h1", "h2", "h3", "h4", "h5", "h6"}, Heading);
        add({"div", "ul", "ol", "li", "dl", "dd", "dt"}, ClosesInner);
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return entries;
    }();
    char lower[16];
    if (name.size() > qsizetype(sizeof lower))
        return 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c > 0x7F)
            return 0;
        lower[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    const std::string_view key(lower, size_t(name.size()));
    const auto found = std::lower_bound(table.begin(), table.end(), key, [](const Entry& e, std::string_view k) { return e.name < k; });
    return found != table.end() && found->name == key ? found->rules : 0;
}

bool Is(QStringView name, QLatin1StringView other)
{
    return name.size() == other.size() && name.compare(other, Qt::CaseInsensitive) == 0;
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

    void Start(QStringView name, bool row = false)
    {
        const unsigned rules = Rules(name);
        if (rules & Unsplittable) {
            mValid = false;
            return;
        }
        // The parser would close these itself, or treat a second one specially.
        if (((rules & ClosesParagraph) && Has("p"_L1)) || (Is(name, "li"_L1) && Has("li"_L1)) ||
            ((Is(name, "dd"_L1) || Is(name, "dt"_L1)) && (Has("dd"_L1) || Has("dt"_L1))) ||
            ((rules & Heading) && HeadingOpen()) ||
            ((Is(name, "a"_L1) || Is(name, "nobr"_L1) || Is(name, "button"_L1)) && Has(name))) {
            mValid = false;
            return;
        }
        if (!(rules & Void)) {
            mNames.push_back(name);
            mRows.push_back(row);
        }
    }
    // Whether the innermost open element is a list row.
    bool InRow() const { return !mRows.empty() && mRows.back(); }

    void End(QStringView name)
    {
        qsizetype at = Depth() - 1;
        while (at >= 0 && mNames[at].compare(name, Qt::CaseInsensitive) != 0)
            --at;
        if (at < 0) {
            // An end tag with nothing to close is dropped, but for one the parser answers with
            // an element of its own.
            if (Is(name, "p"_L1) || Is(name, "br"_L1))
                mValid = false;
            return;
        }
        // Closed out of turn: only a division or list may close what it holds, and none of that
        // may be a formatting element the parser would reopen.
        if (at != Depth() - 1) {
            const unsigned rules = Rules(name);
            if ((rules & Formatting) || !(rules & ClosesInner))
                mValid = false;
            for (qsizetype inner = at + 1; inner < Depth(); ++inner)
                if (Rules(mNames[inner]) & Formatting)
                    mValid = false;
        }
        mNames.resize(at);
        mRows.resize(at);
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
    bool HeadingOpen() const { return !mNames.empty() && (Rules(mNames.back()) & Heading); }

    std::vector<QStringView> mNames;
    std::vector<bool> mRows;
    bool mValid = true;
};

bool NameCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':'); }

// Whether the start tag's attributes (the text after its name) give it the class of a list's
// rows, as the page builder writes it.
bool RowClass(QStringView attributes)
{
    return attributes.contains(u"class='div-tablerow'") || attributes.contains(u"class=\"div-tablerow\"");
}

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
        const bool rowEnds = endTag && open.InRow();
        if (endTag)
            open.End(name);
        else
            open.Start(name, RowClass(QStringView(body).mid(nameEnd, close - nameEnd)));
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
        // The rows of a group sit a division deeper than the list's own rows.
        if (!endTag || depthBefore == open.Depth() || name.compare("div"_L1, Qt::CaseInsensitive) != 0 ||
            !(open.OnlyDivisions(maxDepth) || (rowEnds && open.OnlyDivisions(maxDepth + 1))))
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
