// The page-message dispatcher without the engine: what each message writes, logs, opens and
// reports, and how it refuses what it must not do.

#include "BridgeTestSupport.h"

#include "app/Module_FileManagement.h"
#include "app/AppClass.h"
#include "app/EditionSettings.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "games/Module_Games.h"
#include "html/Module_Web.h"
#include "pages/topics/Module_ModalBox.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace BridgeTest {
namespace {

using DispatcherTest = BridgeTest;

QVariant Completed(const char* table, const char* keyColumn, qint64 key)
{
    // Table and column names are put into the text because SQL parameters can stand only for
    // values; the key itself is bound.
    return Value(QStringLiteral("SELECT Completed FROM ud.%1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(keyColumn)),
                 {key});
}

TEST_F(DispatcherTest, TicksLandInTheirRowWithTheirChangeLog)
{
    struct Case {
        const char* message;
        const char* table;
        const char* keyColumn;
        qint64 key;
        int expected;
    };
    // Types and kinds match in either case, but only "t" or "T" means ticked: "true" clears
    // objective 13, which starts at 1. The order matters for objective 12, which the first case
    // sets to 1 so that the last one has something to clear.
    const Case cases[] = {
        {R"({"type":"checkbox","id":"LO-12","completed":"t"})", "UserDataLO", "LO_ID", 12, 1},
        {R"({"type":"CheckBox","id":"saq-21","completed":"T"})", "UserDataSAQ", "SAQ_ID", 21, 1},
        {R"({"type":"checkbox","id":"MCQ-5","completed":"T"})", "UserDataMCQ", "MCQ_ID", 5, 1},
        {R"({"type":"checkbox","id":"Concept-42","completed":"f"})", "UserDataConcept", "Concept_ID", 42, 0},
        {R"({"type":"checkbox","id":"LO-13","completed":"true"})", "UserDataLO", "LO_ID", 13, 0},
        {R"({"type":"checkbox","id":"LO-12","completed":""})", "UserDataLO", "LO_ID", 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each case so that the size check below counts the changes of this message
        // alone.
        syncCalls.clear();
        Send(QString::fromUtf8(c.message));
        EXPECT_EQ(Completed(c.table, c.keyColumn, c.key).toInt(), c.expected);
        // Changes are logged under the schema-qualified name, such as ud.UserDataLO, while the
        // cases hold the bare table name.
        const QString table = QStringLiteral("ud.") + QLatin1String(c.table);
        // An assertion rather than an expectation, because the next line indexes the first entry.
        ASSERT_EQ(syncCalls.size(), 1u);
        EXPECT_EQ(syncCalls[0], Call(table.toLatin1().constData(), "Completed", c.expected, c.keyColumn, c.key));
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(DispatcherTest, GroupsTickEachKindInItsOwnTable)
{
    Send(R"({"type":"checkbox-group","ids":["MCQ-3","MCQ-5","MCQ-9"],"completed":"t"})");
    EXPECT_EQ(Value(QStringLiteral("SELECT SUM(Completed) FROM ud.UserDataMCQ WHERE MCQ_ID IN (3, 5, 9)")).toInt(), 3);
    // A group is logged as one change per id, in the order of the ids, not as a single change for
    // the whole group.
    EXPECT_EQ(syncCalls, (std::vector<SyncCall>{Call("ud.UserDataMCQ", "Completed", 1, "MCQ_ID", 3),
                                                Call("ud.UserDataMCQ", "Completed", 1, "MCQ_ID", 5),
                                                Call("ud.UserDataMCQ", "Completed", 1, "MCQ_ID", 9)}));

    syncCalls.clear();
    // The kinds alternate on purpose. The log must keep the order LO, SAQ, LO, which rules out
    // sorting the ids by table, and the lower-case id must reach the same table as the upper-case
    // one.
    Send(R"({"type":"checkbox-group","ids":["LO-11","SAQ-22","lo-12"],"completed":"t"})");
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 11).toInt(), 1);
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 12).toInt(), 1);
    EXPECT_EQ(Completed("UserDataSAQ", "SAQ_ID", 22).toInt(), 1);
    // Objective keys 11 and 12 must not have been added as rows to the questions' table, as could
    // happen if one id's kind were used for the whole group.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataSAQ WHERE SAQ_ID IN (11, 12)")).toInt(), 0);
    EXPECT_EQ(syncCalls, (std::vector<SyncCall>{Call("ud.UserDataLO", "Completed", 1, "LO_ID", 11),
                                                Call("ud.UserDataSAQ", "Completed", 1, "SAQ_ID", 22),
                                                Call("ud.UserDataLO", "Completed", 1, "LO_ID", 12)}));

    // An empty group does nothing at all.
    syncCalls.clear();
    Send(R"({"type":"checkbox-group","ids":[],"completed":"f"})");
    EXPECT_TRUE(syncCalls.empty());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // The message asked to clear, so the tick that objective 11 got from the previous group shows
    // that no row was touched.
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 11).toInt(), 1);
}

TEST_F(DispatcherTest, AnswersGoIntoTheRunningTestOnlyWhenItAsksMCQs)
{
    const QString answerQuery = QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataTestRecords WHERE Test_fID = ? AND QuestionID = ?");
    // No test is running yet, so the answer goes only to the question's own row, although test 7
    // has a record for question 57.
    Send(R"({"type":"radiobutton","selectedanswer":"B","mcqid":"57"})");
    EXPECT_EQ(Value(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataMCQ WHERE MCQ_ID = 57")).toString(), "B");
    EXPECT_EQ(syncCalls, (std::vector<SyncCall>{Call("ud.UserDataMCQ", "SelectedAnswer", "B", "MCQ_ID", 57)}));
    // The last option of a question of four.
    Send(R"({"type":"radiobutton","selectedanswer":"D","mcqid":"9"})");
    EXPECT_EQ(Value(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataMCQ WHERE MCQ_ID = 9")).toString(), "D");
    syncCalls.erase(syncCalls.begin() + 1, syncCalls.end());
    EXPECT_EQ(Value(answerQuery, {7, 57}).toString(), "");

    // A concept test running: the MCQ answer stays out of its records.
    Module_Test::mTestID = 7;
    // The id is that of a test which does contain question 57, so only the test's type can keep
    // the answer out.
    Module_Test::mTestType = Module_Test::TestEnum::Concept;
    Send(R"({"type":"radiobutton","selectedanswer":"C","mcqid":"57"})");
    EXPECT_EQ(Value(answerQuery, {7, 57}).toString(), "");

    // Only the type changes from the step before, and now the answer is recorded. The record of
    // question 3 in the same test stays blank, so the write is limited by question as well as by
    // test.
    Module_Test::mTestType = Module_Test::TestEnum::MCQ;
    Send(R"({"type":"radiobutton","selectedanswer":"D","mcqid":"57"})");
    EXPECT_EQ(Value(answerQuery, {7, 57}).toString(), "D");
    EXPECT_EQ(Value(answerQuery, {7, 3}).toString(), "");
}

TEST_F(DispatcherTest, ConceptTicksCountOnlyInAConceptTest)
{
    const QString answerQuery = QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataTestRecords WHERE Test_fID = ? AND QuestionID = ?");
    Module_Test::mTestID = 8;
    Module_Test::mTestType = Module_Test::TestEnum::Concept;
    Send(R"({"type":"checkbox","id":"Concept-41","completed":"t"})");
    // The test record keeps the letter the page sent, whereas the concept's own row holds 1.
    EXPECT_EQ(Value(answerQuery, {8, 41}).toString(), "t");
    // An objective with the same key as a test question is no answer of the test.
    Send(R"({"type":"checkbox","id":"LO-42","completed":"f"})");
    EXPECT_EQ(Value(answerQuery, {8, 42}).toString(), "");

    // The reverse of the case above: the id still names test 8, which has a record for concept 42,
    // but a test of MCQs takes no concept ticks.
    Module_Test::mTestType = Module_Test::TestEnum::MCQ;
    Send(R"({"type":"checkbox","id":"Concept-42","completed":"f"})");
    EXPECT_EQ(Value(answerQuery, {8, 42}).toString(), "");
}

TEST_F(DispatcherTest, BadMessagesAreDroppedWithOneNoteAndWriteNothing)
{
    // The seeded sum is 1, from objective 13. It is compared again at the end, so a stray tick or
    // a stray clearing would show.
    const int ticked = Value(QStringLiteral("SELECT SUM(Completed) FROM ud.UserDataLO")).toInt();
    QStringList dropped;
    // The watcher holds a reference to the local list, so the previous watcher has to be put back
    // before this test ends.
    const auto previous = Module_ErrorHandling::SetDebugWatcher([&dropped](const QString& note) {
        if (note.contains(QStringLiteral("dropped a page message")))
            dropped << note;
    });
    // Not JSON, an unknown type, a type that is only close: nothing at all.
    for (const char* message : {"not json", "{", R"({"type":"checkboxes","id":"LO-12","completed":"t"})",
                                R"({"type":"DROP TABLE","id":"LO-12"})", R"({"type":"debuglog","dataformat":"xml"})"}) {
        SCOPED_TRACE(message);
        Send(QString::fromUtf8(message));
        EXPECT_TRUE(dialogs->messageDialogs.empty());
    }
    // Text that cannot be parsed and types that are not recognised are ignored without a note. The
    // notes are for messages that could be parsed but fail a later check, as in the list below.
    EXPECT_TRUE(dropped.isEmpty());
    // Missing keys, unknown kinds and values of the wrong kind: dropped, one note each, no prompt.
    const QString huge(100 * 1024, QLatin1Char('x'));
    const QString hugeId = QString::fromUtf8(QJsonDocument(QJsonObject{{"type", "checkbox"}, {"id", huge}, {"completed", "t"}})
                                                 .toJson(QJsonDocument::Compact));
    const QString hugeSelection =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"type", "cssfontsize"}, {"selection", huge}}).toJson(QJsonDocument::Compact));
    // Every character is a valid answer letter, so a check of the first character alone would let
    // this through. The whole value has to be compared.
    const QString hugeAnswer = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"type", "radiobutton"}, {"selectedanswer", QString(1024 * 1024, QLatin1Char('A'))}, {"mcqid", "57"}})
            .toJson(QJsonDocument::Compact));
    // Each entry breaks one rule. "[1,2]" is valid JSON but no object; "Globals-1" has the right
    // form but an unknown kind; question 9 has no option E, and question 4 does not exist. In the
    // group with "Foo-2" the other id is good, yet nothing may be written: all ids are checked
    // before the first write.
    const QStringList malformed = {
        "[1,2]",
        R"({"completed":"t"})",
        R"({"type":{"a":1}})",
        R"({"type":"checkbox","completed":"t"})",
        R"({"type":"checkbox","id":"LO-12"})",
        R"({"type":"checkbox","id":"LO12","completed":"t"})",
        R"({"type":"checkbox","id":"LO-abc","completed":"t"})",
        R"({"type":"checkbox","id":{"a":1},"completed":"t"})",
        R"({"type":"checkbox","id":"Globals-1","completed":"t"})",
        R"({"type":"checkbox","id":"UserDataLO; DROP TABLE x-1","completed":"t"})",
        R"({"type":"checkbox-group","ids":"LO-12","completed":"t"})",
        R"({"type":"checkbox-group","ids":["LO-11","Foo-2"],"completed":"t"})",
        R"({"type":"checkbox-group","ids":[["LO-11"]],"completed":"t"})",
        R"({"type":"radiobutton","mcqid":"57"})",
        R"({"type":"radiobutton","selectedanswer":"A","mcqid":"5; DROP"})",
        // Answers that are none of the question's letters.
        R"({"type":"radiobutton","selectedanswer":"B \"it's\"","mcqid":"57"})",
        R"({"type":"radiobutton","selectedanswer":"Z","mcqid":"57"})",
        R"({"type":"radiobutton","selectedanswer":"AB","mcqid":"57"})",
        R"({"type":"radiobutton","selectedanswer":"b","mcqid":"57"})",
        R"({"type":"radiobutton","selectedanswer":"","mcqid":"57"})",
        R"({"type":"radiobutton","selectedanswer":"E","mcqid":"9"})",
        R"({"type":"radiobutton","selectedanswer":"A","mcqid":"4"})",
        hugeAnswer,
        R"({"type":"game","action":"end","game":"Snake","highscore":1e300,"highlevel":"2"})",
        R"({"type":"quenta"})",
        R"({"type":"relatedconcept"})",
        R"({"type":"questionsupplement","saqid":[1]})",
        R"({"type":"modelanswer","matype":"ma1"})",
        R"({"type":"studynotelink","link":"x"})",
        R"({"type":"useredit","id":"3"})",
        R"({"type":"showurl"})",
        R"({"type":"mcqemoji","selection":"Sad"})",
        R"({"type":"cssfontsize"})",
        R"({"type":"SN_linkgotosection","id":{}})",
        R"({"type":"SN_linknewwindow","id":[]})",
        R"({"type":"LL_saqkeyword"})",
        R"({"type":"debuglog","dataformat":"string"})",
        R"({"type":"debuglog","dataformat":"json"})",
        R"({"type":"game","action":"end","game":"Snake","highscore":5})",
        R"({"type":"game"})",
        hugeId,
        hugeSelection,
    };
    for (const QString& message : malformed) {
        SCOPED_TRACE(message.left(120).toStdString());
        // Emptied for each message so that the count below shows exactly one note for each,
        // neither none nor two.
        dropped.clear();
        EXPECT_NO_THROW(Send(message));
        EXPECT_TRUE(dialogs->messageDialogs.empty());
        EXPECT_TRUE(dialogs->messageBoxes.empty());
        // Must hold before the first note is read below.
        ASSERT_EQ(dropped.size(), 1);
        // The note tells the message without keeping all of a huge one.
        EXPECT_LT(dropped.first().size(), 1000);
    }
    Module_ErrorHandling::SetDebugWatcher(previous);
    EXPECT_TRUE(syncCalls.empty());
    // Besides the empty log, the stored data is compared too, since a write that skipped the log
    // would not show in syncCalls.
    EXPECT_EQ(Value(QStringLiteral("SELECT SUM(Completed) FROM ud.UserDataLO")).toInt(), ticked);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMCQ WHERE SelectedAnswer <> ''")).toInt(), 0);
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("CSSFontSize")), QStringLiteral("Default"));
}

TEST_F(DispatcherTest, ADatabaseErrorReachesThePromptAndStopsTheHandler)
{
    // With its table gone, the write for a perfectly valid tick fails in SQLite. Unlike a
    // malformed message, this has to be shown to the user.
    Module_Database::MainDatabase->Execute(QStringLiteral("DROP TABLE ud.UserDataSAQ"));
    dialogs->dialogAnswers = {DialogButton::Action};
    Send(R"({"type":"checkbox","id":"SAQ-21","completed":"t"})");
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
    // Logging comes after the write, so a failed write must leave no change behind to be
    // synchronised.
    EXPECT_TRUE(syncCalls.empty());
}

TEST_F(DispatcherTest, MessageValuesConvertLikeThePages)
{
    // One object holds every value kind, so each conversion can be checked without going through a
    // handler.
    const QJsonObject message = QJsonDocument::fromJson(
        R"({"n":12,"f":12.9,"s":"12","t":"12.9abc","x":"abc","b":true,"z":null,"o":{},"big":1e300})").object();
    using Module_Web::MessageInteger;
    using Module_Web::MessageText;
    EXPECT_EQ(MessageText(message, "n"), "12");
    EXPECT_EQ(MessageText(message, "f"), "12.9");
    EXPECT_EQ(MessageText(message, "z"), "");
    // Fractions are cut off, not rounded: 12.9 gives 12. Text is read up to the first character
    // that does not fit, so "12.9abc" also gives 12 and "abc" gives 0.
    EXPECT_EQ(MessageInteger(message, "f"), 12);
    EXPECT_EQ(MessageInteger(message, "s"), 12);
    EXPECT_EQ(MessageInteger(message, "t"), 12);
    EXPECT_EQ(MessageInteger(message, "x"), 0);
    EXPECT_EQ(MessageInteger(message, "b"), 1);
    // A value of the wrong kind, or one too large for an integer like 1e300, raises a different
    // error from a key that is absent.
    EXPECT_THROW(MessageText(message, "o"), JSONError);
    EXPECT_THROW(MessageInteger(message, "big"), JSONError);
    EXPECT_THROW(MessageText(message, "missing"), KeyNotFoundError);
}

TEST_F(DispatcherTest, ATickIsLoggedOnlyOnceStoredAndStaysWhenTheLogFails)
{
    // Makes the change log report failure. The tick has been stored by then and is not rolled
    // back, and the attempt is still recorded in syncCalls.
    changeLog.answer = false;
    Send(R"({"type":"checkbox","id":"LO-12","completed":"t"})");
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 12).toInt(), 1);
    EXPECT_EQ(syncCalls, (std::vector<SyncCall>{Call("ud.UserDataLO", "Completed", 1, "LO_ID", 12)}));
    EXPECT_TRUE(dialogs->messageDialogs.empty());  // the user is not told

    // A write that fails is reported and never logged.
    changeLog.answer = true;
    syncCalls.clear();
    // The trigger has to be TEMP, because in SQLite only a temporary trigger may act on a table of
    // another attached database. It refuses updates to the objectives' table and leaves the other
    // tables writable.
    Module_Database::MainDatabase->Execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON ud.UserDataLO BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // One answer for each of the two messages below, as each raises one prompt.
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action};
    Send(R"({"type":"checkbox","id":"LO-11","completed":"t"})");
    // The refused objective comes first. Concept 41 stays unticked although its own table accepts
    // updates, so one failure leaves the rest of the group unwritten.
    Send(R"({"type":"checkbox-group","ids":["LO-11","Concept-41"],"completed":"t"})");
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 11).toInt(), 0);
    EXPECT_EQ(Completed("UserDataConcept", "Concept_ID", 41).toInt(), 0);
    EXPECT_TRUE(syncCalls.empty());
    EXPECT_EQ(dialogs->messageDialogs.size(), 2u);
}

TEST_F(DispatcherTest, AppearanceChoicesAreStoredOnlyWhenThePageOffersThem)
{
    auto stored = [](const char* key) { return Module_Preferences::Store().Text(QLatin1String(key)); };
    // The choice is matched in any case but stored in the spelling the program offers: "LARGER"
    // becomes "Larger".
    Send(R"({"type":"mcqemoji","selection":"happy-angry"})");
    Send(R"({"type":"cssfontsize","selection":"LARGER"})");
    EXPECT_EQ(stored("MCQEmoji"), "Happy-Angry");
    EXPECT_EQ(stored("CSSFontSize"), "Larger");

    const QString huge(5 * 1024 * 1024, QLatin1Char('x'));
    // None of these is an offered choice. The one with a brace would break out of a style rule if
    // it were pasted into a page, and the last differs from a plain word only by its trailing
    // space.
    for (const QString& selection : {huge, QStringLiteral("Small; } body { display: none"), QString(), QStringLiteral("Large ")}) {
        for (const char* type : {"mcqemoji", "cssfontsize"}) {
            const QJsonObject message{{"type", type}, {"selection", selection}};
            EXPECT_NO_THROW(Send(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))))
                << type << " " << selection.left(40).toStdString();
        }
    }
    EXPECT_EQ(stored("MCQEmoji"), "Happy-Angry");
    EXPECT_EQ(stored("CSSFontSize"), "Larger");
    // Saving first makes the file reflect the store. A limit of 64 KiB against a 5 MiB selection
    // shows that the huge text was not kept under any key.
    ASSERT_TRUE(Module_Preferences::Store().Save());
    EXPECT_LT(QFileInfo(Module_Preferences::Store().PreferencesFile()).size(), 64 * 1024);
}

TEST_F(DispatcherTest, AddressesReachTheSystemOnlyWhenTheyAreWebOrMail)
{
    // Addresses are separated by semicolons, which "&amp;" contains too, so entities must be
    // decoded before the split; otherwise the first address would end after "p=1". The space
    // before the last address is trimmed, and refused schemes do not stop the ones after them.
    Send(R"({"type":"showurl","data":"https://a.example/x?p=1&amp;q=2;mailto:b@c.example;javascript:alert(1);file:///etc/passwd;ftp://d.example/; https://e.example/"})");
    EXPECT_EQ(desktop->openedURLs, (QStringList{"https://a.example/x?p=1&q=2", "mailto:b@c.example", "https://e.example/"}));
    // A mail link reaches the system with its recipient, subject and body, and nothing that
    // would attach a file or copy in another address.
    desktop->openedURLs.clear();
    // Field names are matched in any case and written in lower case, but values keep their
    // escapes. Decoding "a%26b" would leave a bare "&" that starts a new field. The fragment is
    // dropped as well.
    Send(R"({"type":"showurl","data":"mailto:b@c.example?attach=/etc/passwd&amp;Subject=Hi%20there&amp;cc=x@y.example&amp;body=a%26b&amp;attachment=%2Fetc%2Fshadow#x"})");
    // The scheme is accepted in capitals and both recipients are kept. With its only field
    // removed, the link also loses its question mark.
    Send(R"({"type":"showurl","data":"MAILTO:b@c.example,d@c.example?attach=/etc/passwd"})");
    EXPECT_EQ(desktop->openedURLs, (QStringList{"mailto:b@c.example?subject=Hi%20there&body=a%26b", "mailto:b@c.example,d@c.example"}));

    desktop->openedURLs.clear();
    // The entity is decoded to "&" and sent as %26, and the text is cut at the opening bracket,
    // which leaves the space before it as a final %20. A code with a closing bracket but no
    // opening one ends up as an empty search.
    Send(R"({"type":"quenta","code":"PH 1.2 &amp; more [a]"})");
    Send(R"({"type":"quenta","code":"[a]"})");
    Send(R"({"type":"quenta","code":"a]"})");
    EXPECT_EQ(desktop->openedURLs, (QStringList{"https://quenta.example.org/?s=PH%201.2%20%26%20more%20",
                                                "https://quenta.example.org/?s=", "https://quenta.example.org/?s="}));
}

TEST_F(DispatcherTest, TheObjectiveSearchAndTheMCQNoticeNameOneSiteOfTheEdition)
{
    // Works on a copy of the current settings, so everything but the blog's address and name stays
    // as it was when the copy is installed.
    EditionSettings edition = Edition::Settings();
    edition.loBlogSite = QStringLiteral("https://objectives.example/");
    edition.loBlogName = QStringLiteral("OBJ<ECTIVES>");
    Edition::SetSettings(edition);
    Send(R"({"type":"quenta","code":"PH 1.2"})");
    EXPECT_EQ(desktop->openedURLs, QStringList{"https://objectives.example/?s=PH%201.2"});
    // The page template is reduced to its placeholder, so the notice holds little beyond its own
    // content. The angle brackets in the name then show whether it is escaped on its way into
    // HTML.
    Module_Web::ModalBoxHTML = QStringLiteral("<!--[ModalContent]-->");
    const QString notice = Module_ModalBox::NoticeMCQ();
    EXPECT_TRUE(notice.contains("<a href='https://objectives.example/' target='_blank'>OBJ&lt;ECTIVES&gt;</a> questions"))
        << notice.toStdString();
}

TEST_F(DispatcherTest, StudyNoteLinksOpenContainedCopiesOrWebAddresses)
{
    const QString folder = Module_FileManagement::DocAppResourcesSubfolder({"Study Notes", "Harlow"});
    ASSERT_FALSE(folder.isEmpty());
    // The name on disk has a real space, while the link below has %20: the last part of the link
    // is decoded before the copy is looked up.
    WriteFile(QDir(folder).filePath("heart sounds.pdf"), "%PDF");

    Send(R"({"type":"studynotelink","sntype":"Harlow","link":"https://h.example/notes/heart%20sounds.pdf"})");
    ASSERT_EQ(desktop->openedFiles.size(), 1);
    EXPECT_TRUE(desktop->openedFiles[0].endsWith("/Study Notes/Harlow/heart sounds.pdf"));

    // A copy under another type is not used; a type that is no plain name is never a folder.
    Send(R"({"type":"studynotelink","sntype":"Other","link":"https://h.example/notes/heart%20sounds.pdf"})");
    // Joined to the notes folder as a path, this type would lead back to the folder that does hold
    // the copy. The web address opening instead shows that the type was refused as a folder name.
    Send(R"({"type":"studynotelink","sntype":"../Study Notes/Harlow","link":"https://h.example/heart%20sounds.pdf"})");
    Send(R"({"type":"studynotelink","sntype":"Harlow","link":"javascript:x/heart%20sounds%2F..%2F..%2Fx"})");
    // The count is still 1, from the first link. The third link opens neither a file nor an
    // address, since its scheme is not a web one.
    EXPECT_EQ(desktop->openedFiles.size(), 1);
    EXPECT_EQ(desktop->openedURLs, (QStringList{"https://h.example/notes/heart%20sounds.pdf", "https://h.example/heart%20sounds.pdf"}));
}

TEST_F(DispatcherTest, ModelAnswersAndSupplementsOpenOutsideWhenAsked)
{
    Module_Global::SetOpenPDFsExternal(true);
    // The folder is named after the configured source for the first model answer type, so the test
    // takes the name from the settings instead of fixing it here.
    const QString source = Module_Global::App_().ModelAnswers.at("ModelAnswer1Name");
    const QString folder = Module_FileManagement::DocAppResourcesSubfolder({"Model Answers", source});
    WriteFile(QDir(folder).filePath("a1.pdf"), "%PDF");

    // Only a1.pdf exists locally, so it opens as a file, with the type matched in any case. The
    // second link falls back to its web address, and the third, a file address, opens nothing.
    Send(R"({"type":"modelanswer","matype":"MA1","link":"https://m.example/x/a1.pdf"})");
    Send(R"({"type":"modelanswer","matype":"ma1","link":"https://m.example/x/b1.pdf"})");
    Send(R"({"type":"modelanswer","matype":"ma1","link":"file:///etc/passwd"})");
    ASSERT_EQ(desktop->openedFiles.size(), 1);
    EXPECT_TRUE(desktop->openedFiles[0].endsWith("/a1.pdf"));
    EXPECT_EQ(desktop->openedURLs, QStringList{"https://m.example/x/b1.pdf"});

    desktop->openedURLs.clear();
    Send(R"({"type":"questionsupplement","saqid":"21"})");
    Send(R"({"type":"questionsupplement","saqid":"999"})");
    ASSERT_EQ(desktop->openedURLs.size(), 1);
    // The stored name "supp 21.pdf" has to be percent-encoded in the address. Only the end is
    // compared, as the site in front of it is not set by this test. Question 999 does not exist
    // and adds no address.
    EXPECT_TRUE(desktop->openedURLs[0].endsWith("/questionsupplements/supp%2021.pdf")) << desktop->openedURLs[0].toStdString();
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(DispatcherTest, SubmissionWindowsOpenModallyForTheirKindOnceTheMessageIsHandled)
{
    auto& db = *Module_Database::MainDatabase;
    // The shared tables lack the columns and tables added here, which the two submission windows
    // need when they load a question.
    for (const char* column : {"Answer", "Reason"})
        db.Execute(QStringLiteral("ALTER TABLE MultipleChoiceQuestions ADD COLUMN %1 TEXT DEFAULT ''").arg(QLatin1String(column)));
    db.Execute(QStringLiteral("CREATE TABLE Subtopics (Subtopic_ID INTEGER PRIMARY KEY, Topic_fID INTEGER)"));
    db.Execute(QStringLiteral("CREATE TABLE tblJoinSubtopicSAQ (Join_ID INTEGER PRIMARY KEY, SAQ_fID INTEGER, Subtopic_fID INTEGER)"));
    // The id is read as an integer, so "57.9" opens question 57; the check for "m57" in the
    // window's text below confirms it.
    Send(R"({"type":"useredit","uetype":"MCQ","id":"57.9"})");
    Send(R"({"type":"useredit","uetype":"saq","id":"21"})");
    Send(R"({"type":"useredit","uetype":"viva","id":"21"})");
    // Not inside the page's call: its modal loop and Done's page refill run after it.
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    // Waiting lets the deferred openings run. Only two are expected, because "viva" is not a known
    // kind, and they come in the order of their messages.
    ASSERT_TRUE(WaitFor([&] { return dialogs->modalWindows.size() == 2; }));
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"UserSubmittedMCQUpdateWindow", "UserSubmittedSAQUpdateWindow"}));
    EXPECT_TRUE(dialogs->modalWindowTexts[0].contains("m57"));
}

TEST_F(DispatcherTest, PreferencesAndGameScores)
{
    auto& prefs = Module_Preferences::Store();
    Send(R"({"type":"mcqemoji","selection":"Happy-Angry"})");
    Send(R"({"type":"cssfontsize","selection":"Larger"})");
    EXPECT_EQ(prefs.Text("MCQEmoji"), "Happy-Angry");
    EXPECT_EQ(prefs.Text("CSSFontSize"), "Larger");
    EXPECT_EQ(Module_Web::ERFontFactor(prefs.Text("CSSFontSize")), "1.4");

    // The registry of games is global and may already have been filled by an earlier test.
    if (Module_Games::Games.empty())
        Module_Games::LoadGames();
    // Starting with no scores makes the later check for a single entry meaningful.
    Module_Games::GameStats = QJsonObject();
    // Stored under the registry's name whatever case the page used.
    Send(R"({"type":"game","action":"end","game":"snake","highscore":40,"highlevel":3})");
    const QJsonObject first = Module_Games::GameStats.value("Snake").toObject();
    EXPECT_EQ(first.value("highscore").toInteger(), 40);
    // The level was sent as the number 3 but is kept as text.
    EXPECT_EQ(first.value("highlevel").toString(), "3");
    // The default of true makes this fail if the flag is missing, not only if it is set.
    EXPECT_FALSE(first.value("posted").toBool(true));
    // A UUID without braces is 32 hexadecimal digits and 4 hyphens, 36 characters.
    EXPECT_EQ(first.value("recordUUID").toString().size(), 36);
    EXPECT_TRUE(prefs.Text("Games").contains("\"highscore\":40"));

    // A lower score changes nothing; an equal one is stored afresh; other games are not kept.
    Send(R"({"type":"game","action":"end","game":"SNAKE","highscore":39,"highlevel":"9"})");
    // The whole record is compared, including its UUID, so storing the same score again would be
    // noticed as well.
    EXPECT_EQ(Module_Games::GameStats.value("Snake").toObject(), first);
    Send(R"({"type":"game","action":"end","game":"Snake","highscore":40,"highlevel":"4"})");
    // A new record gets a new UUID, which is how an equal score being stored again can be told
    // from nothing happening.
    EXPECT_NE(Module_Games::GameStats.value("Snake").toObject().value("recordUUID"), first.value("recordUUID"));
    Send(R"({"type":"game","action":"dance"})");
    // Results no game could have made are dropped with a note each, and nothing is stored.
    const QJsonObject kept = Module_Games::GameStats.value("Snake").toObject();
    int dropped = 0;
    const auto previous = Module_ErrorHandling::SetDebugWatcher([&dropped](const QString& note) {
        dropped += note.contains(QStringLiteral("dropped a page message"));
    });
    // The reasons differ: a game not in the registry, a negative score, one that is too large, one
    // that is not a number, and a fraction. The plain integer conversion would turn 41.5 into 41,
    // which beats the stored 40, so scores need a stricter check than other numbers.
    for (const char* message : {R"({"type":"game","action":"end","game":"Tetris","highscore":99,"highlevel":"1"})",
                                R"({"type":"game","action":"end","game":"Snake","highscore":-1,"highlevel":"1"})",
                                R"({"type":"game","action":"end","game":"Snake","highscore":1e18,"highlevel":"1"})",
                                R"({"type":"game","action":"end","game":"Snake","highscore":"lots","highlevel":"1"})",
                                R"({"type":"game","action":"end","game":"Snake","highscore":41.5,"highlevel":"1"})"}) {
        SCOPED_TRACE(message);
        EXPECT_NO_THROW(Send(QString::fromUtf8(message)));
    }
    Module_ErrorHandling::SetDebugWatcher(previous);
    EXPECT_EQ(dropped, 5);
    EXPECT_EQ(Module_Games::GameStats.size(), 1);
    EXPECT_EQ(Module_Games::GameStats.value("Snake").toObject(), kept);
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

} // namespace
} // namespace BridgeTest
