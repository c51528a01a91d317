// The study notes as a candidate uses them, in the real main window on the shipped bank: a
// topic's note opened from the section bar, its definition links, a link into another topic's
// note, a cryptic clue that leads to its concept, and the note printed to PDF. With
// TARNWICK_SCREENSHOTS set to a folder, pictures of the note and of clue cards are kept there
// for review (tools/screenshots/studynotes.sh).

#include "mainwindow/MainWindowTestSupport.h"
#include "support/PageTestSupport.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/BottomNavigationContainer.h"
#include "controls/IconNavButton.h"
#include "html/Module_Web.h"
#include "pages/studynotes/Base64Canvas.h"
#include "pages/studynotes/PopOverWindow.h"
#include "pages/studynotes/PrintViewer.h"
#include "pages/studynotes/cc_CrypticClue.h"
#include "pages/studynotes/cc_StudyNotes.h"
#include "controls/SegmentedButton.h"
#include "platform/Clock.h"
#include "practice/Module_Test.h"
#include "practice/run/cc_TestStatistics.h"
#include "practice/setup/TestSetupWindow.h"
#include "platform/Sqlite.h"
#include "themes/Module_Themes.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace {

using Module_Navigation::PageEnum;

// Helpers for walking through note pages. They look up the current page or card afresh on each
// call, because following a link or a clue replaces the page object and a stored pointer would
// then refer to the old one.
class StudyNotesEndToEnd : public MainWindowTest::Fixture {
protected:
    void TearDown() override
    {
        // A clue card sits in a top-level pop-over window, and a test that stops at a failed
        // assertion can leave one open. topLevelWidgets() returns a list by value, so deleting a
        // widget does not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<PopOverWindow*>(widget))
                delete widget;
        MainWindowTest::Fixture::TearDown();
    }
    // Null when the primary page is something other than a study note, so callers that may run
    // during navigation must check it.
    static cc_StudyNotes* Notes() { return qobject_cast<cc_StudyNotes*>(Module_Navigation::mSelectedPrimaryLayout.data()); }
    // Waits until a study-note page other than `previous` is the primary page and its note has
    // loaded.
    static bool NewNoteShown(const cc_StudyNotes* previous)
    {
        // `previous` is only compared, never dereferenced, so it may already be deleted; null
        // accepts whichever note is shown. Waiting for NavigateToConcept to be empty as well keeps
        // a test from measuring the scroll position while a jump to a concept is still pending.
        return WaitFor([previous] {
            cc_StudyNotes* notes = Notes();
            return notes && notes != previous && notes->StudyNotesHTMLViewer()->DocumentCompletedLoading &&
                   notes->StudyNotesHTMLViewer()->CurrentPage(QStringLiteral("StudyNote.html")) && notes->NavigateToConcept.isEmpty();
        });
    }
    static QVariant Page(const QString& script) { return RunScript(*Notes()->StudyNotesHTMLViewer(), script); }
    // First column of the first row. No row gives 0, and so does NULL, which is why callers treat
    // 0 as "not found" for ids.
    static qint64 Scalar(const QString& sql, const QVariantList& values = {})
    {
        auto rows = Module_Database::MainDatabase->Select(sql, values);
        return rows->EndOfFile() ? 0 : rows->Field(0).toLongLong();
    }
    // A concept holds no topic itself: the path runs from concept to its group to the group's
    // topic. An unknown concept gives 0.
    static qint64 TopicOfConcept(qint64 conceptId)
    {
        return Scalar(QStringLiteral("SELECT Topic_fID FROM Concepts JOIN ConceptGroups ON ConceptGroup_fID = ConceptGroup_ID "
                                     "WHERE Concept_ID = ?"),
                      {conceptId});
    }
    // Looks at the first visible pop-over only; if its content is not a clue card the result is
    // null, the same as with no pop-over open.
    static cc_CrypticClue* ShownCard()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popOver = qobject_cast<PopOverWindow*>(widget); popOver && popOver->isVisible())
                return qobject_cast<cc_CrypticClue*>(popOver->Content());
        return nullptr;
    }
    // Opens the selected topic's note the way a candidate does: the section bar of a topic page.
    void OpenFromTheSectionBar(TarnwickWindow& window)
    {
        window.GoToPage(PageEnum::LearningObjectives, true);
        MainWindowTest::DeleteLaterNow();
        auto* bar = Module_Navigation::mSelectedPrimaryLayout->findChild<BottomNavigationContainer*>();
        ASSERT_TRUE(bar);
        PageNavButton* studyNotes = nullptr;
        // The button is found by the page it leads to, not by its place, so reordering the bar
        // does not break the tests.
        for (int i = 0; i < 6; ++i)
            if (bar->PageButton(i)->PageID == PageEnum::StudyNotes)
                studyNotes = bar->PageButton(i);
        ASSERT_TRUE(studyNotes);
        ClickWidget(*studyNotes);
        // Null because the page left behind is not a study note, so there is no earlier note to
        // tell apart.
        ASSERT_TRUE(NewNoteShown(nullptr));
    }
};

// One continuous walk: each step starts from the page the step before it left, so the blocks
// cannot be reordered. `first` and `second` mark the pages that a later NewNoteShown must see
// replaced.
TEST_F(StudyNotesEndToEnd, NoteFromTheSectionBarIntoAnotherTopicThenACluesConceptAndPrinted)
{
    // Seeded before the program opens, and so before a clue is drawn.
    Clock::SetRandomSeed(18);
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    // Cardiovascular physiology, whose cardiac output links to clearance in pharmacokinetics.
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    // The queries and the check on the link's target below spell out topic 2 as well, so another
    // starting topic means changing them together.
    Module_Navigation::SelectedTopicCat1 = QStringLiteral("2");
    OpenFromTheSectionBar(window);
    cc_StudyNotes* first = Notes();
    EXPECT_EQ(Module_Navigation::SelectedPage, PageEnum::StudyNotes);
    // One section is expected for each concept group that has a concept. The join drops groups
    // without any, and DISTINCT counts a group once: a group with three concepts gives three
    // joined rows but adds 1.
    EXPECT_EQ(Page("document.querySelectorAll('#conceptblock section').length").toLongLong(),
              Scalar(QStringLiteral("SELECT COUNT(DISTINCT ConceptGroup_ID) FROM ConceptGroups JOIN Concepts "
                                    "ON ConceptGroup_fID = ConceptGroup_ID WHERE Topic_fID = 2")));
    // Opened without a concept to go to, so the note must start at its top.
    EXPECT_EQ(Page("window.scrollY").toDouble(), 0.0);
    // The definition links arrive on their own once the note has loaded.
    EXPECT_TRUE(WaitForScript(*first->StudyNotesHTMLViewer(), "document.querySelectorAll('#conceptblock a.linknewwindow').length > 0", 60000));

    // The test buttons: the set-up window for a concept test, and the concept tests'
    // statistics over the note, which stays beneath.
    ClickWidget(*first->StudyNotesTestPushButton());
    // The fixture's dialog record lists modal windows by class name; exactly one must have opened
    // so far.
    EXPECT_EQ(dialogs->modalWindows, QStringList{"TestSetupWindow"});
    EXPECT_EQ(Module_Test::mTestType, Module_Test::TestEnum::Concept);
    ASSERT_TRUE(Module_Test::mTestSetupWindow);
    EXPECT_EQ(Module_Test::mTestSetupWindow->windowTitle(), "Concept Test Setup");
    ClickWidget(*first->StudyNotesTestStatsPushButton());
    ASSERT_TRUE(WaitFor([] { return qobject_cast<cc_TestStatistics*>(Module_Navigation::mSelectedAuxiliaryLayout.data()); }));
    EXPECT_EQ(qobject_cast<cc_TestStatistics*>(Module_Navigation::mSelectedAuxiliaryLayout.data())->TestStatisticsSegmentedButton()->SelectedSegment(), 2);
    // The statistics are the auxiliary layout and the note is the primary one, so the note must
    // still be the same object, not a reloaded page.
    EXPECT_EQ(Notes(), first);
    Module_Navigation::NavigateAuxiliaryToPreviousLayout();
    MainWindowTest::DeleteLaterNow();
    // Checked again after the statistics close, because `first` is next used to recognise the page
    // that the link opens.
    EXPECT_EQ(Notes(), first);

    // A link into another topic: its category and topic become the selected ones, by id, and a
    // new page shows that topic's note at the concept.
    const qint64 target = Page("document.querySelector('a.gotosection').getAttribute('data-conceptid')").toLongLong();
    const qint64 targetTopic = TopicOfConcept(target);
    // 0 would mean that the link carries no usable concept id or that the bank does not know the
    // concept.
    ASSERT_NE(targetTopic, 0);
    // A link within topic 2 would leave the selection as it was and prove nothing about changing
    // topic.
    ASSERT_NE(targetTopic, 2);
    const qint64 targetCategory = Scalar(QStringLiteral("SELECT Category_fID FROM Topics WHERE Topic_ID = ?"), {targetTopic});
    // Clicks the same element the id was read from, since querySelector takes the first match both
    // times. The closing `true` gives the script a plain result in place of click()'s undefined.
    Page("document.querySelector('a.gotosection').click(); true");
    ASSERT_TRUE(NewNoteShown(first));
    MainWindowTest::DeleteLaterNow();
    EXPECT_EQ(static_cast<qint64>(Module_Navigation::SelectedCategory), targetCategory);
    EXPECT_EQ(Module_Navigation::CurrentSelectedTopicId(), QString::number(targetTopic));
    // The first category keeps its own chosen topic, 2, although the current topic is now the
    // linked one.
    EXPECT_EQ(Module_Navigation::SelectedTopicCat1, "2");
    const QString element = QStringLiteral("document.getElementById('C%1')").arg(target);
    EXPECT_TRUE(Page(element + ".closest('section') !== null").toBool());
    const double top = Page(element + ".getBoundingClientRect().top").toDouble();
    // The position is relative to the viewport, so the concept must lie within the visible height.
    // The lower bound leaves a pixel for rounding: in a viewport 800 high, -0.4 passes and 800
    // fails.
    EXPECT_GE(top, -1.0);
    EXPECT_LT(top, Page("window.innerHeight").toDouble());
    // The jump must not leave a fragment in the page's address.
    EXPECT_TRUE(Page("location.hash").toString().isEmpty());

    // A cryptic clue, a hint, and on to its concept's note.
    cc_StudyNotes* second = Notes();
    ClickWidget(*second->ibtn_CrypticClues());
    cc_CrypticClue* card = ShownCard();
    ASSERT_TRUE(card);
    // Read before the study-note button is pressed, because the card must be gone once the note is
    // shown.
    const qint64 clueConcept = card->StudyNote.value(QStringLiteral("Concept_ID")).toLongLong();
    ASSERT_NE(clueConcept, 0);
    card->bb_Hint()->click();
    // After one hint the answer box must hold text that opens with a square bracket.
    EXPECT_TRUE(card->ta_Answer()->toPlainText().startsWith('['));
    card->btn_StudyNote()->click();
    // The clue's concept may belong to any topic, this one included; in either case a new page
    // object is expected, not a scroll of the old one.
    ASSERT_TRUE(NewNoteShown(second));
    MainWindowTest::DeleteLaterNow();
    // The card has to close by itself when it leads to the note; the test does not close it.
    EXPECT_FALSE(ShownCard());
    EXPECT_EQ(Module_Navigation::CurrentSelectedTopicId(), QString::number(TopicOfConcept(clueConcept)));
    EXPECT_TRUE(Page(QStringLiteral("!!document.getElementById('C%1')").arg(clueConcept)).toBool());

    // Printed to PDF: the selected topic's note, read back as text.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ClickWidget(*Notes()->ibtn_Print());
    // PrintViewerWRef becoming empty is taken as the end of printing, so the file is looked at
    // only after that. Up to a minute is allowed.
    ASSERT_TRUE(WaitFor([] { return !Notes()->PrintViewerWRef; }, 60000));
    ASSERT_EQ(printing->printedFiles.size(), 1);
    QProcess pdftotext;
    // The "-" makes pdftotext write to standard output instead of a file beside the PDF.
    pdftotext.start(QStringLiteral("pdftotext"), {printing->printedFiles[0], QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // Long titles wrap onto more lines.
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    const QString topicName = Module_Navigation::CurrentSelectedTopicName(QString());
    EXPECT_TRUE(text.contains(topicName)) << topicName.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Printed from ") + Module_Global::App_().Name));
    // Checked last so that it covers the whole walk, printing included.
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

// The layout checks run whether or not a folder is given; only the picture files and the PDF pages
// depend on it.
TEST_F(StudyNotesEndToEnd, PicturesOfTheNoteInTwoThemesAndSizesAndOfClueCards)
{
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    OpenProgram();
    TarnwickWindow& window = Window();
    window.show();
    Module_Preferences::Store().Set(QStringLiteral("FirstOpenSN"), QStringLiteral("0"));
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    Module_Navigation::SelectedTopicCat1 = QStringLiteral("2");
    // Does nothing without a folder, so callers need not test for one. The name "classic-default"
    // becomes studynotes-classic-default.png in the folder.
    const auto save = [&](QWidget& widget, const QString& name) {
        if (folder.isEmpty())
            return;
        const QString path = folder + QStringLiteral("/studynotes-") + name + QStringLiteral(".png");
        ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
    };
    struct Shot {
        Module_Themes::Themes theme;
        const char* size;
        const char* name;
        bool atDiagram;   // scrolled to the topic's first concept with a diagram
    };
    // Theme, text size and scroll position all change between the two, so the second also shows
    // that a note opened after a change is laid out with the new settings.
    const Shot shots[] = {{Module_Themes::Themes::Classic, "Default", "classic-default", false},
                          {Module_Themes::Themes::Firewood, "Larger", "firewood-larger", true}};
    // Comparing NULL with <> gives NULL in SQL, so concepts with a NULL diagram are left out along
    // with the empty ones.
    const qint64 withDiagram = Scalar(QStringLiteral("SELECT MIN(Concept_ID) FROM Concepts JOIN ConceptGroups ON ConceptGroup_fID = "
                                                     "ConceptGroup_ID WHERE Topic_fID = 2 AND Diagram1Base64 <> ''"));
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        // Theme and font size are set before the page is opened, so the new note is built with
        // both.
        Module_Themes::SetTheme(shot.theme);
        Module_Web::SetCSSFontSize(QString::fromLatin1(shot.size));
        // Null if no note is open yet, which NewNoteShown accepts; on the second round it is the
        // first shot's page.
        const cc_StudyNotes* before = Notes();
        QVariantMap parameters;
        // The target is the element id, "C" and the concept's number: concept 57 would be passed
        // as "C57". Without it the note opens at its top.
        if (shot.atDiagram)
            parameters.insert(QStringLiteral("NavigateToConcept"), QStringLiteral("C%1").arg(withDiagram));
        window.GoToPage(PageEnum::StudyNotes, true, parameters);
        ASSERT_TRUE(NewNoteShown(before));
        MainWindowTest::DeleteLaterNow();
        AutoFocusHTMLViewer* viewer = Notes()->StudyNotesHTMLViewer();
        // The definition links are added after loading, so the widths below are measured with them
        // in the text.
        ASSERT_TRUE(WaitForScript(*viewer, "document.querySelectorAll('#conceptblock a.linknewwindow').length > 0", 60000));
        EXPECT_EQ(ElementsPastTheRightEdge(viewer->page()), QString());
        if (shot.atDiagram) {
            // An image that is missing or cannot be decoded has a naturalWidth of 0, so this
            // proves that the diagram was drawn from real picture data and not merely that its
            // element exists.
            EXPECT_GT(RunScript(*viewer, QStringLiteral("document.getElementById('1D%1').naturalWidth").arg(withDiagram)).toInt(), 0);
        }
        EXPECT_EQ(WidgetsPastTheRightEdge(window), QStringList());
        // Needed only for a picture: the page is painted on its own schedule, and a grab taken too
        // early could catch it blank or half drawn.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(WaitUntilPainted(viewer->page()));
        }
        save(window, QString::fromLatin1(shot.name));
    }

    // The printed note's first pages, drawn from its PDF.
    if (!folder.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        ClickWidget(*Notes()->ibtn_Print());
        ASSERT_TRUE(WaitFor([] { return !Notes()->PrintViewerWRef; }, 60000));
        ASSERT_EQ(printing->printedFiles.size(), 1);
        // Draws pages 1 to 2 at 50 dots per inch. execute() waits for the program and returns its
        // exit code, where 0 is success.
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                 QStringLiteral("2"), printing->printedFiles[0],
                                                                 folder + QStringLiteral("/studynotes-printed")}),
                  0);
    }

    // Cards of a text clue and of a diagram clue.
    for (const char* kind : {"text", "diagram"}) {
        SCOPED_TRACE(kind);
        // Compared as text, since == on two const char pointers would compare their addresses.
        const bool diagram = QLatin1String(kind) == QLatin1String("diagram");
        cc_CrypticClue* card = nullptr;
        // The cycle draws at random; a few draws find one of each kind.
        for (int draw = 0; draw < 200 && !card; ++draw) {
            // Each turn draws one card and either keeps it, which ends the loop, or deletes its
            // window. The deletion matters because ShownCard returns the first visible pop-over,
            // which could otherwise be the rejected card again.
            ClickWidget(*Notes()->ibtn_CrypticClues());
            cc_CrypticClue* shown = ShownCard();
            ASSERT_TRUE(shown);
            // A diagram clue is recognised by its prompt being a Base64Canvas. Comparing that
            // answer with `diagram` serves both kinds: a text clue gives false, which matches when
            // "text" is wanted.
            if ((qobject_cast<Base64Canvas*>(shown->Prompt()) != nullptr) == diagram)
                card = shown;
            else
                delete shown->window();
        }
        ASSERT_TRUE(card);
        // Two hints are taken so that the width check and the picture show a card with part of its
        // answer revealed.
        card->bb_Hint()->click();
        card->bb_Hint()->click();
        EXPECT_EQ(WidgetsPastTheRightEdge(*card->window()), QStringList());
        save(*card->window(), QStringLiteral("clue-") + QLatin1String(kind));
        // Deleting the window takes the card with it, so the next kind starts with no card on the
        // screen.
        delete card->window();
    }
}

} // namespace
