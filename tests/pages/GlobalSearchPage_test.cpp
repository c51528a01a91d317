// The global search as a candidate uses it, in the real main window on the shipped bank: a
// search typed on a list page, the hit list with its highlighting and section buttons, a tick
// given there found on the topic page, the search page and every list page exported to text,
// and Exit back to the page before. Pictures of the hit list in two themes are taken when
// TARNWICK_SCREENSHOTS names a folder.

#include "mainwindow/MainWindowTestSupport.h"
#include "support/PageTestSupport.h"

#include "app/Module_Global.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/SearchAndExportContainerControl.h"
#include "menus/MainMenuBar.h"
#include "pages/saq/cc_SAQsByPassRate.h"
#include "pages/saq/cc_ShortAnswerQuestions.h"
#include "controls/SegmentedButton.h"
#include "platform/Sqlite.h"
#include "search/ui/Module_PageExport.h"
#include "search/ui/cc_GlobalSearch.h"
#include "themes/Module_Themes.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWheelEvent>

namespace {

using Module_Navigation::PageEnum;

class GlobalSearchPageTest : public MainWindowTest::Fixture {
protected:
    void SetUp() override
    {
        MainWindowTest::Fixture::SetUp();
        OpenProgram();
        Window().show();
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    }

    // Runs an action and waits until the viewer has loaded the named page.
    static bool LoadAndWait(const std::function<AutoFocusHTMLViewer*()>& viewer, const std::function<void()>& action,
                            const QString& file)
    {
        int completed = 0;
        QMetaObject::Connection connection;
        action();
        AutoFocusHTMLViewer* shown = viewer();
        if (!shown)
            return false;
        connection = QObject::connect(shown, &AutoFocusHTMLViewer::PostDocComplete, [&] { ++completed; });
        const bool loaded = WaitFor([&] { return shown->DocumentCompletedLoading && shown->CurrentPage(file); });
        QObject::disconnect(connection);
        QCoreApplication::processEvents();
        return loaded;
    }
    static cc_GlobalSearch* SearchPage() { return qobject_cast<cc_GlobalSearch*>(Module_Navigation::mSelectedTertiaryLayout.data()); }
    static AutoFocusHTMLViewer* SearchViewer() { return SearchPage() ? SearchPage()->GlobalSearchAutoFocusHTMLViewer() : nullptr; }
    static AutoFocusHTMLViewer* ListViewer()
    {
        if (auto* list = dynamic_cast<ListLayoutInterface*>(Module_Navigation::mSelectedPrimaryLayout.data()))
            return list->ListLayoutHTMLViewer();
        if (auto* byPassRate = qobject_cast<cc_SAQsByPassRate*>(Module_Navigation::mSelectedPrimaryLayout.data()))
            return byPassRate->SAQsByPassRateAutoFocusHTMLViewer();
        return nullptr;
    }
    bool ShowPage(PageEnum page, const QString& file = QStringLiteral("TempListLayout.html"))
    {
        return LoadAndWait(&ListViewer, [&] { Window().GoToPage(page, true); }, file);
    }
    static qint64 Scalar(const QString& sql, const QVariantList& values = {})
    {
        const auto rows = Module_Database::MainDatabase->Select(sql, values);
        return rows->EndOfFile() ? 0 : rows->Field(0).toLongLong();
    }
    static void Click(QWidget& widget)
    {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &release);
    }
    // "Export Page" from the File menu into a file; the suggested name and the file's text.
    std::pair<QString, QString> ExportFromMenu(const QString& fileName)
    {
        const QString file = TempRoot() + QLatin1Char('/') + fileName;
        dialogs->fileAnswers.push_back(file);
        app().ExportLayoutItem_Action();
        return {dialogs->fileDialogSuggestions.value(dialogs->fileDialogSuggestions.size() - 1), QString::fromUtf8(ReadFile(file))};
    }
};

TEST_F(GlobalSearchPageTest, ASearchFromAListPageTicksExportsAndExitsBack)
{
    const QString topic = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), Module_Navigation::CatEnum::Cat1).value(0);
    Module_Navigation::SelectedTopicCat1 = topic;
    ASSERT_TRUE(ShowPage(PageEnum::LearningObjectives));
    // An objective of the topic, not yet done; the search runs on its code.
    const auto objective = Module_Database::MainDatabase->Select(
        QStringLiteral("SELECT lo.LO_ID, lo.Code, lo.LearningObjective FROM tblJoinSubtopicLO jt "
                       "JOIN Subtopics st ON jt.Subtopic_fID = st.Subtopic_ID JOIN LearningObjectives lo ON lo.LO_ID = jt.LO_fID "
                       "JOIN ud.UserDataLO u ON u.LO_ID = lo.LO_ID WHERE st.Topic_fID = ? AND IFNULL(u.Completed, 0) = 0 LIMIT 1"),
        {topic});
    ASSERT_FALSE(objective->EndOfFile());
    const qint64 lo = objective->Integer(QStringLiteral("LO_ID"));
    const QString code = objective->Text(QStringLiteral("Code"));
    const QString line = code + QLatin1Char('\t') + objective->Text(QStringLiteral("LearningObjective")) + QLatin1Char('\n');

    // Typed into the list page's bar: its field empties and the search page opens over it.
    auto* listBar = Module_Navigation::mSelectedPrimaryLayout->findChild<SearchAndExportContainerControl*>();
    ASSERT_TRUE(listBar);
    const QString typed = QStringLiteral("  ") + code.toUpper() + QStringLiteral(" ");
    listBar->GlobalSearchTextField()->setText(typed);
    ASSERT_TRUE(LoadAndWait(&SearchViewer, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(listBar->GlobalSearchTextField(), &press);
    }, QStringLiteral("TempGlobalSearch.html")));
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::GlobalSearch);
    EXPECT_EQ(Module_Navigation::PreviousPage, PageEnum::LearningObjectives);
    EXPECT_TRUE(listBar->GlobalSearchTextField()->text().isEmpty());
    cc_GlobalSearch& search = *SearchPage();
    // The bar hands on its text trimmed; the new page shows it as typed.
    EXPECT_EQ(search.GlobalSearchSearchAndExportContainerControl()->GlobalSearchTextField()->text(), code.toUpper());
    AutoFocusHTMLViewer& viewer = *search.GlobalSearchAutoFocusHTMLViewer();
    const int hits = Module_Database::mGlobalSearchRecordSet[0]->RecordCount();
    EXPECT_EQ(search.GlobalSearchSegmentedButton()->SegmentCaption(0), QStringLiteral("LOs (%1)").arg(hits));
    EXPECT_EQ(RunScript(viewer, QStringLiteral("document.querySelectorAll('#LO input[data-id]').length")).toInt(), hits);
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("document.querySelectorAll('mark.searchhighlight').length > 0")));

    // A tick on the hit list is stored and shows on the topic page beneath.
    RunScript(viewer, QStringLiteral("document.querySelector(\"input[data-id='LO-%1']\").click(); true").arg(lo));
    ASSERT_TRUE(WaitFor([&] { return Scalar(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = ?"), {lo}) == 1; }));
    AutoFocusHTMLViewer& topicViewer = *ListViewer();
    EXPECT_TRUE(WaitForScript(topicViewer, QStringLiteral("document.querySelector(\"input[data-id='LO-%1']\").checked").arg(lo)));

    // The search bar's export button writes the hits.
    const QString hitsFile = TempRoot() + QStringLiteral("/hits.txt");
    dialogs->fileAnswers.push_back(hitsFile);
    Click(*search.GlobalSearchSearchAndExportContainerControl()->ExportLayoutButton());
    EXPECT_EQ(dialogs->fileDialogSuggestions.value(0), QStringLiteral("Global Search - ") + code.toLower() + QStringLiteral(".txt"));
    const QString hitsText = QString::fromUtf8(ReadFile(hitsFile));
    EXPECT_TRUE(hitsText.startsWith(QStringLiteral("LEARNING OBJECTIVES\n"))) << hitsText.left(200).toStdString();
    EXPECT_TRUE(hitsText.contains(line));
    EXPECT_EQ(desktop->openedFiles.value(0), hitsFile);

    // Exit: the search is forgotten and the topic page is back as it was left.
    search.GlobalSearchExitPushButton()->click();
    MainWindowTest::DeleteLaterNow();
    EXPECT_FALSE(SearchPage());
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::LearningObjectives);
    EXPECT_TRUE(Module_Global::mGlobalSearchTerm.isEmpty());
    for (const auto& slot : Module_Database::mGlobalSearchRecordSet)
        EXPECT_FALSE(slot);
    EXPECT_EQ(ListViewer(), &topicViewer);
    EXPECT_TRUE(RunScript(topicViewer, QStringLiteral("document.querySelector(\"input[data-id='LO-%1']\").checked").arg(lo)).toBool());

    // Every list page of the topic exports what it shows.
    const QString topicName = Module_Database::SelectFirstText(
        QStringLiteral("SELECT TopicName FROM Topics WHERE Topic_ID = ") + QString::number(topic.toLongLong()), QStringLiteral("TopicName"));
    auto [loName, loText] = ExportFromMenu(QStringLiteral("lo.txt"));
    EXPECT_EQ(loName, QStringLiteral("LO - ") + topicName + QStringLiteral(".txt"));
    EXPECT_TRUE(loText.contains(line));
    EXPECT_FALSE(loText.startsWith(QLatin1Char('\n')));

    ASSERT_TRUE(ShowPage(PageEnum::MCQs));
    auto [mcqName, mcqText] = ExportFromMenu(QStringLiteral("mcq.txt"));
    EXPECT_EQ(mcqName, QStringLiteral("MCQ - ") + topicName + QStringLiteral(".txt"));
    EXPECT_TRUE(mcqText.contains(QStringLiteral("\nA. ")) && mcqText.endsWith(QStringLiteral("\n\n")));

    ASSERT_TRUE(ShowPage(PageEnum::SAQs));
    auto [saqName, saqText] = ExportFromMenu(QStringLiteral("saq.txt"));
    EXPECT_EQ(saqName, QStringLiteral("SAQ - ") + topicName + QStringLiteral(".txt"));
    auto& saqPage = *qobject_cast<cc_ShortAnswerQuestions*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_FALSE(saqPage.SAQRecords.empty());
    EXPECT_TRUE(saqText.contains(saqPage.SAQRecords.front().value(QStringLiteral("Question")).toString()));

    ASSERT_TRUE(ShowPage(PageEnum::Vivas));
    auto [vivaName, vivaText] = ExportFromMenu(QStringLiteral("viva.txt"));
    EXPECT_EQ(vivaName, QStringLiteral("Viva - ") + topicName + QStringLiteral(".txt"));
    EXPECT_FALSE(vivaText.isEmpty());

    ASSERT_TRUE(ShowPage(PageEnum::SAQsByPassRate, QStringLiteral("TempSAQsByPassRate.html")));
    auto [rateName, rateText] = ExportFromMenu(QStringLiteral("passrate.txt"));
    EXPECT_EQ(rateName, QStringLiteral("SAQs By Pass Rate.txt"));
    auto rates = Module_ListRecords::GetMainDatabaseRecordSet(PageEnum::SAQsByPassRate, QString(), QString());
    ASSERT_GT(rates->RecordCount(), 0);
    EXPECT_EQ(rateText, Module_PageExport::SAQsByPassRateText(rates.get()).text);
    EXPECT_EQ(desktop->openedFiles.size(), 6);
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(GlobalSearchPageTest, TheSelectedSegmentIsTheKindOfTheHitsShown)
{
    // A word of MCQs only: the list opens on its MCQs, and the field keeps the word as typed.
    ASSERT_TRUE(LoadAndWait(&SearchViewer, [&] { Window().OpenGlobalSearch(QStringLiteral("Electrophysiology"), true); },
                            QStringLiteral("TempGlobalSearch.html")));
    cc_GlobalSearch& search = *SearchPage();
    SegmentedButton& sections = *search.GlobalSearchSegmentedButton();
    ASSERT_EQ(Module_Database::mGlobalSearchRecordSet[0]->RecordCount(), 0);
    ASSERT_EQ(Module_Database::mGlobalSearchRecordSet[1]->RecordCount(), 0);
    ASSERT_GT(Module_Database::mGlobalSearchRecordSet[2]->RecordCount(), 0);
    EXPECT_EQ(sections.SelectedSegment(), 2);
    EXPECT_EQ(search.GlobalSearchSearchAndExportContainerControl()->GlobalSearchTextField()->text(), QStringLiteral("Electrophysiology"));
    const QString shots = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    const auto keep = [&](const char* name) {
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        EXPECT_TRUE(WaitUntilPainted(SearchViewer()->page()));
        EXPECT_TRUE(Window().grab().save(shots + QLatin1Char('/') + QLatin1String(name)));
    };
    EXPECT_TRUE(WaitForScript(*SearchViewer(), QStringLiteral("document.querySelectorAll('mark.searchhighlight').length > 0")));
    keep("search-mcqs-only.png");

    // Hits of every kind: the segment follows the section scrolled into view, either way.
    auto* bar = search.GlobalSearchSearchAndExportContainerControl();
    bar->GlobalSearchTextField()->setText(QStringLiteral("Cardiac"));
    ASSERT_TRUE(LoadAndWait(&SearchViewer, [&] { Click(*bar->GlobalSearchIconNavButton()); }, QStringLiteral("TempGlobalSearch.html")));
    EXPECT_EQ(bar->GlobalSearchTextField()->text(), QStringLiteral("Cardiac"));
    // The same file loaded again: the new list stands at its top, not where the old one did.
    EXPECT_EQ(RunScript(*SearchViewer(), QStringLiteral("window.pageYOffset")).toInt(), 0);
    EXPECT_EQ(sections.SelectedSegment(), 0);
    ASSERT_GT(Module_Database::mGlobalSearchRecordSet[4]->RecordCount(), 0);
    AutoFocusHTMLViewer& viewer = *SearchViewer();
    RunScript(viewer, QStringLiteral("window.scrollTo(0, document.getElementById('MCQ').getBoundingClientRect().top + window.pageYOffset + 5); true"));
    EXPECT_TRUE(WaitFor([&] { return sections.SelectedSegment() == 2; }));
    keep("search-scrolled-to-mcqs.png");
    RunScript(viewer, QStringLiteral("window.scrollTo(0, document.getElementById('SAQ').getBoundingClientRect().top + window.pageYOffset); true"));
    EXPECT_TRUE(WaitFor([&] { return sections.SelectedSegment() == 1; }));
    // A section button's scroll, then one back to the top by script: the segment comes back to
    // the objectives each time, however few of the scroll's frames the window was shown.
    const auto shownIs = [&](int kind) { return WaitFor([&] { return sections.SelectedSegment() == kind; }, 10000); };
    for (int round = 0; round < 5; ++round) {
        emit sections.Pressed(3);
        EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("Math.abs(document.getElementById('Viva').getBoundingClientRect().top) < 2")));
        EXPECT_TRUE(shownIs(3)) << round;
        RunScript(viewer, QStringLiteral("window.scrollTo(0, 0); true"));
        EXPECT_TRUE(shownIs(0)) << round;
    }
    // The user's own wheel turns, down past the MCQs' top and back up.
    QWidget& wheeled = *viewer.focusProxy();
    const auto turnWheel = [&](int notches) {
        const QPointF at(wheeled.width() / 2.0, wheeled.height() / 2.0);
        QWheelEvent turn(at, wheeled.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                         false);
        QCoreApplication::sendEvent(&wheeled, &turn);
    };
    // One turn at a time, each waited for until the list stops moving (three frames in a row
    // at the same place, however long the frames take): turns still on their way on a loaded
    // machine would carry the list on past the MCQs.
    const auto turnAndSettle = [&](int notches) {
        const double before = RunScript(viewer, QStringLiteral("window.pageYOffset")).toDouble();
        turnWheel(notches);
        WaitForScript(viewer, QStringLiteral("window.pageYOffset !== %1").arg(before), 10000);
        RunScript(viewer, QStringLiteral("window.scrollStill = false; (function () { var last = window.pageYOffset, still = 0;"
                                         " function look() { still = window.pageYOffset === last ? still + 1 : 0;"
                                         " last = window.pageYOffset; if (still >= 3) window.scrollStill = true;"
                                         " else requestAnimationFrame(look); } requestAnimationFrame(look); })(); true"));
        WaitForScript(viewer, QStringLiteral("window.scrollStill === true"), 10000);
    };
    const QString mcqTop = QStringLiteral("document.getElementById('MCQ').getBoundingClientRect().top");
    for (int turn = 0; turn < 400 && RunScript(viewer, mcqTop).toDouble() > 1; ++turn)
        turnAndSettle(-3);
    ASSERT_LE(RunScript(viewer, mcqTop).toDouble(), 1);
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("document.getElementById('Viva').getBoundingClientRect().top > 1")));
    EXPECT_TRUE(shownIs(2));
    for (int turn = 0; turn < 400 && RunScript(viewer, QStringLiteral("window.pageYOffset")).toDouble() > 0; ++turn) {
        turnWheel(5);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(shownIs(0));
    // A section that cannot reach the top at the end of the list stays selected once pressed,
    // after the sections passed on the way there.
    RunScript(viewer, QStringLiteral("var last = document.getElementById('Concept'); "
                                     "document.getElementById('data-area').appendChild(last); "
                                     "last.style.height = '40px'; last.style.overflow = 'hidden'; true"));
    emit sections.Pressed(4);
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 2 && "
                                                     "document.getElementById('Concept').getBoundingClientRect().top > 1")));
    EXPECT_TRUE(WaitFor([&] { return sections.SelectedSegment() == 4; }));
}

TEST_F(GlobalSearchPageTest, TheHitListHighlightsScrollsAndTakesThemesAndOddInput)
{
    const QString shots = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    ASSERT_TRUE(LoadAndWait(&SearchViewer, [&] { Window().OpenGlobalSearch(QStringLiteral("Cardiac"), true); },
                            QStringLiteral("TempGlobalSearch.html")));
    cc_GlobalSearch& search = *SearchPage();
    AutoFocusHTMLViewer& viewer = *search.GlobalSearchAutoFocusHTMLViewer();
    // Every caption counts the rows of its section (vivas carry no tick box to count by).
    const char* const ids[] = {"LO", "SAQ", "MCQ", "Viva", "Concept"};
    for (int kind = 0; kind < 5; ++kind) {
        const int count = Module_Database::mGlobalSearchRecordSet[kind]->RecordCount();
        EXPECT_EQ(search.GlobalSearchSegmentedButton()->SegmentCaption(kind),
                  QStringLiteral("%1s (%2)").arg(QLatin1String(ids[kind])).arg(count));
        if (kind != 3) {
            EXPECT_EQ(RunScript(viewer, QStringLiteral("document.querySelectorAll('#%1 input[type=checkbox][data-id]').length")
                                            .arg(QLatin1String(ids[kind])))
                          .toInt(),
                      count)
                << ids[kind];
        }
    }
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("document.querySelectorAll('mark.searchhighlight').length > 0")));
    EXPECT_TRUE(RunScript(viewer, QStringLiteral("Array.prototype.every.call(document.querySelectorAll('mark.searchhighlight'), "
                                                 "function (m) { return m.textContent.toLowerCase() === 'cardiac'; })"))
                    .toBool());

    // The hit list opens on its first section, and a section button scrolls its section to
    // the top and shows it selected.
    EXPECT_EQ(search.GlobalSearchSegmentedButton()->SelectedSegment(), 0);
    ASSERT_GT(Module_Database::mGlobalSearchRecordSet[3]->RecordCount(), 0);
    emit search.GlobalSearchSegmentedButton()->Pressed(3);
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("Math.abs(document.getElementById('Viva').getBoundingClientRect().top) < 2 || "
                                                     "window.scrollY + window.innerHeight >= document.body.scrollHeight - 2")));
    // Sections passed on the way select theirs until the scroll ends.
    EXPECT_TRUE(WaitFor([&] { return search.GlobalSearchSegmentedButton()->SelectedSegment() == 3; }));
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        RunScript(viewer, QStringLiteral("window.scrollTo(0, 0); true"));
        EXPECT_TRUE(WaitFor([&] { return search.GlobalSearchSegmentedButton()->SelectedSegment() == 0; }));
        EXPECT_TRUE(WaitUntilPainted(viewer.page()));
        Window().grab().save(shots + QStringLiteral("/search-classic.png"));
    }

    // The font-size items act on the hit list at once.
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeLargerItem"))->trigger();
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("document.body.style.fontSize === '1.4em'")));
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeDefaultItem"))->trigger();

    // A theme change recolours the hit list.
    Module_Themes::SetTheme(Module_Themes::Themes::Firewood);
    const QColor colour = Module_Themes::CurrentTheme->BodyColor;
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("getComputedStyle(document.body).backgroundColor === 'rgb(%1, %2, %3)'")
                                          .arg(colour.red())
                                          .arg(colour.green())
                                          .arg(colour.blue())));
    if (!shots.isEmpty()) {
        EXPECT_TRUE(WaitUntilPainted(viewer.page()));
        Window().grab().save(shots + QStringLiteral("/search-firewood.png"));
    }
    Module_Themes::SetTheme(Module_Themes::Themes::Classic);

    // Odd input searched from the page's own bar: the same page, a page that loads, no prompt.
    auto* bar = search.GlobalSearchSearchAndExportContainerControl();
    // (Wildcards alone, which list the whole bank, are left to the search's own tests.)
    const QString odd[] = {QStringLiteral("<b>x</b> & 'y\" \\"), QStringLiteral("100% o_2"), QString(300, QLatin1Char('a'))};
    for (const QString& text : odd) {
        bar->GlobalSearchTextField()->setText(text);
        ASSERT_TRUE(LoadAndWait(&SearchViewer, [&] { Click(*bar->GlobalSearchIconNavButton()); }, QStringLiteral("TempGlobalSearch.html")));
        EXPECT_EQ(SearchPage(), &search);
        EXPECT_EQ(bar->GlobalSearchTextField()->text(), text);
        EXPECT_TRUE(RunScript(viewer, QStringLiteral("!!document.getElementById('data-area')")).toBool());
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // A term far too long is refused with one note, before any query; the field keeps it to shorten.
    const QString previousTerm = Module_Global::mGlobalSearchTerm;
    const QString huge(20000, QLatin1Char('q'));
    bar->GlobalSearchTextField()->setText(huge);
    Click(*bar->GlobalSearchIconNavButton());
    Window().OpenGlobalSearch(huge, true);
    ASSERT_EQ(dialogs->messageBoxes.size(), 2);
    EXPECT_TRUE(dialogs->messageBoxes.first().startsWith(QStringLiteral("A search can be at most 500 characters long")))
        << dialogs->messageBoxes.first().toStdString();
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(bar->GlobalSearchTextField()->text() == huge);
    EXPECT_EQ(Module_Global::mGlobalSearchTerm, previousTerm);
    EXPECT_EQ(SearchPage(), &search);
    dialogs->messageBoxes.clear();
    // No hits: the page says so.
    ASSERT_TRUE(LoadAndWait(&SearchViewer, [&] { Window().OpenGlobalSearch(QStringLiteral("zzzz nothing"), false); },
                            QStringLiteral("TempGlobalSearch.html")));
    EXPECT_EQ(RunScript(viewer, QStringLiteral("document.getElementById('data-area').innerText.trim()")).toString(),
              QStringLiteral("No results"));
    if (!shots.isEmpty()) {
        EXPECT_TRUE(WaitUntilPainted(viewer.page()));
        Window().grab().save(shots + QStringLiteral("/search-no-hits.png"));
    }
}

} // namespace
