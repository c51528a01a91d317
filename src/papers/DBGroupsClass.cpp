/*
 * Gives each topic a colour pair by its place in the syllabus order and answers lookups by topic
 * ID. Load numbers the rows of one ordered query and turns each number into an entry through
 * TopicColorByIndex; Entry and TopicColor then read the resulting hash. Colours therefore belong
 * to positions and not to topics: a topic inserted early in the order shifts the colours of those
 * after it at the next load. LoadTopicColours keeps one shared table for the program.
 */
#include "papers/DBGroupsClass.h"

#include "app/Module_Global.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <array>

using Module_Global::DIstinctColor;
using Module_Global::DistinctColorEnum;

DBGroupsClass::DBGroupsClass() { Load(); }

void DBGroupsClass::Load()
{
    TopicColors.clear();
    // Counted up before the query, so a load that fails and leaves the table empty also marks
    // older drawings as stale.
    ++mGeneration;
    const auto rows = Module_Database::SelectRecordset(
        QStringLiteral("SELECT Category_ID, CategoryName, CategoryShortName, Topic_ID, TopicName, TopicShortName "
                       "FROM Categories "
                       "INNER JOIN Topics ON Category_ID = Category_fID "
                       "ORDER BY CategoryOrder, TopicOrder"));
    if (!rows)
        return;
    // The position runs on across categories: if the first category has three topics, they get 0
    // to 2 and the next category starts at 3.
    int position = 0;
    for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext())
        TopicColors.insert(rows->Integer(QStringLiteral("Topic_ID")), TopicColorByIndex(position++));
}

const DBGroupsClass::TopicColour& DBGroupsClass::Entry(qint64 topicId) const
{
    // The reference points into the hash or to the static default. One into the hash must not be
    // kept across a Load, which clears the table.
    const auto found = TopicColors.constFind(topicId);
    return found == TopicColors.constEnd() ? DefaultColour() : *found;
}

QVariant DBGroupsClass::TopicColor(qint64 topicId, const QString& field) const
{
    const TopicColour& entry = Entry(topicId);
    // Field names are compared exactly, including case.
    if (field == QLatin1String("Color"))
        return entry.Color;
    if (field == QLatin1String("Border"))
        return entry.Border;
    if (field == QLatin1String("OverallIndex"))
        return entry.OverallIndex;
    throw KeyNotFoundError(QStringLiteral("No topic colour field ") + field);
}

DBGroupsClass::TopicColour DBGroupsClass::TopicColorByIndex(int index)
{
    const QColor black(0, 0, 0);
    const QColor lightGrey(0xCC, 0xCC, 0xCC);
    const QColor white(0xFF, 0xFF, 0xFF);
    struct Row {
        QColor fill;
        QColor border;
    };
    // The pale fills (11 to 15) and white (23) get a light outline to stand out from the rows;
    // 25 to 28 are white with a coloured outline.
    const std::array<Row, 29> table = {{
        {DIstinctColor(DistinctColorEnum::Blue), black},
        {DIstinctColor(DistinctColorEnum::Red), black},
        {DIstinctColor(DistinctColorEnum::Cyan), black},
        {DIstinctColor(DistinctColorEnum::Yellow), black},
        {DIstinctColor(DistinctColorEnum::Orange), black},
        {DIstinctColor(DistinctColorEnum::Purple), black},
        {DIstinctColor(DistinctColorEnum::Brown), black},
        {DIstinctColor(DistinctColorEnum::Magenta), black},
        {QColor(0x55, 0x55, 0x55), black},
        {DIstinctColor(DistinctColorEnum::Lime), black},
        {DIstinctColor(DistinctColorEnum::Grey), black},
        {DIstinctColor(DistinctColorEnum::Mint), lightGrey},
        {DIstinctColor(DistinctColorEnum::Lavender), lightGrey},
        {DIstinctColor(DistinctColorEnum::Apricot), lightGrey},
        {DIstinctColor(DistinctColorEnum::Beige), lightGrey},
        {DIstinctColor(DistinctColorEnum::Pink), lightGrey},
        {DIstinctColor(DistinctColorEnum::Teal), black},
        {DIstinctColor(DistinctColorEnum::Olive), black},
        {DIstinctColor(DistinctColorEnum::Maroon), black},
        {QColor(0xFF, 0x00, 0x00), black},
        {DIstinctColor(DistinctColorEnum::Black), black},
        {QColor(0x00, 0xFF, 0x00), black},
        {QColor(0x00, 0x00, 0xFF), black},
        {DIstinctColor(DistinctColorEnum::White), lightGrey},
        {QColor(0x33, 0x33, 0x33), black},
        {white, DIstinctColor(DistinctColorEnum::Lime)},
        {white, DIstinctColor(DistinctColorEnum::Blue)},
        {white, DIstinctColor(DistinctColorEnum::Red)},
        {white, DIstinctColor(DistinctColorEnum::Cyan)},
    }};
    TopicColour entry;
    // The index is kept even past the table. Position 29 looks like the default entry but still
    // carries 29, where the default has -1.
    entry.OverallIndex = index;
    if (index >= 0 && index < static_cast<int>(table.size())) {
        entry.Color = table[index].fill;
        entry.Border = table[index].border;
    } else {
        // White without an outline would leave these topics' bars unseen on the white rows.
        entry.Color = white;
        entry.Border = lightGrey;
    }
    return entry;
}

const DBGroupsClass::TopicColour& DBGroupsClass::DefaultColour()
{
    // Static because Entry hands out a reference to it.
    static const TopicColour fallback{QColor(0xFF, 0xFF, 0xFF), QColor(0xCC, 0xCC, 0xCC), -1};
    return fallback;
}

namespace Module_Global {

std::unique_ptr<DBGroupsClass> DBGroups;

void LoadTopicColours()
{
    // An existing table is reloaded in place, so pointers to it stay valid and its generation
    // keeps rising. A new object would start again at 1, a number that older drawings may already
    // carry.
    if (DBGroups)
        DBGroups->Load();
    else
        DBGroups = std::make_unique<DBGroupsClass>();
}

} // namespace Module_Global
