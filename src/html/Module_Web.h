#pragma once
// Page templates read from the bundle at start-up, and the page-building helpers that grow
// around them.

#include <QString>

namespace Module_Web {

// Filled once by the opening step; empty when a bundle file could not be read.
extern QString ListLayoutCSS;
extern QString StudyNoteCSS;
extern QString ListLayoutHTML;
extern QString StudyNoteHTML;
extern QString ModalBoxHTML;
extern QString TimeToExamChartHTML;
extern QString MessageTemplateHTML;

// Scales the style sheet's body font by the size name ("Small", "Large", "Larger", "Largest").
QString AddBodyFontSize(const QString& sizeName, const QString& styleSheet, bool secondTable);

} // namespace Module_Web

namespace Module_Web {
// Stores the size name under "CSSFontSize" and rescales the shared page style sheets.
void SetCSSFontSize(const QString& sizeName);
}
