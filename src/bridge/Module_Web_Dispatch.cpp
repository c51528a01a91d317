// The page-message dispatcher and its handlers: progress and answers, links and windows,
// preferences, diagnostics and games.

#include "bridge/Module_Web_Bridge.h"

#include "app/EditionSettings.h"
#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/PageInterfaces.h"
#include "bridge/win_PopupViewer.h"
#include "html/Module_Web.h"
#include "navigation/ListLayoutInterface.h"
#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "practice/Module_Test.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <map>

namespace Module_Web {

namespace {

// SQLite's default limit on bound values is far above this; chunks keep statements small.
constexpr int MaxKeysPerStatement = 500;
// How much of a page message a note keeps: enough to tell it, however long the message.
constexpr qsizetype NotedMessageLength = 300;

// Compares without regard to case, so a page may send "Checkbox" or "checkbox". The expected text
// is read as Latin-1.
bool Is(const QString& text, const char* expected)
{
    return text.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// Fetched anew on each call and not kept, so a handler works on the connection that MainDatabase
// holds at that moment.
Sqlite::Connection& Main()
{
    return *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
}

// Called between the update and the Commit of a SyncedWrite, so that the change and its
// synchronisation entry belong to the same write. The SQL text only accompanies the result to
// LogOrNote; it is not run here.
void LogChange(const QString& sql, const QString& table, const QString& column, const QVariant& value,
               const QString& keyColumn, const QVariant& key)
{
    Module_Synchronisation::LogOrNote(Module_Synchronisation::LogSyncChange(QStringLiteral("update"), table, column, value, keyColumn, key),
                                      sql);
}

// ---- Record ids ----

struct RecordId {
    QString kind;       // as the allow-list spells it
    QString table;      // "ud." + table
    QString keyColumn;
    qint64 key = 0;
};

// Splits an id of the form kind-key, where anything after a second dash is ignored: "mcq-15-b"
// gives kind MCQ, table ud.UserDataMCQ, column MCQ_ID and key 15. A negative key cannot be written
// this way: "LO--5" leaves an empty key text and is refused.
RecordId ParseRecordId(const QString& id)
{
    const qsizetype dash = id.indexOf(QLatin1Char('-'));
    if (dash < 0)
        throw JSONError(QStringLiteral("The page sent the record id \"%1\", which names no kind.").arg(id.left(80)));
    RecordId record;
    // The kind must be on the allow-list because table and column names are joined into the SQL
    // text, where they cannot be bound as values.
    if (!RecordKindTable(id.left(dash), record.table, record.keyColumn, record.kind))
        throw KeyNotFoundError(QStringLiteral("The page sent a record of the unknown kind \"%1\".").arg(id.left(dash).left(80)));
    const QString keyText = id.mid(dash + 1).section(QLatin1Char('-'), 0, 0);
    bool ok = false;
    record.key = keyText.toLongLong(&ok);
    if (!ok)
        throw JSONError(QStringLiteral("The page sent the record id \"%1\", whose key is not a whole number.").arg(id.left(80)));
    return record;
}

int TickValue(const QJsonObject& message)
{
    // Just "t" in either case is a tick and other values give 0. A JSON true counts as 0 too,
    // since MessageText turns it into "True".
    return Is(MessageText(message, QStringLiteral("completed")), "t") ? 1 : 0;
}

// The list page that lies behind an ancillary page and shows the same records. Null when no
// ancillary page is selected or when the primary layout is not a list, and then there is nothing
// to keep in step.
ListLayoutInterface* MirrorPage()
{
    if (!Module_Navigation::IsAnAncillaryPage(Module_Navigation::SelectedPage))
        return nullptr;
    return dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
}

// Does nothing when there is no list page or it has no viewer, so handlers can call it after a
// write without asking first.
void RunInListPage(const QString& script)
{
    if (ListLayoutInterface* page = MirrorPage())
        if (AutoFocusHTMLViewer* viewer = page->ListLayoutHTMLViewer())
            viewer->ExecuteJavaScript(script);
}

TestPageInterface* TestPage()
{
    // The cast gives null when the primary layout is gone or is no test page; callers must test
    // for that.
    return dynamic_cast<TestPageInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
}

// The viewer whose page sent the message being dispatched; null when unknown.
const AutoFocusHTMLViewer* gSender = nullptr;

// ---- Progress and answers ----

// A write the disk had no room for: the sending page takes back what it showed for it (the
// page calls the function only where it has it), and the user is told in plain words.
bool UndoneForAFullDisk(const DatabaseError& error, const QString& undo, const QString& what)
{
    // False tells the caller that the error was not dealt with, and the caller then rethrows it to
    // the dispatcher.
    if (!IsDiskFull(error))
        return false;
    // The dispatcher hands the sender round as const, but running a script needs a mutable viewer.
    // With an unknown sender nothing is undone on the page, yet the user is still told.
    if (gSender)
        const_cast<AutoFocusHTMLViewer*>(gSender)->ExecuteJavaScript(undo);
    Module_ErrorHandling::TellDiskFull(what);
    return true;
}

QString CheckboxUndo(const QString& id, int tick)
{
    // The undo sets the opposite of what was asked: for "LO-12" and tick 1 the page runs
    // toggleCheckbox with "LO-12" and false. The typeof test keeps a page without that function
    // from raising a script error.
    return QStringLiteral("if (typeof toggleCheckbox === 'function') toggleCheckbox(") + ScriptLiteral(id) + QStringLiteral(", ") +
           (tick == 1 ? QStringLiteral("false") : QStringLiteral("true")) + QStringLiteral(");");
}

// Stores one tick, repeats it on the list page behind, and then brings a running concept test up
// to date. The message is read in full before the first write, so a bad one changes nothing.
void Checkbox(const QJsonObject& message)
{
    const QString id = MessageText(message, QStringLiteral("id"));
    const RecordId record = ParseRecordId(id);
    const int tick = TickValue(message);

    const QString sql = QStringLiteral("UPDATE ") + record.table + QStringLiteral(" SET Completed = ? WHERE ") +
                        record.keyColumn + QStringLiteral(" = ?");
    try {
        // Commit stands last, after both the update and its log entry, so an exception from either
        // one leaves the block before anything is committed.
        Module_Synchronisation::SyncedWrite write;
        Main().Execute(sql, {tick, record.key});
        LogChange(sql, record.table, QStringLiteral("Completed"), tick, record.keyColumn, record.key);
        write.Commit();
    } catch (const DatabaseError& error) {
        // The id is rebuilt from the parsed record, so the script gets the allow-list spelling and
        // no trailing parts: "lo-12-x" becomes "LO-12".
        if (UndoneForAFullDisk(error, CheckboxUndo(record.kind + QLatin1Char('-') + QString::number(record.key), tick), tick == 1 ? QStringLiteral("your tick") : QStringLiteral("the tick you took away")))
            return;
        throw;
    }

    // Runs after the commit, so the list page does not show a tick that failed to be stored.
    RunInListPage(QStringLiteral("toggleCheckbox(") + ScriptLiteral(record.kind + QLatin1Char('-') + QString::number(record.key)) +
                  QStringLiteral(", ") + (tick == 1 ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(");"));

    // A concept tick counts for a running concept test, and only there.
    if (Module_Test::mTestType != Module_Test::TestEnum::Concept || Module_Test::mTestID == 0 ||
        record.kind != QLatin1String("Concept"))
        return;
    // Counts after the tick is stored, so the score includes it. IFNULL makes a concept without a
    // value count as 0. Because of GROUP BY, a test without matching records yields no row instead
    // of a row of zeros, and the label then stays as it is.
    const QString count = QStringLiteral(
        "SELECT COUNT(QuestionID) AS Total, SUM(IFNULL(c.Completed, 0)) AS Completed FROM ud.UserDataTestRecords AS tr "
        "INNER JOIN ud.UserDataConcept AS c ON c.Concept_ID = tr.QuestionID WHERE Test_fID = ? GROUP BY Test_fID");
    std::unique_ptr<Sqlite::RecordSet> rows;
    try {
        rows = Main().Select(count, {Module_Test::mTestID});
    } catch (const DatabaseError& error) {
        // The tick itself is already committed, so a failed count is only logged. The rows stay
        // null, the label is left alone and the test record below is still written.
        Module_ErrorHandling::LogReport(error);
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Web.ParseHTMLViewerOutput Failed: ") + count);
    }
    if (rows && !rows->EndOfFile()) {
        if (TestPageInterface* test = TestPage())
            test->TestScoreLabel()->setText(rows->Text(QStringLiteral("Completed")) + QStringLiteral(" out of ") +
                                            rows->Text(QStringLiteral("Total")) +
                                            QStringLiteral(" questions marked as correct"));
    }
    // The test record keeps the text the page sent, such as "t", whereas the concept's own row
    // holds 1 or 0.
    Main().Execute(QStringLiteral("UPDATE ud.UserDataTestRecords SET SelectedAnswer = ? WHERE Test_fID = ? AND QuestionID = ?"),
                   {MessageText(message, QStringLiteral("completed")), Module_Test::mTestID, record.key});
}

// Sets one tick value on a list of records that may mix kinds. Every id is parsed before the
// database is touched, so one malformed id refuses the whole group.
void CheckboxGroup(const QJsonObject& message)
{
    const QJsonValue idsValue = message.value(QStringLiteral("ids"));
    if (idsValue.isUndefined())
        throw KeyNotFoundError(QStringLiteral("The page message has no \"ids\"."));
    if (!idsValue.isArray())
        throw JSONError(QStringLiteral("The page message's \"ids\" is not a list."));
    const QJsonArray ids = idsValue.toArray();
    std::vector<RecordId> records;
    records.reserve(ids.size());
    for (const QJsonValue& element : ids) {
        if (!element.isString() && !element.isDouble())
            throw JSONError(QStringLiteral("The page message's \"ids\" holds a value that is no record id."));
        // A number passes the type check but its text names no known kind, so ParseRecordId
        // refuses it with a message that quotes the value.
        records.push_back(ParseRecordId(element.isString() ? element.toString() : QString::number(element.toDouble(), 'g', 17)));
    }
    // Read before the empty-list test, so a message without "completed" is refused even when it
    // lists no records.
    const int tick = TickValue(message);
    if (records.empty())
        return;

    // Each kind's keys go to that kind's own table.
    std::map<QString, std::vector<qint64>> keysByTable;
    for (const RecordId& record : records)
        keysByTable[record.table].push_back(record.key);
    std::map<QString, QString> statements;
    try {
        Module_Synchronisation::SyncedWrite transaction;
        for (const auto& [table, keys] : keysByTable) {
            // The search cannot fail: the tables in the map were taken from these same records.
            // Records of one table share their key column, so the first match will do.
            const QString keyColumn = std::find_if(records.begin(), records.end(), [&](const RecordId& r) {
                                          return r.table == table;
                                      })->keyColumn;
            // With 1200 keys for one table this runs three statements, of 500, 500 and 200 keys.
            for (size_t start = 0; start < keys.size(); start += MaxKeysPerStatement) {
                const size_t end = std::min(keys.size(), start + MaxKeysPerStatement);
                // The tick comes first because its mark stands in the SET clause, ahead of the
                // marks for the keys.
                QVariantList values{tick};
                QStringList marks;
                for (size_t i = start; i < end; ++i) {
                    values << keys[i];
                    marks << QStringLiteral("?");
                }
                const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Completed = ? WHERE ") + keyColumn +
                                    QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
                Main().Execute(sql, values);
                // Each chunk overwrites the entry, so the log step below gets the text of the
                // table's last statement: with 1200 keys, the one with 200 marks.
                statements[table] = sql;
            }
        }
        // The update goes by chunk but the log by record, since a synchronisation entry names a
        // single key.
        for (const RecordId& record : records)
            LogChange(statements[record.table], record.table, QStringLiteral("Completed"), tick, record.keyColumn, record.key);
        // One commit covers all tables and chunks, so a failure in the last chunk also keeps the
        // earlier ones from being committed.
        transaction.Commit();
    } catch (const DatabaseError& error) {
        // One script undoes the whole group, because no part of it was committed.
        QString undo;
        for (const RecordId& record : records)
            undo += CheckboxUndo(record.kind + QLatin1Char('-') + QString::number(record.key), tick);
        if (UndoneForAFullDisk(error, undo, tick == 1 ? QStringLiteral("your ticks") : QStringLiteral("the ticks you took away")))
            return;
        throw;
    }
}

// The letters of the question's options ("ABCD" for one without a fifth); empty for no question.
QString OptionLetters(qint64 mcqId)
{
    auto options = Main().Select(QStringLiteral("SELECT A_Option, B_Option, C_Option, D_Option, E_Option"
                                                " FROM MultipleChoiceQuestions WHERE MCQ_ID = ?"),
                                 {mcqId});
    QString letters;
    // Columns 0 to 4 stand for A to E, and a null or empty one adds no letter: a question with
    // texts in the first three gives "ABC". An unknown question gives an empty text, so no answer
    // to it is accepted.
    if (!options->EndOfFile())
        for (int option = 0; option < 5; ++option)
            if (!options->Field(option).toString().isEmpty())
                letters += QChar(u'A' + option);
    return letters;
}

// Stores an answer, repeats it on the list page and adds it to a running MCQ test. The answer must
// be exactly one character before it is looked up in the letters, since contains would also accept
// an empty text or a run such as "AB". The lookup minds case, so "a" is refused.
void RadioButton(const QJsonObject& message)
{
    const QString answer = MessageText(message, QStringLiteral("selectedanswer"));
    const QString mcqIdText = MessageText(message, QStringLiteral("mcqid"));
    bool ok = false;
    // Blanks around the key are allowed here, but the scripts below send back the text just as the
    // page wrote it, so that the page can match it to its own question.
    const qint64 mcqId = mcqIdText.trimmed().toLongLong(&ok);
    if (!ok)
        throw JSONError(QStringLiteral("The page sent the MCQ key \"%1\", which is not a whole number.").arg(mcqIdText.left(80)));
    // An answer is one of the question's options: anything else would be stored and synchronised.
    if (answer.size() != 1 || !OptionLetters(mcqId).contains(answer))
        throw JSONError(QStringLiteral("The page sent the answer \"%1\", which is no option of MCQ %2.").arg(answer.left(80)).arg(mcqId));

    const QString sql = QStringLiteral("UPDATE ud.UserDataMCQ SET SelectedAnswer = ? WHERE MCQ_ID = ?");
    try {
        Module_Synchronisation::SyncedWrite write;
        Main().Execute(sql, {answer, mcqId});
        LogChange(sql, QStringLiteral("ud.UserDataMCQ"), QStringLiteral("SelectedAnswer"), answer, QStringLiteral("MCQ_ID"), mcqId);
        write.Commit();
    } catch (const DatabaseError& error) {
        // The page goes back to the answer the user data still holds.
        QString stored;
        // A read that fails as well leaves the stored answer empty. Its error is swallowed so that
        // the first one, from the write, decides what happens next.
        try {
            const auto rows = Main().Select(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {mcqId});
            if (!rows->EndOfFile())
                stored = rows->Text(QStringLiteral("SelectedAnswer"));
        } catch (const DatabaseError&) {
        }
        if (UndoneForAFullDisk(error, QStringLiteral("if (typeof toggleRadioButton === 'function') toggleRadioButton(") +
                                          ScriptLiteral(mcqIdText) + QStringLiteral(", ") + ScriptLiteral(stored) + QStringLiteral(");"),
                               QStringLiteral("your answer")))
            return;
        throw;
    }

    // Sent once the answer is committed; the sending page already shows it, while the list page
    // behind does not.
    RunInListPage(QStringLiteral("toggleRadioButton(") + ScriptLiteral(mcqIdText) + QStringLiteral(", ") + ScriptLiteral(answer) +
                  QStringLiteral(");"));

    // An answer belongs in the running test only when that test asks MCQs.
    if (Module_Test::mTestID != 0 && Module_Test::mTestType == Module_Test::TestEnum::MCQ)
        Main().Execute(QStringLiteral("UPDATE ud.UserDataTestRecords SET SelectedAnswer = ? WHERE Test_fID = ? AND QuestionID = ?"),
                       {answer, Module_Test::mTestID, mcqId});
}

// The test page, while a test of the kind runs on it and the message came from its own page.
TestPageInterface* RunningTestPage(Module_Test::TestEnum kind)
{
    TestPageInterface* test = TestPage();
    // All of these must hold: a test page is shown, the sender is known and is that page's own
    // viewer, a test is under way, and it is of the kind asked for. An unknown sender therefore
    // never ends a test.
    if (!test || !gSender || test->TestHTMLViewer() != gSender || Module_Test::mTestID == 0 || Module_Test::mTestType != kind)
        return nullptr;
    return test;
}

void MCQTest(const QJsonObject& message)
{
    // A late end (the test was left) or one from another page has nothing to end.
    TestPageInterface* test = RunningTestPage(Module_Test::TestEnum::MCQ);
    if (!test)
        return;
    // All three counts are read before the test is ended, so a message that lacks one leaves the
    // test running.
    const qint64 correct = MessageInteger(message, QStringLiteral("correctcount"));
    const qint64 answered = MessageInteger(message, QStringLiteral("answeredcount"));
    const qint64 total = MessageInteger(message, QStringLiteral("totalcount"));
    test->TestEndMCQ(correct, answered, total);
}

void ConceptTest(const QJsonObject& message)
{
    // Differs from the MCQ end in that no answered count is read, so the page need not send one.
    TestPageInterface* test = RunningTestPage(Module_Test::TestEnum::Concept);
    if (!test)
        return;
    const qint64 correct = MessageInteger(message, QStringLiteral("correctcount"));
    const qint64 total = MessageInteger(message, QStringLiteral("totalcount"));
    test->TestEndConcept(correct, total);
}

// ---- Links and windows ----

void Quenta(const QJsonObject& message)
{
    QString code = Module_Global::deHTMLify(MessageText(message, QStringLiteral("code")), false);
    // A closing bracket takes the two characters before it along, which fits a one-character
    // suffix: "ABC[1]" becomes "ABC".
    if (code.endsWith(QLatin1Char(']')))
        code.chop(3);
    OpenExternalAddress(Edition::LOBlogSearch(URLify(code)));
}

void RelatedConcept(const QJsonObject& message)
{
    // The id travels on as text; a page that sends the number 42 gives "42".
    const QString loId = MessageText(message, QStringLiteral("loid"));
    RequireObject(PageNavigation::MainWindow(), "App.MainWindow")->OpenRelatedConcepts(loId);
}

void QuestionSupplement(const QJsonObject& message)
{
    const qint64 saqId = Module_Global::LeadingInteger(MessageText(message, QStringLiteral("saqid")));
    std::unique_ptr<Sqlite::RecordSet> rows;
    try {
        rows = Main().Select(QStringLiteral("SELECT QuestionSupplement FROM ShortAnswerQuestions WHERE SAQ_ID = ?"), {saqId});
    } catch (const DatabaseError& error) {
        // The failure is reported here and ends the handler, so no attempt is made to open a
        // supplement.
        Module_ErrorHandling::LogReport(error);
        return;
    }
    if (rows->EndOfFile())
        return;
    // Shares the opener of ModelAnswer, but with the fixed kind "QS" and a name from the database,
    // not from the page.
    OpenSAQModelAnswer(QStringLiteral("QS"), rows->Text(QStringLiteral("QuestionSupplement")));
}

void ModelAnswer(const QJsonObject& message)
{
    const QString kind = MessageText(message, QStringLiteral("matype"));
    const QString link = Module_Global::deHTMLify(MessageText(message, QStringLiteral("link")), false);
    OpenSAQModelAnswer(kind, link);
}

void StudyNoteLink(const QJsonObject& message)
{
    const QString linkType = MessageText(message, QStringLiteral("sntype"));
    const QString link = Module_Global::deHTMLify(MessageText(message, QStringLiteral("link")), false);
    OpenStudyNoteLink(linkType, link);
}

void ShowURL(const QJsonObject& message)
{
    // Decoded as a whole before the split, because an HTML entity such as &amp; ends in a
    // semicolon and would otherwise cut an address in two. Empty parts, as after a trailing
    // semicolon, are refused by OpenExternalAddress.
    const QString data = Module_Global::deHTMLify(MessageText(message, QStringLiteral("data")), false);
    // Blanks around the separators are no part of an address.
    for (const QString& address : data.split(QLatin1Char(';')))
        OpenExternalAddress(address.trimmed());
}

void GoToSection(const QJsonObject& message)
{
    const qint64 conceptId = MessageInteger(message, QStringLiteral("id"));
    // The message is dropped silently when the primary layout is not a study-notes page, for there
    // is no section to go to.
    if (auto* notes = dynamic_cast<StudyNotesInterface*>(Module_Navigation::mSelectedPrimaryLayout.data()))
        notes->GoToSection(conceptId);
}

void LinkNewWindow(const QJsonObject& message)
{
    // Read before the window is made, so a message with a bad id creates no window.
    const qint64 conceptId = MessageInteger(message, QStringLiteral("id"));
    (new win_PopupViewer())->PopulateConcept(conceptId);
}

void SAQKeyword(const QJsonObject& message)
{
    const QString keyword = MessageText(message, QStringLiteral("keyword"));
    (new win_PopupViewer())->PopulateSAQKeyword(keyword);
}

// ---- Preferences, diagnostics and games ----

// A choice of the appearance page, checked against what that page offers before it is stored.
QString AppearanceChoice(const QJsonObject& message, QString (*choiceOf)(const QString&))
{
    const QString selection = MessageText(message, QStringLiteral("selection"));
    // The lookup answers with an empty text for anything not offered. What is stored is the text
    // it returns, not the one the page sent.
    const QString choice = choiceOf(selection);
    if (choice.isEmpty())
        throw JSONError(QStringLiteral("The page sent the setting \"%1\", which is none of the choices offered.")
                            .arg(selection.left(80)));
    return choice;
}

void MCQEmoji(const QJsonObject& message)
{
    // The choice is worked out before Set is entered, so a refused one throws and leaves the
    // stored preference as it was.
    Module_Preferences::Store().Set(QStringLiteral("MCQEmoji"), AppearanceChoice(message, &MCQEmojiChoice));
}

void CSSFontSize(const QJsonObject& message)
{
    SetCSSFontSize(AppearanceChoice(message, &CSSFontSizeChoice));
}

void DebugLog(const QJsonObject& message)
{
    // Accepts "string" and "json"; with another format nothing is logged and no error is raised.
    const QString format = MessageText(message, QStringLiteral("dataformat"));
    if (Is(format, "string")) {
        Module_ErrorHandling::LogDebugError(MessageText(message, QStringLiteral("data")));
    } else if (Is(format, "json")) {
        const QJsonValue data = message.value(QStringLiteral("data"));
        if (data.isUndefined())
            throw KeyNotFoundError(QStringLiteral("The page message has no \"data\"."));
        // QJsonDocument holds an array or an object. Data of another kind, such as a number, turns
        // into an empty object and is logged as {}.
        const QJsonDocument document = data.isArray() ? QJsonDocument(data.toArray()) : QJsonDocument(data.toObject());
        Module_ErrorHandling::LogDebugError(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    }
}

struct MessageType {
    // Just the pointer is kept, so the text must live as long as the table; a string literal does.
    const char* name;
    MessageHandler handler;
};

// In the order the types are tested.
constexpr MessageType MessageTypes[] = {
    {"checkbox", Checkbox},
    {"checkbox-group", CheckboxGroup},
    {"radiobutton", RadioButton},
    {"mcqtest", MCQTest},
    {"concepttest", ConceptTest},
    {"quenta", Quenta},
    {"relatedconcept", RelatedConcept},
    {"questionsupplement", QuestionSupplement},
    {"modelanswer", ModelAnswer},
    {"studynotelink", StudyNoteLink},
    {"showurl", ShowURL},
    {"mcqemoji", MCQEmoji},
    {"cssfontsize", CSSFontSize},
    {"SN_linkgotosection", GoToSection},
    {"debuglog", DebugLog},
    {"SN_linknewwindow", LinkNewWindow},
    {"LL_saqkeyword", SAQKeyword},
};

// The types registered from above, in the order of their registration (event-loop thread).
std::vector<MessageType>& RegisteredTypes()
{
    // Built on the first call, so registering does not depend on the order in which global objects
    // are initialised.
    static std::vector<MessageType> types;
    return types;
}

QString NumberText(double number)
{
    // Below 9.0e15, which lies under 2 to the power 53, a double holds whole numbers exactly, so
    // 12.0 becomes "12" without loss. Other values keep 17 significant digits: 0.5 stays "0.5" and
    // 1e20 becomes "1e+20". The finite test comes first because infinity has no whole-number form.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 17);
}

} // namespace

// ---- Message values ----

QString MessageText(const QJsonObject& message, const QString& key)
{
    const QJsonValue value = message.value(key);
    switch (value.type()) {
    case QJsonValue::Undefined:
        throw KeyNotFoundError(QStringLiteral("The page message has no \"%1\".").arg(key));
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return NumberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Null is a present but empty value, unlike a missing key, which throws. Lists and objects
    // fall to the default and are refused.
    case QJsonValue::Null:
        return {};
    default:
        throw JSONError(QStringLiteral("The page message's \"%1\" is not a text.").arg(key));
    }
}

qint64 MessageInteger(const QJsonObject& message, const QString& key)
{
    const QJsonValue value = message.value(key);
    double number = 0;
    switch (value.type()) {
    case QJsonValue::Undefined:
        throw KeyNotFoundError(QStringLiteral("The page message has no \"%1\".").arg(key));
    case QJsonValue::Double:
        number = value.toDouble();
        break;
    case QJsonValue::String: {
        bool ok = false;
        // Whole-number text is converted directly and returned at once, because a detour through
        // double would round large keys: "9007199254740993" would lose its last digit.
        const qint64 whole = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return whole;
        number = Module_Global::LeadingNumber(value.toString());
        break;
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Null:
        return 0;
    default:
        throw JSONError(QStringLiteral("The page message's \"%1\" is not a number.").arg(key));
    }
    // The limit lies just under 2 to the power 63, about 9.22e18, beyond which the cast below is
    // undefined. Within it the cast drops the fraction: 3.7 gives 3 and -3.7 gives -3.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        throw JSONError(QStringLiteral("The page message's \"%1\" is out of range.").arg(key));
    return static_cast<qint64>(number);
}

bool RecordKindTable(const QString& kind, QString& table, QString& keyColumn, QString& canonicalKind)
{
    static const char* const kinds[] = {"LO", "SAQ", "MCQ", "Concept"};
    for (const char* known : kinds) {
        // The names are built from the spelling in the list, never from the page's text: "mcq"
        // gives MCQ, ud.UserDataMCQ and MCQ_ID. For an unknown kind the three results are left
        // untouched.
        if (Is(kind, known)) {
            canonicalKind = QLatin1String(known);
            table = QStringLiteral("ud.UserData") + canonicalKind;
            keyColumn = canonicalKind + QStringLiteral("_ID");
            return true;
        }
    }
    return false;
}

// ---- The dispatcher ----

void RegisterPageMessage(const char* type, MessageHandler handler)
{
    // Replaces a handler only among the registered types. The built-in table is searched first
    // when a message arrives, so a handler registered under a built-in name would not be reached.
    std::vector<MessageType>& types = RegisteredTypes();
    for (MessageType& known : types)
        if (Is(QLatin1String(type), known.name)) {
            known.handler = handler;
            return;
        }
    // The pointer is stored without a copy of the text, so pass a string literal or something that
    // lives as long as the program.
    types.push_back({type, handler});
}

void ParseHTMLViewerOutput(const QString& message, const AutoFocusHTMLViewer* sender)
{
    // Restored on the way out: a handler's modal window may dispatch a message of its own.
    struct SenderScope {
        // Takes the old value as the scope object is created, which is why that object must come
        // before the assignment below. The destructor also runs when a handler throws, so no stale
        // sender is left behind.
        const AutoFocusHTMLViewer* previous = gSender;
        ~SenderScope() { gSender = previous; }
    } scope;
    gSender = sender;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &parseError);
    // Text that is not JSON, the empty text included, is noted with its first 300 characters and
    // goes no further.
    if (parseError.error != QJsonParseError::NoError) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Error with Module_Web.ParseHTMLViewerOutput: ") + message.left(NotedMessageLength));
        return;
    }
    // A message that fails its checks is the page's fault, not the user's: it is dropped with
    // one note and no prompt. Only a failure of the program itself reaches the bug reporter.
    const auto drop = [&message](const TarnwickError& error) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Web.ParseHTMLViewerOutput dropped a page message: ")
                                                + error.Message() + QStringLiteral("\n") + message.left(NotedMessageLength),
                                            true, &error);
    };
    // Database, missing-key and JSON errors end here; an error of another type leaves through the
    // caller.
    try {
        if (!document.isObject())
            throw JSONError(QStringLiteral("The page message is not a JSON object."));
        const QJsonObject object = document.object();
        const QString type = MessageText(object, QStringLiteral("type"));
        // The type is compared without regard to case and the first match ends the search. A type
        // found in neither table falls out of both loops and is ignored.
        for (const MessageType& candidate : MessageTypes) {
            if (Is(type, candidate.name)) {
                candidate.handler(object);
                return;
            }
        }
        // A copy: a handler's modal window may register or dispatch meanwhile.
        const std::vector<MessageType> registered = RegisteredTypes();
        for (const MessageType& candidate : registered) {
            if (Is(type, candidate.name)) {
                candidate.handler(object);
                return;
            }
        }
    } catch (const DatabaseError& error) {
        // Reached by errors the handlers do not settle themselves, such as a failed tick whose
        // cause was not a full disk.
        Module_ErrorHandling::LogReport(error);
    } catch (const KeyNotFoundError& error) {
        drop(error);
    } catch (const JSONError& error) {
        drop(error);
    }
}

} // namespace Module_Web
