// The soak's oracle on small hand-made logs: the merge order, the stamps of a writer without the
// change clock, what each kind of change does, and values stored as SQLite stores them.

#include "sync/SyncOracle.h"

#include <gtest/gtest.h>

namespace {

using namespace SyncOracle;

// Two rows are enough to tell a change of one cell from a sweep: row 1 starts as NULL and row 2 as
// 1, so a reset shows in both and a tick of row 1 leaves row 2 alone.
State SmallState()
{
    State state;
    Table& lo = state[QStringLiteral("UserDataLO")];
    lo.columns = {QStringLiteral("LO_ID"), QStringLiteral("Completed")};
    lo.affinities = {Affinity::Integer, Affinity::Integer};
    lo.rows = {{{QStringLiteral("LO_ID"), QStringLiteral("1")}, {QStringLiteral("Completed"), QStringLiteral("NULL")}},
               {{QStringLiteral("LO_ID"), QStringLiteral("2")}, {QStringLiteral("Completed"), QStringLiteral("1")}}};
    Table& topics = state[QStringLiteral("UserDataEvent1")];
    // Category is a text column here, so the 5 that the insert below gives it must come out as
    // '5'.
    topics.columns = {QStringLiteral("Event1_ID"), QStringLiteral("StudyTopic"), QStringLiteral("Category"), QStringLiteral("UUID")};
    topics.affinities = {Affinity::Integer, Affinity::Text, Affinity::Text, Affinity::Text};
    topics.ownKey = QStringLiteral("Event1_ID");
    return state;
}

// The fields are filled in the order Change declares them, with no SQL, since an update is applied
// from its fields. The origin is empty and byClockAlone keeps its default, false.
Change Cell(const char* stamp, const char* table, const char* column, const QVariant& value, const char* key, const QVariant& keyValue)
{
    return {QLatin1String(stamp), QStringLiteral("update"), QLatin1String(table), QLatin1String(column), value, QLatin1String(key), keyValue, QString(), QString()};
}

// Here the SQL carries the whole change; the table name is filled in but not used when the
// statement is applied.
Change Statement(const char* stamp, const char* table, const QString& sql)
{
    return {QLatin1String(stamp), QStringLiteral("executeSQL"), QLatin1String(table), QString(), QVariant(), QString(), QVariant(), sql, QString()};
}

// Runs the path of merge, apply and render on a fresh SmallState, so no case sees another's rows.
// The first list wins ties. A change that cannot be applied fails the test with its problem text,
// and the rest still run.
std::map<QString, QStringList> After(const std::vector<Change>& winner, const std::vector<Change>& loser,
                                      const std::vector<std::map<QString, QVariant>>& templateRows = {})
{
    State state = SmallState();
    for (const Change& change : MergeOrder(winner, loser)) {
        QString problem;
        EXPECT_TRUE(Apply(state, change, templateRows, problem)) << problem.toStdString();
    }
    return Rendered(state);
}

TEST(SyncOracleTest, ChangesApplyInTheMergeOrder)
{
    const QVariant one = QVariant::fromValue<qint64>(1), zero = QVariant::fromValue<qint64>(0);
    const QString reset = QStringLiteral("UPDATE ud.UserDataLO SET Completed = 0 WHERE TRUE");
    const QString uuid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD");
    // The UUID stands last, so this is also the shape from which the oracle reads the UUID an
    // insert makes.
    const QString addTopic = QStringLiteral("INSERT INTO ud.UserDataEvent1(StudyTopic, Category, UUID) VALUES('New', 5, '") + uuid + QStringLiteral("')");
    struct Case {
        const char* name;
        std::vector<Change> winner, loser;
        QStringList lo, topics;
    };
    // Each case gives the winner's log, the loser's log and then the expected lines, LO rows as
    // "LO_ID|Completed". At equal stamps the winner's 0 is applied after the loser's 1 and "1|0"
    // remains. Topics have no Event1_ID in their lines, as that is the table's own key.
    const Case cases[] = {
        {"the later stamp wins", {Cell("2026-12-01 10:00:01", "ud.UserDataLO", "Completed", zero, "LO_ID", one)},
         {Cell("2026-12-01 10:00:02", "ud.UserDataLO", "Completed", one, "LO_ID", one)}, {"1|1", "2|1"}, {}},
        {"at equal stamps the tie-winner's change comes later", {Cell("2026-12-01 10:00:01", "ud.UserDataLO", "Completed", zero, "LO_ID", one)},
         {Cell("2026-12-01 10:00:01", "ud.UserDataLO", "Completed", one, "LO_ID", one)}, {"1|0", "2|1"}, {}},
        {"a device's own changes keep their order", {},
         {Cell("2026-12-01 10:00:01", "ud.UserDataLO", "Completed", one, "LO_ID", one),
          Cell("2026-12-01 10:00:01", "ud.UserDataLO", "Completed", zero, "LO_ID", one)}, {"1|0", "2|1"}, {}},
        {"a tick after a reset survives it", {Statement("2026-12-01 10:00:01", "ud.UserDataLO", reset)},
         {Cell("2026-12-01 10:00:02", "ud.UserDataLO", "Completed", one, "LO_ID", one)}, {"1|1", "2|0"}, {}},
        {"a tick before a reset is wiped", {Statement("2026-12-01 10:00:03", "ud.UserDataLO", reset)},
         {Cell("2026-12-01 10:00:02", "ud.UserDataLO", "Completed", one, "LO_ID", one)}, {"1|0", "2|0"}, {}},
        {"a row added after a delete-all survives it", {Statement("2026-12-01 10:00:01", "ud.UserDataEvent1", QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE TRUE"))},
         {Statement("2026-12-01 10:00:02", "ud.UserDataEvent1", addTopic)}, {"1|NULL", "2|1"}, {"'New'|'5'|'" + uuid + "'"}},
        {"an insert seen twice adds one row", {Statement("2026-12-01 10:00:01", "ud.UserDataEvent1", addTopic)},
         {Statement("2026-12-01 10:00:02", "ud.UserDataEvent1", addTopic)}, {"1|NULL", "2|1"}, {"'New'|'5'|'" + uuid + "'"}},
        {"a cell of a row not there changes nothing", {Cell("2026-12-01 10:00:01", "ud.UserDataEvent1", "StudyTopic", "x", "UUID", uuid)},
         {Statement("2026-12-01 10:00:02", "ud.UserDataEvent1", addTopic)}, {"1|NULL", "2|1"}, {"'New'|'5'|'" + uuid + "'"}},
        {"a delete by UUID", {Statement("2026-12-01 10:00:03", "ud.UserDataEvent1", "DELETE FROM ud.UserDataEvent1 WHERE UUID = '" + uuid + "'")},
         {Statement("2026-12-01 10:00:02", "ud.UserDataEvent1", addTopic)}, {"1|NULL", "2|1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are compared in each case, so a change that strayed into the other table
        // would be noticed.
        const auto tables = After(c.winner, c.loser);
        EXPECT_EQ(tables.at(QStringLiteral("UserDataLO")), c.lo);
        EXPECT_EQ(tables.at(QStringLiteral("UserDataEvent1")), c.topics);
    }
}

TEST(SyncOracleTest, TheTemplateCopyTakesItsUUIDsByTheTemplatesKeys)
{
    // The column lists before and after SELECT must be the same, or the oracle refuses the copy.
    const QString copy = QStringLiteral("INSERT INTO ud.UserDataEvent1 (Event1_ID, StudyTopic, Category) SELECT Event1_ID, StudyTopic, Category FROM Event1 WHERE TRUE");
    const std::vector<std::map<QString, QVariant>> templateRows = {
        {{QStringLiteral("Event1_ID"), QVariant::fromValue<qint64>(7)}, {QStringLiteral("StudyTopic"), QStringLiteral("Heart")}, {QStringLiteral("Category"), QVariant::fromValue<qint64>(1)}},
        {{QStringLiteral("Event1_ID"), QVariant::fromValue<qint64>(8)}, {QStringLiteral("StudyTopic"), QStringLiteral("Lungs")}, {QStringLiteral("Category"), QVariant::fromValue<qint64>(2)}}};
    const QString uuid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD");
    // All three changes have one stamp, so their place in the log alone orders them. The delete
    // empties the table, the copy adds rows keyed 7 and 8, and the last change finds key 8 and
    // gives it its UUID. Were the copied rows marked as unnumbered, that key would find nothing.
    const auto tables = After({Statement("2026-12-01 10:00:01", "ud.UserDataEvent1", QStringLiteral("DELETE FROM ud.UserDataEvent1 WHERE TRUE")),
                               Statement("2026-12-01 10:00:01", "ud.UserDataEvent1", copy),
                               Cell("2026-12-01 10:00:01", "ud.UserDataEvent1", "UUID", uuid, "Event1_ID", QVariant::fromValue<qint64>(8))},
                              {}, templateRows);
    // Just the row keyed 8 has the UUID; the other stays NULL. The numbers of Category are text
    // here because of the column's affinity.
    EXPECT_EQ(tables.at(QStringLiteral("UserDataEvent1")), (QStringList{"'Heart'|'1'|NULL", "'Lungs'|'2'|'" + uuid + "'"}));
}

TEST(SyncOracleTest, ChangesNamingTheOtherDevicesRowsComeAfterTheirMaking)
{
    const QString uuid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD");
    const QString mine = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000EEEE");
    const QVariant one = QVariant::fromValue<qint64>(1);
    // The other device makes the row at 11:00:00, ahead of the clock of most changes below, so one
    // that names it has to move to 11:00:01.
    const Change added = Statement("2026-12-01 11:00:00", "ud.UserDataEvent2", "INSERT INTO ud.UserDataEvent2 (Duration, UUID) VALUES (1, '" + uuid + "')");
    // Setting the UUID column of a row found by its number makes that UUID just as an insert does.
    const Change numbered = Cell("2026-12-01 11:00:00", "ud.UserDataEvent1", "UUID", uuid, "Event1_ID", one);
    const Change tick = Cell("2026-12-01 10:00:05", "ud.UserDataLO", "Completed", one, "LO_ID", one);
    struct Case {
        const char* name;
        std::vector<Change> other, device;
        QStringList stamps;   // of the device's changes, after
    };
    // In the first case the cell change moves from 10:00:01 to 11:00:01 and the tick after it,
    // which names no UUID, is carried along to the same second. With the tick first it stays at
    // 10:00:05, since nothing before it had moved. A stamp of 12:00:00 is already later than the
    // making and stands.
    const Case cases[] = {
        {"a cell of the other's new row, and what follows it", {added},
         {Cell("2026-12-01 10:00:01", "ud.UserDataEvent2", "Event2Name", "x", "UUID", uuid), tick},
         {"2026-12-01 11:00:01", "2026-12-01 11:00:01"}},
        {"a delete of a template row the other numbered", {numbered},
         {Statement("2026-12-01 10:00:01", "ud.UserDataEvent1", "DELETE FROM ud.UserDataEvent1 WHERE UUID = '" + uuid + "'")}, {"2026-12-01 11:00:01"}},
        {"a change before any naming keeps its stamp", {added},
         {tick, Cell("2026-12-01 10:00:06", "ud.UserDataEvent2", "Event2Name", "x", "UUID", uuid)}, {"2026-12-01 10:00:05", "2026-12-01 11:00:01"}},
        {"its own row named keeps its stamp", {added},
         {Cell("2026-12-01 10:00:01", "ud.UserDataEvent2", "Event2Name", "x", "UUID", mine)}, {"2026-12-01 10:00:01"}},
        {"a later stamp stands", {added},
         {Cell("2026-12-01 12:00:00", "ud.UserDataEvent2", "Event2Name", "x", "UUID", uuid)}, {"2026-12-01 12:00:00"}},
        {"a clock set back comes after the change before it", {},
         {Cell("2026-12-01 10:00:09", "ud.UserDataLO", "Completed", one, "LO_ID", one), tick}, {"2026-12-01 10:00:09", "2026-12-01 10:00:09"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Change> other = c.other, device = c.device;
        // Without this mark the changes would keep their stamps, as the last check of this test
        // shows.
        for (Change& change : device)
            change.byClockAlone = true;
        OrderByWhatEachHadSeen(other, device);
        QStringList stamps;
        for (const Change& change : device)
            stamps << change.stamp;
        EXPECT_EQ(stamps, c.stamps);
        // The other device's changes are not marked, so its stamps must come through untouched
        // although both lists are passed for restamping.
        for (size_t i = 0; i < other.size(); ++i)
            EXPECT_EQ(other[i].stamp, c.other[i].stamp);
    }
    // A writer with the change clock must have stamped after what it had seen: its stamps stand.
    std::vector<Change> other{added};
    // The same change as in the first case, but unmarked: it keeps 10:00:01 although the row it
    // names was made at 11:00:00.
    std::vector<Change> device{Cell("2026-12-01 10:00:01", "ud.UserDataEvent2", "Event2Name", "x", "UUID", uuid)};
    OrderByWhatEachHadSeen(other, device);
    EXPECT_EQ(device.front().stamp, QStringLiteral("2026-12-01 10:00:01"));
}

TEST(SyncOracleTest, ValuesAreStoredAsTheColumnsAffinityStoresThem)
{
    struct Case { QVariant value; Affinity affinity; const char* stored; };
    // The same value is stored differently by column: the number 5 becomes '5' as Text and stays 5
    // as Blob, while the text "5" becomes 5 as Integer and stays '5' as Blob. "2.0" is read as a
    // real, has no fraction and ends as 2. Spaces around a number are dropped, but "5x" is no
    // number and is kept whole.
    const Case cases[] = {
        {QVariant::fromValue<qint64>(5), Affinity::Text, "'5'"},      {QStringLiteral("5"), Affinity::Integer, "5"},
        {QStringLiteral(" 5 "), Affinity::Numeric, "5"},              {QStringLiteral("5x"), Affinity::Integer, "'5x'"},
        {QStringLiteral("2.0"), Affinity::Integer, "2"},              {QStringLiteral("it's"), Affinity::Text, "'it''s'"},
        {QVariant(), Affinity::Integer, "NULL"},                      {QVariant::fromValue<qint64>(5), Affinity::Blob, "5"},
        {QStringLiteral("5"), Affinity::Blob, "'5'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stored(c.value, c.affinity), QLatin1String(c.stored)) << c.value.toString().toStdString();
    EXPECT_EQ(AffinityOf(QStringLiteral("INTEGER")), Affinity::Integer);
    EXPECT_EQ(AffinityOf(QStringLiteral("TEXT")), Affinity::Text);
    EXPECT_EQ(AffinityOf(QString()), Affinity::Blob);
    // "NUM" contains none of the names looked for, so it falls to the last rule.
    EXPECT_EQ(AffinityOf(QStringLiteral("NUM")), Affinity::Numeric);
}

} // namespace
