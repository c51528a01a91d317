#include "practice/run/Module_Test.h"

namespace Module_Test {

TestEnum mTestType = TestEnum::None;
qint64 mTestID = 0;

void TestReset()
{
    mTestType = TestEnum::None;
    mTestID = 0;
}

void ShowTestSetupDialog(int) {}

} // namespace Module_Test
