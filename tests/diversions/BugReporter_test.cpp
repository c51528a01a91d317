// The bug reporter: readable stack lines, the two report forms, the mail link, and the window's
// buttons from the prompt to the mailed or saved report.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bugreport/BR_StackCleaner.h"
#include "bugreport/BR_clsBugReporter.h"
#include "bugreport/BR_winBugReporter.h"
#include "bugreport/modAlerts.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>
#include <QUrlQuery>

namespace {

using namespace BR_StackCleaner;

// A coded frame is a name, a result code between two percent signs, then the parameter codes.
// "BR_clsBugReporter.ErrorMessage%i8%o<BR_clsBugReporter>ss" has the result i8, so it reads as a
// Function as int64; the leading object of the method's own class is left out, and the two s codes
// become two strings. An empty result code gives a Sub.
TEST(StackCleanerTest, CodedFramesReadAsSignatures)
{
    // An empty second string means the frame has no readable line. A frame whose codes break off
    // or can't be read doesn't throw: the text about the OutOfBoundsException comes back as the
    // line itself, so one bad frame can't cost the rest of the stack. The WINDOW row shows that
    // the owner is matched without regard to case.
    const std::pair<const char*, const char*> cases[] = {
        {"BR_clsBugReporter.ErrorMessage%i8%o<BR_clsBugReporter>ss", "Function BR_clsBugReporter.ErrorMessage( string, string ) as int64"},
        {"BR_StackCleaner.$CleanStack%A1s%o<RuntimeException>", "Function BR_StackCleaner.CleanStack( extends RuntimeException ) as string()"},
        {"RollbackTextField.=InitialText%%o<RollbackTextField>s", "Sub RollbackTextField.InitialText( assigns string )"},
        {"Task.*UpdateUI%%o<Task>A1o<Pair>", "Sub Task.UpdateUI( paramarray Pair() )"},
        {"Tide.UpdateChecker.SeparatePacket%%o<Tide.UpdateChecker>s&s&s",
         "Sub Tide.UpdateChecker.SeparatePacket( Tide.UpdateChecker, string, byref string, byref string )"},
        {"Module_Database.AttachUserDataDatabase%b%", "Function Module_Database.AttachUserDataDatabase() as boolean"},
        {"_Main", ""},
        {"% main", ""},
        {"_NewAppInstance", ""},
        {"Lonely%b", ""},
        {"Module_Database.*MainDatabaseExecuteSQL%b%sA1v", "BR_StackCleaner.CleanMangledFunction threw an OutOfBoundsException"},
        {"Window.Thing%%o<Window>i8<modAlerts.AlertTypes>", "Sub Window.Thing( int64, dAlerts.AlertTypes )"},
        {"Window.Odd%%ixu4f4f8f9cA2s", "Sub Window.Odd( int0, uint32, single, double, color, string(,) )"},
        {"Window.#Paint%b%o<Window>", "Event Window.Paint() as boolean"},
        {"Window.$Broken%%", "BR_StackCleaner.CleanMangledFunction threw an OutOfBoundsException"},
        {"Window.NoResult%t%", "BR_StackCleaner.CleanMangledFunction threw an OutOfBoundsException"},
        {"Window.Dangling%%s&", "BR_StackCleaner.CleanMangledFunction threw an OutOfBoundsException"},
        {"window.Case%%o<WINDOW>s", "Sub window.Case( string )"},
    };
    for (const auto& [frame, line] : cases)
        EXPECT_EQ(CleanMangledFunction(QString::fromLatin1(frame)), QString::fromLatin1(line)) << frame;
}

TEST(StackCleanerTest, DemangledCppFramesBecomeReadableLines)
{
    // A demangled name seldom carries its result type, so these rows all read as Sub, even the one
    // that starts with void. A plain reference turns into byref, while a const reference or a
    // const pointer reads as the bare type. List and vector types become the element type with
    // brackets, so QList<QString> const& reads as string().
    const std::pair<const char*, const char*> cases[] = {
        {"Module_Preferences::Prefs::Get(QString const&) const", "Sub Module_Preferences.Prefs.Get( string )"},
        {"Module_Web::ParseHTMLViewerOutput(QString const&, AutoFocusHTMLViewer const*)",
         "Sub Module_Web.ParseHTMLViewerOutput( string, AutoFocusHTMLViewer )"},
        {"Foo::Bar(int&, long long, bool, double, QList<QString> const&)", "Sub Foo.Bar( byref int32, int64, boolean, double, string() )"},
        {"(anonymous namespace)::Helper(std::vector<int, std::allocator<int> >&)", "Sub anonymous.Helper( byref int32() )"},
        {"Module_Games::LoadGames()::{lambda()#1}::operator()() const", "Sub Module_Games.LoadGames().lambda.operator()()"},
        {"void Tool::Run<int>(char**, QString)", "Sub Tool.Run( string )"},
        {"QCoreApplication::exec()", ""},
        {"main", ""},
        {"__libc_start_main", ""},
        {"App::Main(int, char**)", ""},
    };
    // CleanFrames leaves out a frame that has no readable line, so an empty expectation stands for
    // an empty list, not for a list holding one empty string.
    for (const auto& [frame, line] : cases)
        EXPECT_EQ(CleanFrames({QString::fromLatin1(frame)}), line[0] ? QStringList{QString::fromLatin1(line)} : QStringList())
            << frame;
}

// Adds nothing to the base fixture; it gives this test the base's set-up under a suite name of its
// own.
class ThrownStackTest : public TarnwickTest {};

TEST_F(ThrownStackTest, AThrownErrorsStackNamesTheRoutineThatThrewFirst)
{
    StartProgramState();
    try {
        Module_Preferences::Store().Get(QStringLiteral("NoSuchKey"));
        // Reached when the missing key raises nothing. Without it the test would pass with none of
        // the checks in the handler having run.
        FAIL();
    } catch (const TarnwickError& error) {
        const QStringList lines = CleanStack(error);
        // Has to stop the test here, because first() on an empty list is undefined.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QStringLiteral("Sub Module_Preferences.Prefs.Get( string )"));
    }
    // The standard library's errors carry no stack.
    EXPECT_TRUE(CleanStack(std::runtime_error("plain")).isEmpty());
    // Ten thousand frames are read in one go, in order.
    QStringList many;
    // The index is part of the name, so the last line shows that the order held, and the count
    // shows that no frame was dropped or merged.
    for (int index = 0; index < 10000; ++index)
        many << QStringLiteral("Frame%1::Run(int)").arg(index);
    const QStringList read = CleanFrames(many);
    ASSERT_EQ(read.size(), 10000);
    EXPECT_EQ(read.last(), QStringLiteral("Sub Frame9999.Run( int32 )"));
}

// The values are fixed so that whole reports can be compared as literals. The description keeps
// blanks at both ends and a line break, to show that the text isn't trimmed, and message stays
// unset so that the "Other Messages" part is absent until a test fills it.
BR_winBugReporter::ReportParts SampleParts()
{
    BR_winBugReporter::ReportParts parts;
    parts.emailAddress = QStringLiteral("support@tarnwick.example");
    parts.type = QStringLiteral("RuntimeException: DatabaseError");
    parts.occurred = QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9));
    parts.location = QStringLiteral("Module_Database.Attach( string )");
    parts.systemLine = QStringLiteral("Linux 64-bit Version: Debian GNU/Linux 12");
    parts.description = QStringLiteral("  I clicked\nthe logo  ");
    parts.stack = QStringLiteral("Sub A.B()\nSub C.D( string )");
    return parts;
}

TEST(ReportTextTest, MailAndSaveFormsLineByLine)
{
    BR_winBugReporter::ReportParts parts = SampleParts();
    const QString mail = BR_winBugReporter::ReportText(parts, false);
    // Three blanks follow "User description:", one from the form and two from the start of the
    // sample description.
    EXPECT_EQ(mail, QStringLiteral("RuntimeException: DatabaseError\nDateTime: 2024-03-01 14:05:09\nLocation: Module_Database.Attach( string )\n\n"
                                   "Linux 64-bit Version: Debian GNU/Linux 12\n\nUser description:   I clicked\nthe logo  \n\n"
                                   "Stack: \nSub A.B()\nSub C.D( string )\n"));
    const QString saved = BR_winBugReporter::ReportText(parts, true);
    // The save form is the mail form with one request and a blank line put in front, so a change
    // to the shared part shows in both.
    EXPECT_EQ(saved, QStringLiteral("Please email this file to support@tarnwick.example.  Thanks!\n\n") + mail);

    parts.message = QStringLiteral("disk I/O error");
    parts.stack.clear();
    // The four line ends after "Stack: " are the one behind the label, the one that closes the
    // empty stack, and two that set off the message. The message itself ends the report without a
    // line end.
    EXPECT_TRUE(BR_winBugReporter::ReportText(parts, false).endsWith(QStringLiteral("Stack: \n\n\n\nOther Messages: disk I/O error")));
}

TEST(ReportTextTest, SubjectFileNameAndEncoding)
{
    // The version is spelled out here and in the mail links expected further down, so a new
    // version number has to be changed in all of them.
    EXPECT_EQ(BR_winBugReporter::Subject(QStringLiteral("Tarnwick")), QStringLiteral("Tarnwick:v2.19.0Bug_Report"));
    // The time is written with dashes because some file systems refuse a colon in a name; the
    // report text shows the same moment as 14:05:09.
    EXPECT_EQ(BR_winBugReporter::SuggestedFileName(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9))),
              QStringLiteral("Error Report 2024-03-01 14-05-09.txt"));
    EXPECT_EQ(BR_winBugReporter::EncodeURL(QString()), QString());
    // Encoding works on UTF-8 bytes, so é becomes the two escapes %C3%A9. A blank must be %20,
    // since a plus sign in a mailto link is read as a plus. The marks ~._- are unreserved in URLs
    // and stay as they are.
    EXPECT_EQ(BR_winBugReporter::EncodeURL(QStringLiteral("a b&c=d\n?é~._-")), QStringLiteral("a%20b%26c%3Dd%0A%3F%C3%A9~._-"));
    EXPECT_TRUE(BR_winBugReporter::GetSystemInformation().startsWith(QStringLiteral("Linux 64-bit Version: ")));

    const QString report = BR_winBugReporter::ReportText(SampleParts(), false);
    // Starts out true so that the check below proves MailLink wrote to it, rather than left it
    // alone.
    bool shortened = true;
    const QString link = BR_winBugReporter::MailLink(QStringLiteral("support@tarnwick.example"), QStringLiteral("Tarnwick:v2.19.0Bug_Report"),
                                                     report, &shortened);
    EXPECT_FALSE(shortened);
    EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:support%40tarnwick.example?subject=Tarnwick%3Av2.19.0Bug_Report&body=RuntimeException%3A%20")));
    // A mail program reads the body back exactly.
    const QUrlQuery query(QUrl(link).query(QUrl::FullyEncoded));
    // The query is split while still encoded. Had it been decoded first, an ampersand in the
    // report would look like the start of another item.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), report);
    // Subject and body and nothing else: an unescaped ampersand in the report would show up here
    // as a third item.
    EXPECT_EQ(query.queryItems().size(), 2);
}

TEST(ReportTextTest, AnOverlongReportIsShortenedAtALineAndSaysSo)
{
    BR_winBugReporter::ReportParts parts = SampleParts();
    // Encoded, these 1,048,576 characters take six each, over six million in all, so this one line
    // of the report is far beyond the limit before the stack is even reached.
    parts.description = QString(1024 * 1024, QChar(0x00E9));   // a megabyte of "é"
    QStringList frames;
    for (int index = 0; index < 10000; ++index)
        frames << QStringLiteral("Sub Frame%1.Run( int32 )").arg(index);
    parts.stack = frames.join(QLatin1Char('\n'));
    const QString report = BR_winBugReporter::ReportText(parts, false);
    // Starts out false, the opposite of what is expected, so that a flag left unset fails the
    // test.
    bool shortened = false;
    const QString link = BR_winBugReporter::MailLink(parts.emailAddress, QStringLiteral("S"), report, &shortened);
    EXPECT_TRUE(shortened);
    // The limit applies to the finished link, with address, subject, escapes and the closing note
    // counted in, not to the length of the report.
    EXPECT_LE(link.size(), BR_winBugReporter::MaxMailLinkLength);
    const QString body = QUrlQuery(QUrl(link).query(QUrl::FullyEncoded)).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith(QStringLiteral("RuntimeException: DatabaseError\nDateTime: ")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("[This report was shortened to fit in an e-mail. Save it as a text file to send all of it.]")));
    // A single line longer than the room is cut at a whole character.
    const QString oneLine = QString(20000, QChar(0x00E9));
    const QString cut = QUrlQuery(QUrl(BR_winBugReporter::MailLink(QStringLiteral("a@b"), QStringLiteral("S"), oneLine)).query(QUrl::FullyEncoded))
                            .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // Guards against the easy way out, where a line that is too long is dropped altogether and
    // just the note is sent.
    EXPECT_TRUE(cut.startsWith(QString(100, QChar(0x00E9))));
    EXPECT_FALSE(cut.contains(QChar(QChar::ReplacementCharacter)));
}

TEST(ReportTextTest, AMailLinkOfExactlyTheLimitIsKeptWholeAndOneCharacterMoreIsShortened)
{
    // The link for an empty report holds everything but the body, so its length is the fixed cost.
    // Measuring it keeps the sums below right if the form of the link changes.
    const QString head = BR_winBugReporter::MailLink(QStringLiteral("a@b"), QStringLiteral("S"), QString());
    const int room = BR_winBugReporter::MaxMailLinkLength - int(head.size());
    // Pins the limit itself, since the sums below follow the constant and would pass with another
    // value.
    ASSERT_EQ(BR_winBugReporter::MaxMailLinkLength, 8000);
    for (const int over : {0, 1}) {
        SCOPED_TRACE(over);
        // Letters travel unencoded and the line end as "%0A", so the report takes room + over.
        const QString first(room - 303, QLatin1Char('x'));
        // The parts add up to room - 303 letters, 3 characters for "%0A" and 300 + over letters,
        // which is room + over. With over at 0 the link is exactly 8000 characters long, with 1 it
        // would be 8001.
        const QString report = first + QStringLiteral("\n") + QString(300 + over, QLatin1Char('y'));
        bool shortened = false;
        const QString link = BR_winBugReporter::MailLink(QStringLiteral("a@b"), QStringLiteral("S"), report, &shortened);
        const QString body = QUrlQuery(QUrl(link).query(QUrl::FullyEncoded)).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        EXPECT_LE(link.size(), BR_winBugReporter::MaxMailLinkLength);
        EXPECT_EQ(shortened, over == 1);
        if (over == 0) {
            EXPECT_EQ(link.size(), BR_winBugReporter::MaxMailLinkLength);
            EXPECT_EQ(body, report);
        } else {
            // The last line goes; the first is kept whole, with the note that says so.
            EXPECT_TRUE(body.startsWith(first + QStringLiteral("\n\n[This report was shortened")))
                << body.left(80).toStdString();
            // One character too many costs the whole second line, because the note needs room as
            // well and the cut goes back to a line end.
            EXPECT_FALSE(body.contains(QLatin1Char('y')));
        }
    }
}

TEST(AlertsTest, ButtonsCaptionsIconsAndAnswers)
{
    // This is a plain test without the fixture, so it installs its own dialogs. The reference is
    // taken before the pointer is moved away, and it stays good until the previous dialogs are put
    // back at the end.
    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs& dialogs = *fake;
    auto previous = Platform::SetDialogs(std::move(fake));
    // One answer for each of the five dialogs below, used up in order: four from Alert and the
    // last from MessageBox.
    dialogs.dialogAnswers = {DialogButton::Alternate, DialogButton::Action, DialogButton::Cancel, DialogButton::Cancel,
                             DialogButton::Action};
    // The result goes by the button and not by its caption: action and alternate are both called
    // "Same", yet the alternate answer gives 3 and not 1.
    EXPECT_EQ(modAlerts::Alert(2, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("Same"), QStringLiteral("C"),
                               QStringLiteral("Same")), 3);
    EXPECT_EQ(modAlerts::Alert(3, QStringLiteral("T"), QStringLiteral("M"), QString(), QString(), QString()), 1);
    EXPECT_EQ(modAlerts::Alert(9, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("OK"), QStringLiteral("No"), QString()), 2);
    // A cancel answer gives 0 here, where no cancel caption was passed; the call before it, with
    // "No" as the caption, gives 2 for the same answer.
    EXPECT_EQ(modAlerts::Alert(-1, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("OK"), QString(), QString()), 0);
    modAlerts::MessageBox(QStringLiteral("Error"), QStringLiteral("Error saving Error report"));
    ASSERT_EQ(dialogs.messageDialogs.size(), 5u);
    EXPECT_EQ(dialogs.messageDialogs[0].icon, DialogIcon::Caution);
    EXPECT_TRUE(dialogs.messageDialogs[0].showCancel && dialogs.messageDialogs[0].showAlternate);
    EXPECT_EQ(dialogs.messageDialogs[1].icon, DialogIcon::None);
    EXPECT_EQ(dialogs.messageDialogs[1].actionCaption, QString());
    // An empty caption for cancel or alternate hides that button. The action button has no such
    // flag, and its empty caption is passed on as it is.
    EXPECT_FALSE(dialogs.messageDialogs[1].showCancel || dialogs.messageDialogs[1].showAlternate);
    EXPECT_EQ(dialogs.messageDialogs[2].icon, DialogIcon::FromCautionFlag);
    EXPECT_EQ(dialogs.messageDialogs[2].cancelCaption, QStringLiteral("No"));
    const MessageDialogSpec& box = dialogs.messageDialogs[4];
    // MessageBox goes through the same dialogs with a fixed note icon and an "OK" button. Its
    // first text becomes the message and its second the explanation.
    EXPECT_EQ(box.icon, DialogIcon::Note);
    EXPECT_EQ(box.message, QStringLiteral("Error"));
    EXPECT_EQ(box.explanation, QStringLiteral("Error saving Error report"));
    EXPECT_EQ(box.actionCaption, QStringLiteral("OK"));
    EXPECT_FALSE(box.showCancel || box.showAlternate);
    Platform::SetDialogs(std::move(previous));
}

class BugReportWindowTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        // The clock stands still so that the report's DateTime and the suggested file name can be
        // compared as literals.
        Clock::SetNow([] { return QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9)); });
    }
    void TearDown() override
    {
        // An empty function takes the fixed time away again, so that it doesn't reach the tests
        // that follow.
        Clock::SetNow({});
        TarnwickTest::TearDown();
    }
    // A responder that types into the description and presses the named button.
    static ModalResponder TypeAndPress(const QString& text, const QString& button)
    {
        // The texts are captured by value because the responder runs later, when the window opens,
        // and the caller's strings may be gone by then. The cast to a reference throws if some
        // other window turns up.
        return [text, button](QDialog& window) {
            auto& report = dynamic_cast<BR_winBugReporter&>(window);
            report.userDescription()->setPlainText(text);
            EXPECT_TRUE(PressButton(window, button));
        };
    }
    // Reports an error thrown here through the program's hand-off, answering "Report Error".
    void ReportAnError()
    {
        // Put at the front because the prompt is the first dialog asked. Answers that a test has
        // queued beforehand, such as the one that closes the note about the mail program, stay
        // behind it in their order.
        dialogs->dialogAnswers.push_front(DialogButton::Alternate);
        try {
            // The error is really thrown, not just constructed, so that it brings the call stack
            // from which the report takes its location.
            Module_Preferences::Store().Get(QStringLiteral("NoSuchKey"));
        } catch (const std::exception& error) {
            App::Instance()->Event_UnhandledException(error);
        }
    }
};

TEST_F(BugReportWindowTest, SavingWritesTheSaveFormToTheChosenFile)
{
    const QString path = TempRoot() + QStringLiteral("/report.txt");
    dialogs->fileAnswers = {path};
    // The responder runs while the window is open, inside ReportAnError, so whatever concerns the
    // window itself has to be checked in here.
    dialogs->modalResponders.push_back([](QDialog& window) {
        auto& report = dynamic_cast<BR_winBugReporter&>(window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Report This Error"));
        EXPECT_TRUE(report.stMessage()->text().startsWith(QStringLiteral("Tarnwick has encountered a serious error.  Please e-mail Tarnwick Learning ")));
        EXPECT_TRUE(report.btnEmail()->isDefault());
        report.userDescription()->setPlainText(QStringLiteral("Opened the\nstudy notes"));
        EXPECT_TRUE(PressButton(window, QStringLiteral("Save Text File")));
    });
    ReportAnError();
    ASSERT_EQ(dialogs->fileDialogSuggestions, QStringList{QStringLiteral("Error Report 2024-03-01 14-05-09.txt")});
    EXPECT_EQ(dialogs->fileDialogFilters, QStringList{QStringLiteral("Log File (*.txt)")});
    const QString saved = QString::fromUtf8(ReadFile(path));
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Please email this file to support@tarnwick.example.  Thanks!\n\nRuntimeException: Module_Preferences.PreferenceNotFoundException\n"
                                                "DateTime: 2024-03-01 14:05:09\nLocation: ")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("\nUser description: Opened the\nstudy notes\n\nStack: \n")));
    // The location is the routine that threw, without "Sub ".
    const QString location = saved.section(QLatin1Char('\n'), 4, 4);
    EXPECT_EQ(location, QStringLiteral("Location: Module_Preferences.Prefs.Get( string )"));
    EXPECT_FALSE(location.contains(QStringLiteral("Sub ")));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("\n\nOther Messages: Preference value 'NoSuchKey' does not exist.")));
    EXPECT_TRUE(desktop->openedURLs.isEmpty());
}

TEST_F(BugReportWindowTest, MailingOpensTheEncodedLinkAndWritesNothing)
{
    // The ampersand is there on purpose: left unescaped in the link, it would end the body after
    // "Clicked ".
    dialogs->modalResponders.push_back(TypeAndPress(QStringLiteral("Clicked & waited"), QStringLiteral("E-mail Bug Report")));
    ReportAnError();
    ASSERT_EQ(desktop->openedURLs.size(), 1);
    const QString link = desktop->openedURLs.first();
    EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:support%40tarnwick.example?subject=Tarnwick%3Av2.19.0Bug_Report&body=RuntimeException%3A%20Module_Preferences.PreferenceNotFoundException%0ADateTime%3A%202024-03-01%2014%3A05%3A09")));
    const QString body = QUrlQuery(QUrl(link).query(QUrl::FullyEncoded)).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains(QStringLiteral("\nUser description: Clicked & waited\n")));
    EXPECT_TRUE(dialogs->fileDialogs.isEmpty());
}

TEST_F(BugReportWindowTest, WithoutAMailProgramTheReportIsShownToCopy)
{
    // The attempt to open the link is still recorded, so one opened address is expected below even
    // though it fails.
    desktop->openSucceeds = false;
    dialogs->modalResponders.push_back(TypeAndPress(QStringLiteral("Clicked & waited"), QStringLiteral("E-mail Bug Report")));
    dialogs->dialogAnswers = {DialogButton::Cancel};   // "Close" the note
    ReportAnError();
    ASSERT_EQ(desktop->openedURLs.size(), 1);
    ASSERT_FALSE(dialogs->messageDialogs.empty());
    // The prompt was the first dialog, so the note is the last one recorded.
    const MessageDialogSpec& told = dialogs->messageDialogs.back();
    EXPECT_EQ(told.message, QStringLiteral("No mail program opened the e-mail"));
    // Its address and subject in the dialog, the whole e-mail, call stack and all, in its
    // scrolling details: the dialog fits the smallest screen the program runs on.
    EXPECT_TRUE(told.explanation.contains(QStringLiteral("\n\nTo: support@tarnwick.example\nSubject: Tarnwick:v2.19.0Bug_Report\n\n")))
        << told.explanation.toStdString();
    EXPECT_TRUE(told.details.startsWith(QStringLiteral("To: support@tarnwick.example\nSubject: Tarnwick:v2.19.0Bug_Report\n\n"
                                                       "RuntimeException: Module_Preferences.PreferenceNotFoundException\n")))
        << told.details.toStdString();
    EXPECT_TRUE(told.details.contains(QStringLiteral("\nUser description: Clicked & waited\n")));
    EXPECT_TRUE(told.selectableText);

    // A report with a call stack of forty lines, as a real fault gives: the dialog stays
    // within a 1024x600 screen.
    QStringList stack;
    // arg() replaces both %1 marks with the same number, so a line has its number at the start and
    // again as the source line.
    for (int line = 1; line <= 40; ++line)
        stack << QStringLiteral("  %1. Module_Something.SomeMethod(with, arguments) at some/source/file.cpp:%1").arg(line);
    // The earlier answer was used up by the first note. The call below goes straight to the link
    // opener, without a prompt or window, so this one answer is enough.
    dialogs->dialogAnswers = {DialogButton::Cancel};
    EXPECT_FALSE(Module_Global::OpenAddressOrShowIt(BR_winBugReporter::MailLink(
        QStringLiteral("support@tarnwick.example"), QStringLiteral("Report"), stack.join(QLatin1Char('\n')))));
    // Measured with the details closed and open, since opening them is what could make the dialog
    // outgrow the screen.
    for (const bool details : {false, true}) {
        SCOPED_TRACE(details ? "details shown" : "details hidden");
        const QImage shown = RenderedMessageDialog(dialogs->messageDialogs.back(), details);
        // Pictures are kept just when the TARNWICK_SCREENSHOTS variable names a folder; the size
        // checks run either way.
        if (const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS"); !folder.isEmpty())
            EXPECT_TRUE(shown.save(folder + (details ? QStringLiteral("/bugreport-no-mail-program-details.png")
                                                     : QStringLiteral("/bugreport-no-mail-program.png"))));
        EXPECT_LE(shown.height(), 600) << shown.width() << "x" << shown.height();
        EXPECT_LE(shown.width(), 1024) << shown.width() << "x" << shown.height();
    }
}

TEST_F(BugReportWindowTest, EscapeCloseAndCancelDropTheReport)
{
    // Three responders for three reports, used in order: the Escape key, closing the window, and
    // the Cancel button.
    dialogs->modalResponders.push_back([](QDialog& window) {
        auto& report = dynamic_cast<BR_winBugReporter&>(window);
        report.userDescription()->setPlainText(QStringLiteral("words"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the window can be checked straight
        // away, and it needs no keyboard focus.
        QCoreApplication::sendEvent(&window, &escape);
        EXPECT_FALSE(window.isVisible());
    });
    dialogs->modalResponders.push_back([](QDialog& window) { window.close(); });
    dialogs->modalResponders.push_back(TypeAndPress(QStringLiteral("words"), QStringLiteral("Cancel")));
    for (int report = 0; report < 3; ++report)
        ReportAnError();
    // Shows that all three windows really opened; otherwise the checks for no file and no mail
    // would hold for nothing.
    EXPECT_TRUE(dialogs->modalResponders.empty());
    EXPECT_TRUE(dialogs->fileDialogs.isEmpty());
    EXPECT_TRUE(desktop->openedURLs.isEmpty());
    // Answering "OK" to the prompt opens no window at all.
    dialogs->modalWindows.clear();
    dialogs->dialogAnswers = {DialogButton::Action};
    Module_ErrorHandling::LogReport(IOError(QStringLiteral("x")));
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
}

TEST_F(BugReportWindowTest, ABlankDescriptionAsksFirstAndKeepsItsBlanks)
{
    const QString path = TempRoot() + QStringLiteral("/blank.txt");
    // The answers are set in here and not beforehand, because the question is asked twice and has
    // to be answered differently each time. Capturing by reference works since the responder runs
    // before this test returns.
    dialogs->modalResponders.push_back([&](QDialog& window) {
        auto& report = dynamic_cast<BR_winBugReporter&>(window);
        report.userDescription()->setPlainText(QStringLiteral(" \n\t "));
        // "Cancel" in the question goes back to the window, unchanged.
        dialogs->dialogAnswers = {DialogButton::Action};
        EXPECT_TRUE(PressButton(window, QStringLiteral("Save Text File")));
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(report.userDescription()->toPlainText(), QStringLiteral(" \n\t "));
        // Its other button saves the report as it stands.
        dialogs->dialogAnswers = {DialogButton::Cancel};
        dialogs->fileAnswers = {path};
        EXPECT_TRUE(PressButton(window, QStringLiteral("Save Text File")));
        EXPECT_FALSE(window.isVisible());
    });
    ReportAnError();
    const MessageDialogSpec& question = dialogs->messageDialogs.back();
    EXPECT_EQ(question.message, QStringLiteral("No Description."));
    EXPECT_EQ(question.actionCaption, QStringLiteral("Cancel"));
    EXPECT_EQ(question.cancelCaption, QStringLiteral("Save Error Report"));
    EXPECT_FALSE(question.showAlternate);
    EXPECT_TRUE(QString::fromUtf8(ReadFile(path)).contains(QStringLiteral("\nUser description:  \n\t \n")));
}

TEST_F(BugReportWindowTest, ASaveThatFailsSaysSoAndLeavesNoFile)
{
    // A folder that is a plain file refuses every writer, root included.
    WriteFile(TempRoot() + QStringLiteral("/notafolder"), "x");
    const QString path = TempRoot() + QStringLiteral("/notafolder/report.txt");
    dialogs->fileAnswers = {path};
    dialogs->modalResponders.push_back(TypeAndPress(QStringLiteral("words"), QStringLiteral("Save Text File")));
    // ReportAnError puts the prompt's answer in front of this one, so the order is the prompt
    // first, then the failure.
    dialogs->dialogAnswers = {DialogButton::Action};   // "OK" to the failure
    ReportAnError();
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_FALSE(dialogs->messageDialogs.empty());
    EXPECT_EQ(dialogs->messageDialogs.back().message, QStringLiteral("Error"));
    EXPECT_EQ(dialogs->messageDialogs.back().explanation, QStringLiteral("Error saving Error report"));
    // Cancelling the save dialog writes nothing and says nothing.
    const size_t asked = dialogs->messageDialogs.size();
    // No file answer is left after the first save, so this time the save dialog comes back
    // cancelled.
    dialogs->modalResponders.push_back(TypeAndPress(QStringLiteral("words"), QStringLiteral("Save Text File")));
    ReportAnError();
    EXPECT_EQ(dialogs->messageDialogs.size(), asked + 1);   // the prompt only
}

TEST_F(BugReportWindowTest, TheReporterNeverLetsAnErrorEscape)
{
    dialogs->dialogAnswers = {DialogButton::Alternate};
    // The hook breaks the prompt itself, so the reporter fails while reporting. It then has to
    // fall back on a plain message box, which is recorded in a separate list, and must not throw.
    dialogs->onMessageDialog = [](const MessageDialogSpec& spec) {
        if (spec.message == QLatin1String("An Error Occurred"))
            throw IOError(QStringLiteral("the dialog broke"));
    };
    EXPECT_NO_THROW(Module_ErrorHandling::LogReport(IOError(QStringLiteral("first"))));
    ASSERT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.first().contains(QStringLiteral("the dialog broke")));
    // Cleared so that the check below isn't disturbed by a hook that throws.
    dialogs->onMessageDialog = nullptr;
    // The platform's ways to end the program or a thread pass without a word.
    EXPECT_TRUE(App::Instance()->Event_UnhandledException(EndException(QStringLiteral("quit"))));
    // The single dialog is the prompt from before, which was recorded although its hook threw.
    // EndException added none.
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
}

} // namespace
