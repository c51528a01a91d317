#pragma once
// The one test being set up or run: its kind, record, question count and clock, and the reset
// that ends a test. The entry that opens the test set-up window is declared with the window.

#include <QString>
#include <QtGlobal>

namespace Module_Test {

enum class TestEnum : int { None = 0, SAQ = 1, MCQ = 2, Concept = 3, SAQPaper = 4, MCQPaper = 5 };
// Which questions a set-up counts and draws: not yet completed, or all.
enum class QuestionPoolEnum : int { NewQuestions = 0, AllQuestions = 1 };
// Which past papers' SAQs: from the edition's first new-syllabus paper on, or all.
enum class PaperPoolEnum : int { NewSyllabus = 0, AllPapers = 1 };

// Written by the set-up entry, the test start, the paper generation and the test page, all on
// the event-loop thread; TestReset sets them back to 0.
extern TestEnum mTestType;
// Key of the current test in ud.UserDataMyTests; 0 when none.
extern qint64 mTestID;
extern qint64 mTestQuestionCount;
// Seconds left on the clock of a timed test, and seconds the clock has run.
extern qint64 mTestTimeRemaining;
extern qint64 mTestTimeCounter;

// Forgets the current test (not the set-up window).
void TestReset();

// "SAQ", "MCQ" or "Concept", as tests are recorded; empty for other kinds.
QString TestTypeText(TestEnum kind);

} // namespace Module_Test
