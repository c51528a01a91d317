/*
 * Turns question records into the HTML bodies of list pages and holds the sorts that put those
 * records in order. For SAQs, SAQListBody walks the list once, starting subtopic groups and
 * wrapping neighbouring rows of one related group as it goes. For vivas the order of calls
 * matters: SortVivas brings equal keywords together, GroupVivas numbers the runs and writes the
 * result into the records, and VivaListBody reads those fields back to place its wrappers.
 * SAQRecordSetBody reads a database cursor instead and writes rows without grouping. A comparison
 * that needs a key the record lacks throws KeyNotFoundError.
 */
#include "pages/saq/Module_SAQLists.h"

#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "pages/topics/Module_ListBodies.h"
#include "platform/Sqlite.h"

#include <algorithm>
#include <optional>

namespace Module_SAQLists {

using Module_ListBodies::SubtopicRuns;
using Module_ListBodies::Text;
using Module_Global::LeadingInteger;
using Module_ListRecords::SameText;

namespace {

// Compares instead of subtracting, because the difference of two qint64 values can overflow or
// lose its sign when narrowed to int.
int CompareAscending(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A key the sort cannot do without: a record without it ends the fill.
qint64 RequiredInteger(const Record& record, const QString& key)
{
    const auto found = record.constFind(key);
    if (found == record.constEnd())
        throw KeyNotFoundError(QStringLiteral("Key not found: ") + key);
    return found->toLongLong();
}

// The fallback stands in for an absent key only; a key that is present has its own value
// converted.
qint64 IntegerOr(const Record& record, const QString& key, qint64 fallback)
{
    const auto found = record.constFind(key);
    return found == record.constEnd() ? fallback : found->toLongLong();
}

// Reads the number that starts the text, so whatever follows the year plays no part in the order.
qint64 RequiredYear(const Record& record, const QString& key)
{
    const auto found = record.constFind(key);
    if (found == record.constEnd())
        throw KeyNotFoundError(QStringLiteral("Key not found: ") + key);
    return LeadingInteger(found->toString());
}

// Ends a group's inner table and its wrapper, then opens a plain table for the rows after it. The
// opening markup closes one div and opens two, this closes two and opens one, so a wrapped group
// leaves the nesting depth as it found it.
const QString kGroupWrapperClose = QStringLiteral("</div>\n</div>\n<div class='div-table'>");

} // namespace

// A key is read only when those before it tie, so a missing PaperQuestionNo throws just for two
// records with the same subtopic order and group. The last result is negated to turn ascending
// years into latest first.
int SAQCompareAndSort(const Record& a, const Record& b)
{
    if (int order = CompareAscending(RequiredInteger(a, QStringLiteral("SubtopicOrder")),
                                     RequiredInteger(b, QStringLiteral("SubtopicOrder"))))
        return order;
    if (int order = CompareAscending(IntegerOr(a, QStringLiteral("QuestionGroup_fID"), Module_ListRecords::UntaggedKeyword),
                                     IntegerOr(b, QStringLiteral("QuestionGroup_fID"), Module_ListRecords::UntaggedKeyword)))
        return order;
    return -CompareAscending(RequiredYear(a, QStringLiteral("PaperQuestionNo")), RequiredYear(b, QStringLiteral("PaperQuestionNo")));
}

void SortSAQs(RecordList& records)
{
    // The order of SAQCompareAndSort, its keys read once a record rather than at every
    // comparison; a key the order needs and a record lacks still ends the fill when it is
    // needed.
    struct Key {
        std::optional<qint64> order;
        qint64 group;
        std::optional<qint64> year;
        // Index into the unsorted list, by which the record is fetched once the keys are in order.
        size_t record;
    };
    const auto optional = [](const Record& record, const QString& key, bool year) -> std::optional<qint64> {
        const auto found = record.constFind(key);
        if (found == record.constEnd())
            return std::nullopt;
        return year ? LeadingInteger(found->toString()) : found->toLongLong();
    };
    std::vector<Key> keys;
    keys.reserve(records.size());
    for (size_t at = 0; at < records.size(); ++at) {
        const Record& record = records[at];
        keys.push_back({optional(record, QStringLiteral("SubtopicOrder"), false),
                        IntegerOr(record, QStringLiteral("QuestionGroup_fID"), Module_ListRecords::UntaggedKeyword),
                        optional(record, QStringLiteral("PaperQuestionNo"), true), at});
    }
    const auto required = [](const std::optional<qint64>& value, const char* key) {
        if (!value)
            throw KeyNotFoundError(QStringLiteral("Key not found: ") + QLatin1String(key));
        return *value;
    };
    // With order 2 and group 5 on both sides, years 2018 and 2021 decide, and 2021 goes first.
    // Equal years compare false both ways, so the stable sort keeps their incoming order. A list
    // of one record is never compared and passes even without its keys.
    std::stable_sort(keys.begin(), keys.end(), [&required](const Key& a, const Key& b) {
        const qint64 orderA = required(a.order, "SubtopicOrder"), orderB = required(b.order, "SubtopicOrder");
        if (orderA != orderB)
            return orderA < orderB;
        if (a.group != b.group)
            return a.group < b.group;
        return required(a.year, "PaperQuestionNo") > required(b.year, "PaperQuestionNo");
    });
    // The records are moved only after the sorting of the keys has succeeded, so a throw from a
    // comparison leaves the caller's list untouched.
    RecordList sorted;
    sorted.reserve(records.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(records[key.record]));
    records = std::move(sorted);
}

// Takes the records in the order given and does not sort them. Related rows are wrapped only where
// they stand next to each other, and this happens whether or not singleGroup is set.
QString SAQListBody(const RecordList& records, bool singleGroup)
{
    // The topic name comes from the first record, so an empty list has to be tested before front()
    // and gets a header with an empty name.
    QString body = Module_ListBodies::DataAreaOpen(QStringLiteral("layoutSAQ")) +
                   Module_Web::TopicHeaderBlock(records.empty() ? QString() : Text(records.front(), QStringLiteral("TopicName")), false);
    const int count = static_cast<int>(records.size());
    SubtopicRuns subtopics;
    // State of the related-group run being written. runKey is empty between runs, runPosition is 0
    // on the first row, and runFollowing counts the rows that come after the first.
    QString runKey;
    bool runFirstRow = false;
    int runPosition = 0;
    int runFollowing = 0;
    for (int row = 0; row < count; ++row) {
        const Record& record = records[row];
        const QString subtopicId = Text(record, QStringLiteral("Subtopic_ID"));
        body += subtopics.Step(subtopicId, Text(record, QStringLiteral("SubtopicName")), singleGroup);

        const QString groupClass = Text(record, QStringLiteral("RelatedSAQGroup"));
        if (!groupClass.isEmpty()) {
            if (runKey.isEmpty()) {
                runKey = QStringLiteral("Qgroup-") + Text(record, QStringLiteral("SAQ_ID"));
                runFirstRow = true;
                runPosition = 0;
                runFollowing = 0;
                // Looks ahead to learn the length of the run, since the first row already needs
                // the total. If rows 4, 5 and 6 share a group, row 4 finds runFollowing = 2 and
                // passes a total of 3 to its block.
                for (int next = row + 1; next < count && SameText(Text(records[next], QStringLiteral("RelatedSAQGroup")), groupClass); ++next)
                    ++runFollowing;
            } else {
                runFirstRow = false;
                ++runPosition;
            }
        }
        // The wrapper opens before the second row, leaving the first row outside it. At this point
        // row - 1 is the first row: for rows 4 to 6 it opens at row 5 with the id
        // Qgroup-SAQRecord4.
        if (!runKey.isEmpty() && runPosition == 1)
            body += QStringLiteral("</div>\n<div id='Qgroup-SAQRecord") + QString::number(row - 1) +
                    QStringLiteral("'>\n<div class='div-table'>");

        // A record without one of these counts adds 0 to the sum.
        const qint64 userSubmitted = record.value(QStringLiteral("USCount")).toLongLong() +
                                     record.value(QStringLiteral("USLinkCount")).toLongLong();
        body += Module_Web::SAQBlock(row, Text(record, QStringLiteral("SAQ_ID")), Text(record, QStringLiteral("PaperQuestionNo")),
                                     Text(record, QStringLiteral("Question")), record.value(QStringLiteral("PassRate")).toDouble(),
                                     Text(record, QStringLiteral("Comment")), Text(record, QStringLiteral("LinkModelAnswer1")),
                                     Text(record, QStringLiteral("LinkModelAnswer2")), Text(record, QStringLiteral("LinkModelAnswer3")),
                                     Text(record, QStringLiteral("LinkModelAnswer4")), Text(record, QStringLiteral("QuestionSupplement")),
                                     static_cast<int>(userSubmitted), Text(record, QStringLiteral("Completed")), subtopicId, false,
                                     groupClass, runFirstRow, runKey, runKey.isEmpty() ? 1 : runFollowing + 1,
                                     Text(record, QStringLiteral("QuestionImage")));

        // The last row of the run resets the state, so that a different group starting on the very
        // next row gets its own key. A group of one has runFollowing = 0 and ends on its first
        // row; no wrapper was opened for it, so none is closed.
        if (!runKey.isEmpty() && runPosition == runFollowing) {
            if (runFollowing >= 1)
                body += kGroupWrapperClose;
            runKey.clear();
            runFirstRow = false;
            runPosition = 0;
            runFollowing = 0;
        }
    }
    return body + Module_ListBodies::DataAreaClose();
}

// Leaves the group arguments of each block empty, so the rows stand alone. The record set stays
// the caller's; it is moved while the body is built, and rowKey must not move it or rows would be
// skipped or repeated.
QString SAQRecordSetBody(Sqlite::RecordSet* records, const QString& areaClass,
                         const std::function<QString(const Sqlite::RecordSet&)>& rowKey)
{
    QString body = QStringLiteral("<div id = 'data-area' class='") + areaClass + QStringLiteral("'>\n<div class='div-table'>\n");
    if (records) {
        int row = 0;
        for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext(), ++row) {
            const qint64 userSubmitted = records->Integer(QStringLiteral("USCount")) + records->Integer(QStringLiteral("USLinkCount"));
            body += Module_Web::SAQBlock(
                row, records->Text(QStringLiteral("SAQ_ID")), records->Text(QStringLiteral("PaperQuestionNo")),
                records->Text(QStringLiteral("Question")), records->Real(QStringLiteral("PassRate")),
                records->Text(QStringLiteral("Comment")), records->Text(QStringLiteral("LinkModelAnswer1")),
                records->Text(QStringLiteral("LinkModelAnswer2")), records->Text(QStringLiteral("LinkModelAnswer3")),
                records->Text(QStringLiteral("LinkModelAnswer4")), records->Text(QStringLiteral("QuestionSupplement")),
                static_cast<int>(userSubmitted), records->Text(QStringLiteral("udCompleted")), rowKey(*records), false,
                QString(), false, QString(), 0, records->Text(QStringLiteral("QuestionImage")));
        }
        records->MoveFirst();
    }
    return body + QStringLiteral("</div>\n</div>\n");
}

QString SAQsByPassRateBody(Sqlite::RecordSet* records)
{
    // These rows are not split by subtopic, so all of them get the same key.
    return SAQRecordSetBody(records, QStringLiteral("saqsbypassrate"), [](const Sqlite::RecordSet&) { return QStringLiteral("0"); });
}

namespace {
bool HasText(const Record& record, const QString& key) { return !Text(record, key).isEmpty(); }
} // namespace

// The same scheme as SAQCompareAndSort, with two yes-or-no keys before the year. Paper_fID is
// read, and can throw when absent, only after all the other keys tie.
int VivaCompareAndSort(const Record& a, const Record& b)
{
    if (int order = CompareAscending(RequiredInteger(a, QStringLiteral("SubtopicOrder")),
                                     RequiredInteger(b, QStringLiteral("SubtopicOrder"))))
        return order;
    if (int order = CompareAscending(IntegerOr(a, QStringLiteral("Keyword_fID"), Module_ListRecords::UntaggedKeyword),
                                     IntegerOr(b, QStringLiteral("Keyword_fID"), Module_ListRecords::UntaggedKeyword)))
        return order;
    // Only the presence of text counts, not its content. Comment is tested first, so a viva with a
    // comment and no picture goes before one with a picture and no comment.
    for (const QString& key : {QStringLiteral("Comment"), QStringLiteral("RARAImageBase64")}) {
        const bool first = HasText(a, key);
        if (first != HasText(b, key))
            return first ? -1 : 1;
    }
    return -CompareAscending(RequiredYear(a, QStringLiteral("Paper_fID")), RequiredYear(b, QStringLiteral("Paper_fID")));
}

void SortVivas(RecordList& records)
{
    // Vivas that tie on all keys keep the order in which they arrived.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return VivaCompareAndSort(a, b) < 0; });
}

// Needs equal keywords side by side, as SortVivas leaves them within a subtopic. For keywords 7,
// 7, 7, 9, 12, 12 the three 7s get GroupID Qgroup-7, numbers 1 to 3 and the first class; the 9
// gets number 1 of 1 with an empty GroupID and class; the 12s get the second class.
void GroupVivas(RecordList& records)
{
    static const QString classes[2] = {QStringLiteral(" relatedquestion1"), QStringLiteral(" relatedquestion2")};
    int classIndex = 0;
    qint64 previous = 0;
    for (size_t index = 0; index < records.size(); ++index) {
        // The fallback is 0 here, not UntaggedKeyword as in the sort: untagged vivas must fail the
        // test below and so receive no group fields.
        const qint64 keyword = IntegerOr(records[index], QStringLiteral("Keyword_fID"), 0);
        // True only on the first record of a run; the others equal previous and were already
        // filled in by the inner loop.
        if (keyword > 0 && keyword != previous) {
            size_t end = index;
            while (end < records.size() && IntegerOr(records[end], QStringLiteral("Keyword_fID"), 0) == keyword)
                ++end;
            const int total = static_cast<int>(end - index);
            const QString groupId = total >= 2 ? QStringLiteral("Qgroup-") + QString::number(keyword) : QString();
            const QString groupClass = total >= 2 ? classes[classIndex] : QString();
            for (size_t member = index; member < end; ++member) {
                records[member].insert(QStringLiteral("GroupRecNo"), static_cast<int>(member - index + 1));
                records[member].insert(QStringLiteral("GroupID"), groupId);
                records[member].insert(QStringLiteral("RelatedQuestionGroup"), groupClass);
                records[member].insert(QStringLiteral("groupRecTotal"), total);
            }
            // A lone viva does not use up a class, so two neighbouring groups still differ when
            // single vivas lie between them.
            if (total >= 2)
                classIndex = (classIndex + 1) % 2;
        }
        previous = keyword;
    }
}

// Relies on the fields written by GroupVivas. A record without them reads as an empty GroupID with
// position and total 0, and is written as an ungrouped row.
QString VivaListBody(const RecordList& records)
{
    QString body = Module_ListBodies::DataAreaOpen(QStringLiteral("layoutViva")) +
                   Module_Web::TopicHeaderBlock(records.empty() ? QString() : Text(records.front(), QStringLiteral("TopicName")), false);
    SubtopicRuns subtopics;
    for (const Record& record : records) {
        body += subtopics.Step(Text(record, QStringLiteral("Subtopic_fID")), Text(record, QStringLiteral("SubtopicName")), false);
        const QString groupId = Text(record, QStringLiteral("GroupID"));
        const int position = record.value(QStringLiteral("GroupRecNo")).toInt();
        const int total = record.value(QStringLiteral("groupRecTotal")).toInt();
        // Positions count from 1, so the wrapper opens at the second viva and the first stays
        // visible outside it. In a group of two the same viva opens the wrapper here and closes it
        // below.
        if (!groupId.isEmpty() && position == 2)
            body += QStringLiteral("</div>\n<div id='") + Module_Web::Escaped(groupId) + QStringLiteral("'>\n<div class='div-table'>");
        body += Module_Web::VivaBlock(Text(record, QStringLiteral("Viva_ID")), Text(record, QStringLiteral("Paper_fID")),
                                      Text(record, QStringLiteral("DUZORVivaTopic")), Text(record, QStringLiteral("OpeningQuestion")),
                                      Text(record, QStringLiteral("Comment")), Text(record, QStringLiteral("RARAImageBase64")),
                                      Text(record, QStringLiteral("RelatedQuestionGroup")), groupId, position, total);
        if (!groupId.isEmpty() && position == total)
            body += kGroupWrapperClose;
    }
    return body + Module_ListBodies::DataAreaClose();
}

} // namespace Module_SAQLists
