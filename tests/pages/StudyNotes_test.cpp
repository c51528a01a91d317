// The study-note page on a small bank: the note's blocks and the printed document as text, the
// cryptic-clue cycle, the clue card and its picture canvas; then the page in the engine: the
// note shown and scrolled, its switches, the first-open notice, the definitions start, and
// printing through the print seam into PDF files read back with pdftotext.

#include "pages/StudyNotesTestSupport.h"
#include "support/PageTestSupport.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/IconNavButton.h"
#include "controls/SearchAndExportContainerControl.h"
#include "html/Module_Web.h"
#include "lookups/Module_Database_Lookups.h"
#include "bridge/Module_Global_Definitions.h"
#include "navigation/Module_Navigation.h"
#include "menus/MainMenuBar.h"
#include "pages/studynotes/Base64Canvas.h"
#include "pages/studynotes/Module_StudyNotes.h"
#include "pages/studynotes/PopOverWindow.h"
#include "pages/studynotes/PrintViewer.h"
#include "pages/studynotes/cc_CrypticClue.h"
#include "pages/studynotes/cc_StudyNotes.h"
#include "controls/SegmentedButton.h"
#include "platform/Clock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace StudyNotesTest;

class StudyNotesTest : public PagesTest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::PagesTest::SetUp();
        PreparePageResources();
        // The copy the definition lookups are built from, as the main window's opening makes it.
        Module_Database::CloneInMemory(*Module_Database::MainDatabase);
    }
    void TearDown() override
    {
        if (Module_Global::LoadDefs)
            Module_Global::LoadDefs->wait();
        Module_Database::ResetLookups();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<PopOverWindow*>(widget))
                delete widget;
        PagesTest::PagesTest::TearDown();
    }
    std::shared_ptr<Sqlite::Connection> MakeBank() override { return OpenBank(); }
    // Lets everything queued so far run: a call queued now runs after it.
    static bool QueuedCallsRan()
    {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        return WaitFor([&ran] { return ran; });
    }
};

// ---- The note and the printed note as text ----

TEST_F(StudyNotesTest, NoteListsGroupsAndConceptsInTheirOrderWithSectionsAndDiagrams)
{
    const Module_StudyNotes::NoteBlocks blocks = Module_StudyNotes::StudyNoteBlocks(QStringLiteral("1"));
    EXPECT_EQ(blocks.groupList, "<li><a href='#CG11'>First group</a></li>\n"
                                "<li><a href='#CG10'>Second group</a></li>\n"
                                "<li><a href='#CG12'>Group without concepts</a></li>\n");
    EXPECT_EQ(blocks.conceptList, "<li><a class='CG11 hidden' href='#C101'>Earlier concept</a></li>\n"
                                  "<li><a class='CG11 hidden' href='#C100'>Later concept</a></li>\n"
                                  "<li><a class='CG10 hidden' href='#C102'>Bare concept</a></li>\n"
                                  "<li><a class='CG10 hidden' href='#C103'>Broken diagram</a></li>\n");
    // One section per group with concepts, each closed once; the concepts in their own order.
    const QString& block = blocks.conceptBlock;
    EXPECT_TRUE(block.startsWith("<section id='CG11'><h1>First group</h1>\n<div id='C101'><h2 id='H101'>Earlier concept</h2>"
                                 "<img id='1D101' class='diagram-maxwidth600' alt='Curve.png' src='data:image/png;base64,"));
    EXPECT_EQ(block.count("<section "), 2);
    EXPECT_EQ(block.count("<br><br><br></section>\n"), 2);
    EXPECT_TRUE(block.endsWith("<br><br><br></section>\n"));
    EXPECT_FALSE(block.contains("CG12"));
    EXPECT_LT(block.indexOf("<div id='C101'>"), block.indexOf("<div id='C100'>"));
    EXPECT_LT(block.indexOf("<div id='C100'>"), block.indexOf("<br><br><br></section>\n<section id='CG10'><h1>Second group</h1>\n<div id='C102'>"));
    EXPECT_TRUE(block.contains("<div id='C102'><h2 id='H102'>Bare concept</h2><br></div><div id='C103'>"));

    // The page: every placeholder filled once, the notice where the template wants it.
    const QString page = Module_StudyNotes::StudyNotePage(blocks, QStringLiteral("<div id='notice'></div>"));
    for (const char* placeholder : {"/*[css]*/", "<!--[cgNavBlock]-->", "<!--[cNavBlock]-->", "<!--[conceptBlock]-->", "<!--[ModalBox]-->"})
        EXPECT_FALSE(page.contains(QLatin1String(placeholder))) << placeholder;
    EXPECT_TRUE(page.contains(Module_Web::StudyNoteCSS));
    EXPECT_TRUE(page.contains("<main id=\"conceptblock\">\n<section id='CG11'>"));
    EXPECT_TRUE(page.contains("<div id='notice'></div>"));

    // A topic without groups, an unknown topic, and ids that would change the query if they
    // were pasted into it: no concepts, and a page that says so.
    for (const char* topic : {"3", "77", "", "1 OR 1=1", "1' OR '1'='1"}) {
        SCOPED_TRACE(topic);
        const Module_StudyNotes::NoteBlocks none = Module_StudyNotes::StudyNoteBlocks(QString::fromLatin1(topic));
        EXPECT_TRUE(none.groupList.isEmpty());
        EXPECT_TRUE(none.conceptBlock.isEmpty());
        EXPECT_TRUE(Module_StudyNotes::StudyNotePage(none, QString()).contains(QLatin1String(Module_StudyNotes::EmptyNoteMessage)));
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(StudyNotesTest, PrintedNoteHoldsContentsAndSectionsAtThePrintSize)
{
    Clock::SetNow([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 26)); });
    // The size chosen for the pages; the screen sheet keeps the size it was built with.
    SetPreference("CSSFontSize", QStringLiteral("Larger"));
    const QString screenSheet = Module_Web::StudyNoteCSS;
    const QString sheet = Module_StudyNotes::PrintStyleSheet();
    EXPECT_TRUE(sheet.contains("font-size: 1.6em; /*body font-size*/"));
    EXPECT_FALSE(sheet.contains(".panel {"));
    EXPECT_TRUE(sheet.contains("#notenav ul {"));
    EXPECT_EQ(Module_Web::StudyNoteCSS, screenSheet);
    EXPECT_TRUE(screenSheet.contains("font-size: 1em; /*body font-size*/"));

    const QString document = Module_StudyNotes::PrintedStudyNote(QStringLiteral("1"));
    const QLocale locale = QLocale::system();
    EXPECT_TRUE(document.contains("<p class='printed-title'>Cardiovascular</p>\n<h6 class='printed-subtitle'>Printed from " +
                                  Module_Global::App_().Name + ' ' + locale.toString(QDate(2026, 3, 14), QLocale::LongFormat) + ' ' +
                                  locale.toString(QTime(9, 26), QLocale::ShortFormat) + "</h6>\n"));
    EXPECT_TRUE(document.contains("<nav id='printed-contents'>\n"
                                  "<h2>First group</h2>\n<ul>\n"
                                  "<li><a class='content-link' href='#C101'>Earlier concept</a></li>\n"
                                  "<li><a class='content-link' href='#C100'>Later concept</a></li>\n"
                                  "</ul>\n<h2>Second group</h2>\n<ul>\n"
                                  "<li><a class='content-link' href='#C102'>Bare concept</a></li>\n"
                                  "<li><a class='content-link' href='#C103'>Broken diagram</a></li>\n"
                                  "</ul>\n\n</nav>"));
    EXPECT_TRUE(document.contains("<div id='conceptblock-printed'>\n\t<section id='CG11'><h1>First group</h1>\n"));
    EXPECT_EQ(document.count("<section "), 2);
    EXPECT_TRUE(document.contains(sheet));
    // Comments stay comments; the first-open notice is never printed; no outside scripts or
    // sheets, only the program's own.
    for (const char* kept : {"<!--[StudyNoteStart]-->", "<!--[StudyNoteEnd]-->", "<!--[RelatedConceptBlock]-->", "<!--[ModalBox]-->",
                             "<script src='Javascript/StudyNote.js'></script>", "href='CSS/ModalBox.css'", "href='CSS/MaterialDesign.css'"})
        EXPECT_TRUE(document.contains(QLatin1String(kept))) << kept;
    for (const char* dropped : {"/*[css]*/", "<!--[Title]-->", "<!--[cNavBlock]-->", "<!--[conceptBlock]-->", "bootstrap", "JQuery", "tw-modal"})
        EXPECT_FALSE(document.contains(QLatin1String(dropped), Qt::CaseInsensitive)) << dropped;
    const QString empty = Module_StudyNotes::PrintedStudyNoteTemplate();
    EXPECT_FALSE(empty.endsWith('\n'));
    EXPECT_EQ(empty.count('\n'), 42);
    EXPECT_TRUE(empty.startsWith("<!DOCTYPE HTML>\n<html lang='en'>\n\n<head>\n\t<meta charset='UTF-8'>"));

    // A topic without groups still prints its heading and says that it has no notes.
    const QString none = Module_StudyNotes::PrintedStudyNote(QStringLiteral("3"));
    EXPECT_TRUE(none.contains("<p class='printed-title'>Empty topic</p>"));
    EXPECT_TRUE(none.contains(QLatin1String(Module_StudyNotes::EmptyNoteMessage)));
    EXPECT_FALSE(none.contains("<ul>"));
}

// ---- Cryptic clues ----

class CrypticClueCycle : public StudyNotesTest {
protected:
    void SetClues(const QList<int>& ids)
    {
        Bank().Execute(QStringLiteral("DELETE FROM CrypticClues"));
        for (int id : ids)
            Bank().Execute(QStringLiteral("INSERT INTO CrypticClues VALUES (?, 'data', 'prompt', 'answer', 101)"), {id});
    }
    // Draws one clue: its id, and its counter.
    std::pair<QString, QString> Draw()
    {
        const auto clue = Module_StudyNotes::NextCrypticClue();
        if (!clue)
            return {};
        return {QString::number(clue->id), clue->counter};
    }
};

TEST_F(CrypticClueCycle, EveryClueOnceThenANewCycle)
{
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        Clock::SetRandomSeed(seed);
        SetClues({3, 7, 9});
        SetPreference("CrypticClues", QString());
        QSet<QString> seen;
        for (int n = 1; n <= 3; ++n) {
            const auto [id, counter] = Draw();
            EXPECT_EQ(counter, QStringLiteral("Clue %1 of 3").arg(n));
            seen.insert(id);
        }
        EXPECT_EQ(seen, (QSet<QString>{"3", "7", "9"}));
        const auto [id, counter] = Draw();
        EXPECT_EQ(counter, "Clue 1 of 3");
        EXPECT_EQ(Preference("CrypticClues"), id);
    }
}

TEST_F(CrypticClueCycle, ShownListHoldsOnlyCluesOfTheTable)
{
    struct Case {
        QList<int> table;
        const char* shown;
        QSet<QString> candidates;
        const char* counter;
        const char* kept;   // the list before the new id
    };
    const Case cases[] = {
        {{3, 7, 9, 12, 20}, "12,7", {"3", "9", "20"}, "Clue 3 of 5", "12,7"},
        // Ids the table no longer holds are forgotten: the list never outgrows the table.
        {{3, 7}, "7,99,98,97", {"3"}, "Clue 2 of 2", "7"},
        {{3, 7}, "99,98", {"3", "7"}, "Clue 1 of 2", ""},
        // As many entries as clues, but not every clue: the cycle goes on.
        {{3, 7, 9}, "3,3,7", {"9"}, "Clue 3 of 3", "3,7"},
        // Every clue shown, even with repeats and strays: a new cycle.
        {{3, 7}, " 3,7,7,12", {"3", "7"}, "Clue 1 of 2", ""},
        {{3}, "junk,,", {"3"}, "Clue 1 of 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SetClues(c.table);
        SetPreference("CrypticClues", QString::fromLatin1(c.shown));
        const auto [id, counter] = Draw();
        EXPECT_TRUE(c.candidates.contains(id)) << id.toStdString();
        EXPECT_EQ(counter, QLatin1String(c.counter));
        const QString kept = QLatin1String(c.kept);
        EXPECT_EQ(Preference("CrypticClues"), kept.isEmpty() ? id : kept + ',' + id);
    }

    // No clues at all: nothing drawn and the list left as it was.
    SetClues({});
    SetPreference("CrypticClues", QStringLiteral("4,5"));
    EXPECT_FALSE(Module_StudyNotes::NextCrypticClue());
    EXPECT_EQ(Preference("CrypticClues"), "4,5");
}

TEST_F(StudyNotesTest, ClueCardHintsAnswerAndPromptSizes)
{
    EXPECT_EQ(cc_CrypticClue::TabOfType("Data"), 0);
    EXPECT_EQ(cc_CrypticClue::TabOfType("BUZZWORD"), 1);
    EXPECT_EQ(cc_CrypticClue::TabOfType("significance"), 2);
    EXPECT_EQ(cc_CrypticClue::TabOfType("DiAgRaM"), 3);
    EXPECT_EQ(cc_CrypticClue::TabOfType("riddle"), 0);

    // A text clue: a label prompt under the title, a 360-pixel card.
    cc_CrypticClue card;
    card.Load("data", "About five litres a minute at rest.", "Cardiac output", 101, "Clue 2 of 4");
    EXPECT_EQ(card.size(), QSize(640, 360));
    ASSERT_TRUE(qobject_cast<QLabel*>(card.Prompt()));
    EXPECT_EQ(card.Prompt()->objectName(), "lbl_Prompt");
    EXPECT_EQ(card.Prompt()->geometry(), QRect(20, 40, 600, 60));
    EXPECT_EQ(card.bb_Answer()->geometry().top(), 105);
    EXPECT_EQ(card.tp_Type()->geometry().bottom() + 1, 340);
    EXPECT_EQ(card.lbl_Counter()->text(), "Clue 2 of 4");
    EXPECT_EQ(card.tp_Type()->count(), 4);
    EXPECT_TRUE(card.btn_StudyNote()->isHidden());
    EXPECT_EQ(card.StudyNote.value("TopicName").toString(), "Cardiovascular");
    EXPECT_EQ(card.StudyNote.value("Category_fID").toInt(), 1);

    // Hint, hint, answer, hint: the last hint follows the answer.
    card.bb_Hint()->click();
    EXPECT_EQ(card.ta_Answer()->toPlainText(), "[Cardiovascular]");
    EXPECT_FALSE(card.btn_StudyNote()->isHidden());
    card.bb_Hint()->click();
    EXPECT_EQ(card.ta_Answer()->toPlainText(), "[Cardiovascular] [First group]");
    card.bb_Answer()->click();
    EXPECT_EQ(card.ta_Answer()->toPlainText(), "Cardiac output");
    EXPECT_EQ(card.bb_Hint()->text(), "Hint 3");
    card.bb_Hint()->click();
    EXPECT_EQ(card.ta_Answer()->toPlainText(), "Cardiac output [Earlier concept]");
    EXPECT_TRUE(card.bb_Hint()->isHidden());

    // The answer first, then the first hint: the hint replaces it.
    cc_CrypticClue second;
    second.Load("buzzword", "prompt", "Cardiac output", 101, "Clue 1 of 4");
    second.bb_Answer()->click();
    second.bb_Answer()->click();
    EXPECT_EQ(second.ta_Answer()->toPlainText(), "Cardiac output");
    EXPECT_FALSE(second.btn_StudyNote()->isHidden());
    second.bb_Hint()->click();
    EXPECT_EQ(second.ta_Answer()->toPlainText(), "[Cardiovascular]");

    // A diagram clue in any case: the picture canvas, 4:3, and a 750-pixel card.
    cc_CrypticClue diagram;
    diagram.Load("DiAgRaM", PictureBase64(400, 600, Qt::red), "A tall curve", 200, "Clue 3 of 4");
    EXPECT_EQ(diagram.size(), QSize(640, 750));
    auto* canvas = qobject_cast<Base64Canvas*>(diagram.Prompt());
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->objectName(), "cv_Prompt");
    EXPECT_EQ(canvas->geometry(), QRect(20, 40, 600, 450));
    ASSERT_TRUE(canvas->Image);
    EXPECT_EQ(canvas->Image->size(), QSize(400, 600));
    EXPECT_EQ(diagram.bb_Answer()->geometry().top(), 495);
    EXPECT_EQ(diagram.lbl_Counter()->geometry().bottom() + 1, 750);

    // A picture that does not decode and a clue whose concept is gone: a card all the same,
    // without hints or a way to a note, and no error.
    cc_CrypticClue broken;
    broken.Load("diagram", "not a picture", "An answer", 999, "Clue 4 of 4");
    canvas = qobject_cast<Base64Canvas*>(broken.Prompt());
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(canvas->Image);
    EXPECT_FALSE(canvas->EmptyText.isEmpty());
    EXPECT_TRUE(broken.StudyNote.isEmpty());
    EXPECT_TRUE(broken.bb_Hint()->isHidden());
    broken.bb_Answer()->click();
    EXPECT_EQ(broken.ta_Answer()->toPlainText(), "An answer");
    EXPECT_TRUE(broken.btn_StudyNote()->isHidden());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

TEST_F(StudyNotesTest, PictureCanvasFitsThePictureWhole)
{
    struct Case {
        QSize picture;
        QRect target;
    };
    // On the card's 600 by 450 canvas: landscape, portrait, nearly square and square.
    const Case cases[] = {
        {{1000, 500}, {0, 75, 600, 300}}, {{400, 600}, {150, 0, 300, 450}}, {{500, 450}, {50, 0, 500, 450}},
        {{300, 300}, {75, 0, 450, 450}},  {{800, 600}, {0, 0, 600, 450}},  {{1, 1000}, {300, 0, 0, 450}},
        {{1000, 1}, {0, 225, 600, 0}},    {{0, 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.picture.width()).arg(c.picture.height()).toStdString());
        const QRect target = Base64Canvas::TargetRect({600, 450}, c.picture);
        EXPECT_EQ(target, c.target);
        EXPECT_TRUE(QRect(0, 0, 600, 450).contains(target) || target.isEmpty());
    }
    // Large sides stay exact.
    EXPECT_EQ(Base64Canvas::TargetRect({600, 450}, {30000, 40000}), QRect(131, 0, 337, 450));

    // Painted: the ground and the frame, the picture where the rectangle says, nothing cut.
    Base64Canvas canvas;
    canvas.resize(600, 450);
    QImage shot = canvas.grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 225), QColor(0xF1, 0xF1, 0xF1));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(shot.pixelColor(599, 449), QColor(0x99, 0x99, 0x99));
    ASSERT_TRUE(canvas.Load(PictureBase64(1000, 500, Qt::red)));
    shot = canvas.grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 70), QColor(0xF1, 0xF1, 0xF1));
    EXPECT_EQ(shot.pixelColor(300, 80), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(300, 369), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(300, 380), QColor(0xF1, 0xF1, 0xF1));
    // A second picture replaces the first; text that holds no picture keeps it.
    ASSERT_TRUE(canvas.Load(PictureBase64(300, 300, Qt::blue)));
    EXPECT_FALSE(canvas.Load(QStringLiteral("%%%not base64")));
    EXPECT_FALSE(canvas.Load(QString()));
    shot = canvas.grab().toImage();
    EXPECT_EQ(shot.pixelColor(80, 5), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(70, 5), QColor(0xF1, 0xF1, 0xF1));
    EXPECT_EQ(shot.pixelColor(300, 448), QColor(Qt::blue));
}

// ---- The page in the engine ----

class StudyNotesPageTest : public StudyNotesTest {
protected:
    void SetUp() override
    {
        StudyNotesTest::SetUp();
        page = std::make_unique<cc_StudyNotes>();
        page->show();
        Module_Navigation::mSelectedPrimaryLayout = page.get();
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
        Module_Navigation::SelectedTopicCat1 = QStringLiteral("1");
    }
    void TearDown() override
    {
        page.reset();
        StudyNotesTest::TearDown();
    }
    AutoFocusHTMLViewer& Viewer() { return *page->StudyNotesHTMLViewer(); }
    // Fills the page as the main window does and waits until the note has loaded.
    bool Open(const QString& topic, const QString& anchor = QString(), bool newTopic = true)
    {
        int completed = 0;
        const auto connection = QObject::connect(&Viewer(), &AutoFocusHTMLViewer::PostDocComplete, [&] { ++completed; });
        Module_Navigation::mNavigatingToNewTopic = newTopic;
        page->OpenStudyNote(topic, anchor);
        Module_Navigation::mNavigatingToNewTopic = false;
        const bool loaded = WaitFor([&] { return completed > 0 && Viewer().CurrentPage(QStringLiteral("StudyNote.html")); });
        QObject::disconnect(connection);
        return loaded && QueuedCallsRan();
    }
    QVariant Page(const QString& script) { return RunScript(Viewer(), script); }
    void PressSegment(int index)
    {
        const auto segments = page->sb_ShowInternalLinks()->findChildren<QToolButton*>();
        ASSERT_GT(segments.size(), index);
        segments[index]->click();
    }
    static QString PdfText(const QString& file)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
            return {};
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    }
    // Waits until the page's print viewer has closed and gone (a test runs no event loop that
    // would delete it for the program).
    bool PrintEnded()
    {
        return WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !page->findChild<PrintViewer*>();
        }, 30000);
    }

    std::unique_ptr<cc_StudyNotes> page;
};

TEST_F(StudyNotesPageTest, FrameHasItsControlsAndNoExport)
{
    EXPECT_EQ(page->size(), QSize(1110, 660));
    EXPECT_FALSE(page->StudyNotesSearchAndExportContainerControl()->ShowExportButton);
    EXPECT_EQ(page->StudyNotesTestPushButton()->text(), "Test Mode");
    EXPECT_EQ(page->StudyNotesTestStatsPushButton()->text(), "Test Stats");
    EXPECT_EQ(page->ibtn_CrypticClues()->toolTip(), "Cryptic Clue");
    EXPECT_EQ(page->ibtn_Print()->toolTip(), "Print Study Note");
    EXPECT_EQ(page->sb_ShowInternalLinks()->SelectedSegment(), -1);
    EXPECT_EQ(page->sb_ShowInternalLinks()->SegmentCaption(0), QString(QChar(0x2013)));
    EXPECT_FALSE(Viewer().AllowWebpageDisplay);
    EXPECT_TRUE(Viewer().AutoFocusOn);
    // The print button keeps its distance from the right edge.
    const int fromRight = page->width() - page->ibtn_Print()->mapTo(page.get(), QPoint(0, 0)).x();
    page->resize(1400, 800);
    EXPECT_EQ(page->width() - page->ibtn_Print()->mapTo(page.get(), QPoint(0, 0)).x(), fromRight);
    EXPECT_EQ(page->ibtn_CrypticClues()->mapTo(page.get(), QPoint(0, 0)), QPoint(530, 85));
}

TEST_F(StudyNotesPageTest, NoteShowsScrollsAndKeepsItsSwitches)
{
    SetPreference("SN_linknewwindow", false);
    SetPreference("FirstOpenSN", QStringLiteral("1"));
    ASSERT_TRUE(Open(QStringLiteral("1"), QStringLiteral("C100")));
    EXPECT_EQ(page->sb_ShowInternalLinks()->SelectedSegment(), 0);
    EXPECT_TRUE(page->NavigateToConcept.isEmpty());

    // What the note holds, in order.
    EXPECT_EQ(Page("Array.from(document.querySelectorAll('#groupnav a')).map(a => a.getAttribute('href')).join(' ')").toString(),
              "#CG11 #CG10 #CG12");
    EXPECT_EQ(Page("Array.from(document.querySelectorAll('#conceptblock section')).map(s => s.id).join(' ')").toString(), "CG11 CG10");
    EXPECT_EQ(Page("Array.from(document.querySelectorAll('#conceptblock div[id^=C]')).map(d => d.id).join(' ')").toString(),
              "C101 C100 C102 C103");
    EXPECT_TRUE(Page("document.getElementById('1D101').naturalWidth === 120").toBool());
    // A picture that does not decode gives way to a line naming it.
    ASSERT_TRUE(WaitForScript(Viewer(), "!document.querySelector('#C103 img')"));
    EXPECT_EQ(Page("document.querySelector('#C103 .diagram-missing').textContent").toString(), "Diagram not available: Broken.png");
    EXPECT_TRUE(Page("document.body.classList.contains('gotosection-on')").toBool());
    // Scrolled to the concept asked for, by script: the address has no fragment.
    EXPECT_GT(Page("window.scrollY").toDouble(), 100);
    EXPECT_LT(std::abs(Page("document.getElementById('C100').getBoundingClientRect().top").toDouble()), 2.0);
    EXPECT_TRUE(Page("location.hash").toString().isEmpty());

    // The definitions the topic mentions become links on their own (not inside another link),
    // hidden while the switch is off.
    ASSERT_TRUE(WaitForScript(Viewer(), "document.querySelectorAll('#conceptblock a.linknewwindow').length > 0"));
    EXPECT_EQ(Page("document.querySelectorAll('#C100 a.linknewwindow, #C101 a.linknewwindow').length").toInt(), 60);
    EXPECT_EQ(Page("Array.from(document.querySelectorAll('a.linknewwindow')).filter(a => a.dataset.conceptid !== '200').length").toInt(), 0);
    EXPECT_TRUE(Page("document.body.classList.contains('nolinks')").toBool());

    // The first-open notice came with this note and is used up now that it has been seen.
    EXPECT_EQ(Page("document.querySelectorAll('.tw-modal').length").toInt(), 1);
    EXPECT_EQ(Preference("FirstOpenSN"), "0");

    // Links inside the note scroll without another load.
    int loads = 0;
    const auto counting = QObject::connect(&Viewer(), &AutoFocusHTMLViewer::PostDocComplete, [&] { ++loads; });
    Page("document.querySelector(\"#groupnav a[href='#CG10']\").click(); document.querySelector(\"#conceptnav a[href='#C101']\").click(); true");
    EXPECT_EQ(Page("document.querySelector('#groupnav a.active').getAttribute('href')").toString(), "#CG10");
    EXPECT_TRUE(Page("location.hash").toString().isEmpty());
    EXPECT_LT(std::abs(Page("document.getElementById('C101').getBoundingClientRect().top").toDouble()), 2.0)
        << Page("JSON.stringify([window.scrollY, document.getElementById('C101').offsetTop, document.getElementById('CG11').offsetTop, document.getElementById('CG10').getBoundingClientRect().top, document.scrollingElement.scrollHeight, window.innerHeight])").toString().toStdString();
    ASSERT_TRUE(QueuedCallsRan());
    EXPECT_EQ(loads, 0);
    QObject::disconnect(counting);

    // The links switch stores its choice and shows or hides the definition links at once.
    PressSegment(1);
    EXPECT_TRUE(Module_Preferences::Store().Boolean("SN_linknewwindow"));
    EXPECT_FALSE(Page("document.body.classList.contains('nolinks')").toBool());
    PressSegment(0);
    EXPECT_FALSE(Module_Preferences::Store().Boolean("SN_linknewwindow"));
    EXPECT_TRUE(Page("document.body.classList.contains('nolinks')").toBool());

    // A new topic takes the switch from the preference; a refill leaves it as the user set it.
    SetPreference("SN_linknewwindow", true);
    ASSERT_TRUE(Open(QStringLiteral("1"), QString(), false));
    EXPECT_EQ(page->sb_ShowInternalLinks()->SelectedSegment(), 0);
    ASSERT_TRUE(Open(QStringLiteral("2")));
    EXPECT_EQ(page->sb_ShowInternalLinks()->SelectedSegment(), 1);
    // No anchor: the note shows from its top, and the notice does not come again.
    EXPECT_EQ(Page("window.scrollY").toDouble(), 0.0);
    EXPECT_EQ(Page("document.querySelectorAll('.tw-modal').length").toInt(), 0);

    // The Font Size items rescale the note shown without a reload.
    TheMainMenuBar()->Entry(QStringLiteral("FontSizeLargeItem"))->trigger();
    EXPECT_EQ(Page("document.body.style.fontSize").toString(), "1.2em");

    // A topic without groups says so.
    ASSERT_TRUE(Open(QStringLiteral("3")));
    EXPECT_EQ(Page("document.querySelector('#conceptblock .emptynote').textContent").toString(),
              QLatin1String(Module_StudyNotes::EmptyNoteMessage));
    EXPECT_TRUE(dialogs->messageDialogs.empty()) << dialogs->messageDialogs.front().message.toStdString() << " / "
                                                  << dialogs->messageDialogs.front().explanation.toStdString();
}

TEST_F(StudyNotesPageTest, NoticeIsUsedUpOnlyOnceItsNoteHasLoaded)
{
    SetPreference("FirstOpenSN", QStringLiteral("1"));
    int completed = 0;
    const auto connection = QObject::connect(&Viewer(), &AutoFocusHTMLViewer::PostDocComplete, [&] { ++completed; });
    page->OpenStudyNote(QStringLiteral("1"), QString());
    EXPECT_EQ(Preference("FirstOpenSN"), "1");
    // Replaced before it was seen: the next note carries the notice.
    page->OpenStudyNote(QStringLiteral("2"), QString());
    ASSERT_TRUE(WaitFor([&] { return completed > 0; }));
    QObject::disconnect(connection);
    EXPECT_EQ(Page("document.querySelectorAll('.tw-modal').length").toInt(), 1);
    EXPECT_EQ(Page("document.querySelector('#conceptblock h1').textContent").toString(), "Kinetics");
    EXPECT_EQ(Preference("FirstOpenSN"), "0");
}

TEST_F(StudyNotesPageTest, LinkIntoAnotherTopicSelectsItsTopicById)
{
    ASSERT_TRUE(Open(QStringLiteral("1")));
    Page("document.querySelector('a.gotosection').click(); true");
    ASSERT_TRUE(WaitFor([] { return Module_Navigation::SelectedCategory == Module_Navigation::CatEnum::Cat2; }));
    EXPECT_EQ(Module_Navigation::SelectedTopicCat2, "2");
    EXPECT_EQ(Module_Navigation::SelectedTopicCat1, "1");
    EXPECT_EQ(Module_Navigation::CurrentSelectedTopicId(), "2");

    // A concept the bank does not hold changes nothing.
    page->GoToSection(999);
    EXPECT_EQ(Module_Navigation::SelectedCategory, Module_Navigation::CatEnum::Cat2);
    EXPECT_EQ(Module_Navigation::SelectedTopicCat2, "2");
}

TEST_F(StudyNotesPageTest, ClueButtonShowsACardOrSaysThereAreNone)
{
    ASSERT_TRUE(Open(QStringLiteral("1")));
    const auto card = [] () -> cc_CrypticClue* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popOver = qobject_cast<PopOverWindow*>(widget); popOver && popOver->isVisible())
                return qobject_cast<cc_CrypticClue*>(popOver->Content());
        return nullptr;
    };
    // Every clue of the bank once, each on its kind's tab.
    QSet<QString> counters;
    for (int n = 1; n <= 4; ++n) {
        ClickWidget(*page->ibtn_CrypticClues());
        cc_CrypticClue* shown = card();
        ASSERT_TRUE(shown);
        counters.insert(shown->lbl_Counter()->text());
        const bool diagram = qobject_cast<Base64Canvas*>(shown->Prompt()) != nullptr;
        EXPECT_EQ(shown->tp_Type()->currentIndex(), diagram ? 3 : (shown->Answer == "Nothing to go to" ? 1 : 0));
        EXPECT_EQ(shown->height(), diagram ? 750 : 360);
        delete shown->window();
    }
    EXPECT_EQ(counters, (QSet<QString>{"Clue 1 of 4", "Clue 2 of 4", "Clue 3 of 4", "Clue 4 of 4"}));

    Bank().Execute(QStringLiteral("DELETE FROM CrypticClues"));
    ClickWidget(*page->ibtn_CrypticClues());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"There are no cryptic clues loaded"});
    EXPECT_FALSE(card());
}

TEST_F(StudyNotesPageTest, ACardWhoseConceptCannotBeReadIsNotLeftBehind)
{
    ASSERT_TRUE(Open(QStringLiteral("1")));
    const auto cards = [] {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<cc_CrypticClue*>(widget) != nullptr;
        return count;
    };
    ASSERT_EQ(cards(), 0);
    Bank().Execute(QStringLiteral("DROP TABLE ConceptGroups"));
    // The error goes on to the one prompt of the event guard.
    EXPECT_THROW(page->ibtn_CrypticClues_PostClick(), DatabaseError);
    EXPECT_EQ(cards(), 0);
}

TEST_F(StudyNotesPageTest, PrintWritesTheNoteOnceAndClosesItsViewer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(Open(QStringLiteral("1")));
    ClickWidget(*page->ibtn_Print());
    PrintViewer* viewer = page->PrintViewerWRef;
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(viewer->geometry(), QRect(page->width() + 100, 0, 300, 200));
    ASSERT_TRUE(PrintEnded());
    EXPECT_FALSE(page->PrintViewerWRef);
    ASSERT_EQ(printing->printedFiles.size(), 1);
    EXPECT_EQ(printing->askedUser, QList<bool>{true});
    const QString text = PdfText(printing->printedFiles[0]);
    for (const char* expected : {"Cardiovascular", "Printed from", "First group", "Second group", "Earlier concept", "Later paragraph 29",
                                 "Bare concept", "Text after a broken picture."})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    EXPECT_LT(text.indexOf("Earlier concept"), text.indexOf("Bare concept"));
    EXPECT_FALSE(text.contains("These notes are my attempt"));
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());

    // Two prints in a row: one viewer, and the later document is the one printed last.
    Module_Navigation::SelectedTopicCat1 = QStringLiteral("1");
    page->PrintStudyNote(QStringLiteral("1"));
    viewer = page->PrintViewerWRef;
    page->PrintStudyNote(QStringLiteral("2"));
    EXPECT_EQ(page->PrintViewerWRef.data(), viewer);
    ASSERT_TRUE(PrintEnded());
    ASSERT_GE(printing->printedFiles.size(), 2);
    EXPECT_TRUE(PdfText(printing->printedFiles.last()).contains("Pharmacokinetics"));

    // A failed print is reported once; a cancelled one not at all. Both close the viewer.
    printing->failures = 1;
    ClickWidget(*page->ibtn_Print());
    ASSERT_TRUE(PrintEnded());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"The study note could not be printed. The printer is out of paper."});
    printing->cancels = 1;
    ClickWidget(*page->ibtn_Print());
    ASSERT_TRUE(PrintEnded());
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);

    // Another note before the print has started: the print viewer goes, nothing is printed.
    const qsizetype printed = printing->printedFiles.size();
    ClickWidget(*page->ibtn_Print());
    ASSERT_TRUE(page->PrintViewerWRef);
    ASSERT_TRUE(Open(QStringLiteral("2")));
    EXPECT_FALSE(page->PrintViewerWRef);
    EXPECT_TRUE(PrintEnded());
    EXPECT_EQ(printing->printedFiles.size(), printed);
}

// The definitions start waits for its delay, then starts only for the document it was asked
// for, whatever page starts it.
TEST_F(StudyNotesTest, DefinitionsStartOnlyForTheDocumentThatLoaded)
{
    // At once, so that a start, or its absence, is seen by the next queued call.
    struct RestoreDelay {
        int saved = std::exchange(Module_Global::DefinitionsStartDelay, 0);
        ~RestoreDelay() { Module_Global::DefinitionsStartDelay = saved; }
    } restoreDelay;
    AutoFocusHTMLViewer viewer(nullptr, QStringLiteral("viewer"));
    const QString first = Module_Web::WritePageFile(QStringLiteral("<p>one</p>"), QStringLiteral("First.html"));
    const QString second = Module_Web::WritePageFile(QStringLiteral("<p>two</p>"), QStringLiteral("Second.html"));
    ASSERT_TRUE(LoadAndWait(viewer, first));
    int starts = 0;
    Module_Global::StartLoadDefinitionsAfterLoad(viewer, QStringLiteral("test"), [&] { ++starts; });
    // Another document before the delay has run out: no start for the old one.
    viewer.LoadNewPage(second);
    ASSERT_TRUE(WaitFor([&] { return viewer.DocumentCompletedLoading && viewer.CurrentPage(QStringLiteral("Second.html")); }));
    ASSERT_TRUE(QueuedCallsRan());
    EXPECT_EQ(starts, 0);
    Module_Global::StartLoadDefinitionsAfterLoad(viewer, QStringLiteral("test"), [&] { ++starts; });
    ASSERT_TRUE(WaitFor([&] { return starts == 1; }));
    // A viewer that goes takes its start with it.
    auto gone = std::make_unique<AutoFocusHTMLViewer>(nullptr, QStringLiteral("gone"));
    ASSERT_TRUE(LoadAndWait(*gone, first));
    Module_Global::StartLoadDefinitionsAfterLoad(*gone, QStringLiteral("test"), [&] { ++starts; });
    gone.reset();
    ASSERT_TRUE(QueuedCallsRan());
    EXPECT_EQ(starts, 1);
    // So does a viewer retired with its page: it outlives the page whose start this is.
    Module_Global::StartLoadDefinitionsAfterLoad(viewer, QStringLiteral("test"), [&] { ++starts; });
    viewer.Retire();
    ASSERT_TRUE(QueuedCallsRan());
    EXPECT_EQ(starts, 1);
}

} // namespace
