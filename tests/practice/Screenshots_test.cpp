// Renders the test set-up window for each kind of test and the running test pages on the
// shipped bank to PNG files for review (no pixel assertions). tools/screenshots/practice.sh
// runs it with TARNWICK_SCREENSHOTS set to keep the pictures.

#include "mainwindow/MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/ProgramPopupMenu.h"
#include "platform/Clock.h"
#include "practice/run/cc_Test.h"
#include "practice/setup/TestSetupCheckboxContainerControl.h"
#include "practice/setup/TestSetupWindow.h"
#include "support/PageTestSupport.h"

#include <QDir>
#include <QImage>
#include <QPushButton>

namespace {

using Module_Test::TestEnum;

class PracticeScreenshotsTest : public MainWindowTest::Fixture {
protected:
    QString Folder()
    {
        const QString kept = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        const QString folder = kept.isEmpty() ? TempRoot() + QStringLiteral("/screenshots") : kept;
        QDir().mkpath(folder);
        return folder;
    }
    void Save(QWidget& widget, const QString& name)
    {
        QCoreApplication::processEvents();
        const QString path = Folder() + QLatin1Char('/') + name;
        ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
        EXPECT_FALSE(QImage(path).isNull());
    }
};

TEST_F(PracticeScreenshotsTest, SetUpWindowsAndTestPages)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    Clock::SetRandomSeed(5);
    const std::pair<TestEnum, const char*> kinds[] = {
        {TestEnum::SAQ, "testsetup-saq.png"}, {TestEnum::MCQ, "testsetup-mcq.png"}, {TestEnum::Concept, "testsetup-concept.png"}};
    for (const auto& [kind, name] : kinds) {
        Module_Test::mTestType = kind;
        TestSetupWindow setup(&window);
        setup.InitializeTestSetup();
        setup.mTestSetupCheckboxContainerControls().at(0)->TopicCheckBox(0)->click();
        setup.mTestSetupCheckboxContainerControls().at(1)->CategoryCheckBox()->click();
        setup.show();
        Save(setup, QLatin1String(name));
        setup.close();
    }

    const std::pair<int, const char*> tests[] = {{2, "testpage-mcq.png"}, {1, "testpage-saq.png"}, {3, "testpage-concept.png"}};
    for (const auto& [kind, name] : tests) {
        dialogs->onModal = [](QDialog& dialog) {
            auto& setup = static_cast<TestSetupWindow&>(dialog);
            setup.TestSetupQuestionPoolPopupMenu()->setCurrentIndex(1);
            setup.TestSetupSelectAllCheckBox()->click();
            setup.StartTestPushButton()->click();
        };
        Module_Test::ShowTestSetupDialog(kind);
        ASSERT_TRUE(WaitFor([] {
            auto* page = qobject_cast<cc_Test*>(Module_Navigation::mSelectedPrimaryLayout.data());
            return page && page->TestHTMLViewer()->DocumentCompletedLoading;
        }));
        auto* page = qobject_cast<cc_Test*>(Module_Navigation::mSelectedPrimaryLayout.data());
        if (kind == 2)
            RunScript(*page->TestHTMLViewer(), QStringLiteral("document.querySelector(\"input[type=radio][value='B']\").click(); true"));
        if (kind == 3)
            page->TestTestPushButton()->click();
        else
            page->TestTimer_Action();
        WaitFor([] { return false; }, 400);
        Save(window, QLatin1String(name));
        window.GoToPage(Module_Navigation::PageEnum::Dashboard, true);
        MainWindowTest::DeleteLaterNow();
    }
}

} // namespace
