/*
 * Holds the one current test as plain, unlocked globals, clears them together and names the
 * recorded test kinds.
 */
#include "practice/Module_Test.h"

namespace Module_Test {

TestEnum mTestType = TestEnum::None;
qint64 mTestID = 0;
qint64 mTestQuestionCount = 0;
qint64 mTestTimeRemaining = 0;
qint64 mTestTimeCounter = 0;

void TestReset()
{
    mTestTimeCounter = 0;
    mTestTimeRemaining = 0;
    mTestQuestionCount = 0;
    mTestID = 0;
    mTestType = TestEnum::None;
}

QString TestTypeText(TestEnum kind)
{
    switch (kind) {
    case TestEnum::SAQ: return QStringLiteral("SAQ");
    case TestEnum::MCQ: return QStringLiteral("MCQ");
    case TestEnum::Concept: return QStringLiteral("Concept");
    // SAQPaper and MCQPaper end here too, as does None.
    default: return {};
    }
}

} // namespace Module_Test
