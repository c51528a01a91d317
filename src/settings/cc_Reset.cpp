/*
 * Shows five progress resets and one preferences reset, and carries them out. Each progress row is
 * an icon button and a label that share one index, which also picks the row's texts and its
 * tables; a click on either ends in the same PostClick method. That method asks, takes a backup,
 * then runs the updates and records them for synchronisation within one SyncedWrite. The
 * preferences reset asks as well, loads the defaults while keeping one value, saves, and only then
 * applies the theme and text size.
 */
#include "settings/cc_Reset.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "controls/EdgeLocks.h"
#include "controls/IconNavButton.h"
#include "html/Module_Web.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "settings/SettingsTab.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"
#include "themes/Module_Themes.h"

#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

struct ResetRow {
    const char* tooltip;
    // Goes into the confirmation text between "Reset " and " Progress", hence the singular where
    // rowLabel has the plural.
    const char* dialogName;
    // Completes the table name: "LO" gives ud.UserDataLO. It is null for "All", which has no table
    // of its own, so it must not be read for that row.
    const char* suffix;
    const char* rowLabel;
    int top;
};

// The position of a row is its index everywhere else. PostClick relies on rows 0 to 3 being the
// single kinds, on 2 being the MCQ row and on 4 being "All", so moving a row means changing those
// tests as well.
const ResetRow kRows[cc_Reset::ResetButtonCount] = {
    {"Reset your LO progress", "Learning Objective", "LO", "Learning Objectives", 59},
    {"Reset your SAQ progress", "Short Answer Question", "SAQ", "Short Answer Questions", 79},
    {"Reset your MCQ progress", "Multiple Choice Question", "MCQ", "Multiple Choice Questions", 99},
    {"Reset your Concept progress", "Concept", "Concept", "Concepts", 119},
    // "All" stands apart from the four rows above it.
    {"Reset all progress", "All", nullptr, "All", 151},
};

// Runs parallel to kRows: the name at an index belongs to the label of the row at that index.
const char* const kLabelNames[cc_Reset::ResetButtonCount] = {
    "AccountSettingsResetProgressLOLabel", "AccountSettingsResetProgressSAQLabel", "AccountSettingsResetProgressMCQLabel",
    "AccountSettingsResetProgressConceptLabel", "AccountSettingsResetProgressAllLabel"};

} // namespace

cc_Reset::cc_Reset(QWidget* parent) : QWidget(parent)
{
    EdgeLocks& locks = SettingsTab::Prepare(*this, "cc_Reset");
    const int topLeft = EdgeLocks::Left | EdgeLocks::Top;

    mTitle = SettingsTab::Label(*this, locks, "AccountSettingsResetProgressTitleLabel", QStringLiteral("Reset Progress Data"),
                                QRect(20, 20, 160, 20), true);
    for (int index = 0; index < ResetButtonCount; ++index) {
        const ResetRow& row = kRows[index];
        auto* button = new IconNavButton(this);
        button->setObjectName(QStringLiteral("AccountSettingsResetProgressButton"));
        button->ID = QStringLiteral("0");
        button->IconMask = iconundo();
        button->setToolTip(QString::fromLatin1(row.tooltip));
        button->setFocusPolicy(Qt::NoFocus);
        locks.Lock(button, QRect(32, row.top, 16, 16), topLeft);
        // All five buttons carry the same object name and ID, so the index captured by value is
        // what tells the handler which row was clicked.
        connect(button, &CanvasButton::PostClick, this,
                [this, index](CanvasButton*) { RunGuardedCall([this, index] { AccountSettingsResetProgressButton_PostClick(index); }); });
        mButtons[static_cast<size_t>(index)] = button;
        // Starting two pixels higher centres the label, 20 high, on the icon, 16 high: in the
        // first row the icon spans 59 to 75 and the label 57 to 77, both with their middle at 67.
        QLabel* label =
            SettingsTab::Label(*this, locks, kLabelNames[index], QString::fromLatin1(row.rowLabel), QRect(52, row.top - 2, 320, 20));
        // The label is part of the row's control: it acts as the icon beside it.
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(button->toolTip());
        // A plain QLabel has no clicked signal, so eventFilter watches its mouse events instead.
        label->installEventFilter(this);
        mRowLabels[static_cast<size_t>(index)] = label;
    }
    mPrefsTitle = SettingsTab::Label(*this, locks, "lbl_ResetPrefs", QStringLiteral("Reset Preferences"), QRect(20, 206, 143, 20), true);
    mPrefsExplanation = SettingsTab::Label(
        *this, locks, "lbl_ResetPrefsExplanation",
        QStringLiteral("This will reset all of your preferences back to the default value, without affecting your progress data, "
                       "My Resources, etc. You shouldn't need to use this but it may potentially be helpful when troubleshooting "
                       "certain errors."),
        QRect(20, 238, 451, 72), false, true);
    mResetPrefs = SettingsTab::PushButton(*this, locks, "btn_ResetPrefs", QStringLiteral("Reset"), QRect(20, 315, 80, 20));
    connect(mResetPrefs, &QPushButton::clicked, this, Guarded([this] { btn_ResetPrefs_Pressed(); }));
}

// Makes a row's label behave like its icon. The position of the watched label in mRowLabels is
// also the index of its button in mButtons; events of other objects go straight to the base class.
bool cc_Reset::eventFilter(QObject* watched, QEvent* event)
{
    const auto row = std::find(mRowLabels.begin(), mRowLabels.end(), watched);
    if (row == mRowLabels.end())
        return QWidget::eventFilter(watched, event);
    const int index = static_cast<int>(row - mRowLabels.begin());
    IconNavButton* button = mButtons[static_cast<size_t>(index)];
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        // The icon shows the pointer over its label as over itself.
        button->ButtonState = event->type() == QEvent::Enter ? Module_Navigation::ButtonStates::MouseOver
                                                             : Module_Navigation::ButtonStates::Normal;
        button->update();
        break;
    case QEvent::MouseButtonRelease: {
        const auto* release = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that took the press even when the pointer has left
        // it, so the position is checked: pressing on the label and letting go elsewhere cancels
        // the click.
        if (release->button() == Qt::LeftButton && (*row)->rect().contains(release->position().toPoint())) {
            RunGuardedCall([this, index] { AccountSettingsResetProgressButton_PostClick(index); });
            // The release has been dealt with here and does not go on to the label.
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

IconNavButton* cc_Reset::AccountSettingsResetProgressButton(qint64 index) const
{
    // The range is checked on the full 64-bit value before the cast, as a negative index would
    // turn into a huge unsigned one.
    return index >= 0 && index < ResetButtonCount ? mButtons[static_cast<size_t>(index)] : nullptr;
}

// Clears the ticks of one kind, or of all four for index 4. The order matters: the question and
// the backup come before any statement runs, so leaving at either point changes nothing in the
// progress tables.
void cc_Reset::AccountSettingsResetProgressButton_PostClick(int index)
{
    if (index < 0 || index >= ResetButtonCount)
        return;
    QStringList suffixes;
    // "All" is spelled out as the suffixes of the four rows above it, so the code below treats one
    // kind and four alike.
    if (index == 4) {
        for (int kind = 0; kind < 4; ++kind)
            suffixes << QString::fromLatin1(kRows[kind].suffix);
    } else {
        suffixes << QString::fromLatin1(kRows[index].suffix);
    }
    const QString message = QStringLiteral("Reset ") + QString::fromLatin1(kRows[index].dialogName) + QStringLiteral(" Progress");
    if (!Module_Global::ShowCustomDialog(QStringLiteral("Proceed"), message, QStringLiteral("Do you really want to reset your progress?"),
                                         false, false, QString()))
        return;

    // The ticks a reset clears are the user's work: a backup comes first, and without one
    // nothing is cleared.
    if (!Module_Database::BackupUserData(false)) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Your progress has not been reset, as a backup of it could not be taken first."));
        return;
    }

    // The table is kept beside its statement because the sync log wants both.
    struct Statement { QString table; QString sql; };
    std::vector<Statement> statements;
    for (const QString& suffix : suffixes) {
        const QString table = QStringLiteral("ud.UserData") + suffix;
        statements.push_back({table, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Completed = 0 WHERE TRUE")});
    }
    // An MCQ row also remembers the answer picked, which has to go with the tick. Index 2
    // therefore runs two statements, and index 4 runs five: four for the ticks and this one.
    if (index == 2 || index == 4)
        statements.push_back({QStringLiteral("ud.UserDataMCQ"), QStringLiteral("UPDATE ud.UserDataMCQ SET SelectedAnswer = NULL WHERE TRUE")});

    // All or nothing, and recorded in the same commit: a reset that stopped halfway would
    // leave some kinds cleared and others not, and one kept here but never recorded would
    // leave the other computer's ticks standing for good.
    try {
        Sqlite::Connection& connection = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
        // Opened before the first update, so that the updates and their log entries all lie
        // between here and Commit.
        Module_Synchronisation::SyncedWrite write;
        for (const Statement& statement : statements)
            connection.Execute(statement.sql);
        // Recorded in the order the statements ran, so the other computer replays the same.
        for (const Statement& statement : statements)
            Module_Synchronisation::LogOrNote(
                Module_Synchronisation::LogSyncChange(QStringLiteral("executeSQL"), statement.table, statement.sql), statement.sql);
        // Stands inside the try, so a DatabaseError raised by the commit itself leads to the
        // failure message and not to "Reset successful".
        write.Commit();
    } catch (const DatabaseError& error) {
        Platform::TheDialogs().MessageBox(QStringLiteral("There was a problem\n") + error.Message()
                                          + QStringLiteral("\nNothing has been reset."));
        return;
    }
    Platform::TheDialogs().MessageBox(QStringLiteral("Reset successful"));
}

// Puts the preferences back to their defaults, apart from the parent of the resources folder. That
// value is read before the defaults are loaded and set again afterwards, and the save follows
// both, so the file gets the finished state.
void cc_Reset::btn_ResetPrefs_Pressed()
{
    const QString name = Module_Global::App_().Name;
    MessageDialogSpec spec;
    spec.cautionIcon = true;
    spec.actionCaption = QStringLiteral("Reset");
    spec.showCancel = true;
    spec.message = QStringLiteral("Reset all preferences to default?");
    spec.explanation = QStringLiteral("This will turn off automated backup and device syncing. Your ") + name
                       + QStringLiteral(" Resources folder stays where it is.");
    // Only the Reset button goes on; any other way out of the dialog leaves the preferences
    // untouched.
    if (Platform::TheDialogs().MessageDialog(spec) != DialogButton::Action)
        return;
    auto& prefs = Module_Preferences::Store();
    // The folder holding the user's files stays in use: with the default place the program
    // would look for their backups and resources where there are none.
    const QJsonValue resourcesParent = prefs.Get(QStringLiteral("AppResourcesFolderParent"));
    // LoadDefaultPrefs takes JSON text, so the defaults are written out as a compact document
    // first.
    prefs.LoadDefaultPrefs(QString::fromUtf8(QJsonDocument(Module_Preferences::DefaultPrefs).toJson(QJsonDocument::Compact)));
    prefs.Set(QStringLiteral("AppResourcesFolderParent"), resourcesParent);
    // Written at once: sync being off, and the pairing forgotten, must outlive a crash.
    prefs.SaveNow(QStringLiteral("cc_Reset.btn_ResetPrefs_Pressed"));
    // The screen shows the defaults at once: the theme on the window and the pages shown, the
    // text size on every page built from now on.
    Module_Themes::SetTheme(prefs.Text(QStringLiteral("selectedTheme")));
    // Read back from the store, which now holds the defaults, so no default value has to be
    // repeated here.
    Module_Web::SetCSSFontSize(prefs.Text(QStringLiteral("CSSFontSize")));
    Platform::TheDialogs().MessageBox(
        QStringLiteral("Preferences reset!\n\nAutomated backup and device syncing are off, and every other setting is back to its "
                       "default. Your ")
        + name + QStringLiteral(" Resources folder stays at ") + resourcesParent.toString() + QStringLiteral("."));
}
