#pragma once
// Forms of the page builders that write into a page the caller holds: for a page of thousands
// of rows, building each piece apart and copying it in costs more than building it.

#include <QString>

#include <functional>

namespace Module_Web {

// HTMLListLayoutFromTemplate for the body that `writeBody` appends to the text it is given: the
// same page, with the body written in its place rather than built apart and copied in.
QString HTMLListLayoutWritingBody(const std::function<void(QString&)>& writeBody, bool useThemeColour, const QString& modalBox,
                                  const QString& cssFile, const QString& scriptFile);

// MCQBlock appended to `page`.
void AppendMCQBlock(QString& page, const QString& mcqId, const QString& paperId, const QString& question,
                    const QString& optionA, const QString& optionB, const QString& optionC, const QString& optionD,
                    const QString& optionE, const QString& answer, const QString& reason, const QString& completed,
                    const QString& selectedAnswer, const QString& subtopicId, bool testMode, const QString& questionImage);

} // namespace Module_Web
