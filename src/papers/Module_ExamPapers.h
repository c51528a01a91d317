#pragma once
// What the exam paper page shows, free of widgets: the sections and their paper lists, the
// choice of the paper a section opens, and the page bodies of one paper's SAQs, MCQs and
// vivas.

#include "pages/topics/Module_ListRecords.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Sqlite {
class RecordSet;
}

namespace Module_ExamPapers {

using Module_ListRecords::RecordList;

// The segments of the page's section button, in order.
enum class Section : int { SAQ = 0, MCQ = 1, Viva = 2 };

// "saq", "mcq" or "viva" in any letter case; nothing for any other text.
std::optional<Section> SectionFromKey(const QString& key);
QString SectionKey(Section section);

// The section's papers, newest first: every paper of the examination statistics for SAQs,
// the papers with at least one MCQ or viva for the others. Nothing when the query failed.
std::optional<QStringList> PaperList(Section section);

// The paper to open for a requested code among a section's papers (newest first, not empty):
// the newest for an empty code; a code after the newest gives the newest and one before the
// oldest the oldest (ignoring case); any other code stays as asked.
QString SettlePaper(const QStringList& papers, const QString& requested);
// The row of the paper in the list, ignoring case; -1 when the list does not hold it.
int PaperRow(const QStringList& papers, const QString& paper);

// Page bodies. A null record set gives the empty table. Each SAQ row carries its topic's
// position in the syllabus order as its data-subtopicid (-1 for a topic without colours).
QString SAQPaperBody(Sqlite::RecordSet* records);
QString MCQPaperBody(Sqlite::RecordSet* records);
// Vivas under a header per category and per topic, one table per topic.
QString VivaPaperBody(const RecordList& records);

// The header titles of the three views.
QString PaperTitle(Section section, const QString& paper);
// The page files of the three views.
QString PaperFileName(Section section);

} // namespace Module_ExamPapers
