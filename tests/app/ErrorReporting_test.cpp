// Caught errors reach the bug reporter's prompt through one call; expected failures stay silent.

#include "support/TarnwickTest.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bugreport/BR_clsBugReporter.h"
#include "platform/Errors.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class ErrorReportingTest : public TarnwickTest {};

TEST_F(ErrorReportingTest, LogReportShowsThePromptWhateverTheText)
{
    StartProgramState();
    const DatabaseError error(QStringLiteral("no such table: Topics"), 1);
    // One round without a text and one with: the prompt must read the same, so the extra text does
    // not show in it.
    for (const QString& text : {QString(), QStringLiteral("Module_Database.UpdateMainDatabaseProgramVersions UPDATE ...")}) {
        // Emptied each round, so the size check counts the prompts of this call alone.
        dialogs->messageDialogs.clear();
        dialogs->dialogAnswers = {DialogButton::Action};   // "OK"
        Module_ErrorHandling::LogReport(error, text);
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
        const MessageDialogSpec& prompt = dialogs->messageDialogs.front();
        EXPECT_EQ(prompt.message, QStringLiteral("An Error Occurred"));
        EXPECT_EQ(prompt.explanation, QStringLiteral("An error occurred that may cause the application to be unstable.  You "
                                                     "may want to restart the application.\n\nPlease help us fix this bug by reporting it."));
        EXPECT_EQ(prompt.actionCaption, QStringLiteral("OK"));
        EXPECT_TRUE(prompt.cautionIcon);
        EXPECT_FALSE(prompt.showCancel);
        EXPECT_TRUE(prompt.showAlternate);
        EXPECT_EQ(prompt.alternateCaption, QStringLiteral("Report Error"));
    }
    // "OK" ends the report without the window.
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
}

// The user describes the error and saves the report; answers the saved text.
QString SaveReportAs(FakeDialogs& dialogs, const QString& path)
{
    // This just prepares the fakes: the file name and the steps are used later, when LogReport()
    // or ReportBug() opens the window. It has to be called before them, and the path it returns is
    // for reading the report afterwards.
    dialogs.fileAnswers = {path};
    dialogs.modalResponders.push_back([](QDialog& window) {
        auto* description = window.findChild<QPlainTextEdit*>(QStringLiteral("userDescription"));
        EXPECT_TRUE(description);
        if (description)
            description->setPlainText(QStringLiteral("It happened."));
        EXPECT_TRUE(PressButton(window, QStringLiteral("Save Text File")));
    });
    return path;
}

TEST_F(ErrorReportingTest, ReportErrorOpensTheReportWithTypeLocationMessageAndStack)
{
    StartProgramState();
    // Alternate is the "Report Error" button, which leads on to the report window.
    dialogs->dialogAnswers = {DialogButton::Alternate};
    const QString path = SaveReportAs(*dialogs, TempRoot() + QStringLiteral("/report.txt"));
    try {
        // Raises a real error inside the program, so that the report has a stack to show; an error
        // object merely built in the test would not name the routine that raised it.
        Module_Preferences::Store().Get(QStringLiteral("NoSuchKey"));
    } catch (const std::exception& error) {
        Module_ErrorHandling::LogReport(error);
    }
    ASSERT_EQ(dialogs->modalWindows, QStringList{QStringLiteral("BR_winBugReporter")});
    const QString report = QString::fromUtf8(ReadFile(path));
    EXPECT_TRUE(report.contains(QStringLiteral("RuntimeException: Module_Preferences.PreferenceNotFoundException")));
    EXPECT_TRUE(report.contains(QStringLiteral("Preference value 'NoSuchKey' does not exist.")));
    // The stack names the routine that raised it.
    EXPECT_TRUE(report.contains(QStringLiteral("Sub Module_Preferences.Prefs.Get( string )"))) << report.toStdString();
}

TEST_F(ErrorReportingTest, TheReportWindowShowsAndItsCancelClosesItWithNothingSent)
{
    StartProgramState();
    dialogs->dialogAnswers = {DialogButton::Alternate};
    bool visible = false;
    dialogs->modalResponders.push_back([&](QDialog& window) {
        visible = window.isVisible();
        EXPECT_TRUE(PressButton(window, QStringLiteral("Cancel")));
        EXPECT_FALSE(window.isVisible());
    });
    Module_ErrorHandling::LogReport(DatabaseError(QStringLiteral("disk I/O error"), 10));
    // An emptied queue means the window was opened and the responder ran. No file dialog and no
    // opened address then show that Cancel neither saved nor sent the report.
    EXPECT_TRUE(dialogs->modalResponders.empty());
    EXPECT_TRUE(visible);
    EXPECT_TRUE(dialogs->fileDialogs.isEmpty());
    EXPECT_TRUE(desktop->openedURLs.isEmpty());
}

// The responder stands in for the user: the program sees the window's own result.
TEST(FakeDialogsTest, ModalWindowsAnswerWhatTheirResponderDid)
{
    FakeDialogs fake;
    auto window = [] {
        auto dialog = std::make_unique<QDialog>();
        auto* name = new QLineEdit(dialog.get());
        name->setObjectName(QStringLiteral("NameField"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
        return dialog;
    };
    // Responders are used in the order they were added, one for each ExecModal(): the first
    // presses OK, the second Cancel, and the third finds no "Send" button and leaves its window
    // open.
    fake.modalResponders.push_back([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("NameField"))->setText(QStringLiteral("Ana"));
        // The caption is given in lower case here, and the press must still find OK.
        EXPECT_TRUE(PressButton(dialog, QStringLiteral("ok")));
    });
    fake.modalResponders.push_back([](QDialog& dialog) { EXPECT_TRUE(PressButton(dialog, QStringLiteral("Cancel"))); });
    fake.modalResponders.push_back([](QDialog& dialog) { EXPECT_FALSE(PressButton(dialog, QStringLiteral("Send"))); });

    auto first = window();
    EXPECT_EQ(fake.ExecModal(*first), QDialog::Accepted);
    EXPECT_EQ(first->findChild<QLineEdit*>()->text(), QStringLiteral("Ana"));
    auto second = window();
    EXPECT_EQ(fake.ExecModal(*second), QDialog::Rejected);
    // Left open, the window ends as closing it would; and an earlier Accepted does not linger.
    first->setResult(QDialog::Accepted);
    // The result was set to Accepted by hand just above, so an ExecModal() that kept the old
    // result would show up here.
    EXPECT_EQ(fake.ExecModal(*first), QDialog::Rejected);
    EXPECT_FALSE(first->isVisible());
    // With no responder left the window is never shown.
    auto unseen = window();
    EXPECT_EQ(fake.ExecModal(*unseen), QDialog::Rejected);
    EXPECT_FALSE(unseen->isVisible());
    // Four ExecModal() calls were made, the last with no responder: a window that is not shown is
    // still recorded.
    EXPECT_EQ(fake.modalWindows.size(), 4);
}

// Neither exception is an error: both are ways of ending, and ThreadEndException is what
// Task::Yield() throws to stop a worker. Reporting them would show a prompt for an ordinary quit.
TEST_F(ErrorReportingTest, EndOfProgramAndThreadEndPassSilently)
{
    StartProgramState();
    Module_ErrorHandling::LogReport(EndException(QStringLiteral("quit")));
    Module_ErrorHandling::LogReport(ThreadEndException(QStringLiteral("thread")));
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(ErrorReportingTest, ThreeTextReportUsesTypeAndLocationAsThePrompt)
{
    StartProgramState();
    dialogs->dialogAnswers = {DialogButton::Alternate};
    const QString path = SaveReportAs(*dialogs, TempRoot() + QStringLiteral("/report.txt"));
    // The first text becomes the prompt's heading, the second its explanation, and the third
    // appears under "Stack:" in the saved report.
    Module_ErrorHandling::ReportBug(QStringLiteral("DatabaseError"), QStringLiteral("Module_Database.AttachUserDataDatabase"),
                                    QStringLiteral("Error number 26 - file is not a database"));
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs.front().message, QStringLiteral("DatabaseError"));
    EXPECT_EQ(dialogs->messageDialogs.front().explanation, QStringLiteral("Module_Database.AttachUserDataDatabase"));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(path)).contains(QStringLiteral("\nStack: \nError number 26 - file is not a database\n")));
}

TEST_F(ErrorReportingTest, ReportingBeforeTheSettingsExistFailsOnUse)
{
    // StartProgramState() is left out here, so no settings exist yet. LogReport() lets that second
    // error out to its caller instead of hiding it.
    EXPECT_THROW(Module_ErrorHandling::LogReport(IOError(QStringLiteral("x"))), NilObjectError);
}

TEST_F(ErrorReportingTest, SilentHookAndGenericMessage)
{
    StartProgramState();
    // The names in the temp folder are taken first and compared afterwards, to show that the
    // silent call adds no file there.
    const QStringList before = QDir(TempRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const IOError error(QStringLiteral("disk"));
    Module_ErrorHandling::LogDebugError(QStringLiteral("CheckChangeLog failed"), true, &error);
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_EQ(QDir(TempRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // This call does show a box, which also proves that the fake records boxes and that the empty
    // list above means something.
    Module_ErrorHandling::MsgBoxGenericError();
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("An error occurred.")});
}

TEST_F(ErrorReportingTest, RuntimeErrorTypeNamesTheClass)
{
    EXPECT_EQ(Module_ErrorHandling::RuntimeErrorType(IOError(QStringLiteral("x"))), QStringLiteral("IOError"));
    EXPECT_EQ(Module_ErrorHandling::RuntimeErrorType(Module_Preferences::PreferenceNotFoundException(QStringLiteral("k"))),
              QStringLiteral("Module_Preferences.PreferenceNotFoundException"));
    // The scope separator is written as a dot: std::out_of_range gives "std.out_of_range", while
    // IOError is given with no prefix.
    EXPECT_EQ(Module_ErrorHandling::RuntimeErrorType(std::out_of_range("x")), QStringLiteral("std.out_of_range"));
}

} // namespace
