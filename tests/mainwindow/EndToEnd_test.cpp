// The program as a candidate uses it: the main window on the MCQ page of the shipped bank, a
// tick and an answer clicked in the page, another topic and back, and both still there, in
// the page and in the user data.

#include "MainWindowTestSupport.h"

#include "app/Module_ErrorHandling.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "dashboard/Module_Tasks.h"
#include "platform/Sqlite.h"
#include "support/PageTestSupport.h"

#include <QFile>

namespace {

using Module_Navigation::PageEnum;

class EndToEndTest : public MainWindowTest::Fixture {
protected:
    // Runs a fill and waits until the page it writes has loaded.
    bool FillAndWait(const std::function<void()>& fill)
    {
        // The load runs in the event loop, so its end cannot pass before the count starts.
        fill();
        int completed = 0;
        const auto connection = QObject::connect(Viewer(), &AutoFocusHTMLViewer::PostDocComplete, [&] { ++completed; });
        const bool loaded = WaitFor([&] { return completed > 0 && Viewer()->DocumentCompletedLoading; });
        QObject::disconnect(connection);
        return loaded;
    }
    AutoFocusHTMLViewer* Viewer()
    {
        auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data());
        return list ? list->ListLayoutHTMLViewer() : nullptr;
    }
    QVariant Page(const QString& script) { return RunScript(*Viewer(), script); }
    static QVariant Stored(const QString& sql, const QVariantList& values)
    {
        auto rows = Module_Database::MainDatabase->Select(sql, values);
        return rows->EndOfFile() ? QVariant() : rows->Field(0);
    }
};

TEST_F(EndToEndTest, TickAndAnswerClickedInTheMCQPageSurviveATopicSwitch)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    const QStringList topics = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), Module_Navigation::CatEnum::Cat1);
    ASSERT_GE(topics.size(), 2);
    Module_Navigation::SelectedTopicCat1 = topics[0];

    ASSERT_TRUE(FillAndWait([&] { window.GoToPage(PageEnum::MCQs, true); }));
    const QString tickId = Page(QStringLiteral("document.querySelector(\"input[type=checkbox][id^='MCQ-']\").id")).toString();
    ASSERT_TRUE(tickId.startsWith(QStringLiteral("MCQ-"))) << tickId.toStdString();
    const qint64 mcq = tickId.mid(4).toLongLong();
    const QString option = QStringLiteral("input[type=radio][name='selectedanswer%1'][value='B']").arg(mcq);

    // The page's messages reach the user data through the viewer's own channel; the page
    // holds them until its channel is up.
    Page(QStringLiteral("document.getElementById('%1').click(); document.querySelector(\"%2\").click(); true").arg(tickId, option));
    ASSERT_TRUE(WaitFor([&] {
        return Stored(QStringLiteral("SELECT Completed FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {mcq}).toInt() == 1 &&
               Stored(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {mcq}).toString() == "B";
    }));

    // Another topic, then back: the page is built anew from the stored data.
    Module_Navigation::SelectedTopicCat1 = topics[1];
    ASSERT_TRUE(FillAndWait([&] { window.Populate(PageEnum::MCQs, true); }));
    EXPECT_FALSE(Page(QStringLiteral("!!document.getElementById('%1')").arg(tickId)).toBool());
    Module_Navigation::SelectedTopicCat1 = topics[0];
    ASSERT_TRUE(FillAndWait([&] { window.Populate(PageEnum::MCQs, true); }));
    EXPECT_TRUE(Page(QStringLiteral("document.getElementById('%1').checked").arg(tickId)).toBool());
    EXPECT_TRUE(Page(QStringLiteral("document.querySelector(\"%1\").checked").arg(option)).toBool());
}

// Fills the file system below `folder` with one file until a write is refused; answers it.
QString FillUp(const QString& folder)
{
    const QString path = folder + QStringLiteral("/filler");
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return path;
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last bytes a partial block left.
    while (filler.write("f", 1) == 1 && filler.flush()) {
    }
    return path;
}

TEST_F(EndToEndTest, AFullDiskIsToldInPlainWordsAndThePageTakesBackWhatWasNotSaved)
{
    SmallFileSystem disk(AppDataRoot(), 96 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    const QStringList topics = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), Module_Navigation::CatEnum::Cat1);
    ASSERT_FALSE(topics.isEmpty());
    Module_Navigation::SelectedTopicCat1 = topics[0];
    ASSERT_TRUE(FillAndWait([&] { window.GoToPage(PageEnum::MCQs, true); }));
    const QString tickId = Page(QStringLiteral("document.querySelector(\"input[type=checkbox][id^='MCQ-']\").id")).toString();
    const qint64 mcq = tickId.mid(4).toLongLong();
    const QString option = QStringLiteral("input[type=radio][name='selectedanswer%1'][value='B']").arg(mcq);
    const QString counter = QStringLiteral("document.querySelector('.topiccompleted').getAttribute('data-completed')");
    const QString countBefore = Page(counter).toString();
    int reports = 0;
    const auto reporter = Module_ErrorHandling::SetBugReporter([&](auto&&...) { ++reports; });

    const QString filler = FillUp(AppDataRoot());
    Page(QStringLiteral("document.getElementById('%1').click(); true").arg(tickId));
    ASSERT_TRUE(WaitFor([&] { return !dialogs->messageBoxes.isEmpty(); }));
    EXPECT_EQ(dialogs->messageBoxes.first(), Module_ErrorHandling::DiskFullMessage(QStringLiteral("your tick")));
    EXPECT_TRUE(dialogs->messageBoxes.first().startsWith(QStringLiteral("The disk is full: your tick was not saved.")));
    EXPECT_TRUE(WaitFor([&] { return !Page(QStringLiteral("document.getElementById('%1').checked").arg(tickId)).toBool(); }));
    EXPECT_EQ(Page(counter).toString(), countBefore);
    EXPECT_EQ(Stored(QStringLiteral("SELECT ifnull(Completed, 0) FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {mcq}).toInt(), 0);

    Page(QStringLiteral("document.querySelector(\"%1\").click(); true").arg(option));
    ASSERT_TRUE(WaitFor([&] { return dialogs->messageBoxes.size() == 2; }));
    EXPECT_TRUE(dialogs->messageBoxes.last().startsWith(QStringLiteral("The disk is full: your answer was not saved.")));
    EXPECT_TRUE(WaitFor([&] { return !Page(QStringLiteral("document.querySelector(\"%1\").checked").arg(option)).toBool(); }));
    // A new task is told the same way, and is not made.
    const qint64 tasksBefore = Stored(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTasks"), {}).toLongLong();
    EXPECT_FALSE(Module_Tasks::AddTask(40000));
    ASSERT_EQ(dialogs->messageBoxes.size(), 3);
    EXPECT_TRUE(dialogs->messageBoxes.last().startsWith(QStringLiteral("The disk is full: your change to the tasks was not saved.")));
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTasks"), {}).toLongLong(), tasksBefore);
    EXPECT_EQ(reports, 0);

    // Once there is room again, the same clicks are stored.
    ASSERT_TRUE(QFile::remove(filler));
    Page(QStringLiteral("document.getElementById('%1').click(); document.querySelector(\"%2\").click(); true").arg(tickId, option));
    ASSERT_TRUE(WaitFor([&] {
        return Stored(QStringLiteral("SELECT Completed FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {mcq}).toInt() == 1 &&
               Stored(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {mcq}).toString() == "B";
    }));
    EXPECT_EQ(dialogs->messageBoxes.size(), 3);
    EXPECT_EQ(reports, 0);

    // The settings written at quit, on a full disk again.
    const QString again = FillUp(AppDataRoot());
    CloseProgram();
    ASSERT_EQ(dialogs->messageBoxes.size(), 4);
    EXPECT_TRUE(dialogs->messageBoxes.last().startsWith(QStringLiteral("The disk is full: the settings file was not saved.")));
    EXPECT_EQ(reports, 0);
    QFile::remove(again);
    Module_ErrorHandling::SetBugReporter(reporter);
}

} // namespace
