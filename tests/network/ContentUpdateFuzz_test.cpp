// Generated replies against the reply parser, a thousand of them: whatever arrives, nothing
// crashes, every failure is told, and nothing is stored without the id that records it.

#include "app/Module_Global.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "network/NetworkTestSupport.h"
#include "support/TarnwickTest.h"
#include "updates/ContentUpdateCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>

namespace {

class ContentUpdateFuzzTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        OpenBankCopy(TempRoot());
        if (HasFatalFailure())
            return;
    }
    qint64 Number(const QString& sql) { return Module_Database::SelectFirstText(sql, QStringLiteral("v")).toLongLong(); }
};

// Changes things of a JSON value at random: drops members, swaps values' types, or leaves
// them be. Gently, most values stay as they are, so that whole replies get through as well.
QJsonValue Mutate(const QJsonValue& value, std::mt19937& random, bool gently, int depth = 0)
{
    std::uniform_int_distribution<int> pick(0, gently ? 199 : 9);
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        const QStringList keys = object.keys();
        if (!keys.isEmpty() && pick(random) == 0)
            object.remove(keys[random() % keys.size()]);
        for (const QString& key : object.keys())
            object[key] = Mutate(object[key], random, gently, depth + 1);
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = Mutate(array[i], random, gently, depth + 1);
        if (pick(random) == 0)
            array.append(QJsonValue(QStringLiteral("stray")));
        return array;
    }
    switch (pick(random)) {
    case 0: return QJsonValue(QStringLiteral("text"));
    case 1: return QJsonValue(QJsonArray{1, 2});
    case 2: return QJsonValue(QJsonObject{{QStringLiteral("x"), 1}});
    case 3: return QJsonValue(QJsonValue::Null);
    case 4: return QJsonValue(1.5);
    default: return value;
    }
}

TEST_F(ContentUpdateFuzzTest, NoCrashAndNothingStoredWithoutItsId)
{
    std::mt19937 random(20261218);
    const qint64 firstLO = Number(QStringLiteral("SELECT MAX(LO_ID) + 1 AS v FROM LearningObjectives"));
    const qint64 someMCQ = Number(QStringLiteral("SELECT MIN(MCQ_ID) AS v FROM MultipleChoiceQuestions"));
    const QVariantMap schema = Module_Database::TableSchemaDictionary(*Module_Database::MainDatabase, QStringLiteral("LearningObjectives"));
    const QVariantMap types = schema.value(QStringLiteral("datatypes")).toMap();

    Module_Database::MainDatabase->Execute(QStringLiteral("UPDATE MultipleChoiceQuestions SET Answer = 'A' WHERE MCQ_ID = ?"), {someMCQ});
    // A count of rounds rather than a time: the same replies on every machine, however busy.
    const qint64 rounds = 1000;
    int storedSome = 0, storedNone = 0;
    for (qint64 round = 0; round < rounds; ++round) {
        const qint64 base = firstLO + round * 3;
        QJsonArray rows;
        for (qint64 id = base; id < base + 3; ++id) {
            QJsonObject row;
            for (auto type = types.begin(); type != types.end(); ++type)
                row.insert(type.key(), type.key() == QLatin1String("LO_ID") ? QJsonValue(id)
                                       : type.value().toString() == QLatin1String("s") ? QJsonValue(QStringLiteral("t")) : QJsonValue(1));
            rows.append(row);
        }
        const QJsonObject reply{
            {QStringLiteral("updatetype"), QStringLiteral("globalupdate")},
            {QStringLiteral("newrecordpackages"), QJsonArray{QJsonObject{{QStringLiteral("ReleaseDate"), QStringLiteral("d")},
                                                                         {QStringLiteral("ReleaseNotes"), QStringLiteral("silent update")},
                                                                         {QStringLiteral("NewRecordPackage_ID"), 1000 + round}}}},
            {QStringLiteral("LearningObjectives"), rows},
            {QStringLiteral("usmcqupdates"), QJsonArray{QJsonObject{{QStringLiteral("mcqUpdateId"), 1000000 + 2 * round}, {QStringLiteral("mcqId"), someMCQ},
                                                                    {QStringLiteral("answer"), QStringLiteral("B")}, {QStringLiteral("reason"), QStringLiteral("r")}},
                                                        QJsonObject{{QStringLiteral("mcqUpdateId"), 1000001 + 2 * round}, {QStringLiteral("mcqId"), someMCQ},
                                                                    {QStringLiteral("answer"), QStringLiteral("C")}, {QStringLiteral("reason"), QStringLiteral("r")}}}},
        };
        QByteArray text = QJsonDocument(Mutate(reply, random, round % 2 == 1).toObject()).toJson(QJsonDocument::Compact);
        if (random() % 5 == 0)   // cut short, or junk in front
            text = random() % 2 ? text.left(random() % text.size()) : "Warning: junk\n" + text;

        dialogs->messageBoxes.clear();
        Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(text), true);

        const qint64 stored = Number(QStringLiteral("SELECT COUNT(*) AS v FROM LearningObjectives WHERE LO_ID BETWEEN %1 AND %2").arg(base).arg(base + 2));
        const qint64 package = Number(QStringLiteral("SELECT LatestNewRecordPackage_fID AS v FROM Globals"));
        // New records never come without their package id; a row that cannot be read is
        // passed over alone.
        ASSERT_LE(stored, 3) << text.toStdString();
        ++(stored > 0 ? storedSome : storedNone);
        if (stored > 0) {
            ASSERT_EQ(package, 1000 + round) << text.toStdString();
        }
        // A correction applied is never without the id of its reply.
        const qint64 correction = Number(QStringLiteral("SELECT LatestUSMCQUpdate_fID AS v FROM Globals"));
        const QString answer = Module_Database::SelectFirstText(QStringLiteral("SELECT Answer AS v FROM MultipleChoiceQuestions WHERE MCQ_ID = %1").arg(someMCQ), QStringLiteral("v"));
        if (answer != QLatin1String("A")) {
            ASSERT_TRUE(correction == 1000000 + 2 * round || correction == 1000001 + 2 * round) << text.toStdString();
        }
        ASSERT_FALSE(Module_Database::MainDatabase->Select(QStringLiteral("SELECT 1"))->Columns().isEmpty());
        // A reply is answered with its lines or its failure, unless it was a silent update.
        if (package != 1000 + round) {
            ASSERT_FALSE(dialogs->messageBoxes.isEmpty()) << text.toStdString();
        }
        // Reset the corrected answer so the next round shows its own outcome.
        Module_Database::MainDatabase->Execute(QStringLiteral("UPDATE MultipleChoiceQuestions SET Answer = 'A' WHERE MCQ_ID = ?"), {someMCQ});
    }
    // The replies reached both ends: some were stored, some refused.
    EXPECT_GT(storedSome, rounds / 20);
    EXPECT_GT(storedNone, rounds / 20);
    // No transaction was left open: a new one can begin.
    EXPECT_NO_THROW(Sqlite::Transaction(*Module_Database::MainDatabase).Commit());
}

} // namespace
