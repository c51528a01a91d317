/*
 * Builds the built-in colour themes, keeps them in two maps that share the same objects, and
 * applies one of them to the running program. InitializeThemes must have filled the maps before
 * Themify or SetTheme by value is called; SetTheme by name fills them itself when they are empty.
 * A name goes through Themify to a value, and the value through ThemeDictByValue to the theme that
 * becomes CurrentTheme. From there its colours reach the main window and the shown pages, and its
 * name the preferences. HSVAlter supplies the derived shades that ThemeClass needs while it loads.
 */
#include "themes/Module_Themes.h"

#include "app/Module_Preferences.h"
#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"
#include "platform/Errors.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Module_Themes {

// Written by InitializeThemes (opening step) and SetTheme (event-loop thread).
std::map<QString, std::shared_ptr<ThemeClass>> ThemeDict;
std::map<int, std::shared_ptr<ThemeClass>> ThemeDictByValue;
// Null until the first SetTheme, while SelectedTheme already reads Classic; a set SelectedTheme
// therefore does not prove that a theme is in force.
std::shared_ptr<ThemeClass> CurrentTheme;
Themes SelectedTheme = Themes::Classic;

namespace {

// Takes 0xRRGGBB and gives an opaque colour: 0x2F85FA becomes 47, 133, 250.
QColor Hex(unsigned rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Halves round up, as the published derived shades expect.
int Channel(double unit) { return std::clamp(static_cast<int>(std::floor(unit * 255.0 + 0.5)), 0, 255); }

} // namespace

// Converts to HSV, scales one component and converts back to whole 8-bit channels. For D2FBA4 with
// "s" and -0.3, the saturation 87/251 shrinks to 60.9/251, so 210, 251, 164 becomes 222, 251, 190.
// An unknown component name alters nothing but the alpha.
QColor HSVAlter(const QColor& colour, const QString& component, double amount)
{
    const double r = colour.red() / 255.0, g = colour.green() / 255.0, b = colour.blue() / 255.0;
    const double maxC = std::max({r, g, b}), minC = std::min({r, g, b}), delta = maxC - minC;
    double h = 0.0;
    // A grey has no spread between its channels; skipping the division leaves hue 0 and saturation
    // 0, so scaling "h" or "s" keeps it grey.
    if (delta > 0) {
        if (maxC == r)
            h = (g - b) / delta / 6.0;
        else if (maxC == g)
            h = ((b - r) / delta + 2.0) / 6.0;
        else
            h = ((r - g) / delta + 4.0) / 6.0;
        // Reds that lean to blue come out negative and are moved up by one full turn.
        if (h < 0)
            h += 1.0;
    }
    double s = maxC > 0 ? delta / maxC : 0.0;
    double v = maxC;

    const double factor = 1.0 + amount;
    // Growth can only pass the upper bound, and a factor below zero (amount under -1) only the
    // lower one, so one clamp per direction is enough.
    auto alter = [&](double& value) { value = amount > 0 ? std::min(value * factor, 1.0) : std::max(value * factor, 0.0); };
    const QString which = component.toLower();
    if (which == QLatin1String("h"))
        alter(h);
    else if (which == QLatin1String("s"))
        alter(s);
    else if (which == QLatin1String("v"))
        alter(v);

    double hue6 = h * 6.0;
    // A hue scaled up to exactly 1.0 is a full turn, the same red as 0; without this the sector
    // would be 6 and fall into the default case.
    if (hue6 >= 6.0)
        hue6 = 0.0;
    const int sector = static_cast<int>(std::floor(hue6));
    const double f = hue6 - sector;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double red = v, green = t, blue = p;
    switch (sector) {
    case 0: red = v; green = t; blue = p; break;
    case 1: red = q; green = v; blue = p; break;
    case 2: red = p; green = v; blue = t; break;
    case 3: red = p; green = q; blue = v; break;
    case 4: red = t; green = p; blue = v; break;
    default: red = v; green = p; blue = q; break;
    }
    return QColor::fromRgb(Channel(red), Channel(green), Channel(blue));
}

void LoadTheme(const std::shared_ptr<ThemeClass>& theme)
{
    // Both maps get the same object; a theme with a name or value already present replaces the
    // earlier entry.
    ThemeDict[theme->Name] = theme;
    ThemeDictByValue[static_cast<int>(theme->ThemeEnum)] = theme;
}

void InitializeThemes()
{
    ThemeDict.clear();
    ThemeDictByValue.clear();
    auto make = [](const char* name, Themes value) { return std::make_shared<ThemeClass>(QString::fromLatin1(name), value); };

    auto classic = make("Classic", Themes::Classic);
    classic->Load(Hex(0x000000), Hex(0x000000), Hex(0x000000), Hex(0x3C3C3C), Hex(0x000000), Hex(0x585858),
                  Hex(0x000000), Hex(0x3C3C3C), Hex(0xEEEEEE), Hex(0xDDDDDD), Hex(0xFFFFFF), Hex(0x2F85FA),
                  Hex(0xF5F5F5));
    LoadTheme(classic);

    auto duzor = make("DUZOR", Themes::DUZOR);
    // The one colour with transparency: the theme's alpha 51 of 255 transparent is Qt's 204 opaque.
    duzor->Load(Hex(0x7C0B24), Hex(0x7C0B24), Hex(0x540012), Hex(0xA52A45), Hex(0x7C0B24), Hex(0xA52A45),
                Hex(0x7C0B24), QColor(166, 42, 70, 255 - 51), Hex(0xD98497), Hex(0xD98497), Hex(0xFFFFFF),
                Hex(0xFFFF33), Hex(0xFFFAFA));
    LoadTheme(duzor);

    auto calm = make("Calm", Themes::Calm);
    calm->Load(Hex(0x97B6FD), Hex(0x97B6FD), Hex(0x6293FD), Hex(0x98C0FC), Hex(0x97B6FD), Hex(0xCADBFD),
               Hex(0x97B6FD), Hex(0xCADBFD), Hex(0xD7EBF4), Hex(0xCADBFE), Hex(0x000000), Hex(0xFFFF33),
               Hex(0xF4FAFC));
    LoadTheme(calm);

    auto rara = make("RARA", Themes::RARA);
    rara->Load(Hex(0xF51842), Hex(0x005E8D), Hex(0xF51842), Hex(0xF51842), Hex(0xF51842), Hex(0x1A78A7),
               Hex(0x005E8D), Hex(0x2785B4), Hex(0xE1E1E9), Hex(0xEEEEF6), Hex(0xFFFFFF), Hex(0xFFFFFF),
               Hex(0xFFFFFF));
    LoadTheme(rara);

    auto contemplation = make("Contemplation", Themes::Contemplation);
    contemplation->LoadStandard(Hex(0x59981A), Hex(0x82B723), Hex(0x9BD03C), Hex(0xD2FBA4), Hex(0xFFFFFF),
                                Hex(0xFFFF00));
    LoadTheme(contemplation);

    auto daydream = make("Daydream", Themes::Daydream);
    daydream->LoadStandard(Hex(0xF582A8), Hex(0xFCC0C5), Hex(0xA0E0E4), Hex(0xE7FFFF), Hex(0x111111), Hex(0xCEFFFF));
    LoadTheme(daydream);

    auto focus = make("Focus", Themes::Focus);
    focus->Load(Hex(0xFFFA00), Hex(0x7819AB), Hex(0x7719AA), Hex(0xAE4BD5), Hex(0xFFFA00), Hex(0xAE4BD5),
                Hex(0xCA65EA), Hex(0xE47FFF), Hex(0xFFE4FF), Hex(0xFFF1FF), Hex(0xFFFFFF), Hex(0x7819AB),
                Hex(0xFFFFFD));
    LoadTheme(focus);

    auto blueberry = make("Blueberry", Themes::Blueberry);
    // The bool in fifth place selects the other LoadStandard: false gives light captions, and the
    // last colour is the body.
    blueberry->LoadStandard(Hex(0x1E1F26), Hex(0x283655), Hex(0x4D648D), Hex(0xD0E1F9), false, Hex(0xF0F3F7));
    LoadTheme(blueberry);

    auto cinnamon = make("Cinnamon", Themes::Cinnamon);
    // Opaque black as the body asks for a derived one, here computed from EA936A.
    cinnamon->LoadStandard(Hex(0x37190A), Hex(0xE1652A), Hex(0xEA936A), Hex(0xF6D1BF), false, Hex(0x000000));
    LoadTheme(cinnamon);

    auto firewood = make("Firewood", Themes::Firewood);
    firewood->LoadStandard(Hex(0xDE2021), Hex(0x4B332C), Hex(0x824634), Hex(0xE7C7BD), false, Hex(0xFFFBF4));
    LoadTheme(firewood);
}

std::shared_ptr<ThemeClass> ThemeByName(const QString& name)
{
    // The map orders its keys by case, so find() would miss "classic"; hence the walk over the
    // entries.
    for (const auto& [key, theme] : ThemeDict)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return theme;
    return nullptr;
}

Themes Themify(const QString& name)
{
    if (ThemeDict.empty())
        throw NilObjectError(QStringLiteral("The themes are not built"));
    if (const auto theme = ThemeByName(name))
        return theme->ThemeEnum;
    // An unknown or empty name ends here, so a stale stored name opens the program in Classic
    // instead of failing.
    return ThemeDict.at(QStringLiteral("Classic"))->ThemeEnum;
}

QColor BodyColor()
{
    if (!CurrentTheme)
        throw NilObjectError(QStringLiteral("No theme is current"));
    return CurrentTheme->BodyColor;
}

QString BackgroundScript(const QString& target, const QColor& colour)
{
    // HexRgb leaves the alpha out, so a translucent colour reaches the page as opaque.
    return QStringLiteral("setBackgroundColor('%1', '%2');").arg(target, colour.name(QColor::HexRgb).toUpper());
}

void SetTheme(Themes theme)
{
    if (ThemeDictByValue.empty())
        throw NilObjectError(QStringLiteral("The themes are not built"));
    // Looked up before anything is written, so a value without a theme throws and leaves the
    // current theme untouched.
    auto found = ThemeDictByValue.find(static_cast<int>(theme));
    if (found == ThemeDictByValue.end())
        throw KeyNotFoundError(QStringLiteral("No theme %1").arg(static_cast<int>(theme)));
    SelectedTheme = theme;
    CurrentTheme = found->second;

    // Runs after CurrentTheme is set, so icon code that reads it meets the new theme. The cast
    // gives null for no layout or one without a top bar, and the step is skipped.
    if (auto* topNav = dynamic_cast<TopNavInterface*>(Module_Navigation::mSelectedPrimaryLayout.data()))
        topNav->UpdateCategoryIcons();

    if (QWidget* window = PageNavigation::MainWindowWidget()) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, CurrentTheme->BodyColor);
        window->setPalette(palette);
        // Has the window fill itself with the palette's Window colour just set.
        window->setAutoFillBackground(true);
        for (QWidget* child : window->findChildren<QWidget*>())
            child->update();
        window->update();
    }

    const QString bodyScript = BackgroundScript(QStringLiteral("body"), CurrentTheme->BodyColor);
    const QString headerScript = BackgroundScript(QStringLiteral("header"), CurrentTheme->GetHeaderColor(QStringLiteral("start")));
    for (QWidget* layout : {Module_Navigation::mSelectedPrimaryLayout.data(), Module_Navigation::mSelectedAuxiliaryLayout.data(),
                            Module_Navigation::mSelectedTertiaryLayout.data()})
        if (auto* page = dynamic_cast<ThemeInterface*>(layout))
            page->SetHTMLColor(bodyScript, headerScript);

    Module_Preferences::Store().Set(QStringLiteral("selectedTheme"), CurrentTheme->Name);
}

void SetTheme(const QString& name)
{
    // Lets a caller start with a stored name without calling InitializeThemes first.
    if (ThemeDict.empty())
        InitializeThemes();
    SetTheme(Themify(name));
}

} // namespace Module_Themes
