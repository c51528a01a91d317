/*
 * Holds one theme's colours or pictures in four groups and answers the queries of the code that
 * paints with them. The groups are empty optionals until a loader runs, and the getters go through
 * Require, which throws NilObjectError before that. Loaders first call ClearEntries, then fill the
 * groups, the body colour and IsPictureTheme; LoadDerived does only the buttons and header, and
 * LoadStandard adds the rest. A missing button or header colour reads as black, whereas a missing
 * caption colour or picture throws KeyNotFoundError.
 */
#include "themes/ThemeClass.h"

#include "platform/Errors.h"
#include "themes/Module_Themes.h"

namespace {

// The active colour wins over the state, which is then ignored. A pictorial theme has neither kind
// of entry and gives black.
QColor StateColour(const ThemeEntries& entries, int state, bool active)
{
    if (active) {
        auto found = entries.colours.find(QStringLiteral("active"));
        return found == entries.colours.end() ? QColor(0, 0, 0) : found->second;
    }
    auto found = entries.states.find(state);
    return found == entries.states.end() ? QColor(0, 0, 0) : found->second;
}

// Colour themes store no pictures, so callers check IsPictureTheme before asking for one.
QImage PictureOf(const ThemeEntries& entries, const QString& key)
{
    auto found = entries.pictures.find(key);
    if (found == entries.pictures.end())
        throw KeyNotFoundError(QStringLiteral("The theme has no picture \"%1\"").arg(key));
    return found->second;
}

} // namespace

ThemeClass::ThemeClass(QString name, Module_Themes::Themes value) : Name(std::move(name)), ThemeEnum(value) {}

const ThemeEntries& ThemeClass::Require(const std::optional<ThemeEntries>& entries) const
{
    if (!entries)
        throw NilObjectError(QStringLiteral("Theme %1 is not loaded").arg(Name));
    return *entries;
}

// The loaders store "normal" and "active"; another key throws, and the match is case-sensitive.
QColor ThemeClass::GetCaptionColor(const QString& key) const
{
    const auto& entries = Require(Caption);
    auto found = entries.colours.find(key);
    if (found == entries.colours.end())
        throw KeyNotFoundError(QStringLiteral("The theme has no caption colour \"%1\"").arg(key));
    return found->second;
}

QColor ThemeClass::GetCatBtnColor(int state, bool active) const { return StateColour(Require(CatBtn), state, active); }
QColor ThemeClass::GetTopicBtnColor(int state, bool active) const { return StateColour(Require(TopicBtn), state, active); }

QImage ThemeClass::GetCatBtnPic(bool active) const
{
    return PictureOf(Require(CatBtn), active ? QStringLiteral("activepic") : QStringLiteral("normalpic"));
}

QImage ThemeClass::GetTopicBtnPic(bool active) const
{
    return PictureOf(Require(TopicBtn), active ? QStringLiteral("activepic") : QStringLiteral("normalpic"));
}

QColor ThemeClass::GetHeaderColor(const QString& key) const
{
    const auto& entries = Require(Header);
    auto found = entries.colours.find(key);
    return found == entries.colours.end() ? QColor(0, 0, 0) : found->second;
}

QImage ThemeClass::GetHeaderPic() const { return PictureOf(Require(Header), QStringLiteral("headerpic")); }

// The title header borrows the category button's normal colour, state 0.
QColor ThemeClass::GetTitleHeaderColor() const { return StateColour(Require(CatBtn), 0, false); }

// Every loader starts from empty groups, so nothing of an earlier load survives.
void ThemeClass::ClearEntries()
{
    // Assigning an empty ThemeEntries leaves the optional holding a value, unlike nullopt; the
    // loaders rely on that when they dereference the groups.
    CatBtn = ThemeEntries{};
    TopicBtn = ThemeEntries{};
    Header = ThemeEntries{};
    Caption = ThemeEntries{};
}

void ThemeClass::SetButtonColours(ThemeEntries& button, const QColor& active, const QColor& normal, const QColor& pressed,
                                  const QColor& mouseOver)
{
    button.colours[QStringLiteral("active")] = active;
    button.states[0] = normal;
    // The state numbers do not follow the argument order: mouse over comes last but is state 1,
    // pressed comes third but is state 2. Classic's fourth colour, 3C3C3C, thus lands in state 1.
    button.states[1] = mouseOver;
    button.states[2] = pressed;
}

void ThemeClass::Load(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4, const QColor& c5,
                      const QColor& c6, const QColor& c7, const QColor& c8, const QColor& c9, const QColor& c10,
                      const QColor& c11, const QColor& c12, const QColor& c13)
{
    ClearEntries();
    // The states arrive in the order normal, pressed, mouse over.
    SetButtonColours(*CatBtn, c1, c2, c3, c4);
    SetButtonColours(*TopicBtn, c5, c6, c7, c8);
    Header->colours[QStringLiteral("start")] = c9;
    Header->colours[QStringLiteral("end")] = c10;
    Caption->colours[QStringLiteral("normal")] = c11;
    Caption->colours[QStringLiteral("active")] = c12;
    BodyColor = c13;
    IsPictureTheme = false;
}

// Both button kinds share the active picture p1 and differ in the normal one, p2 or p3. No button
// or header colours are stored, so the colour getters for those answer black.
void ThemeClass::LoadPictorial(const QImage& p1, const QImage& p2, const QImage& p3, const QImage& p4,
                               const QColor& c1, const QColor& c2, const QColor& c3)
{
    ClearEntries();
    CatBtn->pictures[QStringLiteral("activepic")] = p1;
    CatBtn->pictures[QStringLiteral("normalpic")] = p2;
    TopicBtn->pictures[QStringLiteral("activepic")] = p1;
    TopicBtn->pictures[QStringLiteral("normalpic")] = p3;
    Header->pictures[QStringLiteral("headerpic")] = p4;
    Caption->colours[QStringLiteral("normal")] = c1;
    Caption->colours[QStringLiteral("active")] = c2;
    BodyColor = c3;
    IsPictureTheme = true;
}

// Category buttons use c1 for active, pressed and mouse over; topic buttons rest in c3 and turn to
// c2 under the mouse. The header fades from c4 to the same colour with 30 percent less saturation.
void ThemeClass::LoadDerived(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4)
{
    ClearEntries();
    SetButtonColours(*CatBtn, c1, c2, c1, c1);
    SetButtonColours(*TopicBtn, c1, c3, c1, c2);
    Header->colours[QStringLiteral("start")] = c4;
    Header->colours[QStringLiteral("end")] = Module_Themes::HSVAlter(c4, QStringLiteral("s"), -0.3);
}

// Keeps 8 percent of the saturation, then brightens by 1.6 up to the limit. EA936A first becomes
// 234, 227, 224 and then 255, 247, 244, a near-white tint of the same hue.
static QColor DerivedBody(const QColor& c3)
{
    // Two steps: the intermediate colour is a whole 8-bit colour.
    const QColor paler = Module_Themes::HSVAlter(c3, QStringLiteral("s"), -0.92);
    return Module_Themes::HSVAlter(paler, QStringLiteral("v"), 0.6);
}

void ThemeClass::LoadStandard(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4, bool dark,
                              const QColor& body)
{
    // Must come before the caption lines, because it clears all four groups.
    LoadDerived(c1, c2, c3, c4);
    Caption->colours[QStringLiteral("normal")] = dark ? QColor(0x11, 0x11, 0x11) : QColor(0xFE, 0xFE, 0xFE);
    Caption->colours[QStringLiteral("active")] = dark ? QColor(0, 0, 0) : QColor(0xFF, 0xFF, 0xFF);
    // Only all 32 bits zero (opaque black) stands for "derive it".
    BodyColor = body.rgba() == qRgba(0, 0, 0, 255) ? DerivedBody(c3) : body;
    IsPictureTheme = false;
}

// Takes the two caption colours directly, normal then active, and derives the body from c3 in
// every case.
void ThemeClass::LoadStandard(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4,
                              const QColor& c5, const QColor& c6)
{
    LoadDerived(c1, c2, c3, c4);
    Caption->colours[QStringLiteral("normal")] = c5;
    Caption->colours[QStringLiteral("active")] = c6;
    BodyColor = DerivedBody(c3);
    IsPictureTheme = false;
}
