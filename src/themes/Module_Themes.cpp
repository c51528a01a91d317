#include "themes/Module_Themes.h"

#include "app/Module_Preferences.h"

ThemeClass::ThemeClass(QString name, Module_Themes::Themes value) : Name(std::move(name)), ThemeEnum(value) {}

namespace Module_Themes {

// Written by InitializeThemes (opening step) and SetTheme (event-loop thread).
std::map<QString, std::shared_ptr<ThemeClass>> ThemeDict;
std::map<int, std::shared_ptr<ThemeClass>> ThemeDictByValue;
std::shared_ptr<ThemeClass> CurrentTheme;

void InitializeThemes()
{
    ThemeDict.clear();
    ThemeDictByValue.clear();
    static const char* const names[] = {"Classic", "DUZOR", "Calm", "RARA", "Contemplation",
                                        "Daydream", "Focus", "Blueberry", "Cinnamon", "Firewood"};
    for (int value = 0; value < 10; ++value) {
        auto theme = std::make_shared<ThemeClass>(QString::fromLatin1(names[value]), static_cast<Themes>(value));
        ThemeDict[theme->Name] = theme;
        ThemeDictByValue[value] = theme;
    }
}

std::shared_ptr<ThemeClass> ThemeByName(const QString& name)
{
    for (const auto& [key, theme] : ThemeDict)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return theme;
    return nullptr;
}

void SetTheme(const QString& name)
{
    if (ThemeDict.empty())
        InitializeThemes();
    auto theme = ThemeByName(name);
    if (!theme)
        theme = ThemeDictByValue.at(0);
    CurrentTheme = theme;
    if (Module_Preferences::Preferences)
        Module_Preferences::Preferences->Set(QStringLiteral("selectedTheme"), theme->Name);
}

} // namespace Module_Themes
