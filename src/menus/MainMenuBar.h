#pragma once
// The program's one menu bar: File, Edit, Settings, Admin and Help. Entries are found by
// name; the application binds its commands to those names.

#include <QMenuBar>
#include <QPointer>

class QAction;
class QMenu;

class MainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    MainMenuBar();

    // The entry of that name anywhere in the bar (a menu's or submenu's own action, or an
    // item); null when there is none.
    QAction* Entry(const QString& name) const;
    QMenu* Submenu(const QString& name) const;

private:
    void FileMenu();
    void EditMenu();
    void SettingsMenu();
    void AdminMenu();
    void HelpMenu();
};

// The shared instance, built on first use.
MainMenuBar* TheMainMenuBar();
// The About entry and the theme submenu, as start-up adapts them.
QAction* AboutItem();
QMenu* ThemeSubmenu();
