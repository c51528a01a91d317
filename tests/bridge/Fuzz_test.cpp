// The dispatcher against generated messages: random text, broken JSON, wrong value kinds,
// huge values, unknown kinds and ids. Nothing may crash, nothing may change outside the tick
// and answer columns of the user data, and a message that fails its checks is dropped with a
// note: nothing is thrown and the user sees no prompt.

#include "BridgeTestSupport.h"

#include "app/Module_ErrorHandling.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <random>

namespace BridgeTest {
namespace {

// Answers every prompt at once with Cancel and counts them.
class CountingDialogs final : public Dialogs {
public:
    void MessageBox(const QString&) override { ++messageBoxes; }
    DialogButton MessageDialog(const MessageDialogSpec& spec) override
    {
        if (++prompts == 1)
            firstPrompt = spec.message + QStringLiteral(" / ") + spec.explanation;
        return DialogButton::Cancel;
    }
    QString OpenFile(const QString&, const QStringList&, const QString&) override { return {}; }
    QString SaveFile(const QString&, const QString&, const QStringList&) override { return {}; }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    int ExecModal(QDialog&) override { return 0; }
    int prompts = 0;
    int messageBoxes = 0;
    QString firstPrompt;
};

// Everything the dispatcher must leave alone, as one digest, and the tick columns' range.
QByteArray Snapshot()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const char* queries[] = {
        "SELECT * FROM Topics", "SELECT * FROM ConceptGroups", "SELECT * FROM Concepts",
        "SELECT * FROM ShortAnswerQuestions", "SELECT * FROM MultipleChoiceQuestions", "SELECT * FROM SAQKeywords",
        "SELECT LO_ID FROM ud.UserDataLO ORDER BY 1", "SELECT SAQ_ID FROM ud.UserDataSAQ ORDER BY 1",
        "SELECT MCQ_ID FROM ud.UserDataMCQ ORDER BY 1", "SELECT Concept_ID FROM ud.UserDataConcept ORDER BY 1",
        "SELECT * FROM ud.UserDataMyTests", "SELECT * FROM ud.UserDataTestRecords",
        "SELECT type, name, sql FROM sqlite_master ORDER BY name", "SELECT type, name, sql FROM ud.sqlite_master ORDER BY name",
    };
    for (const char* query : queries) {
        auto rows = Module_Database::MainDatabase->Select(QLatin1String(query));
        for (const QVariantList& row : rows->Rows())
            for (const QVariant& value : row)
                hash.addData(value.toString().toUtf8() + '\x1f');
        hash.addData("\x1e");
    }
    return hash.result();
}

class Generator {
public:
    explicit Generator(quint64 seed) : mRandom(seed) {}

    QString Message()
    {
        switch (Pick(10)) {
        case 0: return RandomText(Pick(60));
        case 1: {
            // A real message cut short.
            const QString text = QString::fromUtf8(QJsonDocument(Object()).toJson(QJsonDocument::Compact));
            return text.left(Pick(int(text.size()) + 1));
        }
        case 2: return QString::fromUtf8(QJsonDocument(QJsonArray{Value(), Value()}).toJson(QJsonDocument::Compact));
        case 3:
        case 4: return QString::fromUtf8(QJsonDocument(WellFormed()).toJson(QJsonDocument::Compact));
        default: return QString::fromUtf8(QJsonDocument(Object()).toJson(QJsonDocument::Compact));
        }
    }

private:
    int Pick(int n) { return n <= 0 ? 0 : int(mRandom() % quint64(n)); }

    QString RandomText(int length)
    {
        static const QString alphabet = QStringLiteral("{}[]\":,-. abcLOSAQMCQConcept0123456789\\'\n\té€\u2028;%&<>");
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet.at(Pick(int(alphabet.size())));
        return text;
    }

    QString Id()
    {
        static const char* const kinds[] = {"LO", "SAQ", "MCQ", "Concept", "lo", "CONCEPT", "Globals", "UserDataLO",
                                            "", "LO;", "ud.UserDataLO", "sqlite_master", "Event1"};
        switch (Pick(8)) {
        case 0: return RandomText(Pick(12));
        case 1: return QLatin1String(kinds[Pick(13)]);   // no "-" at all
        case 2: return QLatin1String(kinds[Pick(13)]) + QStringLiteral("-") + RandomText(Pick(5));
        case 3: return QLatin1String(kinds[Pick(13)]) + QStringLiteral("-99999999999999999999");
        default: {
            static const qint64 keys[] = {3, 5, 9, 11, 12, 13, 21, 22, 41, 42, 43, 57, 0, -1, 1000000, 9223372036854775807LL};
            return QLatin1String(kinds[Pick(5)]) + QStringLiteral("-") + QString::number(keys[Pick(16)]);
        }
        }
    }

    QJsonValue Value()
    {
        switch (Pick(12)) {
        case 0: return QJsonValue();
        case 1: return Pick(2) == 0;
        case 2: return double(qint64(mRandom()));
        case 3: return Pick(2) ? 1e308 : -1e308;
        case 4: return double(Pick(100)) + 0.5;
        case 5: return QJsonArray{Id(), Id()};
        case 6: return QJsonObject{{QStringLiteral("a"), Id()}};
        case 7: return QString(Pick(50) == 0 ? 100000 : 300, QLatin1Char('x'));
        case 8: return Pick(2) ? QStringLiteral("t") : QStringLiteral("T");
        default: return Id();
        }
    }

    // A tick, group or answer whose keys are all there, with ids of the right form.
    QJsonObject WellFormed()
    {
        static const char* const kinds[] = {"LO", "SAQ", "MCQ", "Concept", "concept"};
        static const qint64 keys[] = {3, 5, 9, 11, 12, 13, 21, 22, 41, 42, 43, 57, 0, 1000000};
        auto id = [&] { return QLatin1String(kinds[Pick(5)]) + QStringLiteral("-") + QString::number(keys[Pick(14)]); };
        const QJsonValue completed = Pick(2) ? QStringLiteral("t") : QStringLiteral("f");
        switch (Pick(3)) {
        case 0: return {{"type", "checkbox"}, {"id", id()}, {"completed", completed}};
        case 1: return {{"type", "checkbox-group"}, {"ids", QJsonArray{id(), id(), id()}}, {"completed", completed}};
        default: {
            static const char* const answers[] = {"A", "B", "C", "D", "E", "a", "F", "AB", ""};
            const QJsonValue answer = Pick(3) ? QJsonValue(QLatin1String(answers[Pick(9)])) : QJsonValue(Id());
            return {{"type", "radiobutton"}, {"selectedanswer", answer}, {"mcqid", QString::number(keys[Pick(14)])}};
        }
        }
    }

    QJsonObject Object()
    {
        // The window-opening types are left to the engine tests: each would build a window.
        static const char* const types[] = {"checkbox", "checkbox-group", "radiobutton", "mcqtest", "concepttest",
                                            "quenta", "relatedconcept", "questionsupplement", "modelanswer",
                                            "studynotelink", "game", "showurl", "mcqemoji", "cssfontsize",
                                            "SN_linkgotosection", "debuglog", "CHECKBOX", "Checkbox-Group",
                                            "unknown", "checkbox ", ""};
        static const char* const keys[] = {"id", "ids", "completed", "selectedanswer", "mcqid", "correctcount",
                                           "answeredcount", "totalcount", "code", "loid", "saqid", "matype", "link",
                                           "sntype", "action", "game", "highscore", "highlevel", "data", "selection",
                                           "dataformat"};
        QJsonObject object;
        if (Pick(20) != 0)
            object.insert(QStringLiteral("type"), Pick(30) == 0 ? Value() : QJsonValue(QLatin1String(types[Pick(21)])));
        const QString type = object.value(QStringLiteral("type")).toString();
        // Mostly well-formed ticks and groups, so the writes themselves are exercised.
        if (type.compare(QLatin1String("checkbox-group"), Qt::CaseInsensitive) == 0 && Pick(3)) {
            QJsonArray ids;
            const int count = Pick(6) == 0 ? 1200 : Pick(6);
            for (int i = 0; i < count; ++i)
                ids.append(Id());
            object.insert(QStringLiteral("ids"), ids);
        }
        const int extra = Pick(6);
        for (int i = 0; i < extra; ++i)
            object.insert(QLatin1String(keys[Pick(21)]), Value());
        if (Pick(2)) {
            object.insert(QStringLiteral("id"), Id());
            object.insert(QStringLiteral("completed"), Value());
        }
        return object;
    }

    std::mt19937_64 mRandom;
};

using FuzzTest = BridgeTest;

// The run is bounded by a count, not by a time, so every machine, however busy, tries the same
// messages: 100,000 by default (some two and a half seconds here), more with
// TARNWICK_FUZZ_MESSAGES. The generator is seeded, so a run replays the same messages in the
// same order and a failure names the message's number.
int FuzzMessages()
{
    bool ok = false;
    const int messages = qEnvironmentVariableIntValue("TARNWICK_FUZZ_MESSAGES", &ok);
    return ok && messages > 0 ? messages : 100000;
}

TEST_F(FuzzTest, GeneratedMessagesNeverCrashOrWriteOutsideTheirRows)
{
    auto counting = std::make_unique<CountingDialogs>();
    CountingDialogs* prompts = counting.get();
    auto previous = Platform::SetDialogs(std::move(counting));

    int notes = 0;
    const auto previousWatcher = Module_ErrorHandling::SetDebugWatcher([&notes](const QString& note) {
        notes += note.contains(QStringLiteral("dropped a page message"));
    });
    const QByteArray before = Snapshot();
    Generator generator(20261216);
    // Enough messages that every kind of message and value has come up many times.
    const int count = FuzzMessages();
    int messages = 0;
    int thrown = 0;
    int needsWindow = 0;
    QString firstPrompted;
    QElapsedTimer timer;
    timer.start();
    for (; messages < count; ++messages) {
        const QString message = generator.Message();
        const int promptsBefore = prompts->prompts;
        try {
            Module_Web::ParseHTMLViewerOutput(message);
        } catch (const NilObjectError&) {
            // Only the related-concept page, which needs the main window this test has none of.
            ++needsWindow;
        } catch (const std::exception& error) {
            if (++thrown <= 5)
                ADD_FAILURE() << "message " << messages << " raised " << error.what() << ": " << message.left(200).toStdString();
        }
        if (prompts->prompts != promptsBefore && firstPrompted.isEmpty())
            firstPrompted = message.left(300);
        if (messages % 1000 == 0)
            QCoreApplication::processEvents();
    }
    const qint64 elapsed = timer.elapsed();
    const int promptCount = prompts->prompts;
    const QString firstPrompt = prompts->firstPrompt;
    Module_ErrorHandling::SetDebugWatcher(previousWatcher);
    Platform::SetDialogs(std::move(previous));

    EXPECT_EQ(Snapshot(), before);
    for (const char* table : {"UserDataLO", "UserDataSAQ", "UserDataMCQ", "UserDataConcept"})
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.%1 WHERE Completed NOT IN (0, 1)").arg(QLatin1String(table))).toInt(), 0)
            << table;
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMCQ WHERE SelectedAnswer NOT IN ('', 'A', 'B', 'C', 'D', 'E')"
                                   " OR (MCQ_ID = 9 AND SelectedAnswer = 'E')")).toInt(), 0);
    // About a quarter of the messages are well-formed writes that reach the change log.
    EXPECT_GT(syncCalls.size(), size_t(messages / 5));
    // Malformed messages never prompt. The rare prompt left comes from a well-formed request
    // that needs the main window, which this test has none of.
    EXPECT_LT(promptCount * 10000, messages) << firstPrompt.toStdString() << " after " << firstPrompted.toStdString();
    EXPECT_EQ(thrown, 0);
    EXPECT_GT(notes, messages / 10);
    std::cout << "[ fuzz     ] " << messages << " messages in " << elapsed << " ms; " << syncCalls.size()
              << " changes logged, " << notes << " dropped\n";
}

} // namespace
} // namespace BridgeTest
