#pragma once
// What the SAQ, SAQs-by-pass-rate and viva pages share: their pool menu rows, the pool and
// group choices acting on the loaded page.

#include <QStringList>

class AutoFocusHTMLViewer;

namespace SAQPageScripts {

// "All Papers", "New Syllabus (" + the edition's first new-syllabus paper + ")".
QStringList PaperPoolRows();
// "All Questions", "New Questions".
QStringList QuestionPoolRows();

// Row 0 stores "AllPapers", row 1 "NewSyllabus" under "PaperPool".
void StorePaperPool(int row);
// Stores "SAQQuestionPool" and hides or shows the ticked SAQs of the loaded page.
void QuestionPoolChosen(AutoFocusHTMLViewer& viewer, int row);
// Segment 0 collapses every question group and stores "Collapse"; 1 expands and stores "Expand".
void QuestionGroupsPressed(AutoFocusHTMLViewer& viewer, int segment);

} // namespace SAQPageScripts
