// The printed papers as a reader sees them: page counts, the text of each page (pdftotext),
// where the key elements stand, and what happens when a paper cannot be saved.

#include "PracticeTestSupport.h"
#include "LoggedChanges.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "platform/Clock.h"
#include "practice/papers/Module_PDFCreation.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

namespace {

using Module_Test::TestEnum;
using namespace PracticeTest;
using namespace Module_PDFCreation;

// Builds each kind of paper, saves it as a real PDF and reads it back with the pdfinfo, pdftotext
// and pdftoppm tools, so the checks rest on what a reader would see and not on drawing calls.
// Tests call Write first and then the reading helpers, which work on the one path held in file and
// so see the latest paper. Text checks use whole pages, position checks use word boxes in points,
// and colour checks sample a rendered page. The last test goes through the set-up window instead,
// and looks at the messages, the database and the change log after a failed save.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

// Holds the output path and a fixed date for the tests, with helpers to write, read and measure a
// paper. Page numbers count from 1 throughout, as the tools count them.
class PaperPDFsTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        file = HomePath() + QStringLiteral("/paper.pdf");
    }

    // Returns only the standard output. A tool that cannot start, or prints nothing within the 60
    // seconds, gives an empty result, which Pages turns into 0.
    static QByteArray Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(60000);
        return process.readAllStandardOutput();
    }
    void Write(const PDFGraphics& document) { document.Save(file); }
    int Pages() const
    {
        const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {file}));
        // With no match the capture is empty and toInt gives 0, so an unreadable file fails the
        // page count instead of stopping the test here.
        return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    }
    // The text of each page, from 1.
    QStringList PageTexts() const
    {
        // pdftotext puts a form feed after each page, so three pages split into four pieces, the
        // last one empty. The final "-" sends the text to standard output.
        QStringList pages = QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}))
                                .split(QLatin1Char('\f'));
        // The empty entry in front makes pages[1] the first page.
        pages.prepend(QString());
        return pages;
    }
    std::vector<Word> Words(int page) const
    {
        // The same number after -f and -l limits the output to one page; -bbox gives each word's
        // box in points, measured from the top left of the page.
        const QString html = QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                                                 QString::number(page), QStringLiteral("-l"),
                                                                                 QString::number(page), file, QStringLiteral("-")}));
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        std::vector<Word> words;
        for (auto match = word.globalMatch(html); match.hasNext();) {
            const auto m = match.next();
            // The text is the fifth group of the pattern but the first field of Word, hence the
            // order of the captures.
            words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble()});
        }
        return words;
    }
    // Gives the first word that matches exactly, punctuation included, or null: "plateau?" is
    // found only with its question mark.
    static const Word* Find(const std::vector<Word>& words, const QString& text)
    {
        for (const Word& word : words)
            if (word.text == text)
                return &word;
        return nullptr;
    }
    // The page drawn at two pixels a point.
    QImage Picture(int page) const
    {
        const QString prefix = HomePath() + QStringLiteral("/page");
        // 144 dots an inch is twice the 72 points of an inch, the factor of 2 that At relies on;
        // change both together. -singlefile leaves the page number out of the name, so the picture
        // is at prefix + ".png" and the next call replaces it.
        Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), file, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }
    // Takes points and returns the colour of the pixel there: (100.3, 50) reads pixel (200, 100).
    static QColor At(const QImage& image, double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); }
    static bool Dark(const QColor& colour) { return colour.red() < 80 && colour.green() < 80 && colour.blue() < 80; }

    // A picture element as the bank stores it: width and data in single quotes.
    static QString PictureElement(int width, int pixelsWide, int pixelsHigh)
    {
        QImage image(pixelsWide, pixelsHigh, QImage::Format_RGB32);
        // Qt::darkGreen is (0, 128, 0), the colour that the picture check looks for with green
        // above 100 and red below 30.
        image.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("<img width='%1' src='data:image/png;base64,%2'>").arg(width).arg(QString::fromLatin1(png.toBase64()));
    }
    // The record has the shape that FormatMCQs returns, with Stems and a letter, so the paper is
    // tested without any shuffling.
    static QVariantMap MCQ(const QString& question, const QString& answer, const QString& picture = QString())
    {
        return {{"MCQ_ID", 1},
                {"Question", question},
                {"ImageBase64", picture},
                {"Stems", QStringList({"Option one", "Option two", "Option three", "Option four"})},
                {"Answer", answer}};
    }

    // The last second of the day, which shows up as 20240305235959 in the file name that the
    // failed-save test expects.
    const QDateTime date = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59));
    QString file;
};

TEST_F(PaperPDFsTest, AnMCQPaperHasItsSheetsFrontSheetAndNumberedQuestionPages)
{
    // Each record has its own purpose: a good picture, 500 by 300 pixels shown 250 wide and so 150
    // high; a broken picture with a lower-case answer; and an answer that has no bubble.
    Write(*MCQPaperDocument({MCQ("Which ion carries the plateau?", "B", PictureElement(250, 500, 300)),
                             MCQ("Which drug is broken pictures?", "d", QStringLiteral("<img src='data:image/png;base64,AAAA'>")),
                             MCQ("Which drug is a prodrug?", "E")},
                            date, {}));
    // The order is answer sheet, blank, marking sheet, blank, front sheet, blank, questions. The
    // assertion stops the test before the page indices below could run past the list.
    ASSERT_EQ(Pages(), 7);
    const QStringList pages = PageTexts();
    EXPECT_TRUE(pages[1].contains("MULTIPLE CHOICE TEST ANSWER SHEET"));
    EXPECT_TRUE(pages[1].contains("CANDIDATE NUMBER"));
    EXPECT_TRUE(pages[1].contains("MARKING INSTRUCTIONS"));
    EXPECT_TRUE(pages[3].contains("MULTIPLE CHOICE TEST MARKING SHEET"));
    for (int blank : {2, 4, 6})
        EXPECT_EQ(pages[blank].simplified(), "Page left intentionally blank") << blank;
    for (const char* line : {"PRIMARY EXAMINATION", "MULTIPLE CHOICE QUESTION PAPER", "3 multiple choice questions",
                             "0 minutes reading time", "3 minutes answering time", "INSTRUCTIONS",
                             "Choose the ONE best answer to each question."})
        EXPECT_TRUE(pages[5].contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(pages[7].contains("1.") && pages[7].contains("Which ion carries the plateau?"));
    EXPECT_TRUE(pages[7].contains("page 1 of 1"));
    // The footer numbers question pages only, so page 7 of the file is page 1 of 1 and the six
    // before it carry no number.
    for (int page = 1; page <= 6; ++page)
        EXPECT_FALSE(pages[page].contains("page 1 of")) << page;

    // The footer ends at the right margin; the picture (250 points wide, 150 high) stands
    // between the stem and the first option, while a broken picture is left out.
    const auto words = Words(7);
    const Word* of = nullptr;
    for (const Word& word : words)
        if (word.text == "of")
            of = &word;
    ASSERT_NE(of, nullptr);
    const double margin = mmToPixels(25.4);
    // One "A." for each question, in page order, so optionA[0] belongs to the question with the
    // picture and optionA[1] to the one whose picture is broken.
    std::vector<const Word*> optionA;
    for (const Word& word : words)
        if (word.text == "A.")
            optionA.push_back(&word);
    ASSERT_EQ(optionA.size(), 3u);
    const Word* first = Find(words, "plateau?");
    const Word* second = Find(words, "pictures?");
    ASSERT_TRUE(first && second);
    // The first option's letters stand clear of the picture's lower edge: green just above
    // them is the picture, white between.
    EXPECT_NEAR(optionA[0]->yMin - first->yMin, 150 + 13.8 + 11 + 4, 3);
    const QImage questions = Picture(7);
    // Both samples share this x, so only the height decides between the green of the picture and
    // the white gap under it.
    const double inPicture = optionA[0]->xMin + 20;
    const QColor picture = At(questions, inPicture, optionA[0]->yMin - 6);
    EXPECT_TRUE(picture.green() > 100 && picture.red() < 30) << picture.name().toStdString();
    EXPECT_EQ(At(questions, inPicture, optionA[0]->yMin - 1), QColor(Qt::white));
    // With no picture drawn, the first option follows one line step below the stem: 13.8 points,
    // against 178.8 for the question above with its picture and spacing.
    EXPECT_NEAR(optionA[1]->yMin - second->yMin, 13.8, 2);
    // 25.4 mm is one inch, 72 points, so the stem and the options both start about 97 points from
    // the left edge, leaving 25 points for the number.
    EXPECT_NEAR(Find(words, "Which")->xMin, margin + 25, 1);
    EXPECT_NEAR(optionA[0]->xMin, margin + 25, 1);

    // The marking sheet fills the bubble of each answer, in any case; the answer sheet none.
    const double u = 842.0 / 297;
    const double top = 50 * u + 10 + 60 * u + 30;
    // Thirty rows share the height between top, about 351.9, and a bottom margin of 18 mm, which
    // makes each about 14.6 points high.
    const double rowHeight = (842 - top - 18 * u) / 30;
    // Gives a point inside a bubble, with rows and options counted from 0. Options stand 5 mm
    // apart and a bubble is 3 mm high, centred in its row: row 0, option 1 is sampled near (87.3,
    // 359.2).
    const auto bubble = [&](int row, int option) {
        return std::pair{18 * u + 20 + 5 * u * option + 0.5 * u + 0.7, top + row * rowHeight + (rowHeight - 3 * u) / 2 + 1.5 * u};
    };
    const QImage answerSheet = Picture(1);
    const QImage markingSheet = Picture(3);
    // Question 1 has the answer "B", row 0 and option 1; question 2 has "d", row 1 and option 3.
    for (const auto& [row, option] : {std::pair{0, 1}, {1, 3}}) {
        const auto [x, y] = bubble(row, option);
        EXPECT_TRUE(Dark(At(markingSheet, x, y))) << row;
        EXPECT_FALSE(Dark(At(answerSheet, x, y))) << row;
    }
    // "E" has no bubble; a row without an answer stays empty.
    for (int option = 0; option < 4; ++option) {
        const auto [x, y] = bubble(2, option);
        EXPECT_FALSE(Dark(At(markingSheet, x, y))) << option;
    }
    EXPECT_TRUE(Dark(At(markingSheet, 12 * u - 3 + 3 * u, top + (rowHeight - 3 * u) / 2 + 1.5 * u)));   // timing mark

    // Title and creator in the information, author, subject and keywords in the XMP packet.
    const QString info = QString::fromUtf8(Run("pdfinfo", {file}));
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Multiple Choice Questions Paper")));
    // The name is escaped so that any character in it with a meaning in patterns is matched
    // literally.
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+" + QRegularExpression::escape(Module_Global::App_().Name))));
    const QString xmp = QString::fromUtf8(Run("pdfinfo", {"-meta", file}));
    EXPECT_TRUE(xmp.contains("<pdf:Keywords>Multiple, Choice, Questions, Paper, " + Module_Global::App_().Name + ", " +
                             Module_Global::App_().CollegeName + "</pdf:Keywords>"));
    EXPECT_TRUE(xmp.contains("Multiple Choice Questions Paper</rdf:li></rdf:Alt></dc:description>"));
}

TEST_F(PaperPDFsTest, LongPapersBreakBetweenQuestionsAndNumberTheirPages)
{
    QList<QVariantMap> questions;
    for (int index = 0; index < 150; ++index)
        questions << MCQ(QStringLiteral("Question number %1 about the physiology of a long and winding sentence that "
                                        "takes more than one line to print on the page.").arg(index + 1),
                         "A");
    // These set-up lines take page 6, which is a blank page when the list is empty.
    Write(*MCQPaperDocument(questions, date, {"FILTER SETUP", " ", "Number of Questions:", "150"}));
    const int pages = Pages();
    ASSERT_GT(pages, 20);
    const QStringList texts = PageTexts();
    EXPECT_TRUE(texts[5].contains("150 multiple choice questions"));
    EXPECT_TRUE(texts[5].contains("10 minutes reading time"));
    EXPECT_TRUE(texts[6].contains("FILTER SETUP"));
    // The next question expected. It carries on from page to page, so a question that is missing
    // or out of order stops the count for good.
    int number = 1;
    for (int page = 7; page <= pages; ++page) {
        SCOPED_TRACE(page);
        // The six leading pages are left out of both numbers: page 7 of 30 must read "page 1 of
        // 24".
        EXPECT_TRUE(texts[page].contains(QStringLiteral("page %1 of %2").arg(page - 6).arg(pages - 6)));
        // Whole questions only: every question on the page shows all four options.
        while (number <= 150 && texts[page].contains(QStringLiteral("Question number %1 ").arg(number))) {
            // A question split over a page break would leave one page with more question starts
            // than last options.
            EXPECT_EQ(texts[page].count("Option four"), texts[page].count("Question number "));
            ++number;
        }
    }
    // Reached only when questions 1 to 150 were found in order.
    EXPECT_EQ(number, 151);
}

TEST_F(PaperPDFsTest, AnSAQPaperHasItsFrontSheetSetUpAndQuestions)
{
    const struct {
        QStringList setup;
        QString secondPage;
    } cases[] = {{{}, "Page left intentionally blank"}, {{"FILTER SETUP", " ", "Topics Included:", "Kidney (3)"}, "FILTER SETUP"}};
    // The second page either stays blank or holds the filter set-up, so the paper has three pages
    // both times and its questions stay on page 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondPage.toStdString());
        Write(*SAQPaperDocument({{{"Question", "Describe the cardiac cycle."}}, {{"Question", "Explain preload."}}}, date, c.setup));
        ASSERT_EQ(Pages(), 3);
        const QStringList texts = PageTexts();
        for (const char* line : {"SHORT ANSWER QUESTION PAPER", "2 short answer questions", "2 minutes reading time",
                                 "20 minutes answering time", "Answer all questions"})
            EXPECT_TRUE(texts[1].contains(QString::fromUtf8(line))) << line;
        EXPECT_TRUE(texts[2].contains(c.secondPage));
        EXPECT_TRUE(texts[3].contains("1.") && texts[3].contains("Explain preload."));
        EXPECT_TRUE(texts[3].contains("page 1 of 1"));
    }
    // One question, one minute.
    Write(*SAQPaperDocument({{{"Question", "Explain preload."}}}, date, {}));
    EXPECT_TRUE(PageTexts()[1].contains("1 minute reading time"));
    EXPECT_FALSE(PageTexts()[1].contains("1 minutes"));
    // The set-up lines start at the 25 mm margin.
    Write(*SAQPaperDocument({{{"Question", "Describe the cardiac cycle."}}}, date, {"FILTER SETUP"}));
    const Word* filter = Find(Words(2), "FILTER");
    ASSERT_NE(filter, nullptr);
    EXPECT_NEAR(filter->xMin, mmToPixels(25), 1);

    // Without questions: three pages, the last holding only its footer.
    Write(*SAQPaperDocument({}, date, {}));
    EXPECT_EQ(Pages(), 3);
    EXPECT_EQ(PageTexts()[3].simplified(), "page 1 of 1");
}

TEST_F(PaperPDFsTest, TheAnswerBookletHasFifteenBookletsOfTenPages)
{
    Write(*AnswerBookletDocument());
    ASSERT_EQ(Pages(), 150);
    const QStringList texts = PageTexts();
    for (int question = 1; question <= 15; ++question) {
        // Covers stand on pages 1, 11, 21 and so on up to 141.
        const int cover = 10 * (question - 1) + 1;
        SCOPED_TRACE(cover);
        EXPECT_TRUE(texts[cover].contains("SHORT ANSWER QUESTION BOOKLET"));
        EXPECT_TRUE(texts[cover].contains(QStringLiteral("Question %1").arg(question)));
        EXPECT_TRUE(texts[cover].contains("QUESTION NUMBER:"));
        EXPECT_EQ(texts[cover + 1].simplified(), "Page left intentionally blank");
        // Writing pages have ruled lines but no words, so the text is empty although the page is
        // not; the picture checks below cover the lines.
        EXPECT_TRUE(texts[cover + 2].simplified().isEmpty());
    }
    // Fronts carry the binding band on the left, backs on the right; the margin line stays left.
    const double k = 842.0 / 297;
    const QImage front = Picture(3);
    const QImage back = Picture(4);
    // Samples are taken 5 mm in from either edge, 595 points being the width of an A4 page, and
    // well inside the flat band, so the colour can be compared exactly.
    EXPECT_EQ(At(front, 5 * k, 400), QColor(0x5C, 0x67, 0xA1));
    EXPECT_EQ(At(front, 595 - 5 * k, 400), QColor(Qt::white));
    EXPECT_EQ(At(back, 595 - 5 * k, 400), QColor(0x5C, 0x67, 0xA1));
    EXPECT_EQ(At(back, 5 * k, 400), QColor(Qt::white));
    // A thin line may blend with the paper when rendered, so it is only required not to be white,
    // 40 mm down the page.
    EXPECT_NE(At(front, 300, 40 * k), QColor(Qt::white));   // the first ruled line
}

TEST_F(PaperPDFsTest, APaperThatCannotBeSavedIsNeitherOpenedNorRecorded)
{
    // The file name comes from the clock, so the time is pinned to let the second case put its
    // folder at exactly that path.
    Clock::SetNow([this] { return date; });
    const QString folder = Module_FileManagement::DocAppResourcesSubfolder({"Mock Papers", "SAQ Papers"});
    const struct {
        const char* name;
        // Sets up an obstacle that outlasts the call. The full disk needs none, since its limit is
        // placed around the saving itself. The folder stays on the disk afterwards, so that case
        // has to come last.
        std::function<void()> fail;
    } failures[] = {
        // A full disk, and a folder standing where the file goes.
        {"full disk", [] {}},
        {"folder in the way", [&] { QDir(folder).mkpath("SAQ Paper 20240305235959.pdf"); }},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        f.fail();
        auto window = Window(TestEnum::SAQ);
        window->TestSetupSelectAllCheckBox()->click();
        // Created after the window is set up and just before generating, so it records only the
        // changes that generating makes.
        const LoggedChanges logged;
        const auto generate = [&] { window->bb_GeneratePaper_MenuSelected(QStringLiteral("Use all filters")); };
        // The name is made a QString because comparing two char pointers would compare addresses.
        // The limit of 2000 is what makes the save fail in this case.
        if (QString(f.name) == "full disk")
            WithFileSizeLimit(2000, generate);
        else
            generate();
        // Exactly one message is expected, and the list is cleared afterwards so that the next
        // case counts only its own.
        ASSERT_EQ(dialogs->messageBoxes.size(), 1);
        EXPECT_TRUE(dialogs->messageBoxes[0].startsWith("There was an error trying to save the file. "));
        dialogs->messageBoxes.clear();
        EXPECT_TRUE(desktop->openedFiles.isEmpty());
        // The paper must leave no test row and no question marked as done; otherwise the user
        // would lose questions to a paper that was never printed.
        EXPECT_EQ(Value("SELECT COUNT(*) FROM ud.UserDataMyTests").toInt(), 0);
        EXPECT_EQ(Value("SELECT Completed FROM ud.UserDataSAQ WHERE SAQ_ID = 1").toInt(), 0);
        // isFile is false both for a missing path and for a folder, so one check serves both
        // cases: no partial PDF is left behind.
        EXPECT_FALSE(QFileInfo(QDir(folder).filePath("SAQ Paper 20240305235959.pdf")).isFile());
        EXPECT_EQ(logged.Lines(), QStringList());
    }
}

} // namespace
