#pragma once
// The state of the test being set up or run.

#include <QtGlobal>

namespace Module_Test {

enum class TestEnum : int { None = 0, SAQ = 1, MCQ = 2, Concept = 3, SAQPaper = 4, MCQPaper = 5 };

// Written by the test set-up and the test page on the event-loop thread.
extern TestEnum mTestType;
// Key of the current test in ud.UserDataMyTests; 0 when none.
extern qint64 mTestID;

// Forgets the current test.
void TestReset();

// The test set-up window for an SAQ (1) or MCQ (2) test; nothing until the test set-up exists.
void ShowTestSetupDialog(int testType);

} // namespace Module_Test
