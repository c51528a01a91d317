#pragma once
// What the two submission windows share so far.

#include <QString>

class QDialog;

namespace UserSubmittedWindowParts {

// The question's text from the bank (bound key), or empty when there is no such row.
QString QuestionText(const QString& sql, qint64 id);
// Title, the question as plain text and a Close button.
void BuildWindow(QDialog& window, const QString& title, const QString& question);

} // namespace UserSubmittedWindowParts
