// Cutting a list body into parts: where the cuts fall, which bodies are left whole, and, in the
// real engine, that a body taken in parts makes the document the whole body makes.

#include "bridge/Module_Web_Bridge.h"
#include "html/Module_Web.h"

#include "support/PageTestSupport.h"
#include "support/TarnwickTest.h"
#include "themes/Module_Themes.h"

#include <QJsonObject>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

using namespace Module_Web;

class BodyPartsTest : public TarnwickTest {
protected:
    // A list page on the program's template, shown at 800 x 500 and attached to `messages`,
    // with `treeOf(root)`: a tree as text, the counts the page fills in left out.
    void OpenListPage(QWebEngineView& view, PageMessages& messages, const QString& firstBody)
    {
        StartProgramState();
        Module_Themes::InitializeThemes();
        Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(0);
        PreparePageResources();
        const QString file = WritePageFile(HTMLListLayoutFromTemplate(firstBody, true, QString(), QString(), QString()),
                                           QStringLiteral("TempListLayout.html"));
        view.resize(800, 500);
        view.show();
        messages.Attach(view.page());
        ASSERT_TRUE(LoadAndWait(view, file));
        RunScript(view, QStringLiteral(
                            "window.treeOf = function (root) { var out = []; (function walk(node) {"
                            " if (node.nodeType === 3) { out.push('#' + node.nodeValue); return; }"
                            " if (node.nodeType !== 1) { out.push('?' + node.nodeType); return; }"
                            " var attributes = Array.prototype.filter.call(node.attributes, function (a) {"
                            "  return a.name !== 'data-completed' && a.name !== 'data-total'; })"
                            "  .map(function (a) { return a.name + '=' + a.value; }).join(' ');"
                            " out.push('<' + node.tagName + ' ' + attributes); Array.prototype.forEach.call(node.childNodes, walk);"
                            " out.push('>'); })(root); return out.join('\\n'); }; true"));
    }

    // The cuts of `body` as the page's LL_replaceBody takes them.
    static QString Plan(const QString& body)
    {
        const BodyCuts cuts = CutBody(body, 3000, 1500);
        if (cuts.parts.empty())
            return QStringLiteral("null");
        QString plan = QStringLiteral("[") + QString::number(cuts.headEnd);
        for (const BodyPart& part : cuts.parts)
            plan += QStringLiteral(",[%1,%2,%3,%4]").arg(part.end).arg(part.depth).arg(int(part.closes)).arg(int(part.breaks));
        return plan + QLatin1Char(']');
    }

    // Whether the page has told that document `number` is whole.
    static bool BodyShown(const PageMessages& messages, int number)
    {
        for (const QJsonObject& message : messages.messages)
            if (message.value(QStringLiteral("type")).toString() == QLatin1String("LL_bodyshown"))
                return message.value(QStringLiteral("document")).toInt() == number;
        return false;
    }

    // Whether the document's body is the tree `body` makes when it is read whole.
    static bool IsWhole(QWebEngineView& view, const QString& body)
    {
        return RunScript(view, QStringLiteral("var whole = document.createElement('body'); whole.innerHTML = ") + ScriptLiteral(body) +
                                   QStringLiteral("; treeOf(whole) === treeOf(document.body)"))
            .toBool();
    }
};

QString Row(int record, const std::function<QString(int)>& text)
{
    return QStringLiteral("<div class='div-tablerow'><div class='div-tablecell chkbox'><input type='checkbox' data-id='LO-%1'%2>"
                          "</div><div class='div-tablecell LO'>%3</div></div>\n")
        .arg(record)
        .arg(record % 4 == 0 ? QStringLiteral(" checked") : QString())
        .arg(text(record));
}

// `groups` groups of `rows` rows, the row text given by `text`. With `related`, the rows of a
// group after its first stand in a related-question group, as the SAQ and viva lists have them:
// a division of their own around a table of their own.
QString Body(int groups, int rows, const std::function<QString(int)>& text, bool related = false)
{
    QString body = QStringLiteral("<div id = 'data-area' class='listlayout'>\n<div class='topicheader'>Topic</div>\n");
    int record = 0;
    for (int group = 0; group < groups; ++group) {
        body += QStringLiteral("<div class='subtopicgroup'>\n<div class='subtopicheader'>Group %1</div>\n<div class='div-table'>\n").arg(group);
        for (int row = 0; row < rows; ++row, ++record) {
            if (related && row == 1)
                body += QStringLiteral("</div>\n<div id='Qgroup-SAQRecord%1'>\n<div class='div-table'>").arg(record - 1);
            body += Row(record, text);
        }
        body += related && rows > 1 ? QStringLiteral("</div>\n</div>\n</div>\n") : QStringLiteral("</div>\n</div>\n");
    }
    return body + QStringLiteral("</div>\n</div>\n");
}

QString Plain(int record) { return QStringLiteral("Row %1 of the list, with some words to read.").arg(record); }

TEST_F(BodyPartsTest, CutsFallBetweenRowsAndPartsGoWhereTheirTextStood)
{
    const QString body = Body(6, 40, Plain);
    const BodyCuts cuts = CutBody(body, 4000, 2000);
    ASSERT_FALSE(cuts.parts.empty());
    EXPECT_GE(cuts.headEnd, 4000);
    EXPECT_TRUE(QStringView(body).left(cuts.headEnd).endsWith(QLatin1String("</div>")));
    EXPECT_EQ(cuts.parts.back().end, body.size());
    EXPECT_TRUE(cuts.parts.back().breaks);
    qsizetype start = cuts.headEnd, sinceBreak = 0;
    int closes = 0;
    for (const BodyPart& part : cuts.parts) {
        ASSERT_GT(part.end, start);
        EXPECT_GE(part.depth, 0);
        EXPECT_LE(part.depth, 3);
        if (part.end < body.size()) {
            EXPECT_TRUE(QStringView(body).left(part.end).endsWith(QLatin1String("</div>")));
        }
        sinceBreak += part.end - start;
        if (part.breaks && part.end < body.size()) {
            EXPECT_GE(sinceBreak, 2000);
            sinceBreak = 0;
        }
        closes += part.closes;
        start = part.end;
    }
    // Parts that close their division: one for each division left open at a cut.
    EXPECT_GT(closes, 0);
    // The first part goes inside the rows' table of the group the head ends in: the head ends
    // with a row, not inside one.
    EXPECT_EQ(cuts.parts.front().depth, 3);
    EXPECT_TRUE(QStringView(body).left(cuts.headEnd).endsWith(QLatin1String("</div></div>")));

    // A body no longer than the least first part is taken whole.
    EXPECT_TRUE(CutBody(body, body.size(), 100).parts.empty());
}

// A related-question group far longer than a window is cut between its rows, so that the first
// part is about the least asked for, never between the cells of a row.
TEST_F(BodyPartsTest, ALongGroupOfRelatedQuestionsIsCutBetweenItsRows)
{
    const QString body = Body(3, 80, Plain, true);
    const QLatin1String group("<div class='subtopicgroup'>");
    const qsizetype firstGroupEnd = body.indexOf(group, body.indexOf(group) + 1);
    const BodyCuts cuts = CutBody(body, 4000, 2000);
    ASSERT_FALSE(cuts.parts.empty());
    EXPECT_GE(cuts.headEnd, 4000);
    EXPECT_LT(cuts.headEnd, 4000 + Row(0, Plain).size()) << "the first part ran past the row the least first part ends in";
    EXPECT_LT(cuts.headEnd, firstGroupEnd);
    int inGroups = 0;
    for (const BodyPart& part : cuts.parts) {
        EXPECT_LE(part.depth, 4);
        if (part.depth == 4 && !part.closes) {
            ++inGroups;
            // A row's last cell and the row end there.
            EXPECT_TRUE(QStringView(body).left(part.end).endsWith(QLatin1String("</div></div>")));
        }
    }
    EXPECT_GT(inGroups, 3);
    // Not between two cells, however deep the rows stand: every cut leaves no row open.
    const auto rowsOpen = [&body](qsizetype end) {
        const QStringView text = QStringView(body).left(end);
        return text.count(QLatin1String("<div class='div-tablerow'>")) - text.count(QLatin1String("</div></div>"));
    };
    EXPECT_EQ(rowsOpen(cuts.headEnd), 0);
    for (const BodyPart& part : cuts.parts)
        EXPECT_EQ(rowsOpen(part.end), 0) << part.end;
}

TEST_F(BodyPartsTest, MarkupTheParserReadsByRulesOfItsOwnIsNotCutInto)
{
    struct Case {
        const char* what;
        QString body;
    };
    const auto rowAt = [](int at, QString markup) {
        return [at, markup](int record) { return record == at ? markup : Plain(record); };
    };
    const Case cases[] = {
        {"a script", Body(6, 40, rowAt(3, QStringLiteral("<script>var x = '</div>';</script>")))},
        {"a table", Body(6, 40, rowAt(3, QStringLiteral("<table><tr><td>cell</td></tr></table>")))},
        {"a bold text left open", Body(6, 40, rowAt(3, QStringLiteral("<b>open")))},
        {"formatting closed out of turn", Body(6, 40, rowAt(3, QStringLiteral("<b><i>both</b></i>")))},
        {"a paragraph holding a division", Body(6, 40, rowAt(3, QStringLiteral("<p>text<div>block</div></p>")))},
        {"a paragraph end without its start", Body(6, 40, rowAt(3, QStringLiteral("text</p>")))},
        {"an item left open before the next", Body(6, 40, rowAt(3, QStringLiteral("<ul><li>one<li>two</ul>")))},
        {"a tag never ended", Body(6, 40, Plain) + QStringLiteral("<div class='x")},
        {"a comment never ended", Body(6, 40, rowAt(3, QStringLiteral("<!-- open")))},
        {"a document type", Body(6, 40, rowAt(3, QStringLiteral("<!DOCTYPE html>")))},
        {"a form", Body(6, 40, rowAt(3, QStringLiteral("<form><input name='a'></form>")))},
        {"a picture in foreign content", Body(6, 40, rowAt(3, QStringLiteral("<svg><circle r='2'/></svg>")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(CutBody(c.body, 4000, 2000).parts.empty());
    }

    // The question bank's own markup is cut around: lists, paragraphs, emphasis, links,
    // pictures, comments, and a ">" inside a quoted value.
    const QString kept = Body(6, 40, [](int record) {
        return QStringLiteral("<p>Reason <i>%1</i> and <b>more</b>:</p><ul><li>one</li><li><a href='#x'>two</a></li></ul>"
                              "<img src='data:image/png;base64,AAAA' width='10'><!-- <div> --><span title='a > b'>x<sub>2</sub></span>")
            .arg(record);
    });
    EXPECT_FALSE(CutBody(kept, 4000, 2000).parts.empty());
}

// Bodies taken in parts in the engine, as a list switch gives them, against the same bodies
// taken whole: the same elements, text and attributes, but for the header counts the page
// writes itself.
TEST_F(BodyPartsTest, ABodyTakenInPartsMakesTheDocumentTheWholeBodyMakes)
{
    QWebEngineView view;
    PageMessages messages;
    OpenListPage(view, messages, Body(1, 1, Plain));
    if (HasFatalFailure())
        return;
    const QString bank = QStringLiteral("<p>Reason <i>%1</i> and <b>more</b>:</p><ul><li>one</li><li><a href='#x'>two</a></li></ul>"
                                        "<img src='data:image/png;base64,AAAA' width='10'><!-- <div> --><span title='a > b'>x<sub>2</sub></span>"
                                        "<div class='nested'><div class='deeper'>&lt;div&gt; as text</div></div>");
    const QString bodies[] = {
        Body(8, 30, Plain),
        Body(5, 50, [&](int record) { return bank.arg(record); }),
        // Groups of a single long row, and groups whose rows are divisions five deep.
        Body(30, 1, [](int record) { return QString(200, QLatin1Char('a' + record % 26)); }),
        Body(6, 30, [](int record) { return QStringLiteral("<div><div><div>row %1</div></div></div>").arg(record); }),
        // Long groups of related questions, with rows of divisions five deep too.
        Body(3, 60, Plain, true),
        Body(4, 40, [](int record) { return QStringLiteral("<div><div><div>row %1</div></div></div>").arg(record); }, true),
    };
    int index = 0;
    for (const QString& body : bodies) {
        SCOPED_TRACE(index++);
        const QString plan = Plan(body);
        ASSERT_NE(plan, QStringLiteral("null"));
        messages.messages.clear();
        EXPECT_EQ(RunScript(view, QStringLiteral("LL_replaceBody(") + ScriptLiteral(body) + QLatin1Char(',') + plan +
                                      QStringLiteral(", 'k', 0, 7, null)"))
                      .toString(),
                  QStringLiteral("later"));
        // The page tells the program when it is whole.
        ASSERT_TRUE(WaitFor([&] { return BodyShown(messages, 7); }));
        EXPECT_TRUE(IsWhole(view, body));
        EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelectorAll('#data-area input[data-id]').length")).toInt(),
                  QStringView(body).count(QLatin1String("data-id=")));
    }
}

// A list left while its body is still coming in parts keeps all of it: leaving answers false
// (nothing was taken away), and the rest comes as if it had not been left.
TEST_F(BodyPartsTest, AListLeftWhileItsBodyIsComingKeepsItAndTheBodyComesWhole)
{
    QWebEngineView view;
    PageMessages messages;
    OpenListPage(view, messages, Body(1, 1, Plain));
    if (HasFatalFailure())
        return;
    const QString body = Body(8, 30, Plain);
    const QString plan = Plan(body);
    ASSERT_NE(plan, QStringLiteral("null"));
    // Left just after the first part is shown, before the frame after which the rest comes: the
    // page's first-part step and this one are answers to the same promise, taken in turn.
    EXPECT_EQ(RunScript(view, QStringLiteral("window.left = null; var answer = LL_replaceBody(") + ScriptLiteral(body) +
                                  QLatin1Char(',') + plan +
                                  QStringLiteral(", 'k', 0, 8, null); Promise.resolve().then(function () {"
                                                 " window.left = [LL_leave(), document.querySelectorAll('#data-area input[data-id]').length]; });"
                                                 " answer"))
                  .toString(),
              QStringLiteral("later"));
    ASSERT_TRUE(WaitFor([&] { return BodyShown(messages, 8); }));
    const QVariantList left = RunScript(view, QStringLiteral("window.left")).toList();
    ASSERT_EQ(left.size(), 2);
    EXPECT_FALSE(left[0].toBool()) << "the list let go of rows while its body was coming";
    const int rows = int(QStringView(body).count(QLatin1String("data-id=")));
    EXPECT_LT(left[1].toInt(), rows) << "the body had come whole before the list was left";
    EXPECT_TRUE(IsWhole(view, body));
    EXPECT_EQ(RunScript(view, QStringLiteral("document.querySelectorAll('#data-area input[data-id]').length")).toInt(), rows);
    EXPECT_EQ(RunScript(view, QStringLiteral("document.documentElement.style.minHeight")).toString(), QString());
}

} // namespace
