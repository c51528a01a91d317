#pragma once
// The colour themes. Only the theme table is built so far; colours follow with the
// appearance work.

#include <QColor>
#include <QString>
#include <map>
#include <memory>

namespace Module_Themes {
enum class Themes : int {
    Classic = 0, DUZOR = 1, Calm = 2, RARA = 3, Contemplation = 4,
    Daydream = 5, Focus = 6, Blueberry = 7, Cinnamon = 8, Firewood = 9
};
}

class ThemeClass {
public:
    ThemeClass(QString name, Module_Themes::Themes value);
    QString Name;
    Module_Themes::Themes ThemeEnum;
};

namespace Module_Themes {

// Every theme, by name (case-insensitive lookup through ThemeByName) and by value.
extern std::map<QString, std::shared_ptr<ThemeClass>> ThemeDict;
extern std::map<int, std::shared_ptr<ThemeClass>> ThemeDictByValue;
// The theme in force; set when the main window opens and whenever the user picks one.
extern std::shared_ptr<ThemeClass> CurrentTheme;

void InitializeThemes();
std::shared_ptr<ThemeClass> ThemeByName(const QString& name);
// Makes the named theme current and stores its name in the preferences; an unknown name
// keeps Classic.
void SetTheme(const QString& name);

} // namespace Module_Themes
