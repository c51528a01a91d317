/*
 * Builds the whole menu tree in the constructor and gives each menu and item an object name, by
 * which the rest of the program finds it. AddMenu and AddItem do the building; Entry and Submenu
 * search the finished tree. TheMainMenuBar keeps one instance, which the free functions at the end
 * go through. No commands are connected here.
 */
#include "menus/MainMenuBar.h"

#include "platform/Errors.h"

#include <QAction>
#include <QMenu>

namespace {

// Owned by the main window once it installs the bar; rebuilt if that window went away.
QPointer<MainMenuBar> gMenuBar;

// Turns a caption such as "Cmd+Shift+X" into the key sequence for "Ctrl+Shift+X".
QKeySequence ShortcutFor(const char* shortcut)
{
    // The command modifier of the original captions is Control here.
    return QKeySequence(QString::fromLatin1(shortcut).replace(QLatin1String("Cmd"), QLatin1String("Ctrl")));
}

// The menu and its own action share one name: Entry then finds the action, for enabling or hiding
// it, and Submenu finds the menu. The new menu is attached only when the parent is a menu bar or a
// menu.
QMenu* AddMenu(QWidget* parent, const char* name, const char* caption)
{
    auto* menu = new QMenu(QString::fromUtf8(caption), parent);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        bar->addMenu(menu);
    else if (auto* owner = qobject_cast<QMenu*>(parent))
        owner->addMenu(menu);
    return menu;
}

QAction* AddItem(QMenu* menu, const char* name, const char* caption, const char* shortcut = nullptr)
{
    // A caption of "-" makes a separator, which is named like any other item. In both cases the
    // menu becomes the action's parent, which is what lets Entry reach it by searching the bar's
    // children.
    QAction* action = QString::fromLatin1(caption) == QLatin1String("-") ? menu->addSeparator()
                                                                        : menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (shortcut)
        action->setShortcut(ShortcutFor(shortcut));
    return action;
}

} // namespace

// The order of these calls is the order of the menus in the bar.
MainMenuBar::MainMenuBar()
{
    setObjectName(QStringLiteral("MainMenuBar"));
    FileMenu();
    EditMenu();
    SettingsMenu();
    AdminMenu();
    HelpMenu();
}

void MainMenuBar::FileMenu()
{
    QMenu* menu = AddMenu(this, "FileMenu", "&File");
    AddItem(menu, "ExportLayoutItem", "Export Page", "Cmd+Shift+X");
    QAction* quit = AddItem(menu, "FileQuit", "&Quit", "Cmd+Q");
    // An explicit role makes Qt place the item in the application menu on macOS, instead of
    // leaving that to a guess from its caption.
    quit->setMenuRole(QAction::QuitRole);
}

void MainMenuBar::EditMenu()
{
    QMenu* menu = AddMenu(this, "EditMenu", "&Edit");
    AddItem(menu, "EditUndo", "&Undo", "Cmd+Z");
    AddItem(menu, "EditSeparator1", "-");
    AddItem(menu, "EditCut", "Cu&t", "Cmd+X");
    AddItem(menu, "EditCopy", "&Copy", "Cmd+C");
    AddItem(menu, "EditPaste", "&Paste", "Cmd+V");
    AddItem(menu, "EditClear", "&Delete");
    AddItem(menu, "EditSeparator2", "-");
    AddItem(menu, "EditSelectAll", "Select &All", "Cmd+A");
}

void MainMenuBar::SettingsMenu()
{
    QMenu* menu = AddMenu(this, "SettingsMenu", "&Settings");
    QMenu* themes = AddMenu(menu, "ThemeSubmenu", "Choose Theme");
    for (const char* name : {"Classic", "RARA", "DUZOR", "Calm", "Contemplation", "Daydream", "Focus", "Blueberry",
                             "Cinnamon", "Firewood"}) {
        // Builds names such as "ClassicThemeItem". The byte array must live until AddItem returns,
        // which copies the name into a string.
        const QByteArray itemName = QByteArray(name) + "ThemeItem";
        AddItem(themes, itemName.constData(), name);
    }
    QMenu* pdfs = AddMenu(menu, "PDFsSubmenu", "Open PDFs");
    AddItem(pdfs, "OpenPDFsInternallyItem", "Internally");
    AddItem(pdfs, "OpenPDFsExternallyItem", "Externally");
    QMenu* backup = AddMenu(menu, "AutomatedBackupItem", "Automated Backup");
    AddItem(backup, "AutomatedBackupOnItem", "On");
    AddItem(backup, "AutomatedBackupOffItem", "Off");
    QMenu* size = AddMenu(menu, "MainWindowSizeItem", "Window Size");
    AddItem(size, "SaveMainWindowSizeItem", "Save Current Size");
    AddItem(size, "DefaultMainWindowSizeItem", "Reset To Default");
    QMenu* fonts = AddMenu(menu, "FontSizeSubmenu", "Font Size");
    AddItem(fonts, "FontSizeSmallItem", "Small");
    AddItem(fonts, "FontSizeDefaultItem", "Default")->setData(1);
    AddItem(fonts, "FontSizeLargeItem", "Large");
    AddItem(fonts, "FontSizeLargerItem", "Larger");
    AddItem(menu, "AccountSettingsItem", "Account Settings");
}

void MainMenuBar::AdminMenu()
{
    QMenu* menu = AddMenu(this, "AdminMenu", "Admin");
    AddItem(menu, "UpdateItem", "Check For Updates");
    AddItem(menu, "RestoreUserDataItem", "Restore From Backup");
}

void MainMenuBar::HelpMenu()
{
    QMenu* menu = AddMenu(this, "HelpMenu", "Help");
    AddItem(menu, "AboutItem", "About Program")->setMenuRole(QAction::AboutRole);
    AddItem(menu, "FAQItem", "FAQ");
    AddItem(menu, "ResyncUserDataItem", "Resync User Data");
}

// Searches all descendants, so items of nested submenus are found too. The name must match
// exactly, including case, and for a name used twice the first one found wins.
QAction* MainMenuBar::Entry(const QString& name) const
{
    for (QAction* action : findChildren<QAction*>())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Top-level menus are found as well, for instance "EditMenu"; an unknown name gives null.
QMenu* MainMenuBar::Submenu(const QString& name) const
{
    return findChild<QMenu*>(name);
}

// The tracked pointer turns null when the bar is destroyed, and the next call builds a new one.
// Actions and menus taken from the earlier bar are gone by then, so they must be looked up again.
MainMenuBar* TheMainMenuBar()
{
    if (!gMenuBar)
        gMenuBar = new MainMenuBar();
    return gMenuBar;
}

// The name here must stay equal to the one given in HelpMenu, since nothing but the text links the
// two.
QAction* AboutItem() { return RequireObject(TheMainMenuBar()->Entry(QStringLiteral("AboutItem")), "AboutItem"); }

QMenu* ThemeSubmenu() { return RequireObject(TheMainMenuBar()->Submenu(QStringLiteral("ThemeSubmenu")), "ThemeSubmenu"); }
