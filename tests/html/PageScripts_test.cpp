// The bundle's page scripts in the real engine: one view loads a built list page and serves
// every check, because starting WebEngine is slow.

#include "html/Module_Web.h"

#include "app/Module_Utilities.h"
#include "support/PageTestSupport.h"
#include "support/TarnwickTest.h"
#include "themes/Module_Themes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// Stands in for the bridge object the program puts on the channel.
class TestBridge : public QObject {
    Q_OBJECT
public:
    QList<QJsonObject> messages;
public slots:
    void receive(const QString& type, const QString& json)
    {
        QJsonObject message = QJsonDocument::fromJson(json.toUtf8()).object();
        message.insert(QStringLiteral("_method"), type);
        messages << message;
    }
};

class PageScriptsTest : public TarnwickTest {};

TEST_F(PageScriptsTest, ListPageTalksThroughTheChannel)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(0);
    for (const char* folder : {"CSS", "Javascript", "Images", "fonts"})
        ASSERT_TRUE(Module_Utilities::CopyResourceToAppData(QString(), QLatin1String(folder), true));
    Module_Web::ListLayoutHTML = Module_Utilities::LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("ListLayoutTemplate.html"));
    Module_Web::ListLayoutCSS = Module_Utilities::LoadStringFromResources(QStringLiteral("CSS"), QStringLiteral("ListLayout.css"));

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
    QWebChannel channel;
    TestBridge bridge;
    channel.registerObject(QStringLiteral("zumra"), &bridge);
    view.page()->setWebChannel(&channel);
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    view.load(QUrl::fromLocalFile(file));
    ASSERT_TRUE(WaitFor([&] { return loaded; }));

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
              "div-tablecell emoji incorrect");

    // Program-to-page calls change the page without a message back.
    RunScript(view, QStringLiteral("toggleCheckbox('MCQ-57', false); toggleRadioButton('57', 'C'); LL_setBodyFontSize('1.4'); "
                             "hideCompletedLOs(true); true"));
    EXPECT_EQ(RunScript(view, QStringLiteral("[document.getElementById('MCQ-57').checked, document.getElementById('C57').checked, "
                                       "document.body.style.fontSize, "
                                       "getComputedStyle(document.getElementById('LORecord0').closest('.div-tablerow')).display"
                                       "].join(',')"))
                  .toString(),
              "false,true,1.4em,none");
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

} // namespace

#include "PageScripts_test.moc"
