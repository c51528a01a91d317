// Each list page opened on a topic of the shipped question bank, in one offscreen run: the
// list in the loaded page, ticks and answers written to the user data shown after a refill,
// another topic and back, the empty state, nothing past the right edge, and pictures of the
// pages for review when TARNWICK_SCREENSHOTS names a folder.

#include "support/PageTestSupport.h"
#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "lookups/Module_Database_Lookups.h"
#include "navigation/Module_Navigation.h"
#include "pages/PagesTestSupport.h"
#include "pages/saq/cc_SAQsByPassRate.h"
#include "pages/saq/cc_ShortAnswerQuestions.h"
#include "pages/saq/cc_Vivas.h"
#include "pages/topics/ListPageFrame.h"
#include "pages/topics/Module_SAQs.h"
#include "controls/SegmentedButton.h"
#include "controls/GraphContainerControl.h"
#include "pages/topics/cc_SAQKeywords.h"
#include "controls/ProgramPopupMenu.h"
#include "pages/topics/cc_LearningObjectives.h"
#include "pages/topics/cc_MultipleChoiceQuestions.h"
#include "menus/MainMenuBar.h"
#include "platform/Sqlite.h"
#include "controls/IconNavButton.h"
#include "store/Module_Database.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <QWebEnginePage>

namespace {

using Module_Navigation::PageEnum;

// Runs real page widgets against the bank: SetUp opens the application and clones the main
// database in memory, and each test then chooses a topic, fills a page through Fill and reads the
// result back from the web view with scripts. The chosen page, the chosen topic, the new-topic
// flag and the stored preferences are shared by everything in the process, so a step that changes
// one affects the fills after it. Expected counts come from SQL on the same database, not from
// fixed numbers, so the bank can grow without breaking the tests.
class ListPagesTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        // The application has to be open before the clone below, which dereferences MainDatabase.
        // ASSERT leaves SetUp at once, so a failed opening never reaches that dereference.
        ASSERT_TRUE(App::Instance()->OpenGuarded());
        Module_Themes::SetTheme(Module_Themes::Themes::Classic);
        Module_Database::CloneInMemory(*Module_Database::MainDatabase);
        // An unset variable gives an empty string, which CheckAndShoot takes to mean that no
        // pictures are wanted.
        mShots = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    }
    void TearDown() override
    {
        // The flag is global and is raised by hand in places, so it is lowered here too: a test
        // that ends early while it is up would otherwise hand it on to the next one.
        Module_Navigation::mNavigatingToNewTopic = false;
        Module_Database::ResetLookups();
        // Undone in the reverse order of SetUp: the application closes before the base fixture
        // takes away what it was opened on.
        App::Instance()->Event_Closing();
        TarnwickTest::TearDown();
    }

    static Sqlite::Connection& Bank() { return *Module_Database::MainDatabase; }
    static qint64 Scalar(const QString& sql, const QVariantList& values = {})
    {
        const auto rows = Bank().Select(sql, values);
        // No row reads as 0, the same as a stored 0. Callers that need a real id must therefore
        // check for a value above 0 before they use it.
        return rows->EndOfFile() ? 0 : rows->Field(0).toLongLong();
    }
    static void SelectTopic(qint64 topic)
    {
        // Sets the selection only; nothing is redrawn until the next fill. The topic is kept as
        // text, and it has to be the Cat1 one because that is the category chosen here.
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
        Module_Navigation::SelectedTopicCat1 = QString::number(topic);
    }
    // Runs a fill as the main window does and waits until the viewer has loaded `file`.
    template <typename Action>
    static bool Fill(AutoFocusHTMLViewer& viewer, bool newTopic, Action fill, const QString& file = QStringLiteral("TempListLayout.html"))
    {
        // Counting starts before the fill so that a page which completes during the call is not
        // missed.
        int completed = 0;
        const auto connection = QObject::connect(&viewer, &AutoFocusHTMLViewer::PostDocComplete, [&] { ++completed; });
        Module_Navigation::mNavigatingToNewTopic = newTopic;
        fill();
        Module_Navigation::mNavigatingToNewTopic = false;
        // Both conditions are needed. A refill writes the same file name as the page already
        // shown, so the name alone would be true at once, while a completion alone could belong to
        // another page.
        const bool loaded = WaitFor([&] { return completed > 0 && viewer.CurrentPage(file); });
        // The lambda holds a reference to the local counter and the viewer outlives this call, so
        // a later completion would write to a dead stack slot if the connection stayed.
        QObject::disconnect(connection);
        // Let the after-load scripts run.
        QCoreApplication::processEvents();
        return loaded;
    }
    static int Count(AutoFocusHTMLViewer& viewer, const QString& selector)
    {
        return RunScript(viewer, QStringLiteral("document.querySelectorAll(%1).length").arg(Quoted(selector))).toInt();
    }
    static bool Checked(AutoFocusHTMLViewer& viewer, const QString& selector)
    {
        // A missing element reads as unticked, so a wrong selector fails an EXPECT_TRUE but would
        // pass unnoticed under EXPECT_FALSE. With several matches just the first one is looked at.
        return RunScript(viewer, QStringLiteral("(function(){var e=document.querySelector(%1);return !!(e&&e.checked);})()").arg(Quoted(selector)))
            .toBool();
    }
    // Adds the quotes and escapes nothing: the selectors passed in must use single quotes inside,
    // as in input[data-id^='LO-'], since a double quote would end the script's string early.
    static QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
    static void Tick(const QString& table, const QString& key, qint64 id)
    {
        // Two statements so that both cases work: the insert makes the row when there is none, and
        // the update ticks it without replacing the row, which keeps other columns such as
        // SelectedAnswer. Names of tables and columns cannot be bound in SQL and are put into the
        // text; the id is bound.
        Bank().Execute(QStringLiteral("INSERT OR IGNORE INTO ud.%1 (%2) VALUES (?)").arg(table, key), {id});
        Bank().Execute(QStringLiteral("UPDATE ud.%1 SET Completed = 1 WHERE %2 = ?").arg(table, key), {id});
    }
    // Checks that nothing reaches past the right edge, then keeps the picture when asked to.
    void CheckAndShoot(QWidget& page, AutoFocusHTMLViewer& viewer, const QString& name)
    {
        // Adds the page's name to any failure below, since several pages share these checks.
        SCOPED_TRACE(name.toStdString());
        // These are EXPECTs, so a page that reaches too far is still pictured, which is when the
        // picture helps most.
        EXPECT_EQ(WidgetsPastTheRightEdge(page), QStringList());
        EXPECT_EQ(ElementsPastTheRightEdge(viewer.page()), QString());
        if (mShots.isEmpty())
            return;
        QDir().mkpath(mShots);
        // The web view paints in its own time, after the load has been reported; a grab without
        // this wait could show a blank or half-drawn page.
        EXPECT_TRUE(WaitUntilPainted(viewer.page()));
        page.grab().save(mShots + QStringLiteral("/page-") + name + QStringLiteral(".png"));
    }

    // The folder for the pictures, made on first use; empty when none are to be taken.
    QString mShots;
};

// One long run in blocks, each with its own page that is destroyed at the closing brace. User data
// and preferences written in one block are still there in the next, so a block that changes a
// preference used by later fills puts it back.
TEST_F(ListPagesTest, EveryListPageShowsItsTopicTicksAndAnswers)
{
    // The topic with the most SAQs, and another topic to switch to and back from.
    const qint64 topic = Scalar(QStringLiteral("SELECT st.Topic_fID FROM tblJoinSubtopicSAQ jt JOIN Subtopics st ON jt.Subtopic_fID = "
                                               "st.Subtopic_ID GROUP BY st.Topic_fID ORDER BY COUNT(*) DESC LIMIT 1"));
    const qint64 other = Scalar(QStringLiteral("SELECT Topic_ID FROM Topics WHERE Topic_ID <> ? ORDER BY Topic_ID LIMIT 1"), {topic});
    // Scalar gives 0 when the bank links no SAQ to any topic, and with topic 0 the counts below
    // could agree at 0 without testing anything.
    ASSERT_GT(topic, 0);
    SelectTopic(topic);

    // Learning objectives: an unknown topic shows the empty state and keeps its notice.
    {
        cc_LearningObjectives page;
        page.show();
        AutoFocusHTMLViewer& viewer = *page.ListLayoutHTMLViewer();
        Module_Navigation::SelectedPage = PageEnum::LearningObjectives;
        SelectTopic(987654);
        ASSERT_TRUE(Fill(viewer, true, [&] { page.PopulateListLayout(); }, QStringLiteral("TempMessage.html")));
        // The message page must not use up the notice. The preference stays 1 here and turns 0
        // with the first real list, whose body is checked below to hold the notice text.
        EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("FirstOpenLO")), "1");
        SelectTopic(topic);
        ASSERT_TRUE(Fill(viewer, true, [&] { page.PopulateListLayout(); }));
        // Links are counted, not objectives: one objective under two subtopics of the topic is
        // listed twice and so has two tick boxes.
        const qint64 links = Scalar(QStringLiteral("SELECT COUNT(*) FROM tblJoinSubtopicLO jt JOIN Subtopics st ON jt.Subtopic_fID = "
                                                   "st.Subtopic_ID WHERE st.Topic_fID = ?"), {topic});
        EXPECT_EQ(Count(viewer, QStringLiteral("input[data-id^='LO-']")), links);
        EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("FirstOpenLO")), "0");
        EXPECT_TRUE(RunScript(viewer, QStringLiteral("document.body.innerHTML")).toString().contains("These Learning Objectives have been adapted"));
        const qint64 lo = Scalar(QStringLiteral("SELECT jt.LO_fID FROM tblJoinSubtopicLO jt JOIN Subtopics st ON jt.Subtopic_fID = "
                                                "st.Subtopic_ID WHERE st.Topic_fID = ? LIMIT 1"), {topic});
        // Written straight to the user data, past the page, so the box can show as ticked only if
        // the refill reads the stored value.
        Tick(QStringLiteral("UserDataLO"), QStringLiteral("LO_ID"), lo);
        // Same topic as before, so the new-topic flag stays down during this fill, as it does when
        // the user stays on the page.
        ASSERT_TRUE(Fill(viewer, false, [&] { page.PopulateListLayout(); }));
        EXPECT_TRUE(Checked(viewer, QStringLiteral("input[data-id='LO-%1']").arg(lo)));
        // The keyword glossary comes and goes with the pointer.
        page.ToggleKeywords(true);
        // ASSERT because the container is dereferenced in the next lines.
        ASSERT_TRUE(page.KeywordContainer);
        EXPECT_EQ(page.KeywordContainer->x(), 255);
        // Every keyword is in view: the pointer on the icon cannot scroll the list.
        QTreeWidget* list = page.KeywordContainer->lb_Keywords();
        ASSERT_EQ(list->topLevelItemCount(), Scalar(QStringLiteral("SELECT COUNT(*) FROM SAQKeywords")));
        // visualItemRect is measured from the top of the viewport. With the list unscrolled, a
        // last row that ends within the viewport's height means the rows above it fit as well.
        const QRect last = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
        EXPECT_LE(last.bottom(), list->viewport()->height());
        // Taken while the glossary is open, so the right-edge check and the picture cover it too.
        CheckAndShoot(page, viewer, QStringLiteral("learning-objectives"));
        page.ToggleKeywords(false);
        EXPECT_FALSE(page.KeywordContainer);
    }

    // MCQs: a chosen answer and a tick written to the user data show after a refill.
    {
        cc_MultipleChoiceQuestions page;
        page.show();
        AutoFocusHTMLViewer& viewer = *page.ListLayoutHTMLViewer();
        Module_Navigation::SelectedPage = PageEnum::MCQs;
        ASSERT_TRUE(Fill(viewer, true, [&] { page.PopulateListLayout(); }));
        // A question carries its subtopic itself, without a link table, so it counts once. The
        // number is used again for the caption of the answer pool menu.
        const qint64 count = Scalar(QStringLiteral("SELECT COUNT(*) FROM MultipleChoiceQuestions m JOIN Subtopics st ON m.Subtopic_fID = "
                                                   "st.Subtopic_ID WHERE st.Topic_fID = ?"), {topic});
        EXPECT_EQ(Count(viewer, QStringLiteral("input[data-id^='MCQ-']")), count);
        const qint64 mcq = Scalar(QStringLiteral("SELECT m.MCQ_ID FROM MultipleChoiceQuestions m JOIN Subtopics st ON m.Subtopic_fID = "
                                                 "st.Subtopic_ID WHERE st.Topic_fID = ? LIMIT 1"), {topic});
        Tick(QStringLiteral("UserDataMCQ"), QStringLiteral("MCQ_ID"), mcq);
        // A plain UPDATE is enough because Tick has just made sure that the row exists.
        Bank().Execute(QStringLiteral("UPDATE ud.UserDataMCQ SET SelectedAnswer = 'B' WHERE MCQ_ID = ?"), {mcq});
        ASSERT_TRUE(Fill(viewer, false, [&] { page.PopulateListLayout(); }));
        EXPECT_TRUE(Checked(viewer, QStringLiteral("input[data-id='MCQ-%1']").arg(mcq)));
        // An option's id is its letter followed by the question's id: for question 12 with a
        // stored B, the element is #B12.
        EXPECT_TRUE(Checked(viewer, QStringLiteral("#B%1").arg(mcq)));
        EXPECT_TRUE(page.MCQAnswerPoolPopupMenu()->itemText(0).startsWith(QStringLiteral("All MCQs (%1)").arg(count)));
        CheckAndShoot(page, viewer, QStringLiteral("mcqs"));
    }

    // SAQs: the list, a tick, another topic and back.
    {
        cc_ShortAnswerQuestions page;
        page.show();
        AutoFocusHTMLViewer& viewer = *page.ListLayoutHTMLViewer();
        Module_Navigation::SelectedPage = PageEnum::SAQs;
        ASSERT_TRUE(Fill(viewer, true, [&] { page.PopulateListLayout(); }));
        // ASSERT because the first record is read below, and front() on an empty list is
        // undefined.
        ASSERT_FALSE(page.SAQRecords.empty());
        EXPECT_EQ(Count(viewer, QStringLiteral("input[data-id^='SAQ-']")), static_cast<int>(page.SAQRecords.size()));
        // The segments stand for the stored orders: 0 is Subtopic, 1 is PassRate, as checked
        // further down, and 2 is Paper, as the frame test shows.
        EXPECT_EQ(page.SAQOrderSegmentedButton()->SelectedSegment(), 0);
        const qint64 saq = page.SAQRecords.front().value(QStringLiteral("SAQ_ID")).toLongLong();
        Tick(QStringLiteral("UserDataSAQ"), QStringLiteral("SAQ_ID"), saq);
        ASSERT_TRUE(Fill(viewer, false, [&] { page.PopulateListLayout(); }));
        EXPECT_TRUE(Checked(viewer, QStringLiteral("input[data-id='SAQ-%1']").arg(saq)));
        CheckAndShoot(page, viewer, QStringLiteral("saqs"));

        // The Font Size menu rescales the page shown (the script it sends runs before the
        // next question); the question pool hides ticked rows in place.
        TheMainMenuBar()->Entry(QStringLiteral("FontSizeLargeItem"))->trigger();
        EXPECT_EQ(RunScript(viewer, QStringLiteral("document.body.style.fontSize")).toString(), "1.2em");
        // The Edit menu acts on the list that has the focus.
        ASSERT_TRUE(GiveFocus(*page.SAQHTMLViewer()));
        TheMainMenuBar()->Entry(QStringLiteral("EditSelectAll"))->trigger();
        // The web view carries out the selection asynchronously, so it is waited for rather than
        // checked at once.
        EXPECT_TRUE(WaitFor([&] { return viewer.page()->hasSelection(); }));
        // Drops the selection so that the steps after it start from a plain page.
        RunScript(viewer, QStringLiteral("document.getSelection().removeAllRanges(); true"));
        // Emits the menu's signal instead of opening the menu: the page's handler runs as it would
        // for a choice of index 1, which it stores as NewQuestions.
        emit page.SAQQuestionPoolPopupMenu()->ChangeTriggered(1);
        EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("SAQQuestionPool")), "NewQuestions");
        // Asks for the computed style, so the row counts as hidden whether an inline style or a
        // style rule does it. The row is still in the document; it is found from its tick box.
        const QString rowDisplay = QStringLiteral("getComputedStyle(document.querySelector(\"input[data-id='SAQ-%1']\").closest('.div-tablerow')).display").arg(saq);
        EXPECT_EQ(RunScript(viewer, rowDisplay).toString(), "none");
        // After a reload the stored pool hides them again.
        ASSERT_TRUE(Fill(viewer, false, [&] { page.PopulateListLayout(); }));
        EXPECT_EQ(RunScript(viewer, rowDisplay).toString(), "none");
        // Put back before the topic switches, which would otherwise run with ticked rows hidden.
        Module_Preferences::Store().Set(QStringLiteral("SAQQuestionPool"), QStringLiteral("AllQuestions"));

        // The heading is noted before leaving the topic, so that coming back can be compared with
        // it.
        const QString topicName = RunScript(viewer, QStringLiteral("document.querySelector('.topicname').textContent")).toString();
        SelectTopic(other);
        ASSERT_TRUE(Fill(viewer, true, [&] { page.PopulateListLayout(); }, QString()));
        SelectTopic(topic);
        ASSERT_TRUE(Fill(viewer, true, [&] { page.PopulateListLayout(); }));
        EXPECT_EQ(RunScript(viewer, QStringLiteral("document.querySelector('.topicname').textContent")).toString(), topicName);

        // In pass-rate order one group holds every row.
        Module_Preferences::Store().Set(QStringLiteral("SAQOrder"), QStringLiteral("PassRate"));
        // The order is read from the store during the fill; nobody presses the button, yet its
        // segment must follow.
        ASSERT_TRUE(Fill(viewer, true, [&] { page.PopulateListLayout(); }));
        EXPECT_EQ(page.SAQOrderSegmentedButton()->SelectedSegment(), 1);
        EXPECT_EQ(Count(viewer, QStringLiteral(".subtopicgroup")), 1);
        Module_Preferences::Store().Set(QStringLiteral("SAQOrder"), QStringLiteral("Subtopic"));
    }

    // Vivas.
    {
        cc_Vivas page;
        page.show();
        AutoFocusHTMLViewer& viewer = *page.ListLayoutHTMLViewer();
        Module_Navigation::SelectedPage = PageEnum::Vivas;
        ASSERT_TRUE(Fill(viewer, true, [&] { page.PopulateListLayout(); }, QString()));
        const qint64 vivas = Scalar(QStringLiteral("SELECT COUNT(*) FROM Vivas v JOIN Subtopics st ON v.Subtopic_fID = st.Subtopic_ID "
                                                   "WHERE st.Topic_fID = ?"), {topic});
        EXPECT_EQ(static_cast<qint64>(page.VivaRecords.size()), vivas);
        EXPECT_GT(vivas, 0);
        if (vivas > 0) {
            // Papers inside a hidden block match the first selector too and are taken off again:
            // with 5 shown and 2 hidden, 7 - 2 = 5.
            EXPECT_EQ(Count(viewer, QStringLiteral(".vivapaper")) - Count(viewer, QStringLiteral(".div-hidden .vivapaper")), vivas);
        }
        CheckAndShoot(page, viewer, QStringLiteral("vivas"));
    }

    // All SAQs by pass rate, those without a user-data row included.
    {
        cc_SAQsByPassRate page;
        page.show();
        AutoFocusHTMLViewer& viewer = *page.SAQsByPassRateAutoFocusHTMLViewer();
        Module_Navigation::SelectedPage = PageEnum::SAQsByPassRate;
        // Leaves one SAQ surely without progress. A query that joined the user data strictly would
        // drop it, and the count below would come out short.
        Bank().Execute(QStringLiteral("DELETE FROM ud.UserDataSAQ WHERE SAQ_ID = (SELECT MIN(SAQ_ID) FROM ShortAnswerQuestions)"));
        ASSERT_TRUE(Fill(viewer, true, [&] { page.OpenSAQsByPassRate(); }, QStringLiteral("TempSAQsByPassRate.html")));
        EXPECT_EQ(Count(viewer, QStringLiteral("input[data-id^='SAQ-']")), Scalar(QStringLiteral("SELECT COUNT(*) FROM ShortAnswerQuestions")));
        EXPECT_EQ(page.SAQsByPassRatePaperPoolPopupMenu()->currentIndex(), 0);
        // The paper pool rebuilds the page from the query.
        ASSERT_TRUE(Fill(viewer, false, [&] { emit page.SAQsByPassRatePaperPoolPopupMenu()->ChangeTriggered(1); },
                         QStringLiteral("TempSAQsByPassRate.html")));
        EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("PaperPool")), "NewSyllabus");
        // Compared as text, which works because a question number starts with its year and
        // sitting: 2012B01 sorts before 2013A, while 2013A01, being longer, sorts after it.
        EXPECT_EQ(Count(viewer, QStringLiteral("input[data-id^='SAQ-']")),
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM ShortAnswerQuestions WHERE PaperQuestionNo >= '2013A'")));
        CheckAndShoot(page, viewer, QStringLiteral("saqs-by-pass-rate"));
    }
}

// Needs no loaded list: it resizes the page and emits the controls' signals directly, then looks
// at geometry and stored preferences.
TEST_F(ListPagesTest, FrameFollowsThePanelAndHandlersIgnoreNewTopicFills)
{
    cc_ShortAnswerQuestions page;
    page.resize(1110, 660);
    page.show();
    SegmentedButton* order = page.SAQOrderSegmentedButton();
    EXPECT_EQ(order->x(), 635);
    // The viewer starts below 115 points of tools and ends at 625, which leaves 35 of the 660 for
    // the bottom bar.
    EXPECT_EQ(page.SAQHTMLViewer()->geometry(), QRect(0, 115, 1110, 510));

    // Only the viewer grows; the right-hand tools keep their distance to the right edge and
    // the order button grows up to 250 points, then moves with them.
    page.resize(1210, 760);
    // 100 points more each way go to the viewer: 1210 wide, and 760 - 115 - 35 = 610 high.
    EXPECT_EQ(page.SAQHTMLViewer()->geometry(), QRect(0, 115, 1210, 610));
    EXPECT_EQ(FindControl<QWidget>(page, QStringLiteral("SAQBottomNavigationContainer"))->geometry(), QRect(0, 725, 1210, 35));
    EXPECT_EQ(FindControl<QWidget>(page, QStringLiteral("SAQSearchAndExportContainerControl"))->x(), 970);
    EXPECT_EQ(page.SAQGraphIconNavButton()->x(), 945);
    // The left edge moves from 635 to 685, just 50 of the 100 added points, because the button
    // first takes up the rest by growing.
    EXPECT_EQ(order->x(), 1210 - 525);
    // The name exists but belongs to a control of another type, and the lookup reports that
    // instead of returning a wrong pointer.
    EXPECT_THROW(FindControl<SegmentedButton>(page, QStringLiteral("SAQHTMLViewer")), UnsupportedFormatError);

    // A press that the new-topic fill causes stores nothing; the user's press stores its order.
    Module_Navigation::mNavigatingToNewTopic = true;
    // The same signal is sent twice with nothing but the flag changed, so the flag alone explains
    // why the first press stores nothing.
    emit order->Pressed(2);
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("SAQOrder")), "Subtopic");
    Module_Navigation::mNavigatingToNewTopic = false;
    emit order->Pressed(2);
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("SAQOrder")), "Paper");
    emit page.sb_QuestionGroups()->Pressed(0);
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("QuestionGroups")), "Collapse");

    // The topic histogram shows while the pointer rests on the graph button.
    SelectTopic(Scalar(QStringLiteral("SELECT MIN(Topic_ID) FROM Topics")));
    emit page.SAQGraphIconNavButton()->PostMouseEnter(page.SAQGraphIconNavButton());
    ASSERT_TRUE(Module_SAQs::mGraphContainerControl);
    // As a child of the page the histogram is placed within it, and Qt deletes it with the page if
    // no exit event comes first.
    EXPECT_EQ(Module_SAQs::mGraphContainerControl->parentWidget(), &page);
    emit page.SAQGraphIconNavButton()->PostMouseExit(page.SAQGraphIconNavButton());
    EXPECT_FALSE(Module_SAQs::mGraphContainerControl);
}

} // namespace
