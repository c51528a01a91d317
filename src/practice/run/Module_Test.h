#pragma once
// The one test being set up or run: its kind, record, question count and clock, the entry
// that opens the test set-up window, and the reset that ends a test.

#include <QPointer>
#include <QtGlobal>

class TestSetupWindow;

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
// The set-up window opened last; kept after it closes until the next set-up replaces it.
extern QPointer<TestSetupWindow> mTestSetupWindow;

// Forgets the current test (not the set-up window).
void TestReset();

// Lays the shadow over the main window's page, then sets up and shows the test set-up window
// modally for a test of the kind (1 SAQ, 2 MCQ, 3 concepts); returns when it has closed.
void ShowTestSetupDialog(int testType);

// "SAQ", "MCQ" or "Concept", as tests are recorded; empty for other kinds.
QString TestTypeText(TestEnum kind);

} // namespace Module_Test
