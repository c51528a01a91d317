#pragma once
// Forms of the page builders that write into a page the caller holds: for a page of thousands
// of rows, building each piece apart and copying it in costs more than building it.

#include <QString>

#include <functional>

namespace Module_Web {

// HTMLListLayoutFromTemplate for the body that `writeBody` appends to the text it is given: the
// same page, with the body written in its place rather than built apart and copied in. The body's
// writer is told how many characters follow the body, so that it can reserve the whole page.
QString HTMLListLayoutWritingBody(const std::function<void(QString&, qsizetype roomAfter)>& writeBody, bool useThemeColour,
                                  const QString& modalBox, const QString& cssFile, const QString& scriptFile);

// SAQBlock appended to `row`.
void AppendSAQBlock(QString& row, int recordNo, const QString& saqId, const QString& paperQuestionNo, const QString& question,
                    double passRate, const QString& comment, const QString& modelAnswer1, const QString& modelAnswer2,
                    const QString& modelAnswer3, const QString& modelAnswer4, const QString& supplement,
                    int userSubmittedCount, const QString& completed, const QString& subtopicId, bool testMode,
                    const QString& groupClass, bool groupHead, const QString& groupId, int groupSize,
                    const QString& questionImage);

// The faces an MCQ row shows beside a right and a wrong answer, as the theme and the "MCQEmoji"
// preference choose them; both empty for none.
struct MCQFaces {
    QLatin1String happy;
    QLatin1String sad;
};
MCQFaces CurrentMCQFaces();

// MCQBlock appended to `page`.
void AppendMCQBlock(QString& page, const QString& mcqId, const QString& paperId, const QString& question,
                    const QString& optionA, const QString& optionB, const QString& optionC, const QString& optionD,
                    const QString& optionE, const QString& answer, const QString& reason, const QString& completed,
                    const QString& selectedAnswer, const QString& subtopicId, bool testMode, const QString& questionImage);
// The same with the faces read once for many rows: reading the preference takes a lock, which
// the threads writing a search's rows would otherwise take at every row.
void AppendMCQBlock(QString& page, const QString& mcqId, const QString& paperId, const QString& question,
                    const QString& optionA, const QString& optionB, const QString& optionC, const QString& optionD,
                    const QString& optionE, const QString& answer, const QString& reason, const QString& completed,
                    const QString& selectedAnswer, const QString& subtopicId, bool testMode, const QString& questionImage,
                    const MCQFaces& faces);

// LOBlock appended to `row`.
void AppendLOBlock(QString& row, int rowNumber, const QString& loId, const QString& code, const QString& loText,
                   const QString& completed, const QString& subtopicId, int conceptCount, const QString& notRead,
                   const QString& link1, const QString& link2, const QString& link3);

// ConceptBlock appended to `row`.
void AppendConceptBlock(QString& row, const QString& conceptId, const QString& question, const QString& title,
                        const QString& diagram1Name, const QString& content1, const QString& diagram2Name,
                        const QString& content2, const QString& diagram3Name, const QString& content3,
                        const QString& diagram1Base64, const QString& diagram2Base64, const QString& diagram3Base64,
                        const QString& subtopicId, const QString& completed, const QString& testAnswer, bool testMode);

} // namespace Module_Web
