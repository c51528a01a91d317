// The bridge with real pages in the offscreen engine: a list page, a second viewer, the
// pop-ups and the examiner's report page. Each check loads what it needs, so none depends on
// what an earlier one left in a page.

#include "BridgeTestSupport.h"
#include "support/PageTestSupport.h"

#include "application/App.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Utilities.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/win_HiddenHTMLViewer.h"
#include "bridge/win_PopupViewer.h"
#include "controls/HoverChangingButton.h"
#include "html/Module_Web.h"
#include "bridge/HTMLViewerContainer.h"
#include "bridge/ProgramScheme.h"
#include "navigation/ListLayoutInterface.h"
#include "mainwindow/TarnwickWindow.h"
#include "pages/topics/Module_ListBodies.h"
#include "themes/Module_Themes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <random>
#include <QUrl>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace BridgeTest {
namespace {

// A list page as the main window holds it beneath the search or statistics page.
class FakeListPage : public QWidget, public ListLayoutInterface {
public:
    FakeListPage() : viewer(new AutoFocusHTMLViewer(this, QStringLiteral("LOHTMLViewer"))) { viewer->AllowWebpageDisplay = false; }
    AutoFocusHTMLViewer* ListLayoutHTMLViewer() override { return viewer; }
    void PopulateListLayout() override {}
    AutoFocusHTMLViewer* viewer;
};

bool Load(AutoFocusHTMLViewer& viewer, const QString& file)
{
    bool complete = false;
    const auto connection = QObject::connect(&viewer, &AutoFocusHTMLViewer::PostDocComplete, [&] { complete = true; });
    viewer.LoadNewPage(file);
    const bool loaded = WaitFor([&] { return complete; });
    QObject::disconnect(connection);
    return loaded;
}

QList<win_PopupViewer*> PopUps()
{
    QList<win_PopupViewer*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<win_PopupViewer*>(widget); popup && popup->isVisible())
            found << popup;
    return found;
}

class PagesTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        Module_Themes::InitializeThemes();
        Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(0);
        PreparePageResources();
        listPage = std::make_unique<FakeListPage>();
    }
    void TearDown() override
    {
        listPage.reset();
        for (win_PopupViewer* popup : PopUps())
            delete popup;
        BridgeTest::TearDown();
    }

    static QString ListPage()
    {
        using namespace Module_Web;
        const QString body =
            QStringLiteral("<div id = 'data-area' class='listlayout layoutMCQ'>\n") + TopicHeaderBlock(QStringLiteral("Cardiac"), false) +
            SubtopicHeaderBlock(QStringLiteral("4"), QStringLiteral("Output")) +
            LOBlock(0, QStringLiteral("12"), QStringLiteral("C1"), QStringLiteral("Text"), QStringLiteral("0"), QStringLiteral("4"), 1,
                    QString(), QString(), QString(), QString()) +
            MCQBlock(QStringLiteral("57"), QString(), QStringLiteral("Q?"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                     QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("C"), QStringLiteral("why"), QStringLiteral("0"), QString(),
                     QStringLiteral("4"), false, QString()) +
            SAQBlock(0, QStringLiteral("21"), QStringLiteral("2014A 03"), QStringLiteral("Explain the mean arterial pressure."), 0.5,
                     QString(), QString(), QString(), QString(), QString(), QString(), 0, QStringLiteral("0"), QStringLiteral("4"), false,
                     QString(), false, QString(), 0, QString()) +
            QStringLiteral("</div>\n</div>\n</div>\n");
        return WritePageFile(HTMLListLayoutFromTemplate(body, true, QString(), QString(), QString()), QStringLiteral("TempListLayout.html"));
    }
    // The list page loaded in the list page's own viewer.
    AutoFocusHTMLViewer& LoadedList()
    {
        const QString file = ListPage();
        EXPECT_FALSE(file.isEmpty());
        EXPECT_TRUE(Load(*listPage->viewer, file));
        return *listPage->viewer;
    }
    static QVariant Completed(const char* table, const char* key, qint64 id)
    {
        return Value(QStringLiteral("SELECT Completed FROM ud.%1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)), {id});
    }

    std::unique_ptr<FakeListPage> listPage;
};

TEST_F(PagesTest, TicksAndAnswersInTheListReachTheirRows)
{
    AutoFocusHTMLViewer& list = LoadedList();

    // A tick in the page lands in its row, with its change log.
    RunScript(list, QStringLiteral("document.getElementById('LORecord0').click(); true"));
    ASSERT_TRUE(WaitFor([&] { return Completed("UserDataLO", "LO_ID", 12).toInt() == 1; }));
    EXPECT_EQ(syncCalls, (std::vector<SyncCall>{Call("ud.UserDataLO", "Completed", 1, "LO_ID", 12)}));

    // An answer during an MCQ test lands in the answer column and in the test's record.
    Module_Test::mTestID = 7;
    Module_Test::mTestType = Module_Test::TestEnum::MCQ;
    RunScript(list, QStringLiteral("document.getElementById('B57').click(); true"));
    ASSERT_TRUE(WaitFor([] {
        return Value(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataTestRecords WHERE Test_fID = 7 AND QuestionID = 57")).toString() == "B";
    }));
    EXPECT_EQ(Value(QStringLiteral("SELECT SelectedAnswer FROM ud.UserDataMCQ WHERE MCQ_ID = 57")).toString(), "B");
    EXPECT_EQ(syncCalls.back(), Call("ud.UserDataMCQ", "SelectedAnswer", "B", "MCQ_ID", 57));
    Module_Test::TestReset();

    // A group of ticks of two kinds.
    RunScript(list, QStringLiteral("sendDataJSON({type: 'checkbox-group', ids: ['LO-11', 'Concept-43'], completed: 't'}); true"));
    ASSERT_TRUE(WaitFor([&] { return Completed("UserDataConcept", "Concept_ID", 43).toInt() == 1; }));
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 11).toInt(), 1);
    EXPECT_EQ(syncCalls.back(), Call("ud.UserDataConcept", "Completed", 1, "Concept_ID", 43));
}

// What a viewer reports of its documents from now on.
struct DocumentEvents {
    int loads = 0, begins = 0, completes = 0, finished = 0;
    QList<QMetaObject::Connection> connections;
    explicit DocumentEvents(AutoFocusHTMLViewer& viewer)
    {
        connections << QObject::connect(&viewer, &QWebEngineView::loadStarted, [this] { ++loads; })
                    << QObject::connect(&viewer, &AutoFocusHTMLViewer::PostDocBegin, [this] { ++begins; })
                    << QObject::connect(&viewer, &AutoFocusHTMLViewer::PostDocComplete, [this] { ++completes; })
                    << QObject::connect(&viewer, &AutoFocusHTMLViewer::DocumentFinished, [this](bool ok) { finished += ok ? 1 : 100; });
    }
    ~DocumentEvents()
    {
        for (const auto& connection : connections)
            QObject::disconnect(connection);
    }
};

// A document that came without a load, though with the begin and complete of one, as a new
// document, after a document numbered below `before`.
void ExpectCameInPlace(const AutoFocusHTMLViewer& viewer, const DocumentEvents& seen, quint64 before)
{
    EXPECT_EQ(seen.loads, 0);
    EXPECT_EQ(seen.begins, 1);
    EXPECT_EQ(seen.completes, 1);
    EXPECT_EQ(seen.finished, 1);
    EXPECT_GT(viewer.DocumentNumber(), before);
    EXPECT_TRUE(viewer.DocumentCompletedLoading);
    EXPECT_FALSE(viewer.Loading());
}

QString ListBody(const QString& id)
{
    return QStringLiteral("<div id = 'data-area' class='listlayout layoutMCQ'><p id='") + id +
           QStringLiteral("' style='height: 3000px'>") + id + QStringLiteral("</p></div>\n");
}

// A notice box whose script, as the first-open notices' does, finds the box from itself.
QString NoticeBox()
{
    return QStringLiteral("<div id='notice'>Read me<script>window.noticeIn = document.currentScript.parentNode.id;"
                          " window.noticeRuns = (window.noticeRuns || 0) + 1;</script></div>");
}

// The first-open notice as the list pages give it.
QString FirstOpenNotice()
{
    QString box = Module_Web::ModalBoxHTML;
    return box.replace(QStringLiteral("<!--[ModalContent]-->"), QStringLiteral("<p>Read me</p>"));
}

TEST_F(PagesTest, AListShownOnTheSameTemplateTakesTheNextListIntoItsDocument)
{
    AutoFocusHTMLViewer& viewer = *listPage->viewer;
    // Shows a list as the list pages do; the events it gave once it finished.
    const auto show = [&viewer](const QString& body, QString (*notice)() = nullptr) {
        auto seen = std::make_unique<DocumentEvents>(viewer);
        Module_ListBodies::ShowListPage(viewer, true, body, notice);
        // Loading as soon as it is asked for, loaded or written in place, though the engine
        // starts a load only once the event has ended: work that would compete waits for it.
        EXPECT_TRUE(viewer.Loading());
        EXPECT_TRUE(WaitFor([&] { return seen->finished > 0; }));
        return seen;
    };
    EXPECT_EQ(show(ListBody(QStringLiteral("first")))->loads, 1);
    // What a page leaves in its document: hidden entries, a running test, its colour, its
    // scroll, the hiding of a viewer handed on, and a value of its own.
    RunScript(viewer, QStringLiteral("window.kept = 1; hideCompletedMCQs(true); document.body.classList.add('test-running');"
                                     " setBackgroundColor('body', '#123456'); window.scrollTo(0, 900);"
                                     " document.documentElement.style.visibility = 'hidden'; true"));

    // The next list: no load, but the begin and complete of one, as a new document; a script
    // asked for meanwhile runs on the new list.
    const quint64 before = viewer.DocumentNumber();
    DocumentEvents seen(viewer);
    Module_ListBodies::ShowListPage(viewer, true, ListBody(QStringLiteral("second")), nullptr);
    EXPECT_TRUE(viewer.Loading());
    EXPECT_FALSE(viewer.DocumentCompletedLoading);
    viewer.ExecuteJavaScript(QStringLiteral("window.sawSecond = !!document.getElementById('second');"));
    ASSERT_TRUE(WaitFor([&] { return seen.finished > 0; }));
    ExpectCameInPlace(viewer, seen, before);
    EXPECT_TRUE(viewer.CurrentPage(QStringLiteral("TempListLayout.html")));
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("window.sawSecond === true")));
    EXPECT_EQ(RunScript(viewer, QStringLiteral("[window.kept === 1, !document.getElementById('first'), document.body.className,"
                                               " document.body.getAttribute('style'), document.documentElement.getAttribute('style'),"
                                               " window.scrollY, Object.keys(LL_hideKinds).length].join('|')"))
                  .toString(),
              QStringLiteral("true|true||||0|0"));
    // The channel stays with the program's page.
    EXPECT_TRUE(viewer.ChannelOffered());
    PageMessages messages;
    messages.Observe(&viewer);
    EXPECT_TRUE(AllMessagesArrived(viewer.page(), messages));

    // A notice box comes in place with the list, after it, and its script runs there once; the
    // next list takes it away.
    {
        const quint64 noticeBefore = viewer.DocumentNumber();
        DocumentEvents noticeSeen(viewer);
        Module_ListBodies::ShowListPage(viewer, true, ListBody(QStringLiteral("noticed")), &NoticeBox);
        ASSERT_TRUE(WaitFor([&] { return noticeSeen.finished > 0; }));
        ExpectCameInPlace(viewer, noticeSeen, noticeBefore);
        EXPECT_EQ(RunScript(viewer, QStringLiteral("[window.kept === 1, window.noticeIn, window.noticeRuns,"
                                                   " !!document.querySelector('#data-area + #notice')].join('|')"))
                      .toString(),
                  QStringLiteral("true|notice|1|true"));
        show(ListBody(QStringLiteral("afternotice")));
        EXPECT_EQ(RunScript(viewer, QStringLiteral("[window.kept === 1, !!document.getElementById('notice'),"
                                                   " window.noticeRuns].join('|')"))
                      .toString(),
                  QStringLiteral("true|false|1"));
    }
    // The first-open notice holds the page under it still while it is open; once the next list
    // has taken it away, the page scrolls again.
    {
        const QString wheel = QStringLiteral("(function () { var e = new WheelEvent('wheel', {deltaY: 100, bubbles: true,"
                                             " cancelable: true}); document.getElementById('data-area').dispatchEvent(e);"
                                             " return e.defaultPrevented; })()");
        show(ListBody(QStringLiteral("firstopen")), &FirstOpenNotice);
        ASSERT_TRUE(RunScript(viewer, QStringLiteral("!!document.querySelector('.tw-modal')")).toBool());
        EXPECT_TRUE(RunScript(viewer, wheel).toBool());
        show(ListBody(QStringLiteral("afterfirstopen")));
        EXPECT_FALSE(RunScript(viewer, QStringLiteral("!!document.querySelector('.tw-modal')")).toBool());
        EXPECT_FALSE(RunScript(viewer, wheel).toBool());
    }

    // Pages that load whole, each after a list that could have taken the next in place.
    struct Case {
        const char* what;
        QString body;
        QString (*notice)();
        std::function<void()> prepare;
    };
    const QString otherColour = [] {
        for (const auto& [value, theme] : Module_Themes::ThemeDictByValue)
            if (theme->BodyColor != Module_Themes::CurrentTheme->BodyColor)
                return theme->BodyColor.name();
        return QString();
    }();
    ASSERT_FALSE(otherColour.isEmpty());
    const auto original = Module_Themes::CurrentTheme;
    const Case cases[] = {
        {"a body with a script", ListBody(QStringLiteral("scripted")) + QStringLiteral("<script>window.ran = true;</script>"), nullptr, {}},
        {"a body with placeholder text", ListBody(QStringLiteral("placeholder")) + QStringLiteral("<!--[ModalBox]-->"), nullptr, {}},
        {"another theme colour", ListBody(QStringLiteral("coloured")), nullptr,
         [] {
             for (const auto& [value, theme] : Module_Themes::ThemeDictByValue)
                 if (theme->BodyColor != Module_Themes::CurrentTheme->BodyColor) {
                     Module_Themes::CurrentTheme = theme;
                     return;
                 }
         }},
        {"a page script that cannot take it", ListBody(QStringLiteral("refused")), nullptr,
         [&viewer] { RunScript(viewer, QStringLiteral("window.LL_replaceBody = undefined; true")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Module_Themes::CurrentTheme = original;
        show(ListBody(QStringLiteral("base")));
        RunScript(viewer, QStringLiteral("window.kept = 1; true"));
        if (c.prepare)
            c.prepare();
        const auto events = show(c.body, c.notice);
        EXPECT_EQ(events->loads, 1);
        EXPECT_EQ(events->completes, 1);
        EXPECT_EQ(RunScript(viewer, QStringLiteral("[window.kept === undefined, !!document.getElementById('base'),"
                                                   " document.querySelectorAll('#data-area').length].join('|')"))
                      .toString(),
                  QStringLiteral("true|false|1"));
    }
    Module_Themes::CurrentTheme = original;
    // The script in a body that loaded whole ran.
    show(ListBody(QStringLiteral("base")));
    show(ListBody(QStringLiteral("scripted")) + QStringLiteral("<script>window.ran = true;</script>"));
    EXPECT_TRUE(RunScript(viewer, QStringLiteral("window.ran === true")).toBool());
}

// The list page at 900 by 600, shown, with a list loaded on the template the next lists are
// built on.
void ShowFirstList(FakeListPage& page)
{
    page.resize(900, 600);
    page.viewer->setGeometry(0, 0, 900, 600);
    page.show();
    DocumentEvents seen(*page.viewer);
    Module_ListBodies::ShowListPage(*page.viewer, true, ListBody(QStringLiteral("first")), nullptr);
    ASSERT_TRUE(WaitFor([&] { return seen.finished > 0; }));
}

// A kind whose rows take more height for their text than a cut made for any list's rows
// allows for (multiple-choice rows, an option to a line), and one whose rows take less (much
// markup to a line): the first list of each comes with a first part of two windows or more, or
// short of the window (the page then takes more parts, each with its scripts run again), the
// next of its kind with the window and a fifth of it again.
TEST_F(PagesTest, TheNextListOfAKindComesWithAFirstPartCutToTheWindow)
{
    AutoFocusHTMLViewer& viewer = *listPage->viewer;
    ShowFirstList(*listPage);
    if (HasFatalFailure())
        return;
    using namespace Module_Web;
    QString tall = QStringLiteral("<div id = 'data-area' class='listlayout layoutMCQ'>\n") +
                   TopicHeaderBlock(QStringLiteral("Cardiovascular"), false);
    QString dense = QStringLiteral("<div id = 'data-area' class='listlayout layoutLO'>\n") +
                    TopicHeaderBlock(QStringLiteral("Renal"), false);
    for (int group = 1, record = 0; group <= 12; ++group) {
        tall += SubtopicHeaderBlock(QString::number(group), QStringLiteral("Group %1").arg(group));
        dense += SubtopicHeaderBlock(QString::number(group), QStringLiteral("Group %1").arg(group)) +
                 QStringLiteral("<div class='div-table'>\n");
        for (int row = 0; row < 8; ++row, ++record) {
            tall += MCQBlock(QString::number(700 + record), QStringLiteral("2019A"), QStringLiteral("Which of %1?").arg(record),
                             QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("Four"),
                             QStringLiteral("Five"), QStringLiteral("A"), QStringLiteral("Because."), QStringLiteral("0"),
                             QString(), QString::number(group), false, QString());
            // Rows of uneven height: every fifth takes several lines.
            dense += QStringLiteral("<div class='div-tablerow'><div class='div-tablecell chkbox'><input type='checkbox' data-id='LO-%1'>"
                                    "</div><div class='div-tablecell LO'>Objective %1%2<!-- %3 --></div></div>\n")
                         .arg(record)
                         .arg(record % 3 == 0 ? QStringLiteral(" and its many words").repeated(40) : QString())
                         .arg(QString(4000, QLatin1Char('m')));
        }
        tall += SubtopicHeaderClose();
        dense += QStringLiteral("</div>\n") + SubtopicHeaderClose();
    }
    tall += QStringLiteral("</div>\n");
    dense += QStringLiteral("</div>\n");
    // How far down the window the first part reaches as the page takes it, before it takes
    // any more, in windows.
    // With the length of its text.
    RunScript(viewer, QStringLiteral("window.reaches = []; var replace = LL_replaceBody;"
                                     " window.LL_replaceBody = function (html, cuts) { var answer = replace.apply(this, arguments);"
                                     "  reaches.push([document.getElementById('data-area').getBoundingClientRect().bottom / window.innerHeight,"
                                     "   cuts ? cuts[0] : -1]);"
                                     "  return answer; }; true"));
    const auto firstPart = [&](const QString& body) {
        DocumentEvents seen(viewer);
        RunScript(viewer, QStringLiteral("reaches.length = 0; true"));
        Module_ListBodies::ShowListPage(viewer, true, body, nullptr);
        EXPECT_TRUE(WaitFor([&] { return seen.finished > 0; }));
        const QVariantList reach = RunScript(viewer, QStringLiteral("reaches.length ? reaches[0] : [0, 0]")).toList();
        return std::make_pair(reach.value(0).toDouble(), reach.value(1).toInt());
    };
    EXPECT_GT(firstPart(tall).first, 1.8);
    EXPECT_LT(firstPart(dense).first, 0.9);
    for (const QString& body : {tall, dense}) {
        SCOPED_TRACE(body.left(60).toStdString());
        const auto next = firstPart(body);
        EXPECT_GE(next.first, 1.05);
        EXPECT_LT(next.first, 1.45);
        // And once it has, the kind keeps that cut: each cut anew reads the whole body again.
        for (int again = 0; again < 3; ++again)
            EXPECT_EQ(firstPart(body).second, next.second);
    }
}

// A long list comes in parts: the window draws its first screens before the engine has read
// the rest, already with the header counts of the whole list, and where the same rows were
// shown before, at the height of the whole. Complete comes once the list is whole: the
// scripts asked for as it began have run on all of it, an entry far below scrolls into view,
// and finding and printing see the last row.
// A topic's SAQ list: `groups` groups of `perGroup` questions numbered from 0 (ids from 500),
// every third ticked, the last with a word of its own.
QString TickedSAQList(int groups, int perGroup)
{
    using namespace Module_Web;
    QString body = QStringLiteral("<div id = 'data-area' class='listlayout layoutSAQ'>\n") +
                   TopicHeaderBlock(QStringLiteral("Respiratory"), false);
    const int last = groups * perGroup - 1;
    int record = 0;
    for (int group = 1; group <= groups; ++group) {
        body += SubtopicHeaderBlock(QString::number(group), QStringLiteral("Group %1").arg(group));
        for (int row = 0; row < perGroup; ++row, ++record)
            body += SAQBlock(record, QString::number(500 + record), QStringLiteral("2019A %1").arg(record),
                             record == last ? QStringLiteral("Explain the zephyrine reflex.")
                                            : QStringLiteral("Describe question %1 in detail.").arg(record),
                             0.5, QString(), QString(), QString(), QString(), QString(), QString(), 0,
                             record % 3 == 0 ? QStringLiteral("1") : QStringLiteral("0"), QString::number(group), false,
                             QString(), false, QString(), 0, QString());
        body += SubtopicHeaderClose();
    }
    return body + QStringLiteral("</div>\n");
}

// Going back and forth between two lists: the page holds the last two bodies it took, and a
// list shown again in the same document is named rather than sent again, the same rows as when
// it came whole. A third list, or a document loaded since, has it sent again; should the page
// not hold a body it was to hold, the list loads whole.
TEST_F(PagesTest, AListShownAgainInTheSameDocumentIsNamedRatherThanSentAgain)
{
    AutoFocusHTMLViewer& viewer = *listPage->viewer;
    ShowFirstList(*listPage);
    if (HasFatalFailure())
        return;
    const QString lists[] = {TickedSAQList(12, 8), TickedSAQList(10, 8), TickedSAQList(3, 8)};
    const auto watch = [&viewer] {
        RunScript(viewer, QStringLiteral("window.sent = 0; window.named = 0; var hold = LL_holdBody, held = LL_heldBody;"
                                         " window.LL_holdBody = function (n, h) { sent += 1; return hold(n, h); };"
                                         " window.LL_heldBody = function (n) { named += 1; return held(n); }; true"));
    };
    // Shows list `index`; what the page was sent and named for it, and whether it loaded.
    const auto show = [&](int index) {
        DocumentEvents seen(viewer);
        RunScript(viewer, QStringLiteral("sent = 0; named = 0; true"));
        Module_ListBodies::ShowListPage(viewer, true, lists[index], nullptr);
        EXPECT_TRUE(WaitFor([&] { return seen.finished > 0; }));
        EXPECT_EQ(RunScript(viewer, QStringLiteral("document.querySelectorAll('#data-area input[data-id]').length")).toInt(),
                  QStringView(lists[index]).count(QLatin1String("data-id='SAQ-"))) << index;
        return QStringLiteral("%1 %2 %3").arg(RunScript(viewer, QStringLiteral("sent")).toInt()).arg(RunScript(viewer, QStringLiteral("named")).toInt()).arg(seen.loads);
    };
    watch();
    EXPECT_EQ(show(0), QStringLiteral("1 0 0"));
    EXPECT_EQ(show(1), QStringLiteral("1 0 0"));
    EXPECT_EQ(show(0), QStringLiteral("0 1 0"));
    EXPECT_EQ(show(1), QStringLiteral("0 1 0"));
    // The third list is sent, and the one shown longest ago is let go of.
    EXPECT_EQ(show(2), QStringLiteral("1 0 0"));
    EXPECT_EQ(show(0), QStringLiteral("1 0 0"));
    EXPECT_EQ(show(2), QStringLiteral("0 1 0"));

    // A document loaded since holds none of them.
    {
        DocumentEvents seen(viewer);
        Module_ListBodies::LoadEmptyListPage(viewer);
        ASSERT_TRUE(WaitFor([&] { return seen.finished > 0; }));
    }
    watch();
    EXPECT_EQ(show(2), QStringLiteral("1 0 0"));
    EXPECT_EQ(show(0), QStringLiteral("1 0 0"));

    // A page that lost what it held (as if its script state were gone): the list loads whole.
    RunScript(viewer, QStringLiteral("LL_heldBody = function (n) { named += 1; return undefined; }; true"));
    EXPECT_EQ(show(2), QStringLiteral("0 0 1"));
}

TEST_F(PagesTest, ALongListIsDrawnFromItsFirstScreensAndIsWholeWhenComplete)
{
    AutoFocusHTMLViewer& viewer = *listPage->viewer;
    ShowFirstList(*listPage);
    if (HasFatalFailure())
        return;
    // Twelve groups of eight questions; every third is ticked; the last has a word of its own.
    using namespace Module_Web;
    const QString body = TickedSAQList(12, 8);
    ASSERT_FALSE(CutBody(body, 24 * viewer.height(), 12 * viewer.height()).parts.empty());

    // What the page holds after each frame with the list: rows, the topic's count, its height.
    RunScript(viewer, QStringLiteral(
                          "window.frames = []; (function look() { requestAnimationFrame(function () { setTimeout(function () {"
                          " var count = document.querySelector('.topiccompleted');"
                          " if (document.getElementById('SAQRecord0')) frames.push([document.querySelectorAll('#data-area input[data-id]').length,"
                          "  count ? count.getAttribute('data-completed') + '/' + count.getAttribute('data-total') : '-',"
                          "  document.documentElement.scrollHeight].join(' ')); look(); }, 0); }); })(); true"));
    const auto show = [&] {
        DocumentEvents seen(viewer);
        // As the SAQ page asks, when only new questions are shown.
        const auto asking = QObject::connect(&viewer, &AutoFocusHTMLViewer::PostDocBegin,
                                             [&] { viewer.ExecuteJavaScript(QStringLiteral("hideCompletedSAQs(true);")); });
        const quint64 before = viewer.DocumentNumber();
        RunScript(viewer, QStringLiteral("frames.length = 0; true"));
        Module_ListBodies::ShowListPage(viewer, true, body, nullptr);
        QObject::disconnect(asking);
        EXPECT_TRUE(WaitFor([&] { return seen.finished > 0; }));
        ExpectCameInPlace(viewer, seen, before);
        // Complete comes with every row in, the scripts asked for done on all of them.
        EXPECT_EQ(RunScript(viewer, QStringLiteral("[document.querySelectorAll('#data-area input[data-id]').length,"
                                                   " document.querySelectorAll('.div-tablerow.ll-done-hidden').length,"
                                                   " document.getElementById('SAQRecord93').closest('.div-tablerow').classList.contains('ll-done-hidden'),"
                                                   " document.querySelector('.topiccompleted').getAttribute('data-total')].join('|')"))
                      .toString(),
                  QStringLiteral("96|32|true|96"));
        EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("frames.length >= 4")));
        return RunScript(viewer, QStringLiteral("frames.join(',')")).toString().split(QLatin1Char(','));
    };
    const QStringList first = show();
    // The first frame held the first screens only, counted as the whole list.
    ASSERT_FALSE(first.isEmpty());
    const QStringList drawn = first.first().split(QLatin1Char(' '));
    EXPECT_LT(drawn.value(0).toInt(), 96) << first.join(QLatin1Char(',')).toStdString();
    EXPECT_GT(drawn.value(0).toInt(), 0);
    EXPECT_EQ(drawn.value(1), QStringLiteral("32/96"));
    // Shown again, its frames keep the height of the whole from the first.
    const QStringList again = show();
    const QString height = again.last().section(QLatin1Char(' '), 2);
    for (const QString& frame : again)
        EXPECT_EQ(frame.section(QLatin1Char(' '), 1), QStringLiteral("32/96 ") + height) << again.join(QLatin1Char(',')).toStdString();

    // The last entry, far below, scrolls into view.
    RunScript(viewer, QStringLiteral("document.getElementById('SAQRecord95').scrollIntoView(); true"));
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("(function (r) { return r.top >= 0 && r.bottom <= window.innerHeight; })"
                                                     "(document.getElementById('SAQRecord95').getBoundingClientRect())"
                                                     " && window.scrollY > 2000"), 10000))
        << RunScript(viewer, QStringLiteral("window.scrollY + ' ' + JSON.stringify(document.getElementById('SAQRecord95').getBoundingClientRect())"))
               .toString()
               .toStdString();
    // Find sees the last row.
    int matches = -1;
    viewer.page()->findText(QStringLiteral("zephyrine"), {}, [&](const QWebEngineFindTextResult& result) { matches = result.numberOfMatches(); });
    ASSERT_TRUE(WaitFor([&] { return matches >= 0; }));
    EXPECT_EQ(matches, 1);
    viewer.page()->findText(QString());
    // A print holds it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QByteArray pdf;
    viewer.page()->printToPdf([&](const QByteArray& bytes) { pdf = bytes; });
    ASSERT_TRUE(WaitFor([&] { return !pdf.isEmpty(); }));
    QTemporaryDir folder;
    QFile printed(folder.filePath(QStringLiteral("list.pdf")));
    ASSERT_TRUE(printed.open(QIODevice::WriteOnly));
    printed.write(pdf);
    printed.close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {printed.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("zephyrine")));
}

// A list far longer than its window (a topic of a bank ten times the size) is not read whole
// after its first frame: its rows come as they come near the window. The page holds about the
// height of the whole list, the header counts every row, the scripts asked for as it began
// are done to the rows that come later, a tick mirrored from another page waits for its row,
// and a selection of everything takes every row first.
TEST_F(PagesTest, AVeryLongListTakesItsRowsAsTheyComeNearTheWindow)
{
    AutoFocusHTMLViewer& viewer = *listPage->viewer;
    ShowFirstList(*listPage);
    if (HasFatalFailure())
        return;
    const int rows = 60 * 12;
    const QString body = TickedSAQList(60, 12);
    DocumentEvents seen(viewer);
    const auto asking = QObject::connect(&viewer, &AutoFocusHTMLViewer::PostDocBegin,
                                         [&] { viewer.ExecuteJavaScript(QStringLiteral("hideCompletedSAQs(true);")); });
    Module_ListBodies::ShowListPage(viewer, true, body, nullptr);
    QObject::disconnect(asking);
    ASSERT_TRUE(WaitFor([&] { return seen.finished > 0; }));
    const QString inPage = QStringLiteral("document.querySelectorAll('#data-area input[data-id]').length");
    const QString counted = QStringLiteral("document.querySelector('.topiccompleted').getAttribute('data-completed') + '/' +"
                                           " document.querySelector('.topiccompleted').getAttribute('data-total')");
    // A few frames later, still only the rows near the window.
    ASSERT_TRUE(WaitUntilPainted(viewer.page()));
    const int near = RunScript(viewer, inPage).toInt();
    EXPECT_GT(near, 0);
    EXPECT_LT(near, rows / 6);
    EXPECT_EQ(RunScript(viewer, counted).toString(), QStringLiteral("240/720"));
    // The page is about as tall as the whole list will be.
    const int held = RunScript(viewer, QStringLiteral("document.documentElement.scrollHeight")).toInt();
    EXPECT_GT(held, 20 * viewer.height());

    // A tick from another page for a row still to come, and one for a row shown.
    RunScript(viewer, QStringLiteral("toggleCheckbox('SAQ-1200', true); toggleCheckbox('SAQ-501', true); true"));
    EXPECT_EQ(RunScript(viewer, counted).toString(), QStringLiteral("242/720"));

    // Scrolled down a window at a time, the rows come, hidden when ticked as asked.
    for (int step = 1; step <= 8; ++step) {
        RunScript(viewer, QStringLiteral("window.scrollBy(0, window.innerHeight); true"));
        ASSERT_TRUE(WaitUntilPainted(viewer.page()));
    }
    const int later = RunScript(viewer, inPage).toInt();
    EXPECT_GT(later, near);
    EXPECT_LT(later, rows / 2);
    EXPECT_EQ(RunScript(viewer, QStringLiteral("Array.prototype.every.call(document.querySelectorAll('#data-area input[data-id]'),"
                                               " function (box) { return box.checked === box.closest('.div-tablerow')"
                                               ".classList.contains('ll-done-hidden'); })"))
                  .toBool(),
              true);
    EXPECT_EQ(RunScript(viewer, counted).toString(), QStringLiteral("242/720"));

    // Select All takes the rest first.
    RunScript(viewer, QStringLiteral("LL_takeAll()"));
    EXPECT_EQ(RunScript(viewer, inPage).toInt(), rows);
    EXPECT_EQ(RunScript(viewer, QStringLiteral("[document.getElementById('SAQRecord700') !== null,"
                                               " document.querySelector(\"input[data-id='SAQ-1200']\").checked,"
                                               " document.querySelector(\"input[data-id='SAQ-1200']\").closest('.div-tablerow')"
                                               ".classList.contains('ll-done-hidden'),"
                                               " document.querySelectorAll('.div-tablerow.ll-done-hidden').length].join('|')"))
                  .toString(),
              QStringLiteral("true|true|true|242"));
    EXPECT_EQ(RunScript(viewer, counted).toString(), QStringLiteral("242/720"));
    EXPECT_EQ(RunScript(viewer, QStringLiteral("document.documentElement.style.minHeight")).toString(), QString());
}

TEST_F(PagesTest, AProgramPageShownTakesAnotherPagesDocumentInPlaceWhichGetsNoChannel)
{
    AutoFocusHTMLViewer& viewer = LoadedList();
    RunScript(viewer, QStringLiteral("window.kept = 1; document.documentElement.style.visibility = 'hidden'; true"));
    // A page of the HTML folder linking a sheet beside that folder.
    const QString folder = QDir(Module_Utilities::AppDataFolder()).filePath(QStringLiteral("HTML"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile sheet(QDir(Module_Utilities::AppDataFolder()).filePath(QStringLiteral("written.css")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("p { color: rgb(1, 2, 3); }");
    sheet.close();
    const QString file = QDir(folder).filePath(QStringLiteral("Written.html"));
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"../written.css\"></head>"
                                        "<body><p id=\"written\">written</p></body></html>");

    // No load, but the begin and complete of one; a script asked for meanwhile runs on the page
    // written.
    const quint64 before = viewer.DocumentNumber();
    DocumentEvents seen(viewer);
    ASSERT_TRUE(viewer.ReplaceDocument(file, html));
    EXPECT_TRUE(viewer.Loading());
    viewer.ExecuteJavaScript(QStringLiteral("window.sawWritten = !!document.getElementById('written');"));
    ASSERT_TRUE(WaitFor([&] { return seen.finished > 0; }));
    ExpectCameInPlace(viewer, seen, before);
    EXPECT_EQ(viewer.CurrentURL(), ProgramScheme::AddressOf(file).toString());
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("window.sawWritten === true")));
    // The page left is gone, with its hiding; the link is followed from the file's place.
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("getComputedStyle(document.getElementById('written')).color === 'rgb(1, 2, 3)'")));
    EXPECT_EQ(RunScript(viewer, QStringLiteral("[!document.getElementById('data-area'), document.documentElement.getAttribute('style')].join('|')"))
                  .toString(),
              QStringLiteral("true|"));
    // The page written does not talk to the program, and the next list does not take its body:
    // the list loads whole, with the channel again.
    EXPECT_FALSE(viewer.ChannelOffered());
    {
        DocumentEvents next(viewer);
        Module_ListBodies::ShowListPage(viewer, true, ListBody(QStringLiteral("next")), nullptr);
        ASSERT_TRUE(WaitFor([&] { return next.finished > 0; }));
        EXPECT_EQ(next.loads, 1);
    }
    EXPECT_TRUE(RunScript(viewer, QStringLiteral("!!document.getElementById('next') && window.kept === undefined")).toBool());
    EXPECT_TRUE(viewer.ChannelOffered());
    PageMessages messages;
    messages.Observe(&viewer);
    EXPECT_TRUE(AllMessagesArrived(viewer.page(), messages));

    // A viewer deleted while a page written into it waits for its answer goes quietly.
    {
        auto* deleted = new AutoFocusHTMLViewer(nullptr, QStringLiteral("TempHTMLViewer"));
        ASSERT_TRUE(Load(*deleted, ListPage()));
        ASSERT_TRUE(deleted->ReplaceDocument(file, html));
        delete deleted;
    }

    // Nothing is written over a page from elsewhere nor in a retired viewer.
    AutoFocusHTMLViewer web(nullptr, QStringLiteral("TempHTMLViewer"));
    bool remoteLoaded = false;
    QObject::connect(&web, &AutoFocusHTMLViewer::PostDocComplete, [&] { remoteLoaded = true; });
    web.setHtml(QStringLiteral("<html><body><p id='remote'>remote</p></body></html>"), RemoteOrigin());
    ASSERT_TRUE(WaitFor([&] { return remoteLoaded; }));
    DocumentEvents remote(web);
    EXPECT_FALSE(web.ReplaceDocument(file, html));
    viewer.Retire();
    EXPECT_FALSE(viewer.ReplaceDocument(file, html));
    EXPECT_TRUE(RunScript(web, QStringLiteral("!!document.getElementById('remote')")).toBool());
    EXPECT_EQ(remote.begins, 0);
}

TEST_F(PagesTest, TicksAndAnswersMadeUnderTheSearchPageAreMirroredIntoTheList)
{
    AutoFocusHTMLViewer& list = LoadedList();
    const QString tickShown = QStringLiteral("document.getElementById('LORecord0').checked");
    ASSERT_FALSE(RunScript(list, tickShown).toBool());

    // Under the global-search page, ticks and answers made there are mirrored into the list.
    // The mirror script is asked for before the question, so the answer already shows it.
    Module_Navigation::SelectedPage = Module_Navigation::PageEnum::GlobalSearch;
    Module_Navigation::mSelectedPrimaryLayout = listPage.get();
    Send(R"({"type":"checkbox","id":"LO-12","completed":"t"})");
    EXPECT_TRUE(RunScript(list, tickShown).toBool());
    Send(R"({"type":"checkbox","id":"LO-12","completed":"f"})");
    Send(R"({"type":"radiobutton","selectedanswer":"C","mcqid":"57"})");
    EXPECT_EQ(RunScript(list, tickShown + QStringLiteral(" + ' ' + document.getElementById('C57').checked")).toString(), "false true");
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 12).toInt(), 0);

    // While the test page is shown the tick is stored and logged, and the list is left alone.
    Module_Navigation::SelectedPage = Module_Navigation::PageEnum::Test;
    Send(R"({"type":"checkbox","id":"LO-12","completed":"t"})");
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 12).toInt(), 1);
    EXPECT_EQ(syncCalls.back(), Call("ud.UserDataLO", "Completed", 1, "LO_ID", 12));
    EXPECT_FALSE(RunScript(list, tickShown).toBool());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(PagesTest, KeywordGlossaryReachesTheSAQTextsIntact)
{
    AutoFocusHTMLViewer& list = LoadedList();
    Module_Web::AddSAQKeywordTooltips(&list);
    // Quotes and line breaks of the meaning arrive as they are stored.
    EXPECT_EQ(RunScript(list, QStringLiteral("Array.from(document.querySelectorAll('.saqkeyword')).map(function (k) {"
                                             " return k.textContent + '=' + k.title; }).join('|')"))
                  .toString(),
              QString::fromUtf8("mean arterial pressure=Average pressure; it\u2019s \"MAP\"\nover one cycle <mmHg>"));
}

TEST_F(PagesTest, NewWindowsGoToTheBrowserAndTheirCatcherClosesItself)
{
    AutoFocusHTMLViewer& list = LoadedList();
    // An address the system refuses never reaches it, whatever asks for the new window.
    for (const QString& refused : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)")})
        win_HiddenHTMLViewer::Shared()->NewWinViewer_CancelLoad(refused);
    RunScript(list, QStringLiteral("window.open('https://popup.example/page'); true"));
    ASSERT_TRUE(WaitFor([&] { return !desktop->openedURLs.isEmpty(); }));
    EXPECT_EQ(desktop->openedURLs, QStringList{"https://popup.example/page"});
    EXPECT_TRUE(list.CurrentPage("TempListLayout.html"));
    EXPECT_TRUE(WaitFor([] { return !win_HiddenHTMLViewer::IsOpen(); }));
}

TEST_F(PagesTest, APageFromElsewhereNeverGetsTheChannel)
{
    const QString listFile = ListPage();
    AutoFocusHTMLViewer web(nullptr, QStringLiteral("TempHTMLViewer"));
    ASSERT_TRUE(Load(web, listFile));
    EXPECT_TRUE(RunScript(web, QStringLiteral("!!(window.qt && qt.webChannelTransport)")).toBool());
    // The channel's library comes with the channel, not from a script the page fetches.
    EXPECT_TRUE(RunScript(web, QStringLiteral("typeof QWebChannel === 'function' && !document.querySelector('script[src*=\"qwebchannel\"]')"))
                    .toBool());
    bool remoteLoaded = false;
    QObject::connect(&web, &AutoFocusHTMLViewer::PostDocComplete, [&] { remoteLoaded = true; });
    web.setHtml(QStringLiteral("<html><body><p>remote</p></body></html>"), RemoteOrigin());
    ASSERT_TRUE(WaitFor([&] { return remoteLoaded; }));
    EXPECT_TRUE(RunScript(web, QStringLiteral("typeof qt === 'undefined' || !qt.webChannelTransport")).toBool());
    EXPECT_EQ(RunScript(web, QStringLiteral("typeof QWebChannel")).toString(), "undefined");
    EXPECT_FALSE(web.ChannelOffered());
    web.findChild<ZumraBridge*>()->receive(QStringLiteral("checkbox"), QStringLiteral(R"({"type":"checkbox","id":"LO-13","completed":"f"})"));
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 13).toInt(), 1);
    EXPECT_TRUE(syncCalls.empty());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(PagesTest, NothingOnAPlaceholderHostIsAskedForByAPageOrAFrame)
{
    // The shipped bank's pictures and links may name the edition's placeholder hosts; the guard
    // every test runs under fails the test at any lookup of one.
    AutoFocusHTMLViewer web(nullptr, QStringLiteral("TempHTMLViewer"));
    bool loaded = false;
    QObject::connect(&web, &AutoFocusHTMLViewer::PostDocComplete, [&] { loaded = true; });
    web.setHtml(QStringLiteral("<html><body><img id='picture' src='https://images.tarnwick.example/heart.png'>"
                               "<iframe src='https://primarynotes.example/saq/'></iframe></body></html>"),
                RemoteOrigin());
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    ASSERT_TRUE(WaitForScript(web, QStringLiteral("document.getElementById('picture').complete")));
    EXPECT_EQ(RunScript(web, QStringLiteral("document.getElementById('picture').naturalWidth")).toInt(), 0);
}

TEST_F(PagesTest, ConceptPopUpFillsAndItsDefinitionLinksOpenPopUps)
{
    auto definitions = std::make_shared<Module_Database::DefinitionIdDictionary>();
    definitions->Insert(QStringLiteral("Afterload"), 42);
    definitions->Insert(QStringLiteral("Starling's law"), 43);
    Module_Database::SetDefinitionIdLookup(definitions);
    auto* conceptPopup = new win_PopupViewer();
    conceptPopup->PopulateConcept(41);
    AutoFocusHTMLViewer& popup = *conceptPopup->hv_Popup();
    ASSERT_TRUE(WaitFor([&] { return popup.DocumentCompletedLoading; }));
    EXPECT_TRUE(popup.CurrentPage("TempConceptNewWindow.html"));
    EXPECT_EQ(RunScript(popup, QStringLiteral("document.querySelector('.stickyheader').textContent")).toString(), "Preload");
    EXPECT_EQ(RunScript(popup, QStringLiteral("document.getElementById('H41').textContent + '|' + "
                                              "document.querySelectorAll('#conceptnewwindow #C41 p').length"))
                  .toString(),
              "|2");
    Module_Web::AddSNLinkNewWindow(&popup, QStringLiteral("conceptnewwindow"),
                                   {QStringLiteral("Afterload"), QStringLiteral("Starling&rsquo;s law"), QStringLiteral("Unknown")});
    EXPECT_EQ(RunScript(popup, QStringLiteral("Array.from(document.querySelectorAll('a.linknewwindow')).map(function (a) {"
                                              " return a.getAttribute('data-conceptid'); }).join(' ')"))
                  .toString(),
              "42");
    // The pop-up it opens may close the first one by taking the activation: compare pointers only.
    const win_PopupViewer* first = conceptPopup;
    RunScript(popup, QStringLiteral("document.querySelector('a.linknewwindow').click(); true"));
    EXPECT_TRUE(WaitFor([&] {
        const auto shown = PopUps();
        return std::any_of(shown.begin(), shown.end(), [&](win_PopupViewer* p) { return p != first; });
    }));
}

TEST_F(PagesTest, KeywordPopUpShowsTheKeywordInTitleCaseAndItsMeaningAsText)
{
    auto* keyword = new win_PopupViewer();
    keyword->PopulateSAQKeyword(QStringLiteral("mean arterial pressure"));
    EXPECT_EQ(keyword->height(), 120);
    AutoFocusHTMLViewer& keywordView = *keyword->hv_Popup();
    ASSERT_TRUE(WaitFor([&] { return keywordView.DocumentCompletedLoading; }));
    EXPECT_EQ(RunScript(keywordView, QStringLiteral("document.querySelector('.stickyheader').textContent + '|' + "
                                                    "document.querySelector('#saqkeyword p').textContent"))
                  .toString(),
              QString::fromUtf8("Mean Arterial Pressure|Average pressure; it's \"MAP\"\nover one cycle <mmHg>"));
}

// A pop-up is as tall as its text, and Escape pressed in its page closes it.
TEST_F(PagesTest, PopUpsFitTheirTextAndCloseOnEscape)
{
    // One at a time: a pop-up that takes the activation closes the one before.
    const auto fits = [](win_PopupViewer* popup) {
        AutoFocusHTMLViewer& view = *popup->hv_Popup();
        ASSERT_TRUE(WaitFor([&] { return view.DocumentCompletedLoading; }));
        const int text = RunScript(view, QStringLiteral("Math.ceil(document.documentElement.getBoundingClientRect().height)")).toInt();
        ASSERT_GT(text, 40);
        EXPECT_TRUE(WaitFor([&] { return popup->height() == text; })) << popup->height() << " for " << text;
        // The whole text shows: the page no longer scrolls.
        EXPECT_TRUE(WaitForScript(view, QStringLiteral("document.documentElement.scrollHeight <= window.innerHeight")));
    };
    auto* conceptPopup = new win_PopupViewer();
    conceptPopup->PopulateConcept(41);
    fits(conceptPopup);
    delete conceptPopup;
    auto* keyword = new win_PopupViewer();
    keyword->PopulateSAQKeyword(QStringLiteral("mean arterial pressure"));
    fits(keyword);

    QPointer<win_PopupViewer> shown(keyword);
    AutoFocusHTMLViewer& view = *keyword->hv_Popup();
    QWidget* page = view.focusProxy() ? view.focusProxy() : &view;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &key);
    }
    EXPECT_TRUE(WaitFor([&] { return !shown || !shown->isVisible(); }));
}

TEST_F(PagesTest, ExaminersReportOpensOnATemporaryPageOfTheMainWindow)
{
    TarnwickWindow window;
    Module_Web::OpenSAQModelAnswer(QStringLiteral("er"), QStringLiteral("21"));
    ASSERT_TRUE(window.mTempHTMLViewer);
    EXPECT_EQ(window.mTempHeaderBar->ReturnButton()->CaptionText, "Examiner's Report");
    EXPECT_EQ(window.mTempHeaderBar->ReturnButton()->HoverCaption, "Go Back");
    AutoFocusHTMLViewer& report = *window.mTempHTMLViewer->TempHTMLViewer();
    ASSERT_TRUE(WaitFor([&] { return report.DocumentCompletedLoading && report.CurrentPage("TempExaminersReport.html"); }));
    EXPECT_EQ(RunScript(report, QStringLiteral("[document.querySelector('.floatright').textContent, document.querySelector('.paper h4').textContent, "
                                               "document.querySelectorAll('.justified table tr').length, "
                                               "document.querySelector('.justified table td span').textContent].join('|')"))
                  .toString(),
              "Pass Rate: 45.3%|Describe the <b> & \"x\" of preload.|1|PH 1.2");
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

// A local page from outside the program's folders, framed in a program page, would share the
// page's origin. It tries both ways in: the page's own sendDataJSON and a channel of its own
// on the parent's transport.
TEST_F(PagesTest, AForeignLocalPageFramedInAProgramPageNeverLoads)
{
    const QString foreign = DocumentsRoot() + QStringLiteral("/foreign.html");
    WriteFile(foreign, "<html><body id='foreign'><script>"
                       "try { parent.sendDataJSON({type: 'checkbox', id: 'LO-13', completed: 'f'}); } catch (e) {}"
                       "try { new parent.QWebChannel(parent.qt.webChannelTransport, function (channel) {"
                       "  channel.objects.zumra.receive('checkbox', JSON.stringify({type: 'checkbox', id: 'Concept-42', completed: 'f'}));"
                       "}); } catch (e) {}"
                       "</script></body></html>");
    const QString own = Module_Web::WritePageFile(QStringLiteral("<html><body id='own'></body></html>"), QStringLiteral("OwnFrame.html"));
    const QString listFile = ListPage();
    FakeListPage listPage;
    AutoFocusHTMLViewer& list = *listPage.viewer;
    ASSERT_TRUE(Load(list, listFile));
    PageMessages seen;
    seen.Observe(&list);

    // Each frame reports through the page what it holds once a program frame asked for after it
    // (`probe()`) has loaded: the body's id when the document is the page's own origin, "empty"
    // when it stayed blank, "closed" when it holds another origin's document. The engine
    // refuses a local file before any load, so a refused frame never reports a load of its own.
    const QString ownUrl = ProgramScheme::AddressOf(own).toString();
    const auto frame = [&](const QString& name, const QString& script) {
        const qsizetype before = seen.messages.size();
        RunScript(list, QStringLiteral("(function () { var f = document.createElement('iframe');"
                                       " var report = function () { var held = 'closed';"
                                       "  try { held = f.contentDocument.body.id || 'empty'; } catch (e) {}"
                                       "  sendDataJSON({type: 'debuglog', dataformat: 'string', data: %1 + ':' + held}); };"
                                       " var probe = function () { var p = document.createElement('iframe'); p.onload = report;"
                                       "  p.src = '%3'; document.body.appendChild(p); };"
                                       " %2 document.body.appendChild(f); })(); true")
                                .arg(QStringLiteral("'") + name + QStringLiteral("'"), script, ownUrl));
        if (!WaitFor([&] { return seen.messages.size() > before; }))
            return QString();
        return seen.messages.last().value(QStringLiteral("data")).toString();
    };
    const QString foreignUrl = QUrl::fromLocalFile(foreign).toString();
    // The program's own pages still frame; a foreign one is refused as the frame's source and
    // when a framed program page navigates to it.
    EXPECT_EQ(frame(QStringLiteral("own"), QStringLiteral("f.onload = probe; f.src = '%1';").arg(ownUrl)), "own:own");
    const QString source = frame(QStringLiteral("source"), QStringLiteral("f.src = '%1'; setTimeout(probe);").arg(foreignUrl));
    EXPECT_TRUE(source == "source:empty" || source == "source:closed") << source.toStdString();
    EXPECT_EQ(frame(QStringLiteral("navigated"),
                    QStringLiteral("f.src = '%1'; f.onload = function () { f.onload = null;"
                                   " f.contentWindow.location.href = '%2'; setTimeout(probe); };")
                        .arg(ownUrl, foreignUrl)),
              "navigated:own");
    EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataLO WHERE LO_ID = 13")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT Completed FROM ud.UserDataConcept WHERE Concept_ID = 42")).toInt(), 1);
    for (const QJsonObject& message : seen.messages)
        EXPECT_EQ(message.value(QStringLiteral("type")).toString(), "debuglog");
    EXPECT_TRUE(syncCalls.empty());
}

// Whatever runs in a page, no view reads the user's files: a program page's own script (as a
// script smuggled into its content would) asks for one and gets nothing, and a file: link in a
// list leaves the list where it is instead of loading the file into its viewer.
TEST_F(PagesTest, NoPageReadsTheUsersFilesNorLoadsOneThroughALink)
{
    const QString secret = DocumentsRoot() + QStringLiteral("/secret.txt");
    WriteFile(secret, "the-secret");
    const QString foreign = DocumentsRoot() + QStringLiteral("/foreign.html");
    WriteFile(foreign, "<html><body id='foreign'><script>var x = new XMLHttpRequest(); x.open('GET', location.href.replace("
                       "'foreign.html', 'secret.txt'), false); x.send(); document.title = x.responseText;</script></body></html>");
    EXPECT_FALSE(AutoFocusHTMLViewer::Profile()->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
    QWebEngineView plain;
    EXPECT_FALSE(plain.page()->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));

    const QString secretUrl = QUrl::fromLocalFile(secret).toString();
    const QString reader = Module_Web::WritePageFile(Module_Web::HTMLListLayoutFromTemplate(
        QStringLiteral("<script>var read = 'nothing';"
                       " try { var x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send(); read = x.responseText; }"
                       " catch (e) { read = 'refused'; }"
                       " var img = new Image(); img.onload = img.onerror = function () {"
                       "  sendDataJSON({type: 'debuglog', dataformat: 'string', data: read + '|' + img.naturalWidth}); };"
                       " img.src = '%1';</script>")
            .arg(secretUrl), false, QString(), QString(), QString()),
        QStringLiteral("TempReader.html"));
    AutoFocusHTMLViewer& list = *listPage->viewer;
    PageMessages seen;
    seen.Observe(&list);
    ASSERT_TRUE(Load(list, reader));
    ASSERT_TRUE(WaitFor([&] { return !seen.messages.isEmpty(); }));
    EXPECT_EQ(seen.messages.first().value(QStringLiteral("data")).toString(), QStringLiteral("refused|0"));

    QStringList notes;
    const auto previousWatcher = Module_ErrorHandling::SetDebugWatcher([&notes](const QString& note) { notes << note; });
    AutoFocusHTMLViewer& shown = LoadedList();
    RunScript(shown, QStringLiteral("var a = document.createElement('a'); a.href = '%1'; a.textContent = 'handout';"
                                    " document.body.appendChild(a); a.click(); true")
                         .arg(QUrl::fromLocalFile(foreign).toString()));
    // The engine refuses the link in a program page itself, as the viewer does in any other.
    const bool refused = WaitFor([&] {
        return shown.title() == QStringLiteral("the-secret") || shown.CurrentPage(QStringLiteral("foreign.html")) ||
               !notes.filter(QStringLiteral("sent a local link outside")).isEmpty() ||
               !notes.filter(QStringLiteral("Not allowed to load local resource: ") + QUrl::fromLocalFile(foreign).toString()).isEmpty();
    });
    Module_ErrorHandling::SetDebugWatcher(previousWatcher);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(shown.CurrentPage(QStringLiteral("TempListLayout.html")));
    EXPECT_TRUE(RunScript(shown, QStringLiteral("!!document.getElementById('data-area')")).toBool());
    EXPECT_NE(shown.title(), QStringLiteral("the-secret"));
    // The system is handed no local file a page names.
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
}

} // namespace
} // namespace BridgeTest

namespace BridgeTest {
namespace {

// A document written over a program page is handed nothing of the page's way to the program:
// not through the page's globals, a transport it keeps, nor at its hiding while the next page
// (which gets the channel) loads.
TEST_F(PagesTest, ADocumentWrittenInPlaceNeverReachesTheProgram)
{
    AutoFocusHTMLViewer& viewer = LoadedList();
    PageMessages seen;
    seen.Observe(&viewer);
    const QString folder = QDir(Module_Utilities::AppDataFolder()).filePath(QStringLiteral("HTML"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Every way it could find: the page's sender, the channel's transport (and its kind's own
    // sending) kept as it is written, the transport offered again later; tried at once, each
    // tick, and as it is hidden.
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><script>"
        "var tick = JSON.stringify({type: 'checkbox', id: 'LO-12', completed: 't'});"
        "var kept = window.qt && window.qt.webChannelTransport;"
        "var keptSend = kept && Object.getPrototypeOf(kept) && Object.getPrototypeOf(kept).send;"
        "var sender = window.executeInZumra;"
        "function raw(t) { for (var m = 0; m < 40; ++m) { try { t.send(JSON.stringify({type: 6, object: 'zumra', method: m,"
        " args: ['checkbox', tick], id: 900 + m})); } catch (e) {} } }"
        "var tries = 0;"
        "function all() { tries += 1; try { sender && sender('checkbox', tick); } catch (e) {}"
        " try { window.executeInZumra && window.executeInZumra('checkbox', tick); } catch (e) {}"
        " try { kept && raw(kept); } catch (e) {}"
        " try { keptSend && kept && keptSend.call(kept, JSON.stringify({type: 3, id: 1})); } catch (e) {}"
        " try { window.qt && window.qt.webChannelTransport && raw(window.qt.webChannelTransport); } catch (e) {}"
        " try { typeof QWebChannel === 'function' && window.qt && new QWebChannel(window.qt.webChannelTransport, function (c) {"
        "  c.objects.zumra && c.objects.zumra.receive('checkbox', tick); }); } catch (e) {} }"
        "all(); setInterval(all, 5); addEventListener('pagehide', all); addEventListener('unload', all);"
        "addEventListener('beforeunload', all);"
        "</script></head><body><p id='written'>written</p></body></html>");
    DocumentEvents written(viewer);
    ASSERT_TRUE(viewer.ReplaceDocument(QDir(folder).filePath(QStringLiteral("Written.html")), html));
    ASSERT_TRUE(WaitFor([&] { return written.finished > 0; }));
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("!!document.getElementById('written')")));
    EXPECT_EQ(RunScript(viewer, QStringLiteral("typeof window.qt")).toString(), QStringLiteral("undefined"));
    EXPECT_FALSE(viewer.ChannelOffered());
    // Tried at once and at a tick of its timer, however slowly the ticks of a page not shown come.
    EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("tries >= 2")));

    // The next program page loads into the same view, three times over.
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(Load(viewer, ListPage()));
        EXPECT_TRUE(viewer.ChannelOffered());
        if (load < 2) {
            DocumentEvents again(viewer);
            ASSERT_TRUE(viewer.ReplaceDocument(QDir(folder).filePath(QStringLiteral("Written.html")), html));
            ASSERT_TRUE(WaitFor([&] { return again.finished > 0; }));
            EXPECT_TRUE(WaitForScript(viewer, QStringLiteral("tries >= 1")));
        }
    }
    // The page loaded after it still talks to the program, and whatever the written documents
    // sent, before it, has arrived by the time its own message has.
    ASSERT_TRUE(AllMessagesArrived(viewer.page(), seen));
    for (const QJsonObject& message : seen.messages)
        EXPECT_NE(message.value(QStringLiteral("type")).toString(), QStringLiteral("checkbox"));
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 12).toInt(), 0);
    EXPECT_TRUE(syncCalls.empty());
    RunScript(viewer, QStringLiteral("document.getElementById('LORecord0').click(); true"));
    EXPECT_TRUE(WaitFor([&] { return Completed("UserDataLO", "LO_ID", 12).toInt() == 1; }));
}

// A page's alert, confirm and prompt raise no dialog of the engine: they are answered as
// dismissed, and noted. A mail link in a viewer that shows web pages reaches the system through
// the program's gate, with its subject and body only.
TEST_F(PagesTest, APagesDialogsAndMailLinksAreTheProgramsToAnswer)
{
    AutoFocusHTMLViewer viewer(nullptr, QStringLiteral("TempHTMLViewer"));
    viewer.AllowWebpageDisplay = true;
    viewer.resize(400, 300);
    viewer.show();
    bool loaded = false;
    QObject::connect(&viewer, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    viewer.setHtml(QStringLiteral("<html><body><script>var clicks = 0; addEventListener('click', function () { clicks += 1; }, true);</script>"
                                  "<a id='mail' style='position: fixed; inset: 0; display: block'"
                                  " href='mailto:b@c.example?attach=/etc/passwd&amp;subject=Hi&amp;body=Text'>mail</a></body></html>"));
    ASSERT_TRUE(WaitFor([&] { return loaded; }));

    // A dialog of the engine would hold the script in a modal loop until it is closed.
    QStringList modals;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals << modal->metaObject()->className();
            modal->close();
        }
    });
    closer.start(20);
    QStringList notes;
    const auto previousWatcher = Module_ErrorHandling::SetDebugWatcher([&notes](const QString& note) { notes << note; });
    EXPECT_EQ(RunScript(viewer, QStringLiteral("alert('a'); [confirm('c'), prompt('p', 'given')].join('|')")).toString(),
              QStringLiteral("false|"));
    // The user's click (a page's own script cannot leave for another scheme). A click the
    // engine is not ready for is lost, so it is made again until the page says it has one.
    ASSERT_TRUE(WaitUntilPainted(viewer.page()));
    GiveFocus(viewer);
    for (int click = 0; click < 10; ++click) {
        ClickWidget(viewer.focusProxy() ? *viewer.focusProxy() : static_cast<QWidget&>(viewer));
        if (WaitForScript(viewer, QStringLiteral("clicks > 0"), 2000))
            break;
    }
    const bool mailed = WaitFor([&] { return !desktop->openedURLs.isEmpty(); });
    Module_ErrorHandling::SetDebugWatcher(previousWatcher);
    closer.stop();
    EXPECT_TRUE(modals.isEmpty()) << modals.join(' ').toStdString();
    EXPECT_EQ(notes.filter(QStringLiteral("was not shown")).size(), 3) << notes.join('\n').toStdString();
    ASSERT_TRUE(mailed);
    // Once for each click the page had (a click that came late besides the one made again).
    EXPECT_EQ(desktop->openedURLs, QStringList(desktop->openedURLs.size(), QStringLiteral("mailto:b@c.example?subject=Hi&body=Text")));
    EXPECT_LE(desktop->openedURLs.size(), RunScript(viewer, QStringLiteral("clicks")).toInt());
    EXPECT_EQ(viewer.url().scheme(), QStringLiteral("data"));
}

} // namespace
} // namespace BridgeTest

namespace BridgeTest {
namespace {

// Every list block with markup, quotes and script in every field, in a program page with the
// channel: nothing runs, nothing reaches the program, and every text field reads back as given.
TEST_F(PagesTest, EveryBlockShowsHostileFieldsAsTextAndRunsNothingOfThem)
{
    using namespace Module_Web;
    const QString run = QStringLiteral("window.ran = (window.ran || '') + '%1';"
                                       " sendDataJSON({type: 'checkbox', id: 'LO-12', completed: 't'});");
    // For text fields: it must come back as it went in.
    const auto text = [&](const QString& n) {
        return QStringLiteral("a'b\"c<img src=x onerror=\"%1\">d'><img src=x onerror='%1'>\")'><script>%1</script>")
            .arg(run.arg(n));
    };
    // For fields of HTML: it may format, but must not run.
    const auto html = [&](const QString& n) {
        return QStringLiteral("<p>kept %2</p><img src=x onerror=\"%1\"><svg onload=\"%1\"></svg><a id='j%2' href='javascript:%1'>j</a>"
                              "<iframe srcdoc='<script>parent.%1</script>'></iframe><script>%1</script>"
                              "<math><mtext><table><mglyph><style><img src=x onerror=\"%1\">")
            .arg(run.arg(n), n);
    };
    QString body = QStringLiteral("<div id = 'data-area' class='listlayout layoutMCQ'>\n");
    body += CategoryHeaderBlock(text("cat"), 1) + TopicHeaderBlock(text("topic"), false) + SubtopicHeaderBlock(text("stid"), text("st"));
    body += LOBlock(0, text("loid"), text("code"), text("lotext"), QStringLiteral("0"), text("lost"), 1, QString(), text("l1"),
                    text("l2"), text("l3"));
    body += VivaBlock(text("vid"), text("vpaper"), text("vtopic"), text("vq"), text("vcomment"), html("vimage"), text("vclass"),
                      text("vgroup"), 1, 2);
    body += SAQBlock(1, text("saqid"), text("pqn"), text("saq"), 0.5, text("sc"), text("ma1"), text("ma2"), text("ma3"), text("ma4"),
                     text("supp"), 1, QStringLiteral("0"), text("saqst"), false, text("sclass"), true, text("sgroup"), 2, html("simage"));
    body += MCQBlock(text("mcqid"), text("paper"), text("mq"), text("oa"), text("ob"), text("oc"), text("od"), text("oe"), text("ans"),
                     text("reason"), QStringLiteral("0"), QStringLiteral("A"), text("mst"), false, html("mimage"));
    body += ConceptBlock(text("cid"), text("cq"), text("ctitle"), text("d1.png"), html("c1"), text("d2"), html("c2"), text("d3"),
                         html("c3"), text("b1"), text("b2"), text("b3"), text("cst"), QStringLiteral("0"), QStringLiteral("t"), true);
    body += ConceptPackage(text("pid"), text("ptitle"), text("pd1"), html("p1"), QString(), html("p2"), QString(), QString(),
                           text("pb1"), QString(), QString());
    body += ConceptLinkPackage(text("lid"), text("ltitle"), text("ltype"), text("llink"));
    body += ContributorBlock(text("kid"), text("ktitle") + QStringLiteral("{{img1}}"),
                             html("k") + QStringLiteral("<img src='data:image/png;base64,{{img1}}'>"), text("kimg"), QString(),
                             QString(), QString(), QString());
    body += QStringLiteral("</div>\n</div>\n</div>\n");
    const QString file =
        WritePageFile(HTMLListLayoutFromTemplate(body, true, QString(), QString(), QString()), QStringLiteral("TempListLayout.html"));
    AutoFocusHTMLViewer& viewer = *listPage->viewer;
    PageMessages seen;
    seen.Observe(&viewer);
    ASSERT_TRUE(Load(viewer, file));
    // The page's own handlers run with the hostile ids as their arguments; the hostile link is
    // followed as a user would.
    RunScript(viewer, QStringLiteral("document.querySelectorAll('button[onclick]').forEach(function (b) { try { b.click(); } catch (e) {} });"
                                     " var j = document.getElementById('jp1'); if (j) j.click(); true"));
    // Pictures that cannot load have had their turn, and what the page sent has arrived.
    EXPECT_TRUE(WaitForPicturesTried(viewer.page()));
    EXPECT_TRUE(AllMessagesArrived(viewer.page(), seen));
    EXPECT_EQ(RunScript(viewer, QStringLiteral("String(window.ran)")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(RunScript(viewer, QStringLiteral("document.querySelectorAll('iframe, svg, math, [onerror], [onload]').length")).toInt(), 0);
    EXPECT_EQ(RunScript(viewer, QStringLiteral("Array.prototype.filter.call(document.scripts, function (s) {"
                                               " return s.textContent.indexOf('window.ran') >= 0; }).length"))
                  .toInt(),
              0);
    // Text fields read back whole: in elements, as attributes and as the arguments of the
    // page's handlers.
    const auto reads = [&](const QString& script) { return RunScript(viewer, script).toString(); };
    EXPECT_EQ(reads(QStringLiteral("document.querySelector('.topicname').textContent")), text("topic"));
    EXPECT_EQ(reads(QStringLiteral("document.querySelector('.subtopicgroup').getAttribute('data-subtopicid')")), text("stid"));
    EXPECT_EQ(reads(QStringLiteral("document.querySelector('.rcbutton').getAttribute('data-loid')")), text("loid"));
    EXPECT_EQ(reads(QStringLiteral("document.querySelector('.qsbutton').getAttribute('data-saqid')")), text("saqid"));
    EXPECT_EQ(reads(QStringLiteral("document.querySelector('[data-answer]:not([data-id^=\"SAQ\"]):not([data-id^=\"LO\"])')"
                                   ".getAttribute('data-answer')")),
              text("ans"));
    EXPECT_EQ(reads(QStringLiteral("document.querySelector('.concept h2').textContent")), text("ctitle"));
    EXPECT_EQ(reads(QStringLiteral("document.querySelector('.concept img').getAttribute('alt')")), text("d1.png"));
    EXPECT_TRUE(reads(QStringLiteral("document.querySelector('.stickybutton[onclick^=\"toggleConcept\"]').getAttribute('onclick')"))
                    .contains(QStringLiteral("\\u0027")));
    EXPECT_EQ(reads(QStringLiteral("document.querySelector('.snlinkbutton').getAttribute('data-link')")), text("llink"));
    // The content of HTML still formats.
    EXPECT_EQ(reads(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('p'), function (p) { return p.textContent; })"
                                   ".filter(function (t) { return t.indexOf('kept ') === 0; }).join(',')")),
              QStringLiteral("kept vimage,kept simage,kept mimage,kept c1,kept c2,kept c3,kept p1,kept p2,kept k"));
    // The page's own ticks (of the hostile concept id, which the program drops) are all it sent.
    for (const QJsonObject& message : seen.messages)
        EXPECT_NE(message.value(QStringLiteral("id")).toString(), QStringLiteral("LO-12"));
    EXPECT_EQ(Completed("UserDataLO", "LO_ID", 12).toInt(), 0);
}

} // namespace
} // namespace BridgeTest

namespace BridgeTest {
namespace {

// Content HTML made of random pieces of markup, as the engine parses it once cleaned: no element
// carries an event attribute or an address that runs, no script or frame is left, nothing ran.
TEST_F(PagesTest, RandomContentHTMLParsesToNothingThatRuns)
{
    static const char* const pieces[] = {
        "<", ">", "/", "'", "\"", "=", " ", "\n", "\t", "&", "&#x6a;", "&colon;", "&quot;", "-->", "<!--", "<!", "<?", "]]>",
        "<![CDATA[", "</", "/>", "<img", "<svg", "<math", "<mtext", "<mglyph", "<style", "</style>", "<script", "</script>",
        "<noscript", "</noscript>", "<textarea", "</textarea>", "<title", "</title>", "<iframe", "</iframe>", "<template",
        "</template>", "<table", "<select", "<option", "<a", "<p", "<b", "</p>", "<xmp", "<plaintext", "<object", "<embed",
        "<form", "<input", "<button", "<details", "<video", "<base", "<meta", "<link", " src=x", " src=", " href=",
        " onerror=", " onload=", " ontoggle=", " onfocus=", " autofocus", " open", " srcdoc=", " formaction=",
        " xlink:href=", " data-x=", " style=", "javascript:", "JaVaScRiPt:", "java\tscript:", "data:text/html,",
        "data:image/png;base64,AA", "vbscript:", "file:///etc/passwd", "https://e.example/", "#x",
        "window.ran=1", "parent.ran=1", "top.ran=1", "(1)", ";", "x", "text",
        " href=javascript:window.ran=1", " href='java&#x73;cript:window.ran=1'", " href=\"JaVa\tScRiPt:window.ran=1\"",
        " src=javascript:window.ran=1", " xlink:href=javascript:window.ran=1", " formaction=javascript:window.ran=1",
        " href=data:text/html,x", " src='file:///etc/passwd'", " onerror=window.ran=1", " onmouseover='window.ran=1'",
    };
    std::mt19937 random(20261228);
    QString body = QStringLiteral("<div id='data-area' class='listlayout'>\n");
    for (int fragment = 0; fragment < 400; ++fragment) {
        QString html;
        const int count = 4 + int(random() % 40);
        for (int i = 0; i < count; ++i) {
            // Half of the pieces whole tags, whose attributes then get their turn.
            if (random() % 2) {
                static const char* const tags[] = {"a", "img", "p", "details", "video", "svg", "math", "iframe", "object",
                                                   "form", "button", "input", "select", "table", "b", "noscript", "style"};
                static const char* const attributes[] = {
                    " href=javascript:window.ran=1", " href='java&#x73;cript:window.ran=1'", " href=\"JaVa\tScRiPt:window.ran=1\"",
                    " src=javascript:window.ran=1", " xlink:href=javascript:window.ran=1", " formaction=javascript:window.ran=1",
                    " href=data:text/html,x", " src='file:///etc/passwd'", " onerror=window.ran=1", " onmouseover='window.ran=1'",
                    " src=x", " open", " autofocus onfocus=window.ran=1", " ontoggle=window.ran=1", " srcdoc='<script>parent.ran=1</script>'",
                    " data='javascript:window.ran=1'", " href=https://e.example/", " title='>'", " class=x"};
                const char* tag = tags[random() % std::size(tags)];
                html += QLatin1Char('<') + QLatin1String(tag);
                for (int a = int(random() % 4); a >= 0; --a)
                    html += QLatin1String(attributes[random() % std::size(attributes)]);
                html += QLatin1Char('>');
                continue;
            }
            html += QLatin1String(pieces[random() % std::size(pieces)]);
        }
        body += QStringLiteral("<div class='fragment' id='f%1'>").arg(fragment) + Module_Web::ScriptFree(html) + QStringLiteral("</div>\n");
    }
    body += QStringLiteral("</div>\n");
    const QString file = Module_Web::WritePageFile(Module_Web::HTMLListLayoutFromTemplate(body, true, QString(), QString(), QString()),
                                                   QStringLiteral("TempListLayout.html"));
    AutoFocusHTMLViewer& viewer = *listPage->viewer;
    // The page's own scripts and sheets, which content left open may take in.
    const QString own = QStringLiteral("document.querySelectorAll('script, style').length");
    ASSERT_TRUE(Load(viewer, Module_Web::WritePageFile(Module_Web::HTMLListLayoutFromTemplate(QString(), true, QString(), QString(),
                                                                                                QString()),
                                                        QStringLiteral("TempOwnScripts.html"))));
    const int ownCount = RunScript(viewer, own).toInt();
    ASSERT_TRUE(Load(viewer, file));
    EXPECT_EQ(RunScript(viewer, own).toInt(), ownCount);
    // Pictures that cannot load have had their turn.
    ASSERT_TRUE(WaitForPicturesTried(viewer.page()));
    RunScript(viewer, QStringLiteral("document.querySelectorAll('#data-area a, #data-area [autofocus]').forEach(function (a) {"
                                     " try { a.click(); a.focus(); } catch (e) {} }); true"));
    const QString found = RunScript(viewer, QStringLiteral(
        "(function () { var bad = [];"
        " document.querySelectorAll('#data-area *').forEach(function (el) {"
        "  var tag = el.tagName.toLowerCase();"
        "  if (['iframe', 'frame', 'object', 'embed', 'svg', 'math', 'base', 'meta', 'link', 'form', 'input',"
        "       'button', 'template', 'textarea', 'select'].indexOf(tag) >= 0) bad.push(tag);"
        "  for (var i = 0; i < el.attributes.length; ++i) { var a = el.attributes[i];"
        "   var v = a.value.replace(/[\\u0000-\\u0020]/g, '').toLowerCase();"
        "   if (/^on/i.test(a.name) || a.name === 'srcdoc' || /^(javascript|vbscript|file):/.test(v) ||"
        "       (/^data:/.test(v) && !(a.name === 'src' && /^data:image\\//.test(v)))) bad.push(tag + '[' + a.name + '=' + a.value + ']'); } });"
        " return bad.slice(0, 5).join(' ') + '|' + String(window.ran); })()")).toString();
    EXPECT_EQ(found, QStringLiteral("|undefined"));
}

} // namespace
} // namespace BridgeTest
