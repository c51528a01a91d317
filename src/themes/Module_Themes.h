#pragma once
// The ten built-in themes, the theme in force, and applying a theme to the running program.

#include "themes/ThemeClass.h"

#include <QColor>
#include <QString>
#include <map>
#include <memory>

// Pages with the top navigation bar take the theme's category icons through this.
class TopNavInterface {
public:
    virtual ~TopNavInterface() = default;
    virtual void UpdateCategoryIcons() = 0;
};

// Pages that show an HTML page run the two colour scripts in it.
class ThemeInterface {
public:
    virtual ~ThemeInterface() = default;
    virtual void SetHTMLColor(const QString& bodyScript, const QString& headerScript) = 0;
};

// Pages and containers that take the Font Size menu on the page they show.
class CSSFontSizeInterface {
public:
    virtual ~CSSFontSizeInterface() = default;
    virtual void ChangeFontSize(const QString& size) = 0;
};

namespace Module_Themes {

// Every theme, by name and by value (ten entries each); written by InitializeThemes and
// LoadTheme at start-up, read-only afterwards.
extern std::map<QString, std::shared_ptr<ThemeClass>> ThemeDict;
extern std::map<int, std::shared_ptr<ThemeClass>> ThemeDictByValue;
// The theme in force and its value; written only by SetTheme.
extern std::shared_ptr<ThemeClass> CurrentTheme;
extern Themes SelectedTheme;

// The colour with one HSV component ("h", "s" or "v", any case) scaled by 1 + amount and
// clamped to 0..1; the alpha is dropped.
QColor HSVAlter(const QColor& colour, const QString& component, double amount);

void InitializeThemes();
void LoadTheme(const std::shared_ptr<ThemeClass>& theme);
// Case-insensitive name lookup; null for no such theme.
std::shared_ptr<ThemeClass> ThemeByName(const QString& name);
// The value of the theme of that name; Classic for any name without a theme.
Themes Themify(const QString& name);
// The current theme's body colour; throws NilObjectError before the first SetTheme.
QColor BodyColor();
// Makes the theme current, recolours the main window and the pages shown, and stores its
// name under "selectedTheme". Throws KeyNotFoundError for a value without a theme.
void SetTheme(Themes theme);
// The stored-name form used at opening: SetTheme(Themify(name)).
void SetTheme(const QString& name);
// "setBackgroundColor('body', '#RRGGBB');" and its 'header' twin.
QString BackgroundScript(const QString& target, const QColor& colour);

} // namespace Module_Themes
