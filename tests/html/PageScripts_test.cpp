// The bundle's page scripts in the real engine: one view loads a built list page and serves
// every check, because starting WebEngine is slow.

#include "app/Module_Global.h"
#include "bridge/Module_Web_Bridge.h"
#include "html/Module_Web.h"

#include "SamplePages.h"
#include "support/PageTestSupport.h"
#include "support/TarnwickTest.h"
#include "themes/Module_Themes.h"

#include <QColor>
#include <QJsonObject>
#include <QKeyEvent>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class PageScriptsTest : public TarnwickTest {};

// A computed CSS colour, "rgb(r, g, b)".
QColor CssColour(const QString& text)
{
    const QStringList parts = QString(text).remove(QStringLiteral("rgb(")).remove(QLatin1Char(')')).split(QLatin1Char(','));
    if (parts.size() != 3)
        return {};
    return QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
}

TEST_F(PageScriptsTest, ListPageTalksThroughTheChannel)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(0);
    PreparePageResources();

    using namespace Module_Web;
    const QString body = QStringLiteral("<div id = 'data-area' class='listlayout layoutMCQ'>\n") +
                         TopicHeaderBlock(QStringLiteral("Cardiac"), false) +
                         SubtopicHeaderBlock(QStringLiteral("4"), QStringLiteral("Output")) +
                         LOBlock(0, QStringLiteral("12"), QStringLiteral("C1"), QStringLiteral("Text"), QStringLiteral("0"),
                                 QStringLiteral("4"), 1, QString(), QString(), QString(), QString()) +
                         MCQBlock(QStringLiteral("57"), QString(), QStringLiteral("Q?"), QStringLiteral("a"), QStringLiteral("b"),
                                  QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("C"),
                                  QStringLiteral("why"), QStringLiteral("1"), QString(), QStringLiteral("4"), false, QString()) +
                         QStringLiteral("</div>\n</div>\n</div>\n");
    const QString file = WritePageFile(HTMLListLayoutFromTemplate(body, true, QString(), QString(), QString()),
                                       QStringLiteral("TempListLayout.html"));
    ASSERT_FALSE(file.isEmpty());

    QWebEngineView view;
    PageMessages bridge;
    bridge.Attach(view.page());
    ASSERT_TRUE(LoadAndWait(view, file));

    // Counters count the two tick boxes of the group, one of them ticked.
    EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelector('.subtopiccompleted').getAttribute('data-completed') + '/' + "
                                       "document.querySelector('.subtopiccompleted').getAttribute('data-total')"))
                  .toString(),
              "1/2");

    // A tick box press and an MCQ option reach the bridge as page messages.
    RunScript(view, QStringLiteral("document.getElementById('LORecord0').click(); document.getElementById('B57').click(); true"));
    ASSERT_TRUE(WaitFor([&] { return bridge.messages.size() >= 2; }));
    EXPECT_EQ(bridge.messages[0].value("type").toString(), "checkbox");
    EXPECT_EQ(bridge.messages[0].value("_method").toString(), "checkbox");
    EXPECT_EQ(bridge.messages[0].value("id").toString(), "LO-12");
    EXPECT_EQ(bridge.messages[0].value("completed").toString(), "t");
    EXPECT_EQ(bridge.messages[1].value("type").toString(), "radiobutton");
    EXPECT_EQ(bridge.messages[1].value("selectedanswer").toString(), "B");
    EXPECT_EQ(bridge.messages[1].value("mcqid").toString(), "57");
    EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelector('.emoji').className")).toString(),
              "emoji incorrect");

    // Program-to-page calls change the page without a message back.
    RunScript(view, QStringLiteral("toggleCheckbox('MCQ-57', false); toggleRadioButton('57', 'C'); LL_setBodyFontSize('1.4'); "
                             "hideCompletedLOs(true); true"));
    EXPECT_EQ(RunScript(view, QStringLiteral("[document.getElementById('MCQ-57').checked, document.getElementById('C57').checked, "
                                       "document.body.style.fontSize, "
                                       "getComputedStyle(document.getElementById('LORecord0').closest('.div-tablerow')).display"
                                       "].join(',')"))
                  .toString(),
              "false,true,1.4em,none");
    ASSERT_TRUE(AllMessagesArrived(view.page(), bridge));
    EXPECT_EQ(bridge.messages.size(), 2);

    // The row buttons send their data attributes.
    RunScript(view, QStringLiteral("document.querySelector('.rcbutton').click(); document.querySelector('.quentabutton').click(); "
                             "document.querySelector('.uebutton').click(); true"));
    ASSERT_TRUE(WaitFor([&] { return bridge.messages.size() >= 5; }));
    EXPECT_EQ(bridge.messages[2].value("loid").toString(), "12");
    EXPECT_EQ(bridge.messages[3].value("code").toString(), "C1");
    EXPECT_EQ(bridge.messages[4].value("uetype").toString(), "mcq");
    EXPECT_EQ(bridge.messages[4].value("id").toString(), "57");

    // The Reason button unfolds the reason below the entry and folds it again.
    const QString reasonDisplay = QStringLiteral("getComputedStyle(document.getElementById('reason57')).display");
    EXPECT_EQ(RunScript(view, reasonDisplay).toString(), "none");
    RunScript(view, QStringLiteral("document.querySelector('.reasonbutton button').click(); true"));
    EXPECT_EQ(RunScript(view, reasonDisplay).toString(), "block");
    RunScript(view, QStringLiteral("document.querySelector('.reasonbutton button').click(); true"));
    EXPECT_EQ(RunScript(view, reasonDisplay).toString(), "none");
}


// One SAQ row of a topic list; the arguments the checks below vary.
QString SAQ(int record, const QString& id, const QString& question, const QString& completed, bool testMode = false,
            const QString& groupClass = QString(), bool groupHead = false, int groupSize = 0)
{
    return Module_Web::SAQBlock(record, id, QStringLiteral("2019A-") + id, question, 0.42, QString(), QString(), QString(),
                                QString(), QString(), QString(), 0, completed, QStringLiteral("4"), testMode, groupClass,
                                groupHead, QStringLiteral("Qgroup-") + id, groupSize, QString());
}

QString MCQ(const QString& id, const QString& answer, bool testMode)
{
    return Module_Web::MCQBlock(id, QString(), QStringLiteral("Which ion?"), QStringLiteral("Na"), QStringLiteral("K"),
                                QStringLiteral("Ca"), QStringLiteral("Cl"), QStringLiteral("Mg"), answer, QStringLiteral("why"),
                                QStringLiteral("0"), QString(), QStringLiteral("4"), testMode, QString());
}

QString ListPage(const QString& rows, const QString& fileName)
{
    const QString body = QStringLiteral("<div id = 'data-area' class='listlayout'>\n") +
                         Module_Web::TopicHeaderBlock(QStringLiteral("Respiratory"), false) +
                         Module_Web::SubtopicHeaderBlock(QStringLiteral("4"), QStringLiteral("Gas exchange")) + rows +
                         QStringLiteral("</div>\n</div>\n</div>\n");
    return Module_Web::WritePageFile(Module_Web::HTMLListLayoutFromTemplate(body, true, QString(), QString(), QString()), fileName);
}

TEST_F(PageScriptsTest, GroupsHidingKeywordsTestsAndStudyNotesInOneView)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(2);
    PreparePageResources();

    // A group of three related questions (the head, then two rows in the group's element)
    // and a ticked question outside it, as the SAQ page nests them.
    const QString rows = SAQ(1, QStringLiteral("11"), QStringLiteral("Outline the control of ventilation."), QStringLiteral("0"), false,
                             QStringLiteral(" relatedquestion1"), true, 3) +
                         QStringLiteral("</div>\n<div id='Qgroup-SAQRecord1'>\n<div class='div-table'>\n") +
                         SAQ(2, QStringLiteral("12"), QStringLiteral("Describe the outlined response to hypoxia."), QStringLiteral("0"),
                             false, QStringLiteral(" relatedquestion1")) +
                         SAQ(3, QStringLiteral("13"), QStringLiteral("Explain dead space."), QStringLiteral("0"), false,
                             QStringLiteral(" relatedquestion1")) +
                         QStringLiteral("</div>\n</div>\n<div class='div-table'>\n") +
                         SAQ(4, QStringLiteral("14"), QStringLiteral("Classify the causes of hypoxaemia."), QStringLiteral("1"));
    QWebEngineView view;
    PageMessages bridge;
    bridge.Attach(view.page());
    ASSERT_TRUE(LoadAndWait(view, ListPage(rows, QStringLiteral("TempSAQ.html"))));

    // Related questions: the head's button folds and unfolds the group's further rows.
    const QString groupShown = QStringLiteral("getComputedStyle(document.getElementById('Qgroup-SAQRecord1')).display !== 'none'");
    const QString button = QStringLiteral("document.querySelector('.qgroupbutton')");
    EXPECT_TRUE(RunScript(view, groupShown).toBool());
    EXPECT_EQ(RunScript(view, button + QStringLiteral(".textContent")).toString(), "3");
    RunScript(view, button + QStringLiteral(".click(); true"));
    EXPECT_FALSE(RunScript(view, groupShown).toBool());
    EXPECT_EQ(RunScript(view, button + QStringLiteral(".className")).toString(), "qgroupbutton qgb1");
    EXPECT_EQ(RunScript(view, button + QStringLiteral(".getAttribute('aria-expanded')")).toString(), "false");
    RunScript(view, button + QStringLiteral(".click(); true"));
    EXPECT_TRUE(RunScript(view, groupShown).toBool());
    EXPECT_EQ(RunScript(view, button + QStringLiteral(".className")).toString(), "qgroupbutton qgb1 qgb1-active");
    RunScript(view, QStringLiteral("toggleAllQuestionGroups(false); true"));
    EXPECT_FALSE(RunScript(view, groupShown).toBool());
    RunScript(view, QStringLiteral("toggleAllQuestionGroups(true); true"));
    EXPECT_TRUE(RunScript(view, groupShown).toBool());

    // Hiding ticked questions: a tick mirrored from another page hides its row at once, and
    // switching hiding off shows every row again. Only SAQs are affected.
    const QString shownRows = QStringLiteral(
        "Array.from(document.querySelectorAll('.chkbox input[data-id]')).filter(function (b) {"
        " return getComputedStyle(b.closest('.div-tablerow')).display !== 'none'; }).map(function (b) {"
        " return b.getAttribute('data-id'); }).join(' ')");
    EXPECT_EQ(RunScript(view, shownRows).toString(), "SAQ-11 SAQ-12 SAQ-13 SAQ-14");
    RunScript(view, QStringLiteral("hideCompletedSAQs(true); true"));
    EXPECT_EQ(RunScript(view, shownRows).toString(), "SAQ-11 SAQ-12 SAQ-13");
    RunScript(view, QStringLiteral("hideCompletedLOs(false); toggleCheckbox('SAQ-12', true); true"));
    EXPECT_EQ(RunScript(view, shownRows).toString(), "SAQ-11 SAQ-13");
    EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelector('.subtopiccompleted').getAttribute('data-completed')")).toString(), "2");
    RunScript(view, QStringLiteral("hideCompletedSAQs(false); true"));
    EXPECT_EQ(RunScript(view, shownRows).toString(), "SAQ-11 SAQ-12 SAQ-13 SAQ-14");
    ASSERT_TRUE(AllMessagesArrived(view.page(), bridge));
    EXPECT_TRUE(bridge.messages.isEmpty()) << "program-to-page calls send nothing back";

    // Keyword tooltips: whole words in any case, longest keyword first, meanings as hover
    // text, never inside buttons; a click asks the program for the explanation.
    RunScript(view, QStringLiteral("addSAQKeywordTooltips('[{\"keyword\":\"outline\",\"meaning\":\"Give the main points &amp; no detail\"},"
                                   "{\"keyword\":\"dead space\",\"meaning\":\"Ventilated, not perfused\"},"
                                   "{\"keyword\":\"Classify\",\"meaning\":\"Arrange in groups\"}]'); true"));
    const QString keywords = QStringLiteral(
        "Array.from(document.querySelectorAll('.saqkeyword')).map(function (k) {"
        " return k.textContent + '=' + k.title; }).join('|')");
    EXPECT_EQ(RunScript(view, keywords).toString(),
              "Outline=Give the main points & no detail|dead space=Ventilated, not perfused|Classify=Arrange in groups");
    EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelectorAll('button .saqkeyword').length")).toInt(), 0);
    RunScript(view, QStringLiteral("document.querySelector('.saqkeyword').click(); true"));
    ASSERT_TRUE(AllMessagesArrived(view.page(), bridge));
    ASSERT_EQ(bridge.messages.size(), 1) << "the keyword's question was not ticked";
    EXPECT_FALSE(RunScript(view, QStringLiteral("document.getElementById('SAQRecord1').checked")).toBool());
    EXPECT_EQ(bridge.messages[0].value("type").toString(), "LL_saqkeyword");
    EXPECT_EQ(bridge.messages[0].value("keyword").toString(), "outline");

    // Font size and theme colour calls of the program.
    RunScript(view, QStringLiteral("LL_setBodyFontSize('0.8'); LL_setBodyFontSize('nonsense'); setBackgroundColor('body', '#123456'); true"));
    EXPECT_EQ(RunScript(view, QStringLiteral("document.body.style.fontSize + ' ' + getComputedStyle(document.body).backgroundColor")).toString(),
              "0.8em rgb(18, 52, 86)");

    // A test page in the same view: answers and hidden cells wait for the end of the test,
    // which reports the counts once; a review reports nothing.
    bridge.messages.clear();
    const QString testRows = MCQ(QStringLiteral("57"), QStringLiteral("B"), true) + MCQ(QStringLiteral("58"), QStringLiteral("C"), true) +
                             MCQ(QStringLiteral("59"), QStringLiteral("A"), true) +
                             Module_Web::ConceptBlock(QStringLiteral("7"), QStringLiteral("Define compliance."), QStringLiteral("Compliance"),
                                                      QString(), QStringLiteral("<p>Volume change per pressure change.</p>"), QString(),
                                                      QString(), QString(), QString(), QString(), QString(), QString(),
                                                      QStringLiteral("4"), QStringLiteral("0"), QString(), true);
    ASSERT_TRUE(LoadAndWait(view, ListPage(testRows, QStringLiteral("TempTest.html"))));
    EXPECT_TRUE(RunScript(view, QStringLiteral("document.body.classList.contains('test-running')")).toBool());
    RunScript(view, QStringLiteral("document.getElementById('B57').click(); document.getElementById('A58').click(); true"));
    ASSERT_TRUE(WaitFor([&] { return bridge.messages.size() == 2; }));
    EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelectorAll('.emoji.correct, .emoji.incorrect').length")).toInt(), 0)
        << "no result shows while the test runs";
    RunScript(view, QStringLiteral("endTest(); true"));
    ASSERT_TRUE(WaitFor([&] { return bridge.messages.size() == 3; }));
    EXPECT_EQ(bridge.messages[2].value("type").toString(), "mcqtest");
    EXPECT_EQ(bridge.messages[2].value("correctcount").toInt(), 1);
    EXPECT_EQ(bridge.messages[2].value("answeredcount").toInt(), 2);
    EXPECT_EQ(bridge.messages[2].value("totalcount").toInt(), 3);
    EXPECT_EQ(RunScript(view, QStringLiteral("document.body.className")).toString(), "test-ended");
    EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelectorAll('.emoji.correct').length + '/' + "
                                             "document.querySelectorAll('.emoji.incorrect').length")).toString(), "1/1");
    RunScript(view, QStringLiteral("endTest(true); true"));

    // Concept self-scoring ticks or clears the concept and scores the concept test.
    RunScript(view, QStringLiteral("conceptAnswer('7', 'nailed'); true"));
    ASSERT_TRUE(WaitFor([&] { return bridge.messages.size() == 4; }));
    EXPECT_EQ(bridge.messages[3].value("type").toString(), "checkbox");
    EXPECT_EQ(bridge.messages[3].value("id").toString(), "Concept-7");
    EXPECT_EQ(bridge.messages[3].value("completed").toString(), "t");
    EXPECT_EQ(RunScript(view, QStringLiteral("document.getElementById('nailed7').className.indexOf('nailed-active') >= 0")).toBool(), true);
    RunScript(view, QStringLiteral("scoreConceptTest(); conceptAnswer('7', 'bombed'); scoreConceptTest(); true"));
    ASSERT_TRUE(WaitFor([&] { return bridge.messages.size() == 7; }));
    EXPECT_EQ(bridge.messages[4].value("type").toString(), "concepttest");
    EXPECT_EQ(bridge.messages[4].value("correctcount").toInt(), 1);
    EXPECT_EQ(bridge.messages[4].value("totalcount").toInt(), 1);
    EXPECT_EQ(bridge.messages[5].value("completed").toString(), "f");
    EXPECT_EQ(bridge.messages[6].value("correctcount").toInt(), 0);
    ASSERT_TRUE(AllMessagesArrived(view.page(), bridge));
    EXPECT_EQ(bridge.messages.size(), 7) << "the review sent no second mcqtest";

    // A study note in the same view: the group list filters the concept list, definition
    // links come and go with the preference, and the program's calls restyle the note.
    bridge.messages.clear();
    ASSERT_TRUE(LoadAndWait(view, Module_Web::WritePageFile(SampleStudyNotePage(), QStringLiteral("TempStudyNotes.html"))));
    const QString shownConcepts = QStringLiteral(
        "Array.from(document.querySelectorAll('#conceptnav a')).filter(function (a) { return getComputedStyle(a).display !== 'none'; })"
        ".map(function (a) { return a.getAttribute('href'); }).join(' ')");
    EXPECT_EQ(RunScript(view, shownConcepts).toString(), "#C7 #C8");
    RunScript(view, QStringLiteral("document.querySelectorAll('#groupnav a')[1].click(); true"));
    EXPECT_EQ(RunScript(view, shownConcepts).toString(), "#C9");
    EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelector('#groupnav a.active').textContent")).toString(), "Mechanics");

    RunScript(view, QStringLiteral("addLinkNewWindow('conceptblock', '[{\"word\":\"arterial oxygen tension\",\"conceptid\":\"8\"},"
                                   "{\"word\":\"medulla\",\"conceptid\":7},{\"word\":\"carotid\",\"conceptid\":7}]');"
                                   " toggleLinkNewWindow(true); true"));
    EXPECT_EQ(RunScript(view, QStringLiteral("Array.from(document.querySelectorAll('a.linknewwindow')).map(function (a) {"
                                             " return a.textContent + '>' + a.getAttribute('data-conceptid'); }).join(' ')"))
                  .toString(),
              "arterial oxygen tension>8 medulla>7")
        << "a concept's own words never link to itself";
    RunScript(view, QStringLiteral("document.querySelector('a.linknewwindow').click(); true"));
    ASSERT_TRUE(WaitFor([&] { return bridge.messages.size() == 1; }));
    EXPECT_EQ(bridge.messages[0].value("type").toString(), "SN_linknewwindow");
    EXPECT_EQ(bridge.messages[0].value("id").toInt(), 8);
    RunScript(view, QStringLiteral("toggleLinkNewWindow(false); document.querySelector('a.linknewwindow').click();"
                                   " document.querySelector('a.gotosection').click(); toggleLinkGoToSection(true);"
                                   " document.querySelector('a.gotosection').click(); true"));
    ASSERT_TRUE(AllMessagesArrived(view.page(), bridge));
    ASSERT_EQ(bridge.messages.size(), 2) << "switched-off links send nothing";
    EXPECT_EQ(bridge.messages[1].value("type").toString(), "SN_linkgotosection");
    EXPECT_EQ(bridge.messages[1].value("id").toInt(), 9);

    // Font size and header colour. For every theme's colours and a few others, light, dark and
    // in between: the band is the header colour, its text reads well on it, and the accent keeps
    // the header's hue (a grey stays grey) and reads on the page.
    RunScript(view, QStringLiteral("SN_setBodyFontSize('1.2'); true"));
    EXPECT_EQ(RunScript(view, QStringLiteral("document.body.style.fontSize")).toString(), "1.2em");
    struct Case { QColor header, page; double textContrast; };
    std::vector<Case> cases;
    // The themes' own colours meet the guidelines' 4.5 for text; for any colour the better of
    // the two text colours reaches at least 3.9.
    for (const auto& [value, theme] : Module_Themes::ThemeDictByValue)
        cases.push_back({theme->GetHeaderColor(QStringLiteral("start")), theme->BodyColor, 4.5});
    for (const char* header : {"#7C0B24", "#3F7FC1", "#FFE680", "#4CAF50", "#808080", "#E7FFFF"})
        cases.push_back({QColor(QLatin1String(header)), QColor(Qt::white), 3.9});
    const QString look = QStringLiteral(
        "(function () { var band = getComputedStyle(document.querySelector('#groupnav a.active'));"
        " return [band.backgroundColor, band.color, getComputedStyle(document.querySelector('#conceptblock section > h1')).color,"
        " getComputedStyle(document.body).backgroundColor].join('|'); })()");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.name().toStdString());
        RunScript(view, QStringLiteral("setBackgroundColor('body', '%1'); setBackgroundColor('header', '%2'); true")
                            .arg(c.page.name(), c.header.name().toUpper()));
        const QStringList shown = RunScript(view, look).toString().split(QLatin1Char('|'));
        ASSERT_EQ(shown.size(), 4);
        const QColor band = CssColour(shown[0]), text = CssColour(shown[1]), accent = CssColour(shown[2]), body = CssColour(shown[3]);
        EXPECT_EQ(band, c.header) << shown[0].toStdString();
        EXPECT_EQ(body, c.page) << shown[3].toStdString();
        const QColor otherText = text == QColor(Qt::white) ? QColor(0x1f, 0x1f, 0x1f) : QColor(Qt::white);
        EXPECT_GE(Module_Global::ContrastRatio(text, band), Module_Global::ContrastRatio(otherText, band)) << shown[1].toStdString();
        EXPECT_GE(Module_Global::ContrastRatio(text, band), c.textContrast) << shown[1].toStdString();
        EXPECT_GE(Module_Global::ContrastRatio(accent, body), 4.5) << shown[2].toStdString();
        if (c.header.hslSaturationF() < 0.08) {
            EXPECT_LT(accent.hslSaturationF(), 0.05) << shown[2].toStdString();
        } else {
            const int apart = std::abs(accent.hslHue() - c.header.hslHue());
            EXPECT_LE(std::min(apart, 360 - apart), 4) << shown[2].toStdString();
        }
    }
    // An invalid colour changes nothing.
    const QString before = RunScript(view, look).toString();
    RunScript(view, QStringLiteral("setBackgroundColor('header', 'red'); setBackgroundColor('header', '#12345'); true"));
    EXPECT_EQ(RunScript(view, look).toString(), before);
}

// A list page with `rows` in its data area and a first-open notice with `notice` in it.
QString NoticePage(const QString& rows, const QString& notice, const QString& name)
{
    QString box = Module_Web::ModalBoxHTML;
    box.replace(QStringLiteral("<!--[ModalContent]-->"), notice);
    return Module_Web::WritePageFile(
        Module_Web::HTMLListLayoutFromTemplate(QStringLiteral("<div id='data-area' class='listlayout'>") + rows +
                                                   QStringLiteral("</div>"),
                                               true, box, QString(), QString()),
        name);
}

// A notice far taller than the window.
QString TallNotice()
{
    QString lines;
    for (int i = 0; i < 120; ++i)
        lines += QStringLiteral("<p>Notice line %1</p>").arg(i);
    return lines;
}

// Loads the page into the view, 800 by 400, and waits until its notice has opened: its button
// has the focus.
bool OpenNotice(QWebEngineView& view, const QString& file)
{
    view.resize(800, 400);
    view.show();
    return !file.isEmpty() && LoadAndWait(view, file) &&
           WaitForScript(view.page(), QStringLiteral("document.activeElement && "
                                                     "document.activeElement.classList.contains('tw-modal-ok')"));
}

// A topic's SAQ list body as a switch gives it: `groups` groups of `perGroup` questions,
// numbered from 0.
QString GroupedSAQBody(int groups, int perGroup)
{
    QString body = QStringLiteral("<div id = 'data-area' class='listlayout layoutSAQ'>\n") +
                   Module_Web::TopicHeaderBlock(QStringLiteral("Respiratory"), false);
    int record = 0;
    for (int group = 1; group <= groups; ++group) {
        body += Module_Web::SubtopicHeaderBlock(QString::number(group), QStringLiteral("Group %1").arg(group));
        for (int row = 0; row < perGroup; ++row, ++record)
            body += SAQ(record, QString::number(100 + record), QStringLiteral("Describe question %1.").arg(record), QStringLiteral("0"));
        body += Module_Web::SubtopicHeaderClose();
    }
    return body + QStringLiteral("</div>\n");
}

// `view` at 800 by 500, shown, with a one-row list loaded on the template the next lists are
// built on.
bool ShowOneRowList(QWebEngineView& view)
{
    Module_Themes::InitializeThemes();
    Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(0);
    PreparePageResources();
    view.resize(800, 500);
    view.show();
    return LoadAndWait(view, ListPage(SAQ(0, QStringLiteral("10"), QStringLiteral("First."), QStringLiteral("0")),
                                      QStringLiteral("TempListLayout.html")));
}

// A list of many groups takes its body as a list switch gives it: drawn whole in its first
// frame, the page keeping the height it was first drawn with (no group near the window comes
// in a frame later), and an entry far below, in a group laid out only as it comes near, still
// scrolls into view and stays there.
TEST_F(PageScriptsTest, AListOfManyGroupsKeepsItsFirstFramesHeightAndScrollsToAnEntryFarBelow)
{
    StartProgramState();
    QWebEngineView view;
    ASSERT_TRUE(ShowOneRowList(view));

    // Eight groups of five questions, as a topic's SAQ list has them.
    const int records = 8 * 5;
    const QString body = GroupedSAQBody(8, 5);
    // The page's height at each of its first frames with the new body.
    ASSERT_TRUE(RunScript(view, QStringLiteral("window.heights = []; var taken = LL_replaceBody(") + Module_Web::ScriptLiteral(body) +
                                    QStringLiteral("); (function look() { heights.push(document.documentElement.scrollHeight);"
                                                   " if (heights.length < 6) requestAnimationFrame(look); })(); taken"))
                    .toBool());
    ASSERT_TRUE(WaitForScript(view.page(), QStringLiteral("heights.length >= 6")));
    const QStringList heights = RunScript(view, QStringLiteral("heights.join(' ')")).toString().split(QLatin1Char(' '));
    EXPECT_EQ(heights, QStringList(heights.size(), heights.value(0))) << "the page's height changed after it was drawn";
    EXPECT_GT(heights.value(0).toInt(), 2 * 500);

    // A question far below, the first of the last group but one: in view at the top once asked
    // for, and still there once its group and those around it have been drawn.
    const QString last = QStringLiteral("document.getElementById('SAQRecord%1')").arg(records - 10);
    RunScript(view, last + QStringLiteral(".scrollIntoView(); window.framesAfter = 0;"
                                          " (function count() { framesAfter += 1; if (framesAfter < 4) requestAnimationFrame(count); })(); true"));
    ASSERT_TRUE(WaitForScript(view.page(), QStringLiteral("framesAfter >= 4")));
    EXPECT_EQ(RunScript(view, QStringLiteral("[Math.abs(") + last +
                                  QStringLiteral(".getBoundingClientRect().top) <= 2, window.scrollY > 2000].join('|')"))
                  .toString(),
              QStringLiteral("true|true"));
}

// A list left for the next page loses what lies wholly below its window before the next body
// comes, and the window shows the same meanwhile: the rows in sight, the scroll position and
// the page's height stay, and so does a row below holding the focus. The next body takes the
// page's own height again.
TEST_F(PageScriptsTest, AListLeftLosesWhatLiesBelowItsWindowAndLooksTheSame)
{
    StartProgramState();
    QWebEngineView view;
    ASSERT_TRUE(ShowOneRowList(view));
    const int records = 8 * 5;
    const QString body = GroupedSAQBody(8, 5);
    ASSERT_TRUE(RunScript(view, QStringLiteral("LL_replaceBody(") + Module_Web::ScriptLiteral(body) + QStringLiteral(")")).toBool());
    // Scrolled into the list, with the focus on a tick box of the last group.
    const QString lastBox = QStringLiteral("document.querySelectorAll(\"input[type='checkbox'][data-id]\")[%1]").arg(records - 1);
    RunScript(view, QStringLiteral("window.scrollTo(0, 600); ") + lastBox + QStringLiteral(".focus({preventScroll: true}); true"));
    // Groups far below are laid out as they come near, so the scroll bar can still move a few
    // frames after a scroll: grabs are taken once the page has settled and the view shows it.
    const auto settled = [&] {
        EXPECT_TRUE(WaitUntilPainted(view.page()));
        return view.grab().toImage();
    };
    const QString state = QStringLiteral(
        "[window.scrollY, document.documentElement.scrollHeight, Array.prototype.filter.call("
        " document.querySelectorAll('[id^=SAQRecord]'), function (row) { var box = row.getBoundingClientRect();"
        " return box.bottom > 0 && box.top < window.innerHeight; }).map(function (row) { return row.id; }).join(' ')].join('|')");
    const QImage before = settled();
    const QString stateBefore = RunScript(view, state).toString();
    const int rowsBefore = RunScript(view, QStringLiteral("document.querySelectorAll('[id^=SAQRecord]').length")).toInt();
    const QString focused = QStringLiteral("[document.activeElement.isConnected, document.activeElement.getAttribute('data-id')].join('|')");
    const QString focusedBefore = RunScript(view, focused).toString();
    ASSERT_TRUE(focusedBefore.startsWith(QLatin1String("true|"))) << "no tick box took the focus";

    EXPECT_TRUE(RunScript(view, QStringLiteral("LL_leave()")).toBool());
    const QImage after = settled();
    EXPECT_EQ(RunScript(view, state).toString(), stateBefore);
    EXPECT_TRUE(after == before) << "the window changed";
    const int rowsAfter = RunScript(view, QStringLiteral("document.querySelectorAll('[id^=SAQRecord]').length")).toInt();
    EXPECT_LT(rowsAfter, rowsBefore / 2);
    EXPECT_EQ(RunScript(view, focused).toString(), focusedBefore);

    // The next body, shorter than the window and a half, has the page's height of its own.
    ASSERT_TRUE(RunScript(view, QStringLiteral("LL_replaceBody(") +
                                    Module_Web::ScriptLiteral(QStringLiteral("<div id = 'data-area' class='listlayout layoutSAQ'>") +
                                                              SAQ(1, QStringLiteral("99"), QStringLiteral("Only."), QStringLiteral("0")) +
                                                              QStringLiteral("</div>")) +
                                    QStringLiteral(")"))
                    .toBool());
    EXPECT_EQ(RunScript(view, QStringLiteral("[document.documentElement.style.minHeight, document.documentElement.scrollHeight <= window.innerHeight].join('|')"))
                  .toString(),
              QStringLiteral("|true"));
}

// A first-open notice taller than the window opens at its start, with its button focused and
// shown whole inside the window; the text scrolls above it.
TEST_F(PageScriptsTest, TallNoticeOpensAtItsStart)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(0);
    PreparePageResources();
    QWebEngineView view;
    ASSERT_TRUE(OpenNotice(view, NoticePage(QString(), TallNotice(), QStringLiteral("TempTallNotice.html"))));
    const QVariant scrolled = RunScript(view, QStringLiteral("(function () { var t = document.querySelector('.tw-modal-content');"
                                                             " var b = document.querySelector('.tw-modal-box').getBoundingClientRect();"
                                                             " var ok = document.querySelector('.tw-modal-ok').getBoundingClientRect();"
                                                             " return [t.scrollHeight > t.clientHeight, t.scrollTop,"
                                                             " ok.top >= b.top && ok.bottom <= b.bottom && b.bottom <= window.innerHeight"
                                                             " && ok.height > 10]; })()"));
    const QVariantList values = scrolled.toList();
    ASSERT_EQ(values.size(), 3);
    EXPECT_TRUE(values[0].toBool()) << "the notice should be taller than its box";
    EXPECT_EQ(values[1].toDouble(), 0.0);
    EXPECT_TRUE(values[2].toBool()) << "the button should show whole";
}

// A first-open notice covers the part of the page in view wherever the page stands, keeps the
// page under it still while it is open (its own text scrolls) and closes on Escape.
TEST_F(PageScriptsTest, NoticeCoversTheViewAndHoldsThePageStillUntilClosed)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(0);
    PreparePageResources();
    QString rows;
    for (int i = 0; i < 200; ++i)
        rows += QStringLiteral("<p>Row %1</p>").arg(i);
    QWebEngineView view;
    ASSERT_TRUE(OpenNotice(view, NoticePage(rows, QStringLiteral("<p>Short notice</p>"), QStringLiteral("TempShortNotice.html"))));
    const QString covers = QStringLiteral(
        "(function () { var r = document.querySelector('.tw-modal').getBoundingClientRect(), d = document.documentElement;"
        " return Math.abs(r.top) < 0.5 && Math.abs(r.left) < 0.5 && Math.abs(r.width - d.clientWidth) < 0.5"
        " && Math.abs(r.height - d.clientHeight) < 0.5 && d.scrollHeight > d.clientHeight; })()");
    EXPECT_TRUE(RunScript(view, covers).toBool());
    // Scrolled by the page's own script, or with the window made smaller, it still covers the view.
    RunScript(view, QStringLiteral("window.scrollTo(0, 700); true"));
    EXPECT_TRUE(WaitForScript(view.page(), QStringLiteral("window.scrollY === 700 && ") + covers));
    view.resize(600, 300);
    EXPECT_TRUE(WaitForScript(view.page(), QStringLiteral("document.documentElement.clientHeight === 300 && ") + covers));

    // Whether the notice keeps an event from scrolling: "wheel" or a key name, sent to the element
    // the selector names (the focused element when empty).
    const auto held = [&](const QString& kind, const QString& selector) {
        const QString target = selector.isEmpty() ? QStringLiteral("document.activeElement")
                                                  : QStringLiteral("document.querySelector('%1')").arg(selector);
        const QString event = kind == QLatin1String("wheel")
                                  ? QStringLiteral("new WheelEvent('wheel', {deltaY: 120, bubbles: true, cancelable: true})")
                                  : QStringLiteral("new KeyboardEvent('keydown', {key: '%1', bubbles: true, cancelable: true})").arg(kind);
        return RunScript(view, QStringLiteral("(function () { var e = %1; %2.dispatchEvent(e); return e.defaultPrevented; })()")
                                   .arg(event, target))
            .toBool();
    };
    struct Case {
        const char* kind;
        const char* selector;
        bool held;
    };
    // The short notice's text does not scroll, so nothing over the notice scrolls the page.
    for (const Case& c : std::vector<Case>{{"wheel", ".tw-modal", true},
                                           {"wheel", ".tw-modal-content p", true},
                                           {"PageDown", "", true},
                                           {"ArrowDown", "body", true},
                                           {" ", "", false},
                                           {"a", "", false}}) {
        SCOPED_TRACE(std::string(c.kind) + " on " + c.selector);
        EXPECT_EQ(held(QString::fromLatin1(c.kind), QString::fromLatin1(c.selector)), c.held);
    }
    QWidget* input = view.focusProxy() ? view.focusProxy() : &view;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(input, &key);
    }
    EXPECT_TRUE(WaitForScript(view.page(), QStringLiteral("!document.querySelector('.tw-modal')")));
    EXPECT_FALSE(held(QStringLiteral("wheel"), QStringLiteral("body")));
    EXPECT_FALSE(held(QStringLiteral("PageDown"), QStringLiteral("body")));

    // A tall notice's text scrolls by wheel, and by keys once clicked into.
    ASSERT_TRUE(OpenNotice(view, NoticePage(rows, TallNotice(), QStringLiteral("TempTallNotice.html"))));
    EXPECT_FALSE(held(QStringLiteral("wheel"), QStringLiteral(".tw-modal-content p")));
    EXPECT_TRUE(held(QStringLiteral("wheel"), QStringLiteral(".tw-modal")));
    EXPECT_TRUE(held(QStringLiteral("ArrowDown"), QStringLiteral("body")));
    RunScript(view, QStringLiteral("document.activeElement.blur(); document.querySelector('.tw-modal-content p')"
                                   ".dispatchEvent(new MouseEvent('mousedown', {bubbles: true})); true"));
    EXPECT_FALSE(held(QStringLiteral("ArrowDown"), QStringLiteral("body")));
}

} // namespace

