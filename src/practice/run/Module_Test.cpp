/*
 * Keeps the state of the one current test in namespace variables and opens the set-up window that
 * prepares it. ShowTestSetupDialog stores the kind, replaces any earlier window, then builds and
 * runs the new one modally; TestReset returns the test's variables to their idle values.
 */
#include "practice/run/Module_Test.h"

#include "mainwindow/PageNavigation.h"
#include "platform/Dialogs.h"
#include "practice/setup/TestSetupWindow.h"

namespace Module_Test {

TestEnum mTestType = TestEnum::None;
qint64 mTestID = 0;
qint64 mTestQuestionCount = 0;
qint64 mTestTimeRemaining = 0;
qint64 mTestTimeCounter = 0;
QPointer<TestSetupWindow> mTestSetupWindow;

void TestReset()
{
    mTestTimeCounter = 0;
    mTestTimeRemaining = 0;
    mTestQuestionCount = 0;
    mTestID = 0;
    mTestType = TestEnum::None;
}

void ShowTestSetupDialog(int testType)
{
    PageNavigation::InitializeShadowWindow();
    mTestType = static_cast<TestEnum>(testType);
    // The pointer turns null by itself once its window is destroyed, so a window that is already
    // gone is skipped.
    if (mTestSetupWindow) {
        mTestSetupWindow->close();
        mTestSetupWindow->deleteLater();
    }
    // The controls read the kind while they are made, so it is set first.
    auto* window = new TestSetupWindow(PageNavigation::MainWindowWidget());
    mTestSetupWindow = window;
    window->InitializeTestSetup();
    Platform::TheDialogs().ExecModal(*window);
}

QString TestTypeText(TestEnum kind)
{
    switch (kind) {
    case TestEnum::SAQ: return QStringLiteral("SAQ");
    case TestEnum::MCQ: return QStringLiteral("MCQ");
    case TestEnum::Concept: return QStringLiteral("Concept");
    default: return {};
    }
}

} // namespace Module_Test
