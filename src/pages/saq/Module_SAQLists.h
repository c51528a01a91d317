#pragma once
// The bodies of the SAQ list of a topic (with its related-question runs), of all SAQs by
// pass rate, and of the viva list (grouped by keyword), with the sorts that order them.

#include "pages/topics/Module_ListRecords.h"

#include <QString>
#include <functional>

namespace Sqlite {
class RecordSet;
}

namespace Module_SAQLists {

using Module_ListRecords::Record;
using Module_ListRecords::RecordList;

// -1 when a goes first: subtopic order, then group position (ungrouped last), then the later year.
int SAQCompareAndSort(const Record& a, const Record& b);
void SortSAQs(RecordList& records);
// One subtopic group per run of subtopic names, or a single group (its header hidden by the
// builder) for the pass-rate and paper orders. Related rows after a group's first row stand
// in a wrapper "Qgroup-SAQRecord" + the first row's number.
QString SAQListBody(const RecordList& records, bool singleGroup);

// The SAQ rows of a record set in its order, in the data area of the class given; each row's
// data-subtopicid comes from `rowKey`, called with the set standing on that row. A null set
// gives the empty table; the set is rewound afterwards.
QString SAQRecordSetBody(Sqlite::RecordSet* records, const QString& areaClass,
                         const std::function<QString(const Sqlite::RecordSet&)>& rowKey);
// All SAQs by pass rate (record set of kind 10); a null set gives the empty table.
QString SAQsByPassRateBody(Sqlite::RecordSet* records);

// -1 when a goes first: subtopic order, keyword (untagged last), comment first, picture first,
// the later year.
int VivaCompareAndSort(const Record& a, const Record& b);
void SortVivas(RecordList& records);
// Gives the records of each keyword run "GroupRecNo", "GroupID", "RelatedQuestionGroup" and
// "groupRecTotal"; runs of two or more become groups with alternating classes.
void GroupVivas(RecordList& records);
QString VivaListBody(const RecordList& records);

} // namespace Module_SAQLists
