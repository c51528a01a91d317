// Temporary pages over the page panel: the header and its return, the shadow overlay, the
// viewer container, the related-concepts page and the user-submitted answers. One web engine
// serves the whole file.

#include "MainWindowTestSupport.h"
#include "support/PageTestSupport.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/HoverChangingButton.h"
#include "html/Module_Web.h"
#include "bridge/Module_Global_Definitions.h"
#include "bridge/HTMLViewerContainer.h"
#include "mainwindow/USModelAnswerContainer.h"
#include "menus/MainMenuBar.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTableWidget>
#include <QAction>
#include <QUrl>
#include <QTimer>
#include <QWebEnginePage>

#include <utility>

namespace {

using namespace MainWindowTest;
using Module_Navigation::PageEnum;

// Runs the pages that lie over the main window's page panel against a real database and web
// engine, and checks what they leave in the panel, on disk and in the recorded desktop calls. A
// test usually starts with OpenOn, which opens the program and shows the window, then puts a
// temporary page on top and steers it through its own controls. Execute and Ids prepare and read
// database rows, and Click stands for the user's mouse. Removed widgets are deleted late, so a
// test must run DeleteLaterNow before it expects their guarded pointers to be empty.
class TempPagesTest : public Fixture {
protected:
    void Click(QWidget& widget)
    {
        // The point is in the widget's own coordinates, so the widget must be larger than 5 by 5
        // for the click to land inside it.
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &press);
        // On a release the set of buttons still held is empty, so the left button appears as the
        // cause only. The press has to come first, as a widget normally counts a click only when
        // it has seen both.
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &release);
    }
    static void Execute(const QString& sql, const QVariantList& values = {})
    {
        // A failed assertion leaves only Execute, not the calling test, which carries on with its
        // next statement.
        ASSERT_TRUE(Module_Database::MainDatabaseExecuteSQL(sql, values)) << sql.toStdString();
    }
    static QList<qint64> Ids(const QString& sql)
    {
        // Takes the first column of each row, in the order the query gives. No rows give an empty
        // list, so callers either assert the size or read with value(0), which then yields 0.
        QList<qint64> ids;
        const auto records = Module_Database::MainDatabase->Select(sql);
        for (const auto& row : records->Rows())
            ids.append(row.value(0).toLongLong());
        return ids;
    }
    // Opens the program with a main window on screen showing the page.
    TarnwickWindow& OpenOn(PageEnum page)
    {
        // The program has to be open before the window is fetched. The window is shown because the
        // tests compare laid-out geometry and grab pixels from it.
        OpenProgram();
        TarnwickWindow& window = Window();
        window.show();
        window.GoToPage(page, true);
        return window;
    }
};

TEST_F(TempPagesTest, TemporaryPageLiesOverThePageAndReturnsToIt)
{
    QPointer<RecordingListPage> list;
    // Has to be in place before OpenOn, because the page is made while the window goes to it. The
    // null answer for other pages leaves them to the window's own making.
    TarnwickWindow::SetPageMakerForTests([&](PageEnum page) -> QWidget* {
        if (page != PageEnum::LearningObjectives)
            return nullptr;
        // The assignment stores the new page in the guarded pointer and returns it in one step, so
        // the test can later compare it and count its fills.
        return list = new RecordingListPage;
    });
    TarnwickWindow& window = OpenOn(PageEnum::LearningObjectives);
    ASSERT_TRUE(list);

    // The panel holds three fixed layers, at indexes 0 to 2, so the temporary page arrives as the
    // fourth at index 3. The index passed in is the one its return button must lead back to.
    window.InitializeTempLayout(Panel().currentIndex());
    EXPECT_EQ(Panel().count(), 4);
    EXPECT_EQ(Panel().currentIndex(), 3);
    ASSERT_TRUE(window.mTempHeaderBar && window.mTempHTMLViewer);
    HoverChangingButton* button = window.mTempHeaderBar->ReturnButton();
    button->CaptionText = QStringLiteral("Related Concepts");
    button->HoverCaption = QStringLiteral("Go Back");
    EXPECT_EQ(button->GetDisplayCaption(), QStringLiteral("Related Concepts"));
    // The state is set directly instead of by moving a mouse. The same button shows its caption
    // when normal and the hover caption when the mouse is over it.
    button->ButtonState = Module_Navigation::ButtonStates::MouseOver;
    EXPECT_EQ(button->GetDisplayCaption(), QStringLiteral("Go Back"));
    button->ButtonState = Module_Navigation::ButtonStates::Normal;

    // Header band 0 to 45, the body from 45 to the bottom, both across the whole panel.
    for (const QSize size : {QSize(1180, 700), QSize(1500, 820)}) {
        // The expected rectangles are taken from the current panel widget, not from the window
        // size, which also covers other parts. A panel 600 high, for example, leaves 555 for the
        // viewer. The second size shows that the layout follows a resize and is not set once.
        window.resize(size);
        QCoreApplication::processEvents();
        const QRect panel = Panel().currentWidget()->rect();
        EXPECT_EQ(window.mTempHeaderBar->geometry(), QRect(0, 0, panel.width(), 45));
        EXPECT_EQ(button->width(), panel.width());
        EXPECT_EQ(window.mTempHTMLViewer->geometry(), QRect(0, 45, panel.width(), panel.height() - 45));
    }

    // Back to the page as it was, not filled again.
    Click(*button);
    EXPECT_EQ(Panel().count(), 3);
    EXPECT_EQ(Panel().currentIndex(), 0);
    EXPECT_EQ(Module_Navigation::mSelectedPrimaryLayout, list.data());
    EXPECT_EQ(list->fills.size(), 1);
    // The layer leaves the panel at once, but its widgets live until the deferred deletes run.
    // After this the local button pointer dangles, so the steps below fetch the button again from
    // the window.
    DeleteLaterNow();
    EXPECT_FALSE(window.mTempHeaderBar);

    // Opened over test statistics, it returns there.
    window.OpenTestStatistics(QStringLiteral("SAQ"));
    // Index 1 is current here, so a return that went to the first layer regardless would fail
    // below.
    window.InitializeTempLayout(Panel().currentIndex());
    Click(*window.mTempHeaderBar->ReturnButton());
    EXPECT_EQ(Panel().currentIndex(), 1);

    // A switch away takes the temporary page with it; the next one still returns right.
    window.InitializeTempLayout(Panel().currentIndex());
    // The temporary page was opened over index 1 and is dropped without its return button. The
    // next one is opened over index 0, so a return index left over from the dropped page would
    // show up as 1 in the last click.
    window.GoToPage(PageEnum::Vivas, true);
    EXPECT_EQ(Panel().count(), 3);
    window.InitializeTempLayout(Panel().currentIndex());
    EXPECT_EQ(Panel().count(), 4);
    Click(*window.mTempHeaderBar->ReturnButton());
    EXPECT_EQ(Panel().currentIndex(), 0);
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::Vivas);
}

TEST_F(TempPagesTest, ShadowDarkensThePagePanelUntilClosed)
{
    TarnwickWindow& window = OpenOn(PageEnum::Dashboard);
    QCoreApplication::processEvents();
    // Taken before the overlay exists, after pending events have settled the layout, so that the
    // overlay is the only intended difference between the two pictures.
    const QImage before = Panel().grab().toImage();
    window.InitializeShadowWindow();
    QPointer<ShadowContainerControl> first = window.mShadowContainerControl;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->geometry(), Panel().rect());
    EXPECT_EQ(first->BackgroundShadowCanvas()->geometry(), Panel().rect());
    const QImage after = Panel().grab().toImage();
    // A light part of the page: the middle of the dashboard's white progress chart.
    const QPoint middle(before.width() / 2, before.height() / 2);
    // Lightness runs from 0 to 255. A white pixel of 255 must therefore fall below 195, which a
    // faint tint would not reach.
    EXPECT_LT(after.pixelColor(middle).lightness(), before.pixelColor(middle).lightness() - 60);

    window.resize(1400, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(first->geometry(), Panel().rect());
    // A second call replaces the overlay and does not stack another: the guarded pointer to the
    // first one is empty once the deferred deletes have run.
    window.InitializeShadowWindow();
    DeleteLaterNow();
    EXPECT_FALSE(first);
    window.mShadowContainerControl->close();
    DeleteLaterNow();
    EXPECT_FALSE(window.mShadowContainerControl);
}

TEST_F(TempPagesTest, RelatedConceptsPageHoldsTheObjectiveAndItsConcepts)
{
    TarnwickWindow& window = OpenOn(PageEnum::LearningObjectives);
    // Uses concepts already in the database. Sorting by key makes a the smaller id, which the link
    // order below depends on.
    const QList<qint64> concepts = Ids(QStringLiteral("SELECT Concept_ID FROM Concepts ORDER BY Concept_ID LIMIT 2"));
    ASSERT_EQ(concepts.size(), 2);
    const qint64 a = concepts[0], b = concepts[1];
    // The first objective carries each character that HTML must escape, plus a line break. The
    // second one gets no concept links and serves the empty case at the end.
    Execute(QStringLiteral("INSERT INTO LearningObjectives (LO_ID, Code, LearningObjective) VALUES (990001, ?, ?), (990002, 'EMPTY', 'none')"),
            {QStringLiteral("A&B"), QStringLiteral("Na<K> \"pump\" 'x'\nsecond line")});
    // Link order, not key order; one concept twice.
    Execute(QStringLiteral("INSERT INTO tblJoinLOConcept (Join_ID, LO_fID, Concept_fID) VALUES (990013, 990001, ?), "
                           "(990011, 990001, ?), (990012, 990001, ?)"),
            {b, a, a});
    Module_Preferences::Store().Set(QStringLiteral("SN_linknewwindow"), true);
    // The links start as soon as the page has loaded, so their start, or its absence, is seen
    // by the next queued call.
    struct RestoreDelay {
        // The exchange sets the delay to 0 and keeps the old value in one step. The destructor
        // puts it back even when an assertion leaves the test early, so later tests in the same
        // process are not affected.
        int saved = std::exchange(Module_Global::DefinitionsStartDelay, 0);
        ~RestoreDelay() { Module_Global::DefinitionsStartDelay = saved; }
    } restoreDelay;
    // The definition lookups the links come from.
    LoadResourcesThread::Shared().RefreshLoadResourcesThread();
    // The thread has to finish before the page opens, or the links could start without their
    // lookups.
    ASSERT_TRUE(WaitFor([] { return LoadResourcesThread::Shared().isFinished(); }));

    window.OpenRelatedConcepts(QStringLiteral("990001"));
    EXPECT_EQ(Panel().currentIndex(), 3);
    HoverChangingButton* button = window.mTempHeaderBar->ReturnButton();
    EXPECT_EQ(button->CaptionText, QStringLiteral("Related Concepts"));
    EXPECT_EQ(button->HoverCaption, QStringLiteral("Go Back"));
    EXPECT_TRUE(button->CaptionBold);
    HTMLViewerContainer* container = window.mTempHTMLViewer;
    // Sorted by Join_ID the links are 990011 for a, 990012 for a and 990013 for b. This gives a,
    // a, b, with the duplicate kept; key order of insertion would have put b first.
    EXPECT_EQ(container->ConceptIds, (QList<qint64>{a, a, b}));
    EXPECT_FALSE(container->ShowURLAddress);

    const QString file = QDir(app().AppDataFolder()).filePath(QStringLiteral("TempRelatedConcepts.html"));
    // The file is already written when OpenRelatedConcepts returns, so it can be read without
    // waiting for the web page to load.
    const QString page = QString::fromUtf8(ReadFile(file));
    // Code and title are joined by a space, each special character is escaped, and the line break
    // in the title becomes a br tag.
    EXPECT_TRUE(page.contains(QStringLiteral("<div id='relatedconcept'><p><h3 class='LOHeader'>A&amp;B Na&lt;K&gt; &quot;pump&quot; &apos;x&apos;<br>")));
    EXPECT_TRUE(page.contains(QStringLiteral("second line</h3></p>")));
    const QString first = QStringLiteral("<div id='C%1'>").arg(a), second = QStringLiteral("<div id='C%1'>").arg(b);
    EXPECT_EQ(page.count(first), 2);
    // The last block of a comes before the first block of b, which fixes the order of all three.
    // The closing quote in the searched text keeps id 1 from matching id 12.
    EXPECT_LT(page.lastIndexOf(first), page.indexOf(second));
    // No template marker may survive in the finished page, and the start of the style sheet must
    // stand in it.
    EXPECT_FALSE(page.contains(QStringLiteral("[StudyNoteStart]")));
    EXPECT_FALSE(page.contains(QStringLiteral("<!--[RelatedConceptBlock]-->")));
    EXPECT_FALSE(page.contains(QStringLiteral("/*[css]*/")));
    EXPECT_TRUE(page.contains(Module_Web::StudyNoteCSS.left(60)));

    // Loaded: the wheel goes, no address shows, and the definition links start after the
    // container's delay.
    ASSERT_TRUE(WaitFor([&] { return container->HTMLProgressWheel()->isHidden(); }));
    EXPECT_TRUE(container->StatusLabel()->isHidden());
    EXPECT_TRUE(WaitFor([] { return Module_Global::LoadDefs != nullptr; }));
    EXPECT_EQ(Module_Global::SNDefinitionsLayout.data()->parent(), container);

    // The font-size menu reaches this page (its script runs before the next question) and the
    // examiner's report only.
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeLargerItem"))->trigger();
    EXPECT_EQ(RunScript(*container->TempHTMLViewer(), QStringLiteral("document.body.style.fontSize")).toString(), "1.4em");
    EXPECT_TRUE(container->FontSizeChangeable());
    // Whether the font size can change follows the return button's caption at the moment of the
    // call, so changing the caption is enough to try the other kinds of page.
    button->CaptionText = QStringLiteral("EXAMINER'S report");
    EXPECT_TRUE(container->FontSizeChangeable());
    button->CaptionText = QStringLiteral("User Submitted Model Answers");
    EXPECT_FALSE(container->FontSizeChangeable());

    // An objective without concepts: the heading alone, and no definitions thread.
    Module_Global::LoadDefs.reset();
    window.OpenRelatedConcepts(QStringLiteral("990002"));
    // Opening over a temporary page stacks another one and does not replace it: three fixed layers
    // and two temporary ones.
    EXPECT_EQ(Panel().count(), 5);
    EXPECT_TRUE(window.mTempHTMLViewer->ConceptIds.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(ReadFile(file)).contains(QStringLiteral("<h3 class='LOHeader'>EMPTY none</h3></p>\n</div>")));
    ASSERT_TRUE(WaitFor([&] { return window.mTempHTMLViewer->HTMLProgressWheel()->isHidden(); }));
    // A start would have been queued when the page loaded; a call queued after it runs later.
    bool queuedAfter = false;
    QTimer::singleShot(0, [&] { queuedAfter = true; });
    ASSERT_TRUE(WaitFor([&] { return queuedAfter; }));
    EXPECT_EQ(Module_Global::LoadDefs, nullptr);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(dialogs->messageDialogs.empty()) << dialogs->messageDialogs.front().message.toStdString() << " / " << dialogs->messageDialogs.front().explanation.toStdString();
}

TEST_F(TempPagesTest, UserSubmittedAnswersOpenOnlyWhatTheUserPicks)
{
    TarnwickWindow& window = OpenOn(PageEnum::SAQs);
    const qint64 saq = Ids(QStringLiteral("SELECT SAQ_ID FROM ShortAnswerQuestions ORDER BY SAQ_ID LIMIT 1")).value(0);
    // Both tables are emptied so that the row counts below depend only on what is inserted here.
    Execute(QStringLiteral("DELETE FROM USModelAnswers"));
    Execute(QStringLiteral("DELETE FROM USModelAnswerLinks"));
    // The second file name climbs out of its folder, to test how such a name is treated when a
    // copy is looked for.
    Execute(QStringLiteral("INSERT INTO USModelAnswers (US_ID, SAQ_fID, AuthorNickname, DateSubmitted, PDFName, TopicFolder) VALUES "
                           "(2, ?, 'Kim', '2024-03-01', 'my answer.pdf', 'Cardio'), (5, ?, 'Lee', '2024-04-01', '../evil.pdf', 'Cardio')"),
            {saq, saq});
    Execute(QStringLiteral("INSERT INTO USModelAnswerLinks (USLink_ID, SAQ_fID, Title, URL) VALUES (1, ?, 'Notes', 'https://example.org/notes')"),
            {saq});
    const QString copies = Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Model Answers"), QStringLiteral("User Submitted")});
    ASSERT_FALSE(copies.isEmpty());
    WriteFile(QDir(copies).filePath(QStringLiteral("my answer.pdf")), "%PDF-1.4\n%%EOF\n");
    // This file really exists at the place the climbing name leads to. If the copy is not used
    // below, it is because of the name and not because the file is absent.
    WriteFile(QDir(copies).filePath(QStringLiteral("../evil.pdf")), "%PDF-1.4\n%%EOF\n");
    const QString server = Module_Global::App_().Website + QStringLiteral("/US/uploads/Cardio/");

    // Has to come before the next call, which fills the container made here.
    window.InitializeTempLayoutUSModelAnswer(Panel().currentIndex());
    window.OpenUserSubmittedSAQAnswer(QString::number(saq));
    USModelAnswerContainer* answers = window.mTempUSAnswerContainer;
    ASSERT_NE(answers, nullptr);
    QTableWidget* list = answers->USModelAnswerListbox();
    // Two answers and one link share the list, answers first. A link shows its host in the author
    // column and leaves the date empty.
    ASSERT_EQ(list->rowCount(), 3);
    const QStringList firstRow{list->item(0, 0)->text(), list->item(0, 1)->text(), list->item(0, 2)->text()};
    EXPECT_EQ(firstRow, (QStringList{QStringLiteral("my answer.pdf"), QStringLiteral("Kim"), QStringLiteral("2024-03-01")}));
    EXPECT_EQ(list->item(2, 0)->text(), QStringLiteral("Notes"));
    EXPECT_EQ(list->item(2, 1)->text(), QStringLiteral("example.org"));
    EXPECT_TRUE(list->item(2, 2)->text().isEmpty());
    EXPECT_EQ(answers->lbl_Total()->text(), QStringLiteral("Total: 3"));

    // The first PDF shows inside at once, from the downloaded copy.
    EXPECT_EQ(answers->CurrentIndex(), 0);
    QLabel* address = answers->USModelAnswerHTMLViewerContainer()->StatusLabel();
    const QString copyURL = QUrl::fromLocalFile(QDir(copies).filePath(QStringLiteral("my answer.pdf"))).toString();
    // The address is filled in while the viewer loads, so it has to be waited for. The comparison
    // below goes through QUrl, so differences in how the space is written do not matter.
    ASSERT_TRUE(WaitFor([&] { return !address->text().isEmpty(); }));
    EXPECT_EQ(QUrl(address->text()), QUrl(copyURL));
    EXPECT_EQ(address->toolTip(), address->text());
    EXPECT_TRUE(desktop->openedURLs.isEmpty());

    // A link goes to the browser, each time it is picked.
    list->selectRow(2);
    EXPECT_EQ(desktop->openedURLs, QStringList{QStringLiteral("https://example.org/notes")});
    EXPECT_EQ(answers->CurrentIndex(), 2);
    // Selecting a row that is already selected raises no change, so the selection is cleared
    // before the link is picked again.
    list->clearSelection();
    EXPECT_EQ(answers->CurrentIndex(), -1);
    list->selectRow(2);
    EXPECT_EQ(desktop->openedURLs.size(), 2);

    // PDFs outside: the copy when there is a safe one, else the server's address.
    Module_Global::SetOpenPDFsExternal(true);
    list->selectRow(1);
    // The slash is encoded as %2F, so the whole name stays one segment of the address and cannot
    // lead out of the topic's folder.
    EXPECT_EQ(desktop->openedURLs.last(), server + QStringLiteral("..%2Fevil.pdf"));
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
    list->selectRow(0);
    EXPECT_EQ(desktop->openedFiles, QStringList{QDir(copies).filePath(QStringLiteral("my answer.pdf"))});
    // Still the two link openings and the one server address; the local copy went out as a file.
    EXPECT_EQ(desktop->openedURLs.size(), 3);

    // Opened again with PDFs outside, the list waits for the user.
    window.InitializeTempLayoutUSModelAnswer(Panel().currentIndex());
    window.OpenUserSubmittedSAQAnswer(QString::number(saq));
    EXPECT_TRUE(window.mTempUSAnswerContainer->USModelAnswerListbox()->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(window.mTempUSAnswerContainer->CurrentIndex(), -1);
    EXPECT_EQ(desktop->openedURLs.size(), 3);
    EXPECT_EQ(desktop->openedFiles.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

TEST_F(TempPagesTest, AnswerListGrowsToSixRowsAndTheViewerFillsTheRest)
{
    TarnwickWindow& window = OpenOn(PageEnum::SAQs);
    // With PDFs outside, no row is picked on opening, which is why the index stays at -1 in both
    // cases below.
    Module_Global::SetOpenPDFsExternal(true);
    const QList<qint64> saqs = Ids(QStringLiteral("SELECT SAQ_ID FROM ShortAnswerQuestions ORDER BY SAQ_ID LIMIT 2"));
    ASSERT_EQ(saqs.size(), 2);
    Execute(QStringLiteral("DELETE FROM USModelAnswers"));
    Execute(QStringLiteral("DELETE FROM USModelAnswerLinks"));
    for (int i = 1; i <= 6; ++i)
        Execute(QStringLiteral("INSERT INTO USModelAnswers (US_ID, SAQ_fID, AuthorNickname, PDFName, TopicFolder) VALUES (?, ?, 'Kim', ?, 'T')"),
                {i, saqs[0], QStringLiteral("answer %1.pdf").arg(i)});
    Execute(QStringLiteral("INSERT INTO USModelAnswerLinks (USLink_ID, SAQ_fID, Title, URL) VALUES (1, ?, 'Script', 'javascript:alert(1)')"),
            {saqs[0]});

    // Six answers and one link make seven rows, but the list is only six rows high and scrolls.
    // The empty list still keeps the height of two rows.
    struct Case { qint64 saq; int rows; int shownRows; } cases[] = {{saqs[0], 7, 6}, {saqs[1], 0, 2}};
    for (const Case& c : cases) {
        window.InitializeTempLayoutUSModelAnswer(Panel().currentIndex());
        window.OpenUserSubmittedSAQAnswer(QString::number(c.saq));
        QCoreApplication::processEvents();
        USModelAnswerContainer* answers = window.mTempUSAnswerContainer;
        QTableWidget* list = answers->USModelAnswerListbox();
        EXPECT_EQ(list->rowCount(), c.rows);
        EXPECT_EQ(answers->lbl_Total()->text(), QStringLiteral("Total: %1").arg(c.rows));
        // Header, visible rows and 2 more pixels. With a header of 25 and rows of 30, six rows
        // give 25 + 180 + 2 = 207.
        const int listHeight = list->horizontalHeader()->sizeHint().height() + c.shownRows * list->verticalHeader()->defaultSectionSize() + 2;
        EXPECT_EQ(list->geometry(), QRect(15, 15, answers->width() - 30, listHeight));
        EXPECT_EQ(answers->lbl_Total()->geometry().top(), 15 + listHeight);
        const QRect viewer = answers->USModelAnswerHTMLViewerContainer()->geometry();
        // QRect::bottom() is the last line inside the label, so adding 1 gives the first free
        // line, and the gap of 7 follows. For the same reason the viewer ends at height minus 1.
        EXPECT_EQ(viewer.top(), answers->lbl_Total()->geometry().bottom() + 1 + 7);
        EXPECT_EQ(viewer.bottom(), answers->height() - 1);
        EXPECT_EQ(answers->CurrentIndex(), -1);
    }
    // A link that is no web address is never handed on.
    window.InitializeTempLayoutUSModelAnswer(Panel().currentIndex());
    window.OpenUserSubmittedSAQAnswer(QString::number(saqs[0]));
    // Rows 0 to 5 are the answers, so row 6 is the link with the script address.
    window.mTempUSAnswerContainer->USModelAnswerListbox()->selectRow(6);
    EXPECT_TRUE(desktop->openedURLs.isEmpty());
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
}

} // namespace
