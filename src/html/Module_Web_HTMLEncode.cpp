// Decoding of HTML character references in short texts (titles of submitted web pages).
// Only the references in the two tables decode; no code point is read from digits.

#include "html/Module_Web.h"

#include <vector>

namespace Module_Web::HTMLEncode {

// Built by Initialise on the first decode; never changed afterwards.
std::optional<std::map<QString, QString>> characters;
// Runs the other way from characters: the key is the whole reference with its "&" and ";", the
// value the text it stands for. Several keys may share one value, as "&amp;", "&#38;" and "&#x26;"
// all give "&".
std::optional<std::map<QString, QString>> symbols;

namespace {

// One row of either table below. The name is bare, so Named must add "&" and ";" before it can
// serve as a key.
struct NamedCodePoint {
    char32_t codePoint;
    const char* name;
};

// The HTML 4.01 entity set less nbsp, shy, middot, quot, frasl, weierp, image, real, alefsym,
// the five double arrows, lang, rang, the spaces and the zero-width and direction marks.
const NamedCodePoint kCharacters[] = {
    {0x0026, "amp"}, {0x003C, "lt"}, {0x003E, "gt"}, {0x00A1, "iexcl"}, {0x00A2, "cent"}, {0x00A3, "pound"},
    {0x00A4, "curren"}, {0x00A5, "yen"}, {0x00A6, "brvbar"}, {0x00A7, "sect"}, {0x00A8, "uml"}, {0x00A9, "copy"},
    {0x00AA, "ordf"}, {0x00AB, "laquo"}, {0x00AC, "not"}, {0x00AE, "reg"}, {0x00AF, "macr"}, {0x00B0, "deg"},
    {0x00B1, "plusmn"}, {0x00B2, "sup2"}, {0x00B3, "sup3"}, {0x00B4, "acute"}, {0x00B5, "micro"}, {0x00B6, "para"},
    {0x00B8, "cedil"}, {0x00B9, "sup1"}, {0x00BA, "ordm"}, {0x00BB, "raquo"}, {0x00BC, "frac14"}, {0x00BD, "frac12"},
    {0x00BE, "frac34"}, {0x00BF, "iquest"}, {0x00C0, "Agrave"}, {0x00C1, "Aacute"}, {0x00C2, "Acirc"},
    {0x00C3, "Atilde"}, {0x00C4, "Auml"}, {0x00C5, "Aring"}, {0x00C6, "AElig"}, {0x00C7, "Ccedil"},
    {0x00C8, "Egrave"}, {0x00C9, "Eacute"}, {0x00CA, "Ecirc"}, {0x00CB, "Euml"}, {0x00CC, "Igrave"},
    {0x00CD, "Iacute"}, {0x00CE, "Icirc"}, {0x00CF, "Iuml"}, {0x00D0, "ETH"}, {0x00D1, "Ntilde"}, {0x00D2, "Ograve"},
    {0x00D3, "Oacute"}, {0x00D4, "Ocirc"}, {0x00D5, "Otilde"}, {0x00D6, "Ouml"}, {0x00D7, "times"},
    {0x00D8, "Oslash"}, {0x00D9, "Ugrave"}, {0x00DA, "Uacute"}, {0x00DB, "Ucirc"}, {0x00DC, "Uuml"},
    {0x00DD, "Yacute"}, {0x00DE, "THORN"}, {0x00DF, "szlig"}, {0x00E0, "agrave"}, {0x00E1, "aacute"},
    {0x00E2, "acirc"}, {0x00E3, "atilde"}, {0x00E4, "auml"}, {0x00E5, "aring"}, {0x00E6, "aelig"},
    {0x00E7, "ccedil"}, {0x00E8, "egrave"}, {0x00E9, "eacute"}, {0x00EA, "ecirc"}, {0x00EB, "euml"},
    {0x00EC, "igrave"}, {0x00ED, "iacute"}, {0x00EE, "icirc"}, {0x00EF, "iuml"}, {0x00F0, "eth"}, {0x00F1, "ntilde"},
    {0x00F2, "ograve"}, {0x00F3, "oacute"}, {0x00F4, "ocirc"}, {0x00F5, "otilde"}, {0x00F6, "ouml"},
    {0x00F7, "divide"}, {0x00F8, "oslash"}, {0x00F9, "ugrave"}, {0x00FA, "uacute"}, {0x00FB, "ucirc"},
    {0x00FC, "uuml"}, {0x00FD, "yacute"}, {0x00FE, "thorn"}, {0x00FF, "yuml"}, {0x0152, "OElig"}, {0x0153, "oelig"},
    {0x0160, "Scaron"}, {0x0161, "scaron"}, {0x0178, "Yuml"}, {0x0192, "fnof"}, {0x02C6, "circ"}, {0x02DC, "tilde"},
    {0x0391, "Alpha"}, {0x0392, "Beta"}, {0x0393, "Gamma"}, {0x0394, "Delta"}, {0x0395, "Epsilon"}, {0x0396, "Zeta"},
    {0x0397, "Eta"}, {0x0398, "Theta"}, {0x0399, "Iota"}, {0x039A, "Kappa"}, {0x039B, "Lambda"}, {0x039C, "Mu"},
    {0x039D, "Nu"}, {0x039E, "Xi"}, {0x039F, "Omicron"}, {0x03A0, "Pi"}, {0x03A1, "Rho"}, {0x03A3, "Sigma"},
    {0x03A4, "Tau"}, {0x03A5, "Upsilon"}, {0x03A6, "Phi"}, {0x03A7, "Chi"}, {0x03A8, "Psi"}, {0x03A9, "Omega"},
    {0x03B1, "alpha"}, {0x03B2, "beta"}, {0x03B3, "gamma"}, {0x03B4, "delta"}, {0x03B5, "epsilon"}, {0x03B6, "zeta"},
    {0x03B7, "eta"}, {0x03B8, "theta"}, {0x03B9, "iota"}, {0x03BA, "kappa"}, {0x03BB, "lambda"}, {0x03BC, "mu"},
    {0x03BD, "nu"}, {0x03BE, "xi"}, {0x03BF, "omicron"}, {0x03C0, "pi"}, {0x03C1, "rho"}, {0x03C2, "sigmaf"},
    {0x03C3, "sigma"}, {0x03C4, "tau"}, {0x03C5, "upsilon"}, {0x03C6, "phi"}, {0x03C7, "chi"}, {0x03C8, "psi"},
    {0x03C9, "omega"}, {0x03D1, "thetasym"}, {0x03D2, "upsih"}, {0x03D6, "piv"}, {0x2013, "ndash"},
    {0x2014, "mdash"}, {0x2018, "lsquo"}, {0x2019, "rsquo"}, {0x201A, "sbquo"}, {0x201C, "ldquo"}, {0x201D, "rdquo"},
    {0x201E, "bdquo"}, {0x2020, "dagger"}, {0x2021, "Dagger"}, {0x2022, "bull"}, {0x2026, "hellip"},
    {0x2030, "permil"}, {0x2032, "prime"}, {0x2033, "Prime"}, {0x2039, "lsaquo"}, {0x203A, "rsaquo"},
    {0x203E, "oline"}, {0x20AC, "euro"}, {0x2122, "trade"}, {0x2190, "larr"}, {0x2191, "uarr"}, {0x2192, "rarr"},
    {0x2193, "darr"}, {0x2194, "harr"}, {0x21B5, "crarr"}, {0x2200, "forall"}, {0x2202, "part"}, {0x2203, "exist"},
    {0x2205, "empty"}, {0x2207, "nabla"}, {0x2208, "isin"}, {0x2209, "notin"}, {0x220B, "ni"}, {0x220F, "prod"},
    {0x2211, "sum"}, {0x2212, "minus"}, {0x2217, "lowast"}, {0x221A, "radic"}, {0x221D, "prop"}, {0x221E, "infin"},
    {0x2220, "ang"}, {0x2227, "and"}, {0x2228, "or"}, {0x2229, "cap"}, {0x222A, "cup"}, {0x222B, "int"},
    {0x2234, "there4"}, {0x223C, "sim"}, {0x2245, "cong"}, {0x2248, "asymp"}, {0x2260, "ne"}, {0x2261, "equiv"},
    {0x2264, "le"}, {0x2265, "ge"}, {0x2282, "sub"}, {0x2283, "sup"}, {0x2284, "nsub"}, {0x2286, "sube"},
    {0x2287, "supe"}, {0x2295, "oplus"}, {0x2297, "otimes"}, {0x22A5, "perp"}, {0x22C5, "sdot"}, {0x2308, "lceil"},
    {0x2309, "rceil"}, {0x230A, "lfloor"}, {0x230B, "rfloor"}, {0x25CA, "loz"}, {0x2660, "spades"},
    {0x2663, "clubs"}, {0x2665, "hearts"}, {0x2666, "diams"},
};

// The punctuation table: one line per code point, with its name in HTML5 where it has one
// ("" for none). U+00A0 decodes to a plain space.
const NamedCodePoint kPunctuation[] = {
    {0x21, "excl"}, {0x22, "quot"}, {0x23, "num"}, {0x25, "percnt"}, {0x26, "amp"}, {0x27, "apos"},
    {0x28, "lpar"}, {0x29, "rpar"}, {0x2A, "ast"}, {0x2C, "comma"}, {0x2E, "period"}, {0x2F, "sol"},
    {0x3A, "colon"}, {0x3B, "semi"}, {0x3F, "quest"}, {0x40, "commat"}, {0x5B, "lbrack"}, {0x5C, "bsol"},
    {0x5D, "rbrack"}, {0x5E, "Hat"}, {0x5F, "lowbar"}, {0x60, "grave"}, {0x7B, "lbrace"}, {0x7C, "vert"},
    {0x7D, "rbrace"}, {0x7E, ""},
    {0xA0, "nbsp"}, {0xA1, "iexcl"}, {0xA6, "brvbar"}, {0xA7, "sect"}, {0xA8, "uml"}, {0xA9, "copy"},
    {0xAA, "ordf"}, {0xAB, "laquo"}, {0xAC, "not"}, {0xAD, "shy"}, {0xAE, "reg"}, {0xAF, "macr"},
    {0xB2, "sup2"}, {0xB3, "sup3"}, {0xB4, "acute"}, {0xB5, "micro"}, {0xB6, "para"}, {0xB7, "middot"},
    {0xB8, "cedil"}, {0xB9, "sup1"}, {0xBA, "ordm"}, {0xBB, "raquo"}, {0xBF, "iquest"},
    {0x2010, "hyphen"}, {0x2011, ""}, {0x2012, ""}, {0x2013, "ndash"}, {0x2014, "mdash"}, {0x2015, "horbar"},
    {0x2016, "Vert"}, {0x2017, ""}, {0x2018, "lsquo"}, {0x2019, "rsquo"}, {0x201A, "sbquo"}, {0x201B, ""},
    {0x201C, "ldquo"}, {0x201D, "rdquo"}, {0x201E, "bdquo"}, {0x201F, ""}, {0x2020, "dagger"}, {0x2021, "Dagger"},
    {0x2022, "bull"}, {0x2023, ""}, {0x2024, ""}, {0x2025, "nldr"}, {0x2026, "hellip"}, {0x2027, ""},
    {0x2030, "permil"}, {0x2031, "pertenk"}, {0x2032, "prime"}, {0x2033, "Prime"}, {0x2034, "tprime"},
    {0x2035, "bprime"}, {0x2036, ""}, {0x2037, ""}, {0x2038, ""}, {0x2039, "lsaquo"}, {0x203A, "rsaquo"},
    {0x203B, ""}, {0x203C, ""}, {0x203D, ""}, {0x203E, "oline"}, {0x203F, ""}, {0x2040, ""}, {0x2041, "caret"},
    {0x2042, ""}, {0x2043, "hybull"}, {0x2044, "frasl"}, {0x2045, ""}, {0x2046, ""}, {0x2047, ""}, {0x2048, ""},
    {0x2049, ""}, {0x204A, ""}, {0x204B, ""}, {0x204C, ""}, {0x204D, ""}, {0x204E, ""}, {0x204F, "bsemi"},
    {0x2050, ""}, {0x2051, ""}, {0x2052, ""}, {0x2053, ""}, {0x2054, ""}, {0x2055, ""}, {0x2056, ""},
    {0x2057, "qprime"}, {0x2058, ""}, {0x2059, ""}, {0x205A, ""}, {0x205B, ""}, {0x205C, ""}, {0x205D, ""},
    {0x205E, ""},
    {0x2122, "trade"},
};

// The length 1 counts code points, not UTF-16 units. Every code point in the two tables lies below
// U+10000, so each result is a single QChar.
QString Character(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

// "lt" becomes "&lt;". The spelling keeps its case, which is what tells "&dagger;" from
// "&Dagger;".
QString Named(const char* name) { return QLatin1Char('&') + QLatin1String(name) + QLatin1Char(';'); }

// Hexadecimal references are written in small letters below U+00C0 and in capitals above,
// and match only in that case.
QString Hexadecimal(char32_t codePoint)
{
    // QString::number gives small letters and no leading zeros, so U+002A yields "2a" and a text's
    // "&#x002a;" finds no entry.
    QString digits = QString::number(codePoint, 16);
    // No table row lies between U+00BF and U+2010, so this bound parts the two spellings cleanly.
    // U+002A is stored as "&#x2a;" and U+201C as "&#x201C;"; "&#x2A;" and "&#x201c;" are not keys.
    if (codePoint >= 0x2010)
        digits = digits.toUpper();
    // The prefix is joined after the change of case, so the "x" stays small in every key.
    return QStringLiteral("&#x") + digits + QLatin1Char(';');
}

// U+2014 becomes "&#8212;", again without leading zeros.
QString Decimal(char32_t codePoint) { return QStringLiteral("&#") + QString::number(codePoint) + QLatin1Char(';'); }

// Wider than what the tables hold: letters and digits of any script pass, and "#" may stand
// anywhere in the run. The look-up in symbols makes the real decision, so this only bounds the
// piece of text to look up.
bool InCandidate(QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('#'); }

// The next "&", run of word characters or "#", ";" from `from`: its start and length, or -1.
std::pair<qsizetype, qsizetype> NextCandidate(const QString& text, qsizetype from)
{
    // A "&" that starts no candidate is passed by one character only, so in "&&amp;" the second
    // "&" is still tried.
    for (qsizetype at = text.indexOf(QLatin1Char('&'), from); at >= 0; at = text.indexOf(QLatin1Char('&'), at + 1)) {
        qsizetype end = at + 1;
        // The run stops at another "&", so a candidate never holds two. In "&lt&#59;" the run "lt"
        // ends at index 3, and the search goes on to find "&#59;" there.
        while (end < text.size() && InCandidate(text.at(end)))
            ++end;
        // At least one character must stand between "&" and ";", and the bound is tested before
        // the character is read, as the run may reach the end of the text. The length counts both
        // ends: "&amp;" at 0 has end 4 and length 5.
        if (end > at + 1 && end < text.size() && text.at(end) == QLatin1Char(';'))
            return {at, end + 1 - at};
    }
    return {-1, 0};
}

} // namespace

// Fills each map once; later calls find both set and do nothing. The order matters, since symbols
// is partly built by turning characters round.
void Initialise()
{
    if (!characters) {
        characters.emplace();
        for (const NamedCodePoint& entry : kCharacters)
            (*characters)[Character(entry.codePoint)] = Named(entry.name);
    }
    if (!symbols) {
        symbols.emplace();
        // Adds the named references first. Names such as "amp" that are also in kPunctuation are
        // written again below with the same character.
        for (const auto& [character, reference] : *characters)
            (*symbols)[reference] = character;
        // Used for all three spellings, so "&#xa0;", "&#160;" and "&nbsp;" agree on the plain
        // space.
        auto decoded = [](char32_t codePoint) { return Character(codePoint == 0xA0 ? U' ' : codePoint); };
        for (const NamedCodePoint& line : kPunctuation)
            (*symbols)[Hexadecimal(line.codePoint)] = decoded(line.codePoint);
        for (const NamedCodePoint& line : kPunctuation)
            (*symbols)[Decimal(line.codePoint)] = decoded(line.codePoint);
        for (const NamedCodePoint& line : kPunctuation) {
            // Without this test the rows with no name would all be stored under "&;". Such a row,
            // U+2011 for one, decodes only from its two numeric forms.
            if (*line.name)
                (*symbols)[Named(line.name)] = decoded(line.codePoint);
        }
    }
}

// Replaces references until a pass from the start finds none it knows. Decoded text is read again,
// so "&amp;lt;" becomes "&lt;" and then "<". The loop ends because each replacement puts one
// character in place of at least four, and each miss moves the search forward.
QString DecodeEntities(const QString& text)
{
    // Must come before the look-up below, which reaches into the optional without testing it.
    Initialise();
    QString result = text;
    qsizetype from = 0;
    for (;;) {
        const auto [at, length] = NextCandidate(result, from);
        if (at < 0)
            return result;
        // The match is exact and minds case: "&amp;" is found, "&AMP;" is not.
        const auto found = symbols->find(result.mid(at, length));
        if (found == symbols->end()) {
            // An unknown reference stays as written, as "&#65;" does, its code point being in
            // neither table's numeric forms. Stepping past it keeps the loop from finding it for
            // ever, and skips no other "&".
            from = at + length;
            continue;
        }
        // In "&lt&#59;" the candidate is at 3 with length 5, and replacing it leaves "&lt;". Only
        // a search from 0 sees that one; a search from 3 would miss it.
        result.replace(at, length, found->second);
        // A decoded character can complete a reference before it ("&lt&#59;"), so start again.
        from = 0;
    }
}

} // namespace Module_Web::HTMLEncode
