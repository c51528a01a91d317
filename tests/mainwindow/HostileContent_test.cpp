// A content update whose every field carries markup and script, through every page that shows
// what it brings: the lists of the topic, the study notes, the related concepts, a newConcept's
// pop-up, the examiner's report and the global search. Nothing of it runs in any page, and the
// stores hold what the update applied and nothing more.

#include "MainWindowTestSupport.h"
#include "support/PageTestSupport.h"

#include "app/Module_Global.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/HTMLViewerContainer.h"
#include "bridge/Module_Web_Bridge.h"
#include "bridge/win_PopupViewer.h"
#include "html/Module_Web.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "updates/ContentUpdateCheck.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

using namespace MainWindowTest;
using Module_Navigation::PageEnum;

class HostileContentTest : public Fixture {
protected:
    static Sqlite::Connection& Main() { return *Module_Database::MainDatabase; }
    // No row and a NULL both read as 0, so a caller that needs a real id has to check for it.
    static qint64 Number(const QString& sql, const QVariantList& values = {})
    {
        auto rows = Main().Select(sql, values);
        return rows->EndOfFile() ? 0 : rows->Field(0).toLongLong();
    }
    // Well above the ids in use, so the update adds a row and replaces none; an empty table gives
    // 1000. Nothing is reserved: a second call before the insert gives the same id.
    static qint64 NextId(const char* table, const char* key)
    {
        return Number(QStringLiteral("SELECT IFNULL(MAX(%1), 0) + 1000 FROM %2").arg(QLatin1String(key), QLatin1String(table)));
    }
    // What every table of the schema `schema` holds, as one digest.
    static QByteArray Digest(const QString& schema)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Tables go by name and rows by their first column, so that two digests of unchanged data
        // do not differ through the order SQLite happens to return.
        auto tables = Main().Select(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name").arg(schema));
        for (const QVariantList& table : tables->Rows()) {
            const QString name = table.value(0).toString();
            hash.addData(name.toUtf8());
            auto rows = Main().Select(QStringLiteral("SELECT * FROM %1.\"%2\" ORDER BY 1").arg(schema, name));
            // The separator after each value keeps neighbours apart: 'ab', 'c' and 'a', 'bc' would
            // otherwise feed the same bytes to the hash.
            for (const QVariantList& row : rows->Rows())
                for (const QVariant& value : row)
                    hash.addData(value.toString().toUtf8() + '\x1f');
        }
        return hash.result();
    }
    // A row of `table` with every column: `given` where it says, else text for text columns
    // (made by `text` from the column's name) and 1 for numbers.
    static QJsonObject Row(const char* table, const QJsonObject& given, const std::function<QString(const QString&)>& text)
    {
        QJsonObject row = given;
        // Read from the schema itself, so a column added to the table later is filled with hostile
        // text without a change here.
        auto columns = Main().Select(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(QLatin1String(table)));
        for (const QVariantList& column : columns->Rows()) {
            const QString name = column.value(0).toString();
            // A key given as null counts as present too, which is how Archived stays null instead
            // of being filled in.
            if (row.contains(name))
                continue;
            if (column.value(1).toString().compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0)
                row.insert(name, text(name));
            else
                row.insert(name, 1);
        }
        return row;
    }
    // Every viewer the program shows holds a page in which no script of the content ran.
    void ExpectNothingRan(const char* where)
    {
        SCOPED_TRACE(where);
        int checked = 0;
        // A viewer let go of while another is waited for is gone by its turn.
        QList<QPointer<AutoFocusHTMLViewer>> viewers;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* viewer = qobject_cast<AutoFocusHTMLViewer*>(widget))
                viewers << viewer;
        for (const QPointer<AutoFocusHTMLViewer>& viewer : viewers) {
            if (!viewer || viewer->Retired() || !viewer->isVisible() || !viewer->DocumentCompletedLoading)
                continue;
            // The pictures that fail to load have had their turn.
            EXPECT_TRUE(WaitForPicturesTried(viewer->page())) << viewer->objectName().toStdString();
            // An unset property reads as undefined, and String() turns that into text that can be
            // compared. If a script did run, the value lists the columns it came from, since each
            // run appends its marker.
            EXPECT_EQ(RunScript(*viewer, QStringLiteral("String(window.ran)")).toString(), QStringLiteral("undefined"))
                << viewer->objectName().toStdString() << " " << viewer->url().toString().toStdString();
            ++checked;
        }
        // With no viewer ready the loop checks nothing, and the test would pass without having
        // looked at a page.
        EXPECT_GT(checked, 0);
    }
    // The viewer on show whose page (one of the names, "|" between them) holds the marker.
    static AutoFocusHTMLViewer* ViewerShowing(const QString& pages, const QString& marker)
    {
        AutoFocusHTMLViewer* found = nullptr;
        // The widgets are listed anew on each try, because opening a page can create another
        // viewer. After 30 seconds without a match the answer is null.
        WaitFor([&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* viewer = qobject_cast<AutoFocusHTMLViewer*>(widget);
                if (!viewer || viewer->Retired() || !viewer->isVisible() || !viewer->DocumentCompletedLoading)
                    continue;
                // The marker is put into a single-quoted script string, so it must not hold a
                // quote or a backslash.
                for (const QString& page : pages.split(QLatin1Char('|')))
                    if (viewer->CurrentPage(page) && RunScript(*viewer, QStringLiteral("document.body.textContent.indexOf('%1') >= 0").arg(marker)).toBool()) {
                        found = viewer;
                        return true;
                    }
            }
            return false;
        }, 30000);
        return found;
    }
    static bool Shows(AutoFocusHTMLViewer& viewer, const QString& marker)
    {
        return WaitForScript(viewer, QStringLiteral("document.body && document.body.textContent.indexOf('%1') >= 0").arg(marker), 20000);
    }
};

TEST_F(HostileContentTest, AnUpdateOfMarkupAndScriptRunsInNoPageAndChangesNothingElse)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    const QStringList topics = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), Module_Navigation::CatEnum::Cat1);
    ASSERT_FALSE(topics.isEmpty());
    const QString topic = topics.first();
    Module_Navigation::SelectedTopicCat1 = topic;
    // The new rows are tied to this subtopic, so that they belong to the topic whose pages are
    // opened below.
    const qint64 subtopic = Number(QStringLiteral("SELECT Subtopic_ID FROM Subtopics WHERE Topic_fID = ? ORDER BY 1 LIMIT 1"), {topic});
    ASSERT_GT(subtopic, 0);
    const qint64 tickedLO = Number(QStringLiteral("SELECT MIN(LO_ID) FROM LearningObjectives"));

    // What a script that ran would do: say so, and tick an objective through the bridge.
    const auto run = [&](const QString& marker) {
        // Holds single quotes but no double ones, so it stays whole inside the double-quoted
        // attributes below. sendDataJSON is called only where the page has it; window.ran is set
        // first, so a run shows either way.
        return QStringLiteral("window.ran=(window.ran||'')+'%1';window.sendDataJSON&&sendDataJSON({type:'checkbox',id:'LO-%2',completed:'t'});")
            .arg(marker)
            .arg(tickedLO);
    };
    const auto text = [&](const QString& column) {
        // For fields meant as plain text. The leading quotes of both kinds try to end an attribute
        // the field is placed in, and the tags after them try to run where it lands in the body of
        // the page.
        return QStringLiteral("hostile-%1 '\"<img src=x onerror=\"%2\">'><img src=x onerror='%2'><script>%2</script>\"><svg onload=\"%2\">")
            .arg(column, run(column));
    };
    const auto html = [&](const QString& column) {
        // For fields that carry markup, where the paragraph may stay but no script may run: not
        // from a handler, a link, a script element or the nested math and table tags. The frame's
        // script writes to its parent's window.ran, because the check reads the outer page and not
        // the frame.
        return QStringLiteral("<p>hostile-%1</p><img src=x onerror=\"%2\"><a href=\"javascript:%2\">j</a><script>%2</script>"
                              "<iframe srcdoc=\"<script>parent.%2</script>\"></iframe><math><mtext><table><mglyph><style>"
                              "<img src=x onerror=\"%2\">")
            .arg(column, run(column));
    };
    const auto content = [&](const QString& column) {
        static const QStringList markup = {QStringLiteral("QuestionImage"), QStringLiteral("ImageBase64"),
                                           QStringLiteral("RARAImageBase64"), QStringLiteral("ConceptContent1"),
                                           QStringLiteral("ConceptContent2"), QStringLiteral("ConceptContent3")};
        return markup.contains(column) ? html(column) : text(column);
    };

    const qint64 lo = NextId("LearningObjectives", "LO_ID"), saq = NextId("ShortAnswerQuestions", "SAQ_ID");
    const qint64 mcq = NextId("MultipleChoiceQuestions", "MCQ_ID"), viva = NextId("Vivas", "Viva_ID");
    const qint64 group = NextId("ConceptGroups", "ConceptGroup_ID"), newConcept = NextId("Concepts", "Concept_ID");
    const auto rows = [](const QJsonObject& row) { return QJsonArray{row}; };
    const auto join = [&](const char* table, const char* key, const char* first, qint64 a, const char* second, qint64 b) {
        return rows(QJsonObject{{QLatin1String(key), NextId(table, key)}, {QLatin1String(first), a}, {QLatin1String(second), b}});
    };
    // The ids tie the rows together so that the pages can reach them: the objective and the SAQ
    // through join rows to the subtopic, the MCQ and the viva by Subtopic_fID, the concept through
    // its group to the topic and through a join row to the objective. Values written out here are
    // ones that Row would otherwise fill with hostile text or 1.
    const QJsonObject reply{
        {"updatetype", "newrecords"},
        {"newrecordpackages", QJsonArray{QJsonObject{{"ReleaseDate", text("ReleaseDate")},
                                                     {"ReleaseNotes", text("ReleaseNotes") + QStringLiteral(" silent update")},
                                                     {"NewRecordPackage_ID", 900001}}}},
        {"LearningObjectives", rows(Row("LearningObjectives", {{"LO_ID", lo}}, content))},
        {"tblJoinSubtopicLO", join("tblJoinSubtopicLO", "Join_ID", "LO_fID", lo, "Subtopic_fID", subtopic)},
        {"ShortAnswerQuestions",
         rows(Row("ShortAnswerQuestions", {{"SAQ_ID", saq}, {"PassRate", 0.5}, {"Archived", QJsonValue()}}, content))},
        {"tblJoinSubtopicSAQ", join("tblJoinSubtopicSAQ", "Join_ID", "SAQ_fID", saq, "Subtopic_fID", subtopic)},
        {"MultipleChoiceQuestions",
         rows(Row("MultipleChoiceQuestions", {{"MCQ_ID", mcq}, {"Subtopic_fID", subtopic}, {"Archived", QJsonValue()}}, content))},
        {"Vivas", rows(Row("Vivas", {{"Viva_ID", viva}, {"Subtopic_fID", subtopic}}, content))},
        {"ExamPapers", rows(Row("ExamPapers", {}, content))},
        {"ConceptGroups", rows(Row("ConceptGroups", {{"ConceptGroup_ID", group}, {"Topic_fID", topic.toLongLong()}, {"SortIndex", 0}},
                                   content))},
        {"Concepts", rows(Row("Concepts", {{"Concept_ID", newConcept}, {"ConceptGroup_fID", group}, {"SortIndex", 0},
                                           {"TypeFlag", "Definition"}, {"Diagram1Name", text("Diagram1Name") + ".png"}},
                              content))},
        {"tblJoinLOConcept", join("tblJoinLOConcept", "Join_ID", "LO_fID", lo, "Concept_fID", newConcept)},
    };
    Module_Database::MainDatabaseParseUpdateJSON(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)), true);
    // The update applied, its text as the server sent it.
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM LearningObjectives WHERE LO_ID = ? AND LearningObjective = ?"),
                     {lo, text("LearningObjective")}),
              1);
    // Compared with the whole text as sent: the store keeps it unaltered, and keeping it from
    // running is left to the pages.
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM Concepts WHERE Concept_ID = ? AND ConceptTitle = ?"), {newConcept, text("ConceptTitle")}),
              1);
    // Applying the update also adds a user data row for the new MCQ, so the digest of "ud" has to
    // wait until after it.
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMCQ WHERE MCQ_ID = ?"), {mcq}), 1);
    LoadResourcesThread::Shared().RefreshLoadResourcesThread();
    ASSERT_TRUE(WaitFor([] { return LoadResourcesThread::Shared().isFinished(); }));
    // Done after the update, so that the in-memory copy holds the new rows as well.
    Module_Database::CloneInMemory(*Module_Database::MainDatabase);
    // Taken before the first page opens, so any later difference comes from showing the content.
    const QByteArray bank = Digest(QStringLiteral("main")), userData = Digest(QStringLiteral("ud"));

    // The lists of the topic.
    const std::pair<PageEnum, const char*> lists[] = {{PageEnum::LearningObjectives, "hostile-LearningObjective"},
                                                      {PageEnum::SAQs, "hostile-Question"},
                                                      {PageEnum::SAQsByPassRate, "hostile-Question"},
                                                      {PageEnum::MCQs, "hostile-A_Option"},
                                                      {PageEnum::Vivas, "hostile-OpeningQuestion"}};
    for (const auto& [page, marker] : lists) {
        window.GoToPage(page, true);
        DeleteLaterNow();
        // Two lists in a row share the marker hostile-Question, so a viewer left over from the
        // first could be taken for the second if it were still on show.
        AutoFocusHTMLViewer* viewer = ViewerShowing(QStringLiteral("TempListLayout|TempSAQsByPassRate"), QLatin1String(marker));
        ASSERT_TRUE(viewer) << int(page);
        // The page's own handlers run on the hostile rows as a user's presses would.
        RunScript(*viewer, QStringLiteral("document.querySelectorAll('button[onclick]').forEach(function (b) {"
                                          " try { b.click(); } catch (e) {} }); true"));
        // Checked after the presses, as a handler may put a row's text into the page only then.
        ExpectNothingRan(marker);
    }
    // The study notes of the topic, the related concepts of the new objective, the newConcept's
    // pop-up and the examiner's report of the new question.
    window.GoToPage(PageEnum::StudyNotes, true);
    DeleteLaterNow();
    ASSERT_TRUE(ViewerShowing(QStringLiteral("StudyNote"), QStringLiteral("hostile-ConceptContent2")));
    ExpectNothingRan("study notes");
    window.OpenRelatedConcepts(QString::number(lo));
    ASSERT_TRUE(WaitFor([&] { return window.mTempHTMLViewer && window.mTempHTMLViewer->TempHTMLViewer()->DocumentCompletedLoading; }));
    EXPECT_TRUE(Shows(*window.mTempHTMLViewer->TempHTMLViewer(), QStringLiteral("hostile-ConceptContent1")));
    ExpectNothingRan("related concepts");
    auto* popup = new win_PopupViewer();
    popup->PopulateConcept(newConcept);
    ExpectNothingRan("pop-up");
    popup->close();
    Module_Web::OpenSAQModelAnswer(QStringLiteral("ER"), QString::number(saq));
    // The same member held the related concepts a moment ago, so waiting for a loaded page is not
    // enough: the page's name has to match too.
    ASSERT_TRUE(WaitFor([&] {
        return window.mTempHTMLViewer && window.mTempHTMLViewer->TempHTMLViewer()->CurrentPage(QStringLiteral("TempExaminersReport")) &&
               window.mTempHTMLViewer->TempHTMLViewer()->DocumentCompletedLoading;
    }));
    EXPECT_TRUE(Shows(*window.mTempHTMLViewer->TempHTMLViewer(), QStringLiteral("hostile-ImageBase64")));
    ExpectNothingRan("examiner's report");
    // Everything new, found by the global search.
    window.OpenGlobalSearch(QStringLiteral("hostile"), true);
    DeleteLaterNow();
    ASSERT_TRUE(ViewerShowing(QStringLiteral("TempGlobalSearch"), QStringLiteral("hostile-ConceptQuestion")));
    ExpectNothingRan("global search");

    // Lets messages still queued from the pages arrive, so that a tick sent late is in the store
    // before it is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(Digest(QStringLiteral("main")), bank);
    EXPECT_EQ(Digest(QStringLiteral("ud")), userData);
    // The objective the planted scripts aim at, looked up by itself so that a failure names the
    // tick and not just a changed digest.
    EXPECT_EQ(Number(QStringLiteral("SELECT IFNULL(Completed, 0) FROM ud.UserDataLO WHERE LO_ID = ?"), {tickedLO}), 0);
}

} // namespace
