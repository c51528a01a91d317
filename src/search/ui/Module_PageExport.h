#pragma once
// "Export Page": the list, paper or search page on show written as plain text, saved where the
// user chooses and then opened. One branch per kind of page builds the text and the file name
// from what the page holds or from the store; the frame hands both to the save step.

#include "pages/topics/Module_ListRecords.h"

#include <QString>
#include <optional>

namespace Sqlite {
class RecordSet;
}

namespace Module_PageExport {

// Every line of an export ends with the system's own line ending.
extern const QString LineEnd;

struct PageText {
    QString text;
    QString name;   // the file name without ".txt"
};

// A pass rate as the SAQ lists write it: "###.0%", or "(pass rate not published)" for -1.
QString ListPassRate(double passRate);

// Page 1 and page 3: the learning objectives and the MCQs of a topic, from their record sets
// (a null record set throws NilObjectError).
PageText LearningObjectivesText(Sqlite::RecordSet* rows);
PageText MCQsText(Sqlite::RecordSet* rows);
// Page 2 and page 4: the rows the SAQ and viva pages show. Whether an SAQ is completed is read
// from the user data now, not from when the page was filled.
PageText SAQsText(const Module_ListRecords::RecordList& rows);
PageText VivasText(const Module_ListRecords::RecordList& rows);
// Page 10: all SAQs by pass rate.
PageText SAQsByPassRateText(Sqlite::RecordSet* rows);
// Page 13: the hits of the open search (objectives, SAQs, MCQs, vivas; not concepts).
PageText GlobalSearchText();
// Page 18: the exam paper's section as the page holds it; none when it holds no rows (a null
// record set included). The record sets are read from their first row and left past their
// last, as the page leaves them.
std::optional<PageText> SAQPaperText(Sqlite::RecordSet* rows);
std::optional<PageText> MCQPaperText(Sqlite::RecordSet* rows);
std::optional<PageText> VivaPaperText(const Module_ListRecords::RecordList& records);
// An SAQ pass rate as the paper export writes it: "(##0.0%)", or "(pass rate not published)".
QString PaperPassRate(double passRate);

// The export of the page on show; none for a page without one, and for an exam paper without
// rows once the user has been told there is nothing to export.
std::optional<PageText> PageExportText();
// Builds the page's export and offers it in a save dialog; the saved file is then opened.
void ExportLayoutToText();

} // namespace Module_PageExport
