// The program as a candidate uses it: the main window on the MCQ page of the shipped bank, a
// tick and an answer clicked in the page, another topic and back, and both still there, in
// the page and in the user data.

#include "MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "platform/Sqlite.h"
#include "support/PageTestSupport.h"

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

} // namespace
