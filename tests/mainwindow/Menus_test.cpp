// The menu bar at work: the ticks and enabled items set before a menu opens, each item's
// command, shortcuts of disabled items, and the Edit shortcuts inside a page's text field.

#include "MainWindowTestSupport.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "menus/MainMenuBar.h"
#include "search/ui/cc_GlobalSearch.h"
#include "support/PageTestSupport.h"
#include "themes/Module_Themes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

using namespace MainWindowTest;
using Module_Navigation::PageEnum;

// Reaches the bar's items and submenus by name, so a test can set the program's state, open a menu
// or trigger an item, and compare what the state, the preferences and the recorded dialogs then
// hold. Reading an item or a tick refreshes nothing: a test that changes the state behind the menu
// calls OpenMenu() first.
class MenusTest : public Fixture {
protected:
    // The name must be one the bar has. To show that an item is absent, ask Entry() itself, as the
    // RARA check does.
    static QAction& Item(const char* name) { return *RequireItem(name); }
    // EXPECT rather than ASSERT: a fatal googletest assertion returns without a value, so it does
    // not compile in a function that returns one.
    static QAction* RequireItem(const char* name)
    {
        QAction* item = TheMainMenuBar()->Entry(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // Opens and closes a menu of the bar, as the user does before choosing an item.
    static void OpenMenu(const char* name)
    {
        QMenu* menu = TheMainMenuBar()->Submenu(QString::fromLatin1(name));
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_NE(menu, nullptr) << name;
        // popup() emits aboutToShow and returns at once, where exec() would wait for a choice and
        // hold the test up.
        menu->popup(QPoint(0, 0));
        menu->hide();
    }
    // The captions of the checked items directly in the submenu, in menu order. Comparing the
    // whole list with a single caption shows both that this item is ticked and that no other is.
    // The submenu must exist.
    static QStringList Ticked(const char* submenu)
    {
        QStringList ticked;
        for (QAction* item : TheMainMenuBar()->Submenu(QString::fromLatin1(submenu))->actions())
            if (item->isCheckable() && item->isChecked())
                ticked.append(item->text());
        return ticked;
    }
    Module_Preferences::Prefs& Prefs() { return Module_Preferences::Store(); }
    // The program opened with its main window active on screen, as for key presses.
    TarnwickWindow& OpenActive()
    {
        OpenProgram();
        TarnwickWindow& window = Window();
        window.show();
        window.activateWindow();
        // Activation is asynchronous, and Qt gives shortcuts and keyboard focus to the active
        // window only, so keys sent earlier could be lost.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }
    // Message boxes and file dialogs together, so a test of Export need not know which of them
    // appears. Dialogs recorded in messageDialogs are not counted and are checked apart.
    int DialogsShown() const { return static_cast<int>(dialogs->messageBoxes.size() + dialogs->fileDialogs.size()); }
};

TEST_F(MenusTest, ExportAndMaintenanceItemsFollowThePageShown)
{
    OpenProgram();
    Window();
    // The rows run in order within one program. Seven pages can be exported; Test is the only page
    // without maintenance items, so the rows after it also show those items coming back.
    struct Case { PageEnum page; bool exportable; bool maintenance; } cases[] = {
        {PageEnum::Dashboard, false, true},       {PageEnum::LearningObjectives, true, true}, {PageEnum::SAQs, true, true},
        {PageEnum::MCQs, true, true},             {PageEnum::Vivas, true, true},              {PageEnum::MyResources, false, true},
        {PageEnum::StudyNotes, false, true},      {PageEnum::StudyPlan, false, true},         {PageEnum::Test, false, false},
        {PageEnum::TestStatistics, false, true},  {PageEnum::SAQsByPassRate, true, true},     {PageEnum::PaperAnalysis, false, true},
        {PageEnum::GlobalSearch, true, true},     {PageEnum::TutorsCorner, false, true},      {PageEnum::AccountSettings, false, true},
        {PageEnum::Games, false, true},           {PageEnum::ExamPaper, true, true},          {PageEnum::Animation, false, true},
        // Leaving the test brings the maintenance items back at the next opening.
        {PageEnum::Dashboard, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        // Set directly instead of through GoToPage(): the rule is tested on the page's value
        // alone, and no page has to be built for each row.
        Module_Navigation::SelectedPage = c.page;
        // This one opening has to bring all the items checked below up to date, whichever menu
        // they are in.
        OpenMenu("FileMenu");
        EXPECT_EQ(Item("ExportLayoutItem").isEnabled(), c.exportable);
        for (const char* name : {"UpdateItem", "ResyncUserDataItem", "RestoreUserDataItem"})
            EXPECT_EQ(Item(name).isEnabled(), c.maintenance) << name;
        // Items without a rule of their own stay enabled.
        for (const char* name : {"FAQItem", "AboutItem", "AccountSettingsItem", "SaveMainWindowSizeItem", "FileQuit", "EditCopy"})
            EXPECT_TRUE(Item(name).isEnabled()) << name;
    }
}

TEST_F(MenusTest, TicksFollowThePreferencesAndTheThemeInForce)
{
    OpenProgram();
    Window();
    // The automated backup as stored, its default "Off" when the key is missing.
    struct Backup { const char* stored; bool on; } backups[] = {{"On", true}, {"off", false}, {"ON", true}, {nullptr, false}};
    // The order matters for the last row: "ON" is stored just before the key is removed, so a
    // removal without effect would still tick "On" and fail the expected "Off".
    for (const Backup& b : backups) {
        if (b.stored)
            Prefs().Set(QStringLiteral("AutomatedBackup"), QString::fromLatin1(b.stored));
        else {
            // Set() can store a value but not take a key away. The key is removed from a copy of
            // the values, and the copy is loaded back as JSON, so the other preferences keep what
            // they had.
            QJsonObject values = Prefs().Values();
            values.remove(QStringLiteral("AutomatedBackup"));
            Prefs().LoadDefaultPrefs(QString::fromUtf8(QJsonDocument(values).toJson()));
        }
        OpenMenu("SettingsMenu");
        EXPECT_EQ(Ticked("AutomatedBackupItem"), QStringList{b.on ? QStringLiteral("On") : QStringLiteral("Off")})
            << (b.stored ? b.stored : "missing");
    }

    for (const bool external : {true, false}) {
        // Changed behind the menu, not by its item, so the tick can only be right if the opening
        // reads the setting.
        Module_Global::SetOpenPDFsExternal(external);
        OpenMenu("SettingsMenu");
        EXPECT_EQ(Ticked("PDFsSubmenu"), QStringList{external ? QStringLiteral("Externally") : QStringLiteral("Internally")});
    }

    // Font sizes by caption, any case; a size without an item ticks none.
    struct Size { const char* stored; const char* ticked; } sizes[] = {
        {"Large", "Large"}, {"small", "Small"}, {"Largest", nullptr}, {"Default", "Default"}};
    for (const Size& s : sizes) {
        Prefs().Set(QStringLiteral("CSSFontSize"), QString::fromLatin1(s.stored));
        OpenMenu("SettingsMenu");
        // "small" must tick "Small", and "Largest" must then clear that tick and set no other: the
        // expected list is empty.
        EXPECT_EQ(Ticked("FontSizeSubmenu"), s.ticked ? QStringList{QString::fromLatin1(s.ticked)} : QStringList{}) << s.stored;
    }

    // The theme in force and no other; this edition has no RARA item to tick.
    Item("CalmThemeItem").trigger();
    OpenMenu("SettingsMenu");
    EXPECT_EQ(Ticked("ThemeSubmenu"), QStringList{QStringLiteral("Calm")});
    Item("FirewoodThemeItem").trigger();
    OpenMenu("SettingsMenu");
    // Calm was ticked a moment ago; a list of Firewood alone shows that its tick has gone.
    EXPECT_EQ(Ticked("ThemeSubmenu"), QStringList{QStringLiteral("Firewood")});
    EXPECT_EQ(TheMainMenuBar()->Entry(QStringLiteral("RARAThemeItem")), nullptr);
}

// trigger() runs an action as if it had been chosen, with no menu open. The steps share one
// program and its recorded dialogs, so their order counts: a new step that shows a message box
// moves the positions and counts checked after it.
TEST_F(MenusTest, EveryItemRunsItsCommand)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();

    struct Theme { const char* item; Module_Themes::Themes theme; const char* name; } themes[] = {
        {"ClassicThemeItem", Module_Themes::Themes::Classic, "Classic"},   {"DUZORThemeItem", Module_Themes::Themes::DUZOR, "DUZOR"},
        {"CalmThemeItem", Module_Themes::Themes::Calm, "Calm"},            {"ContemplationThemeItem", Module_Themes::Themes::Contemplation, "Contemplation"},
        {"DaydreamThemeItem", Module_Themes::Themes::Daydream, "Daydream"}, {"FocusThemeItem", Module_Themes::Themes::Focus, "Focus"},
        {"BlueberryThemeItem", Module_Themes::Themes::Blueberry, "Blueberry"}, {"CinnamonThemeItem", Module_Themes::Themes::Cinnamon, "Cinnamon"},
        {"FirewoodThemeItem", Module_Themes::Themes::Firewood, "Firewood"},
    };
    for (const Theme& t : themes) {
        Item(t.item).trigger();
        EXPECT_EQ(Module_Themes::SelectedTheme, t.theme) << t.item;
        // The theme is stored by its name, not by its enum value, and both must follow the one
        // command.
        EXPECT_EQ(Prefs().Text(QStringLiteral("selectedTheme")), QString::fromLatin1(t.name));
    }

    for (const char* size : {"Small", "Large", "Larger", "Default"}) {
        // Builds the item's name, "Small" giving "FontSizeSmallItem". The temporary byte array
        // lives until the whole statement ends, so the pointer stays valid through the call.
        Item(QByteArray("FontSize").append(size).append("Item").constData()).trigger();
        EXPECT_EQ(Prefs().Text(QStringLiteral("CSSFontSize")), QString::fromLatin1(size));
    }

    Item("OpenPDFsExternallyItem").trigger();
    EXPECT_TRUE(Module_Global::OpenPDFsExternal());
    // The second command of each pair must undo the first, so neither can pass merely because the
    // setting already had that value.
    Item("OpenPDFsInternallyItem").trigger();
    EXPECT_FALSE(Module_Global::OpenPDFsExternal());
    Item("AutomatedBackupOnItem").trigger();
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("On"));
    Item("AutomatedBackupOffItem").trigger();
    EXPECT_EQ(Prefs().Text(QStringLiteral("AutomatedBackup")), QStringLiteral("Off"));

    // Differs from the default 1180 x 700 in both directions, so saving this size and going back
    // to the default are each visible.
    window.resize(1400, 900);
    // Kept to show that going back to the default size changes the window's size and not its
    // place.
    const QPoint corner = window.pos();
    Item("SaveMainWindowSizeItem").trigger();
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Your current window size 1400 x 900 has been saved")});
    EXPECT_EQ(Prefs().Integer(QStringLiteral("MainWindowWidth")), 1400);
    EXPECT_EQ(Prefs().Integer(QStringLiteral("MainWindowHeight")), 900);
    Item("DefaultMainWindowSizeItem").trigger();
    EXPECT_EQ(window.size(), QSize(1180, 700));
    EXPECT_EQ(window.pos(), corner);
    EXPECT_EQ(Prefs().Integer(QStringLiteral("MainWindowWidth")), 1180);
    // Still only the box from saving: the default size is restored without a message. The FAQ's
    // message is therefore the second box, index 1.
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);

    // The shipped edition's web site is a placeholder: said, and no browser sent to it.
    ASSERT_EQ(Module_Global::App_().Website, QStringLiteral("https://www.tarnwick.example"));
    Item("FAQItem").trigger();
    // value() returns an empty string when there is no second box, so a missing message fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(dialogs->messageBoxes.value(1),
              QStringLiteral("The FAQ is not configured in this edition: its web site, www.tarnwick.example, is a placeholder address."));
    EXPECT_TRUE(desktop->openedURLs.isEmpty());
    // An edition with a web site of its own opens its FAQ.
    Module_Global::App_().Website = QStringLiteral("https://www.tarnwick.org");
    const QString faq = Module_Global::App_().Website + QStringLiteral("/FAQ");
    Item("FAQItem").trigger();
    EXPECT_EQ(desktop->openedURLs, QStringList{faq});
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // Without a browser the user is told and given the address to copy.
    desktop->openSucceeds = false;
    QGuiApplication::clipboard()->clear();
    // Cancel comes first, while the clipboard is still empty, to show that it copies nothing. The
    // other way round, the address copied by Action would still be there.
    for (const DialogButton answer : {DialogButton::Cancel, DialogButton::Action}) {
        dialogs->dialogAnswers = {answer};
        Item("FAQItem").trigger();
        ASSERT_FALSE(dialogs->messageDialogs.empty());
        const MessageDialogSpec& told = dialogs->messageDialogs.back();
        EXPECT_EQ(told.message, QStringLiteral("No browser opened the page"));
        // The address stands alone in the last paragraph and the text is selectable, so it can be
        // copied by hand too.
        EXPECT_TRUE(told.explanation.endsWith(QStringLiteral("\n\n") + faq));
        EXPECT_TRUE(told.selectableText);
        EXPECT_EQ(told.actionCaption, QStringLiteral("Copy Address"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), answer == DialogButton::Action ? faq : QString());
    }
    desktop->openSucceeds = true;
    dialogs->messageDialogs.clear();

    Item("AccountSettingsItem").trigger();
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::AccountSettings);
    ASSERT_TRUE(Module_Navigation::mSelectedPrimaryLayout);
    // Compared by the meta-object's class name, which needs no header of the page's class. The
    // assertion before it guards the pointer used here.
    EXPECT_STREQ(Module_Navigation::mSelectedPrimaryLayout->metaObject()->className(), "cc_AccountSettings");

    Item("ResyncUserDataItem").trigger();
    // Searched for by text, since earlier steps have left boxes of their own in the list.
    EXPECT_TRUE(dialogs->messageBoxes.contains(QStringLiteral("Resync user data completed successfully")));

    // Export writes the list page shown; a stand-in list page keeps the web engine out.
    TarnwickWindow::SetPageMakerForTests([](PageEnum page) -> QWidget* {
        return page == PageEnum::LearningObjectives ? new RecordingListPage : nullptr;
    });
    window.GoToPage(PageEnum::LearningObjectives, true);
    // Counted just before the command, as earlier steps have shown dialogs already; the export
    // must add exactly one.
    const int before = DialogsShown();
    Item("ExportLayoutItem").trigger();
    EXPECT_EQ(DialogsShown(), before + 1);

    // Last, because it closes the window the other steps work on.
    Item("FileQuit").trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MenusTest, AFontSizeChosenOverTheSearchReachesTheListBelowItAsItShowsAgain)
{
    OpenProgram();
    Window().show();
    AutoFocusHTMLViewer* list = ShowListPage(PageEnum::LearningObjectives);
    ASSERT_NE(list, nullptr);
    Window().OpenGlobalSearch(QStringLiteral("heart"), true);
    auto* search = qobject_cast<cc_GlobalSearch*>(Module_Navigation::mSelectedTertiaryLayout.data());
    ASSERT_NE(search, nullptr);
    // The size is looked for in the search's document, so that document must have finished loading
    // first.
    ASSERT_TRUE(WaitFor([&] { return search->GlobalSearchAutoFocusHTMLViewer()->DocumentCompletedLoading; }));

    // Chosen over the search: the search takes it at once, the list hidden below it as it
    // shows again, with the menu's tick.
    Item("FontSizeLargeItem").trigger();
    EXPECT_EQ(Prefs().Text(QStringLiteral("CSSFontSize")), QStringLiteral("Large"));
    EXPECT_TRUE(WaitForScript(*search->GlobalSearchAutoFocusHTMLViewer(), QStringLiteral("document.body.style.fontSize === '1.2em'")));
    search->GlobalSearchExitPushButton()->click();
    ASSERT_EQ(Module_Navigation::SelectedPage, PageEnum::LearningObjectives);
    auto* shown = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_NE(shown, nullptr);
    // The same viewer as before the search, so the size found next reached the existing list and
    // did not come with a newly made one.
    EXPECT_EQ(shown->ListLayoutHTMLViewer(), list);
    EXPECT_TRUE(WaitForScript(*list, QStringLiteral("document.body.style.fontSize === '1.2em'")));
    OpenMenu("SettingsMenu");
    EXPECT_EQ(Ticked("FontSizeSubmenu"), QStringList{QStringLiteral("Large")});
}

TEST_F(MenusTest, DisabledItemsDoNothingFromTheirShortcutsOrWhenTriggered)
{
    TarnwickWindow& window = OpenActive();
    TarnwickWindow::SetPageMakerForTests([](PageEnum page) -> QWidget* {
        return page == PageEnum::LearningObjectives ? new RecordingListPage : nullptr;
    });

    // On the dashboard Export Page is off, and its shortcut with it, without the menu opening.
    ASSERT_EQ(Module_Navigation::SelectedPage, PageEnum::Dashboard);
    // No menu has been opened since the program started, so the item's state must already be right
    // for its shortcut.
    QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(DialogsShown(), 0);
    // On a list page the same keys export.
    window.GoToPage(PageEnum::LearningObjectives, true);
    QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly one also shows that the keys did not run the export twice.
    EXPECT_EQ(DialogsShown(), 1);

    // A state left from an earlier opening is checked again when the command runs.
    Module_Navigation::SelectedPage = PageEnum::Test;
    // Needed for the test to mean anything: a disabled QAction ignores trigger() by itself, and
    // the command's own check of the page would never run.
    ASSERT_TRUE(Item("ResyncUserDataItem").isEnabled());
    Item("ResyncUserDataItem").trigger();
    Item("RestoreUserDataItem").trigger();
    // Still the one dialog from the export; neither maintenance command has shown anything.
    EXPECT_EQ(DialogsShown(), 1);
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // No menu was opened in between, so running the refused command has itself brought the item's
    // state up to date.
    EXPECT_FALSE(Item("ResyncUserDataItem").isEnabled());
    Module_Navigation::SelectedPage = PageEnum::LearningObjectives;
    // The item was just disabled, and trigger() would do nothing until an opening on a permitted
    // page enables it again.
    OpenMenu("HelpMenu");
    Item("ResyncUserDataItem").trigger();
    EXPECT_TRUE(dialogs->messageBoxes.contains(QStringLiteral("Resync user data completed successfully")));
}

TEST_F(MenusTest, EditShortcutsAndItemsActOnThePageFieldBeingTyped)
{
    TarnwickWindow& window = OpenActive();
    window.GoToPage(PageEnum::MyResources, true);
    auto* field = window.findChild<QLineEdit*>(QStringLiteral("GlobalSearchTextField"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Holds only in an active window, which is why the test begins with OpenActive().
    ASSERT_TRUE(field->hasFocus());
    QApplication::clipboard()->clear();

    // The keys reach the field once each, not the field and the menu item both.
    QTest::keyClicks(field, QStringLiteral("heart"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("heart"));
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("heart"));
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // Two key presses, two pastes. Were each handled by both the field and the menu item, the text
    // would hold "heart" four times.
    EXPECT_EQ(field->text(), QStringLiteral("heartheart"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back one paste; a key handled twice would have undone both.
    EXPECT_EQ(field->text(), QStringLiteral("heart"));

    // The items chosen from the menu act on the same field.
    Item("EditSelectAll").trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("heart"));
    Item("EditCut").trigger();
    EXPECT_EQ(field->text(), QString());
    Item("EditUndo").trigger();
    EXPECT_EQ(field->text(), QStringLiteral("heart"));
    Item("EditSelectAll").trigger();
    Item("EditCopy").trigger();
    Item("EditClear").trigger();
    EXPECT_EQ(field->text(), QString());
    Item("EditPaste").trigger();
    // Clear emptied the field but left the clipboard as Copy set it, so Paste brings the word
    // back.
    EXPECT_EQ(field->text(), QStringLiteral("heart"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("heart"));
}

} // namespace
