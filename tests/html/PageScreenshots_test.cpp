// The built list and study-note pages in two themes and two font sizes: each loads and nothing
// in it reaches past the right edge. With TARNWICK_SCREENSHOTS set to a folder each is also
// kept there as a picture for review (tools/screenshots/pages.sh).

#include "html/Module_Web.h"

#include "SamplePages.h"
#include "support/PageTestSupport.h"
#include "support/TarnwickTest.h"
#include "themes/Module_Themes.h"
#include "themes/ui/cc_Themes.h"

#include <QDir>
#include <QImage>
#include <QWebEngineView>

namespace {

class PageScreenshotsTest : public TarnwickTest {};

using namespace Module_Web;

// Puts rows under one category, topic and subtopic heading. The kind ends the class name, so "LO"
// gives "listlayout layoutLO". Rows must leave as many div elements open as they found, because
// the number of closing tags here is fixed.
QString Wrap(const QString& kind, const QString& rows)
{
    return QStringLiteral("<div id = 'data-area' class='listlayout layout") + kind + QStringLiteral("'>\n") +
           CategoryHeaderBlock(QStringLiteral("Physiology"), 1) + TopicHeaderBlock(QStringLiteral("Respiratory physiology"), false) +
           SubtopicHeaderBlock(QStringLiteral("4"), QStringLiteral("Control of breathing")) + rows + QStringLiteral("</div>\n</div>\n</div>\n");
}

QString LOPage()
{
    QString rows;
    const char* objectives[] = {"Describe the central and peripheral chemoreceptors and their role in the control of ventilation.",
                                "Explain the ventilatory response to hypoxia and hypercapnia.",
                                "Outline the effects of anaesthetic agents on the control of breathing."};
    // The rows differ so that one page shows several states: ids 20 to 22 with codes RP.1 to RP.3,
    // the flag "1" only on the second, a count of 0 only on the third, and the extra "1" only on
    // the first.
    for (int i = 0; i < 3; ++i)
        rows += LOBlock(i, QString::number(20 + i), QStringLiteral("RP.%1").arg(i + 1), QString::fromLatin1(objectives[i]),
                        i == 1 ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("4"), i == 2 ? 0 : 2,
                        i == 0 ? QStringLiteral("1") : QString(), QStringLiteral("https://example.org/a"), QString(), QString());
    return Wrap(QStringLiteral("LO"), rows);
}

QString SAQPage()
{
    // The record number also picks the optional parts: only record 1 has the table text and only
    // record 2 passes a count of 2. It is appended to "2019A-0", so record 3 reads "2019A-03"; the
    // pattern suits single digits.
    auto saq = [](int record, const char* id, const char* question, double passRate, const char* completed, const char* group,
                  bool head, int size) {
        return SAQBlock(record, QString::fromLatin1(id), QStringLiteral("2019A-0") + QString::number(record), QString::fromLatin1(question),
                        passRate, QString(), QStringLiteral("https://example.org/ma1"), QString(), QStringLiteral("https://example.org/ma3"),
                        QString(), record == 1 ? QStringLiteral("Table of values") : QString(), record == 2 ? 2 : 0,
                        QString::fromLatin1(completed), QStringLiteral("4"), false, QString::fromLatin1(group), head,
                        QStringLiteral("Qgroup-") + QString::fromLatin1(id), size, QString());
    };
    // The first two questions form a group of 2: the head sits in the open table, and its follower
    // in the group's own element. The markup between them closes one div and opens two, and the
    // markup after closes two and opens one, so the nesting Wrap relies on comes out even. The
    // last row stands outside the group and passes -1, a value no real pass rate can have.
    return Wrap(QStringLiteral("SAQ"),
                saq(1, "11", "Outline the control of ventilation, including the chemoreceptors involved.", 0.42, "0", " relatedquestion1", true, 2) +
                    QStringLiteral("</div>\n<div id='Qgroup-SAQRecord1'>\n<div class='div-table'>\n") +
                    saq(2, "12", "Describe the ventilatory response to a rising arterial carbon dioxide tension.", 0.615, "1", " relatedquestion1", false, 0) +
                    QStringLiteral("</div>\n</div>\n<div class='div-table'>\n") +
                    saq(3, "13", "Explain the causes of hypoxaemia.", -1, "0", "", false, 0));
}

QString MCQPage()
{
    // MCQBlock takes the completed flag before the chosen option, the reverse of this lambda's
    // order. Both are strings, so swapping them would still compile.
    auto mcq = [](const char* id, const char* answer, const char* chosen, const char* completed) {
        return MCQBlock(QString::fromLatin1(id), QStringLiteral("2019A"), QStringLiteral("The carotid bodies respond chiefly to a fall in:"),
                        QStringLiteral("arterial oxygen tension"), QStringLiteral("arterial oxygen content"), QStringLiteral("haemoglobin concentration"),
                        QStringLiteral("mixed venous oxygen saturation"), QStringLiteral("cerebrospinal fluid pH"), QString::fromLatin1(answer),
                        QStringLiteral("Their blood flow is so high that content matters little; tension is sensed."),
                        QString::fromLatin1(completed), QString::fromLatin1(chosen), QStringLiteral("4"), false, QString());
    };
    // Three states of a question whose answer is A: answered correctly, answered wrongly with C,
    // and not answered.
    return Wrap(QStringLiteral("MCQ"), mcq("57", "A", "A", "1") + mcq("58", "A", "C", "0") + mcq("59", "A", "", "0"));
}

QString VivaPage()
{
    // Two related questions followed by a single one, with the same balanced closing and reopening
    // of div elements as on the SAQ page. The grouped rows end in 1, 2 and 2, 2, while the single
    // row has no group and ends in 0, 0. It also has no question text, so the layout is tried with
    // empty fields.
    return Wrap(QStringLiteral("Viva"),
                VivaBlock(QStringLiteral("1"), QStringLiteral("2018B"), QStringLiteral("Hypoxia"), QStringLiteral("What is hypoxia?"),
                          QStringLiteral("Candidates should classify the causes."), QString(), QStringLiteral(" relatedquestion1"),
                          QStringLiteral("Qgroup-3"), 1, 2) +
                    QStringLiteral("</div>\n<div id='Qgroup-3'>\n<div class='div-table'>\n") +
                    VivaBlock(QStringLiteral("2"), QStringLiteral("2019A"), QStringLiteral("Hypoxia"), QStringLiteral("How would you treat it?"),
                              QString(), QString(), QStringLiteral(" relatedquestion1"), QStringLiteral("Qgroup-3"), 2, 2) +
                    QStringLiteral("</div>\n</div>\n<div class='div-table'>\n") +
                    VivaBlock(QStringLiteral("4"), QStringLiteral("2020A"), QStringLiteral("Dead space"), QString(), QString(), QString(),
                              QString(), QString(), 0, 0));
}

// The printed study note as the print step lays it out: the print-size study-note sheet
// without its side navigation, then the print sheets of the bundle.
QString PrintedStudyNotePage(const QString& size, const QString& noteSheet)
{
    // Expects the sheet before any body font size was added to it, because the size is added here.
    // The dot is escaped so that, read as a pattern, it matches only a literal dot.
    const QString css = RemoveCSSElement(AddBodyFontSize(size, noteSheet, true), QStringLiteral("\\.panel"));
    const QString section = QStringLiteral("<section id='CG1'><h1>Chemical control</h1>\n") +
                            ConceptPackage(QStringLiteral("7"), QStringLiteral("Peripheral chemoreceptors"), QString(),
                                           QStringLiteral("<p>The carotid and aortic bodies sense the arterial oxygen tension.</p>"),
                                           QString(), QString(), QString(), QString(), QString(), QString(), QString()) +
                            QStringLiteral("<br><br><br></section>\n");
    // The inline sheet comes before the linked ones, so on equal specificity the linked rules win.
    // The links are relative and resolve from the folder the page file is written to.
    return QStringLiteral("<!DOCTYPE HTML>\n<html lang='en'>\n<head>\n\t<meta charset='UTF-8'>\n\t<title>Tarnwick</title>\n\t<style>\n") + css +
           QStringLiteral("\n\t</style>\n\t<link rel='stylesheet' type='text/css' href='CSS/ModalBox.css'>\n"
                          "\t<link rel='stylesheet' type='text/css' href='CSS/MaterialDesign.css'>\n</head>\n<body>\n"
                          "<!--[StudyNoteStart]-->\n<p class='printed-title'>Respiratory physiology</p>\n"
                          "<h6 class='printed-subtitle'>Printed from Tarnwick 16 December 2026 22:15</h6>\n"
                          "<nav id='printed-contents'>\n<h2>Chemical control</h2>\n<ul>\n"
                          "<li><a class='content-link' href='#C7'>Peripheral chemoreceptors</a></li>\n"
                          "<li><a class='content-link' href='#C8'>Central chemoreceptors</a></li>\n</ul>\n"
                          "<h2>Mechanics</h2>\n<ul>\n<li><a class='content-link' href='#C9'>Compliance</a></li>\n</ul>\n</nav>\n"
                          "<div id='conceptblock-printed'>\n\t") +
           section + QStringLiteral("\n\t<p>&nbsp;</p>\n</div>\n<!--[StudyNoteEnd]-->\n<script src='Javascript/StudyNote.js'></script>\n</body>\n</html>");
}

} // namespace

// Eight pages in two themes and two sizes make 32 loads in one view. The layout checks run on each
// of them whether or not pictures are kept.
TEST_F(PageScreenshotsTest, ListAndStudyNotePagesInTwoThemesAndTwoSizes)
{
    // When the variable is unset or empty, no folder is made and no picture is taken.
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    StartProgramState();
    Module_Themes::InitializeThemes();
    PreparePageResources();
    // Copies of the sheets without a size. The loop overwrites the globals, so starting from these
    // keeps "Larger" from being added on top of "Default".
    const QString listSheet = ListLayoutCSS, noteSheet = StudyNoteCSS;

    QWebEngineView view;
    // The width decides where the right edge lies, so changing it changes what the overflow check
    // accepts.
    view.resize(1000, 720);
    view.show();
    for (const char* themeName : {"Classic", "Cinnamon"}) {
        // Set before the pages are built and before the theme's colours are read further down.
        Module_Themes::CurrentTheme = Module_Themes::ThemeByName(QString::fromLatin1(themeName));
        for (const char* size : {"Default", "Larger"}) {
            // Both globals have to be in place before the array below, whose calls build their
            // HTML immediately.
            ListLayoutCSS = AddBodyFontSize(QString::fromLatin1(size), listSheet, false);
            StudyNoteCSS = AddBodyFontSize(QString::fromLatin1(size), noteSheet, false);
            // Built anew for each theme and size. The printed note gets the sheet without a size
            // because it adds its own; the name becomes part of the page's file name, the trace
            // and the picture's name.
            const std::pair<const char*, QString> pages[] = {
                {"LO", HTMLListLayoutFromTemplate(LOPage(), true, QString(), QString(), QString())},
                {"SAQ", HTMLListLayoutFromTemplate(SAQPage(), true, QString(), QString(), QString())},
                {"MCQ", HTMLListLayoutFromTemplate(MCQPage(), true, QString(), QString(), QString())},
                {"Viva", HTMLListLayoutFromTemplate(VivaPage(), true, QString(), QString(), QString())},
                {"StudyNote", SampleStudyNotePage()},
                {"PrintedStudyNote", PrintedStudyNotePage(QString::fromLatin1(size), noteSheet)},
                {"EmojiChooser", cc_Themes::ChooserPage(cc_Themes::EmojiBlock())},
                {"FontSizeChooser", cc_Themes::ChooserPage(cc_Themes::FontSizeBlock())}};
            for (const auto& [name, html] : pages) {
                // The name does not include theme or size, so each combination writes to the same
                // file, such as TempLO.html, and must be loaded before the next one is written.
                const QString file = WritePageFile(html, QStringLiteral("Temp") + QLatin1String(name) + QStringLiteral(".html"));
                SCOPED_TRACE(std::string(name) + " " + themeName + " " + size);
                // A failed load ends the whole test, as the checks below would otherwise look at
                // the wrong document.
                ASSERT_TRUE(LoadAndWait(view, file));
                // The colours the program sends to a page shown when the theme is set.
                const auto& theme = *Module_Themes::CurrentTheme;
                // Sent after every load, since changes made by script belong to the loaded
                // document and are gone with the next one.
                RunScript(view, Module_Themes::BackgroundScript(QStringLiteral("header"), theme.GetHeaderColor(QStringLiteral("start"))) +
                                    Module_Themes::BackgroundScript(QStringLiteral("body"), theme.BodyColor));
                // The page came with its sheet and its text.
                EXPECT_TRUE(RunScript(view, QStringLiteral("document.styleSheets.length > 0 && document.body.innerText.trim().length > 0")).toBool());
                // The result is text and is expected to be empty, so a failure prints what was
                // returned.
                EXPECT_EQ(ElementsPastTheRightEdge(view.page()), QString());
                if (folder.isEmpty())
                    continue;
                // Waits until the page with its new colours has been drawn; a grab taken earlier
                // could still show the previous content.
                EXPECT_TRUE(WaitUntilPainted(view.page()));
                // Gives names such as page-LO-Classic-Default.png, one for each combination, so no
                // picture overwrites another in the same run.
                const QString path = folder + QStringLiteral("/page-%1-%2-%3.png").arg(QLatin1String(name), QLatin1String(themeName), QLatin1String(size));
                ASSERT_TRUE(view.grab().save(path)) << path.toStdString();
            }
        }
    }
}
