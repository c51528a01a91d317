/*
 * Builds the practice examination documents as PDF pages: a multiple choice paper with its answer
 * and marking sheets, a short answer paper, and a booklet of ruled answer pages. Everything is
 * drawn through one PDFGraphics, whose current page, font, colour and pen are shared state, so
 * each routine inherits what the one before it left set. Most page routines draw on the current
 * page and leave the page turn to the caller. The document builders work in memory, and separate
 * functions pick a folder, save the result and tell the user of a failed save. Page numbers are
 * added last, because they need the final page count.
 */
#include "practice/papers/Module_PDFCreation.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace Module_PDFCreation {

namespace {

const QColor TextColour(0x22, 0x22, 0x22);
const QString SaveErrorText = QStringLiteral("There was an error trying to save the file. ");

// A line whose box is centred across the page and on y.
void CentredLine(PDFGraphics& g, const QString& text, double y)
{
    // DrawText takes a baseline, so the box top is found first and the ascent added: with y 100,
    // height 14 and ascent 11 the box runs from 93 to 107 and the baseline is 104.
    g.DrawText(text, g.Width() / 2 - g.TextWidth(text) / 2, y - g.TextHeight() / 2 + g.TextAscent());
}

// A text centred on a point, by its box.
void CentredOn(PDFGraphics& g, const QString& text, double cx, double cy)
{
    g.DrawText(text, cx - g.TextWidth(text) / 2, cy - (g.TextHeight() / 2 - g.TextAscent()));
}

// Leaves Italic, Underline and the pen alone, so code that turns those on must turn them off
// itself. Omitting the colour sets the dark text colour again, which matters after white or
// coloured drawing.
void SetFont(PDFGraphics& g, double size, bool bold, const QColor& colour = TextColour)
{
    g.TextSize = size;
    g.Bold = bold;
    g.DrawingColor = colour;
}

QString DateText(const QDateTime& date) { return QLocale().toString(date.date(), QLocale::LongFormat); }

// Without a crest this answers a null image of size 0 by 0, so callers must guard any division by
// its width. The image is static so that the returned reference stays valid after the call.
const QImage& Crest()
{
    static const QImage none;
    const QImage* crest = MockCrest();
    return crest ? *crest : none;
}

// Only a missing key throws; a key that is present with a null or empty value passes and reads as
// empty text in the callers.
QVariant Required(const QVariantMap& record, const QString& key)
{
    const auto found = record.constFind(key);
    if (found == record.constEnd())
        throw KeyNotFoundError(QStringLiteral("A paper question has no \"%1\".").arg(key));
    return found.value();
}

// "1 minute", "0 minutes", "15 minutes".
QString Minutes(qsizetype count) { return QString::number(count) + (count == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes")); }

// The picture of an image element whose width and inline base64 data stand in single quotes;
// null (left out of the paper) without a usable width or picture.
QImage InlinePicture(const QString& fragment, double& width)
{
    // Set before the early returns, so a fragment without the markers leaves the caller a width of
    // 0 and not an old value.
    width = 0;
    const qsizetype widthAt = fragment.indexOf(QLatin1String("width='"));
    const qsizetype dataAt = fragment.indexOf(QLatin1String("base64,"));
    if (widthAt < 0 || dataAt < 0)
        return {};
    // Both markers, width=' and base64, are seven characters long, hence the 7 in each offset. For
    // width='240' the search starts at the 2 and the text taken is the three characters before the
    // closing quote.
    const qsizetype widthEnd = fragment.indexOf(QLatin1Char('\''), widthAt + 7);
    const qsizetype dataEnd = fragment.indexOf(QLatin1Char('\''), dataAt + 7);
    if (widthEnd < 0 || dataEnd < 0)
        return {};
    width = Module_Global::LeadingNumber(fragment.mid(widthAt + 7, widthEnd - widthAt - 7));
    QImage picture;
    // Decoding stops at the first invalid character and gives no data, so a damaged picture stays
    // null instead of being loaded from partial bytes.
    const auto decoded = QByteArray::fromBase64Encoding(fragment.mid(dataAt + 7, dataEnd - dataAt - 7).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded)
        picture.loadFromData(*decoded);
    // The width can already be set when a null picture is returned, so callers must test the
    // picture and not the width. Refusing a zero pixel width here also protects the caller's
    // aspect ratio division.
    if (picture.isNull() || picture.width() <= 0 || width <= 0)
        return {};
    return picture;
}

// The first page of each kind of paper's question pages after the leading pages.
void LeadingFrontAndSetup(PDFGraphics& g, const QString& title, const QDateTime& date, const QStringList& summary,
                          const QStringList& instructions, const QStringList& setupLines)
{
    // Fills exactly two pages, the second with the set-up lines or the blank notice, and leaves a
    // fresh third page for the first question. The first page numbers passed to Footers depend on
    // that count.
    FrontSheet(g, title, date, summary, instructions);
    g.NextPage();
    if (!setupLines.isEmpty())
        SetupInfo(g, setupLines);
    else
        BlankPage(g);
    g.NextPage();
}

// "page i of n" on the question pages from `firstPage`, drawn once every page exists.
void Footers(PDFGraphics& g, int firstPage, double margin)
{
    SetFont(g, 10, false);
    const int pages = g.PageCount();
    // Pages count from 1 across the whole document, while the printed number starts at firstPage:
    // with 9 pages and firstPage 7, page 9 reads "page 3 of 3" and page 7 "page 1 of 3". The loop
    // ends with firstPage current, so no further pages should be drawn after it.
    for (int page = pages; page >= firstPage; --page) {
        g.SetCurrentPage(page);
        const QString text = QStringLiteral("page ") + QString::number(page - firstPage + 1) + QStringLiteral(" of ") +
                             QString::number(pages - firstPage + 1);
        // The text ends at the right margin, and its baseline lies inside the bottom margin, below
        // the limit that QuestionFlow keeps for questions.
        g.DrawText(text, g.Width() - margin - g.TextWidth(text), g.Height() - 0.7 * margin);
    }
}

// Where the next question goes on the question pages: whole questions only, each page
// starting at the same first baseline.
struct QuestionFlow {
    PDFGraphics& g;
    double top;
    double bottom;
    // Members are initialised in the order declared, so y must stay after top to start from its
    // value.
    double y = top;

    // A block that does not fit below y starts the next page (and runs past its foot when it
    // is taller than a page).
    void Fit(double height)
    {
        // A block that ends exactly on the limit still fits. With bottom 765 and y 700, a height
        // of 65 stays and a height of 80 moves to the next page. Call this before drawing any part
        // of the block, since drawn parts do not move.
        if (y + height > bottom)
            NewPage();
    }
    // The gap after a question; a gap that passes the foot starts the next page.
    void Gap(double gap)
    {
        y += gap;
        if (y > bottom)
            NewPage();
    }
    void NewPage()
    {
        g.NextPage();
        y = top;
    }
};

// Empty when its folder could not be made (the user has been told why).
QString PaperFile(const QString& folder, const QString& prefix, const QDateTime& date)
{
    const QString location = Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Mock Papers"), folder});
    if (location.isEmpty())
        return {};
    // The case of the pattern matters: MM is the month and mm the minutes. The digits run from
    // year to second, so names with the same prefix sort by time, and two papers made within one
    // second share a name.
    return QDir(location).filePath(prefix + date.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".pdf"));
}

// Saves the document; a failure is told to the user and answers false.
bool SaveTold(const PDFGraphics& document, const QString& file)
{
    // Only an IOError becomes a message and a false answer; any other exception passes on to the
    // caller.
    try {
        document.Save(file);
        return true;
    } catch (const IOError& error) {
        Platform::TheDialogs().MessageBox(SaveErrorText + error.Message());
        return false;
    }
}

// A paper saved under its name and time in its folder of "Mock Papers"; empty when it could
// not be saved.
QString SavePaper(const PDFGraphics& document, const QString& folder, const QString& prefix, const QDateTime& date)
{
    const QString file = PaperFile(folder, prefix, date);
    // The folder is tested first, so no save is tried without one. Either way an empty answer
    // means the user has already seen a message, and callers need not show another.
    return !file.isEmpty() && SaveTold(document, file) ? file : QString();
}

} // namespace

// ---- The frame ----

std::unique_ptr<PDFGraphics> CreatePDF(const QString& title)
{
    // The title's words become separate keywords, followed by the application and college names,
    // so "Short Answer Questions Paper" gives "Short, Answer, Questions, Paper, ...". The document
    // opens with its first page ready: callers draw at once and call NextPage only for the second
    // page on.
    const AppClass& app = Module_Global::App_();
    QStringList keywords = title.split(QLatin1Char(' '));
    keywords << app.Name << app.CollegeName;
    PDFGraphics::Metadata metadata;
    metadata.title = title;
    metadata.subject = title;
    metadata.author = app.Name + QStringLiteral(" Mock Examinations");
    metadata.creator = app.Name;
    metadata.keywords = keywords.join(QStringLiteral(", "));
    return std::make_unique<PDFGraphics>(metadata);
}

double mmToPixels(double mm) { return mm * 842.0 / 279.0; }

void BlankPage(PDFGraphics& g)
{
    SetFont(g, 14, false);
    CentredLine(g, QStringLiteral("Page left intentionally blank"), g.Height() / 2);
}

// Works down the page with y as the centre of the next line, so leaving out the summary or the
// instructions needs no other change to the layout.
void FrontSheet(PDFGraphics& g, const QString& title, const QDateTime& date, const QStringList& summaryLines,
                const QStringList& instructionLines)
{
    constexpr double Gap = 30;
    const double width = g.Width();
    SetFont(g, 12, true);
    CentredLine(g, QStringLiteral("ZEZARIVARE DOV AZO VORUZUD ARIZIRA ZI DEDUVARAVADED"), 100);
    const QImage& crest = Crest();
    // The crest is shown at a seventh of its pixel size, so 700 pixels become 100 units. A null
    // crest has no height, and the heading below it moves up to 180.
    const double crestWidth = crest.width() / 7.0;
    const double crestHeight = crest.height() / 7.0;
    g.DrawPicture(crest, (width - crestWidth) / 2, 150, crestWidth, crestHeight);
    double y = 150 + crestHeight + Gap;
    g.TextSize = 14;
    CentredLine(g, QStringLiteral("PRIMARY EXAMINATION"), y);
    g.TextSize = 12;
    y += Gap;
    CentredLine(g, title.toUpper(), y);
    g.Bold = false;
    y += Gap;
    CentredLine(g, DateText(date), y);
    // The loop leaves y one line below the last summary line, and the gap before the instructions
    // is added to that.
    if (!summaryLines.isEmpty()) {
        y += Gap;
        for (const QString& line : summaryLines) {
            CentredLine(g, line, y);
            y += g.TextHeight();
        }
    }
    if (instructionLines.isEmpty())
        return;
    y += Gap;
    // Underline is on for this heading only and must be off again before the list, because SetFont
    // on later pages would not clear it.
    g.Underline = true;
    g.Bold = true;
    CentredLine(g, QStringLiteral("INSTRUCTIONS"), y);
    y += Gap;
    // The text starts at 100, so taking 160 off the width leaves 60 free on the right, equal to
    // the bullet's distance from the left edge.
    const double textWidth = width - 160;
    g.Bold = false;
    g.Underline = false;
    for (const QString& instruction : instructionLines) {
        g.TextSize = 16;
        g.DrawText(QStringLiteral("•"), 60, y + 2);
        // The size must be back at 12 before measuring, or the height would be worked out for the
        // larger bullet size and the spacing would not match the text drawn.
        g.TextSize = 12;
        const double height = g.WrappedHeight(instruction, textWidth);
        g.DrawWrappedText(instruction, 100, y, textWidth);
        y += height + 6;
    }
}

// Each entry takes one row, with no wrapping and no page turn, so the lines must fit the width and
// a single page. A page turn here would also shift the first page number that the papers pass to
// Footers.
void SetupInfo(PDFGraphics& g, const QStringList& setupLines)
{
    const double margin = mmToPixels(25);
    SetFont(g, 10, false);
    const double lineHeight = g.TextHeight();
    double y = margin + lineHeight;
    for (const QString& line : setupLines) {
        g.DrawText(line, margin, y);
        y += lineHeight;
    }
}

// ---- MCQ paper ----

std::unique_ptr<PDFGraphics> MCQPaperDocument(const QList<QVariantMap>& questions, const QDateTime& date,
                                              const QStringList& setupLines)
{
    // All answers are read before anything is drawn, so a question without one stops the paper at
    // once. Their order is the question order, which the marking sheet relies on to match answers
    // to numbers.
    QStringList answers;
    for (const QVariantMap& question : questions)
        answers << Required(question, QStringLiteral("Answer")).toString();

    auto document = CreatePDF(QStringLiteral("Multiple Choice Questions Paper"));
    PDFGraphics& g = *document;
    // The leading pages are fixed: 1 the answer sheet, 2 blank, 3 the marking sheet with the
    // answers filled in, 4 blank, 5 the front sheet and 6 the set-up page.
    MCQMarkingSheet(g, date, std::nullopt);
    g.NextPage();
    BlankPage(g);
    g.NextPage();
    MCQMarkingSheet(g, date, answers);
    g.NextPage();
    BlankPage(g);
    g.NextPage();
    const qsizetype count = questions.size();
    // Reading time is one minute per full fifteen questions, by whole-number division: 150
    // questions give 10 minutes, 29 give "1 minute" and 14 give "0 minutes". Answering time is one
    // minute per question.
    LeadingFrontAndSetup(g, QStringLiteral("Multiple Choice Question Paper"), date,
                         {QString::number(count) + QStringLiteral(" multiple choice questions"),
                          Minutes(count / 15) + QStringLiteral(" reading time"),
                          QString::number(count) + QStringLiteral(" minutes answering time")},
                         {QStringLiteral("Please enter your candidate number on the answer sheet in column H I J"),
                          QStringLiteral("DO NOT write your name or other details on the answer sheet."),
                          QStringLiteral("Choose the ONE best answer to each question."),
                          QStringLiteral("Record your answers on the mark sheet by clearly filling in the appropriate response "
                                         "with the pencil supplied."),
                          QStringLiteral("Carefully and neatly erase any mistakes with the eraser supplied."),
                          QStringLiteral("DO NOT cross out mistakes or write on any other part of the mark sheet."),
                          QStringLiteral("Candidates wishing to make notes or perform calculations may do so on the question "
                                         "paper."),
                          QStringLiteral("The question paper and answer sheet MUST be handed in at the conclusion of the "
                                         "examination.")},
                         setupLines);

    const double margin = mmToPixels(25.4);
    const double width = g.Width();
    const double bottom = g.Height() - margin;
    const double textX = margin + 25;
    // The 25 units are the column for the question number; the wrapped text then ends exactly at
    // the right margin.
    const double wrap = width - 2 * margin - 25;
    // The font must be set before the measurements below, because the page before leaves size 10
    // after set-up lines or 14 after the blank notice. It then holds for all the questions.
    SetFont(g, 12, false);
    const double indent = g.TextWidth(QStringLiteral("A. "));
    const double top = g.TextHeight() + margin;
    static const QString letters = QStringLiteral("ABCDE");
    QuestionFlow flow{g, top, bottom};
    // A reference, not a copy: the drawing below and the page turns in Fit and Gap must move the
    // same position.
    double& y = flow.y;
    for (qsizetype index = 0; index < count; ++index) {
        const QVariantMap& question = questions.at(index);
        const QString text = Required(question, QStringLiteral("Question")).toString();
        const QStringList stems = Required(question, QStringLiteral("Stems")).toStringList();
        double pictureWidth = 0;
        const QImage picture = InlinePicture(Required(question, QStringLiteral("ImageBase64")).toString(), pictureWidth);
        // Scales the height with the width, so a picture of 800 by 600 pixels shown 400 wide is
        // 300 high.
        const double pictureHeight = picture.isNull() ? 0 : picture.height() * pictureWidth / picture.width();
        // The first option's letters stand below the picture, not on its lower edge.
        const double belowPicture = picture.isNull() ? 0 : g.TextAscent() + 4;
        // Stems past the fifth have no letter and are neither measured nor drawn; a question with
        // fewer stems just has fewer rows.
        const qsizetype options = std::min<qsizetype>(stems.size(), letters.size());

        // This sum must contain the same parts, wrapped at the same widths, as the steps of y
        // below. If one changes without the other, Fit decides on a wrong height and questions run
        // past the foot or break too early.
        double height = g.WrappedHeight(text, wrap) + pictureHeight + belowPicture;
        for (qsizetype option = 0; option < options; ++option)
            height += g.WrappedHeight(stems.at(option), wrap - indent);
        // The one place where a question may move to a new page, so its number, text, picture and
        // options stay together.
        flow.Fit(height);
        g.DrawText(QString::number(index + 1) + QLatin1Char('.'), margin, y);
        g.DrawWrappedText(text, textX, y, wrap);
        y += g.WrappedHeight(text, wrap);
        if (!picture.isNull()) {
            g.DrawPicture(picture, textX, y, pictureWidth, pictureHeight);
            y += pictureHeight + belowPicture;
        }
        for (qsizetype option = 0; option < options; ++option) {
            g.DrawText(letters.at(option) + QLatin1Char('.'), textX, y);
            g.DrawWrappedText(stems.at(option), textX + indent, y, wrap - indent);
            y += g.WrappedHeight(stems.at(option), wrap - indent);
        }
        // No gap follows the last question, because a gap that passes the foot would add an empty
        // page, which Footers would then number and count.
        if (index + 1 < count)
            flow.Gap(20);
    }
    // Six pages come before the first question, so numbering starts on the seventh. Adding or
    // removing a leading page means changing this number.
    Footers(g, 7, margin);
    return document;
}

QString CreateMCQPaper(const QList<QVariantMap>& questions, const QDateTime& date, const QStringList& setupLines)
{
    // The paper is drawn in full before a folder is looked for, so a question with a missing field
    // throws before anything is written.
    return SavePaper(*MCQPaperDocument(questions, date, setupLines), QStringLiteral("MCQ Papers"), QStringLiteral("MCQ Paper "), date);
}

// ---- SAQ paper ----

std::unique_ptr<PDFGraphics> SAQPaperDocument(const QList<QVariantMap>& questions, const QDateTime& date,
                                              const QStringList& setupLines)
{
    auto document = CreatePDF(QStringLiteral("Short Answer Questions Paper"));
    PDFGraphics& g = *document;
    const qsizetype count = questions.size();
    // One minute of reading and ten of answering per question: 15 questions give 15 and 150
    // minutes.
    LeadingFrontAndSetup(g, QStringLiteral("Short Answer Question Paper"), date,
                         {QString::number(count) + QStringLiteral(" short answer questions"),
                          Minutes(count) + QStringLiteral(" reading time"),
                          QString::number(10 * count) + QStringLiteral(" minutes answering time")},
                         {QStringLiteral("Candidates may write on the question sheet during reading time"),
                          QStringLiteral("Do not write in the margins of the answer booklets"),
                          QStringLiteral("Annotate your diagrams and graphs"), QStringLiteral("Indicate the direction of any changes"),
                          QStringLiteral("Common abbreviations, such as FRC, BP, etc do not need to be defined"),
                          QStringLiteral("Answer all questions")},
                         setupLines);

    const double margin = mmToPixels(25.4);
    const double wrap = g.Width() - 2 * margin - 25;
    const double bottom = g.Height() - margin;
    SetFont(g, 12, false);
    const double top = margin + g.TextHeight();
    QuestionFlow flow{g, top, bottom};
    for (qsizetype index = 0; index < count; ++index) {
        const QString text = Required(questions.at(index), QStringLiteral("Question")).toString();
        const double height = g.WrappedHeight(text, wrap);
        // The height is measured once and used both for the fit and for the step down, so the two
        // cannot disagree.
        flow.Fit(height);
        g.DrawText(QString::number(index + 1) + QLatin1Char('.'), margin, flow.y);
        g.DrawWrappedText(text, margin + 25, flow.y, wrap);
        flow.y += height;
        if (index + 1 < count)
            flow.Gap(55);
    }
    // Only the front sheet and the set-up page come first here, so the questions start on page 3.
    Footers(g, 3, margin);
    return document;
}

QString CreateSAQPaper(const QList<QVariantMap>& questions, const QDateTime& date, const QStringList& setupLines)
{
    return SavePaper(*SAQPaperDocument(questions, date, setupLines), QStringLiteral("SAQ Papers"), QStringLiteral("SAQ Paper "), date);
}

// ---- Answer booklet ----

namespace {
const QColor BookletBlue(0x5C, 0x67, 0xA1);
const QColor RuleBlue(0x7F, 0x8F, 0xE3);
const QColor White(0xFF, 0xFF, 0xFF);
} // namespace

void SAQBookletFrontPage(PDFGraphics& g, int question)
{
    const double width = g.Width();
    const double boxLeft = width - 40 - 100;
    g.PenSize = 1;
    SetFont(g, 12, true, BookletBlue);
    g.FillRect(0, 0, width, 35);
    g.DrawingColor = White;
    g.FillOval(mmToPixels(4), mmToPixels(4), mmToPixels(5), mmToPixels(5));
    // Text, outlines and fills share one drawing colour, so blue has to be restored after the
    // white dot or the boxes and labels would be drawn in white.
    g.DrawingColor = BookletBlue;
    const double lineHeight = g.TextHeight();
    const double ascent = g.TextAscent();
    const QString candidate = QStringLiteral("CANDIDATE NUMBER:");
    // Measured from the candidate label but used for both labels, so they start at the same x.
    const double labelX = boxLeft - g.TextWidth(candidate) - 10;
    g.DrawRect(boxLeft, 50, 100, 20);
    g.DrawText(candidate, labelX, 50 + (lineHeight + 20) / 2);
    g.DrawRect(boxLeft, 80, 100, 20);
    const QString number = QString::number(question);
    // Centres the number in the lower box, which runs from 80 to 100 and so has its middle at 90.
    g.DrawText(number, boxLeft + 50 - g.TextWidth(number) / 2, 90 - (lineHeight / 2 - ascent));
    g.DrawText(QStringLiteral("QUESTION NUMBER:"), labelX, 80 + (lineHeight + 20) / 2);

    const QImage& crest = Crest();
    // Keeps the crest's proportions at a width of 100: 700 by 840 pixels gives a height of 120.
    // The test avoids dividing by zero for a null crest, and the lines below then move up.
    const double crestHeight = crest.width() > 0 ? 100.0 * crest.height() / crest.width() : 0;
    g.DrawPicture(crest, (width - 100) / 2, 230, 100, crestHeight);
    g.TextSize = 14;
    double y = 230 + crestHeight + 20;
    for (const QString& line : {QStringLiteral("DODERUVIVE ZAR IZU ZODEVED"), QStringLiteral("RORAVOV UV IVURIVODOZA")}) {
        g.DrawText(line, width / 2 - g.TextWidth(line) / 2, y);
        y += g.TextHeight();
    }
    g.TextSize = 16;
    const double titleBaseline = y + 40;
    const QString title = QStringLiteral("SHORT ANSWER QUESTION BOOKLET");
    g.DrawText(title, width / 2 - g.TextWidth(title) / 2, titleBaseline);
    // The filled box is 50 high and starts 40 below the title's baseline, so its middle is at 65,
    // where the white text is centred.
    g.FillRect(width / 2 - 150, titleBaseline + 40, 300, 50);
    g.DrawingColor = White;
    const QString boxText = QStringLiteral("Question ") + number;
    g.DrawText(boxText, width / 2 - g.TextWidth(boxText) / 2, titleBaseline + 65 - (g.TextHeight() / 2 - g.TextAscent()));
    SetFont(g, 12, false, BookletBlue);
    double line = titleBaseline + 130;
    for (const QString& text : {QStringLiteral("Write legibly in ink on the lines"), QStringLiteral("Use both sides of the paper")}) {
        g.DrawText(text, width / 2 - g.TextWidth(text) / 2, line);
        line += g.TextHeight();
    }
}

// Draws a front and a back and turns the page between them itself. It starts on the current page
// and ends on the back, so the caller must turn the page before each sheet but not within one.
void SAQAnswerPaper(PDFGraphics& g)
{
    const double width = g.Width();
    const double height = g.Height();
    // Positions are counted in 297ths of the page height, so the layout scales with the page.
    const double k = height / 297.0;
    g.PenSize = 1;
    for (int side = 0; side < 2; ++side) {
        if (side == 1)
            g.NextPage();
        g.DrawingColor = RuleBlue;
        // Nineteen rules, the first at 40 k and the last at 40 + 13.3 × 18 = 279.4 k. They start
        // at the left edge, so the band must be filled after them to cover their ends.
        for (int line = 0; line <= 18; ++line) {
            const double y = 40 * k + 13.3 * k * line;
            g.DrawLine(0, y, width, y);
        }
        // The binding band and its dot sit at the left on the front, at the right on the back.
        const double bandLeft = side == 0 ? 0 : width - 10 * k;
        g.DrawingColor = BookletBlue;
        g.FillRect(bandLeft, 0, 10 * k, height);
        g.DrawingColor = White;
        // The dot is 5 k wide, so starting 9 k from the right edge on the back leaves the same 4 k
        // outside it as on the front.
        g.FillOval(side == 0 ? 4 * k : width - 9 * k, 4 * k, 5 * k, 5 * k);
        g.DrawingColor = BookletBlue;
        g.DrawLine(26 * k, 0, 26 * k, height);
    }
}

std::unique_ptr<PDFGraphics> AnswerBookletDocument()
{
    auto document = CreatePDF(QStringLiteral("Short Answer Questions Booklet"));
    PDFGraphics& g = *document;
    // Each question takes ten pages: its front page, a blank page and four sheets of two sides, or
    // 150 pages for all fifteen.
    for (int question = 1; question <= 15; ++question) {
        SAQBookletFrontPage(g, question);
        g.NextPage();
        BlankPage(g);
        for (int sheet = 0; sheet < 4; ++sheet) {
            g.NextPage();
            SAQAnswerPaper(g);
        }
        // Skipped after the last question, so the booklet does not end on an empty page.
        if (question < 15)
            g.NextPage();
    }
    return document;
}

void GenerateAnswerBooklet()
{
    auto document = AnswerBookletDocument();
    const QString location =
        Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Mock Papers"), QStringLiteral("SAQ Papers")});
    if (location.isEmpty())
        return;
    // The name carries no time, so each run writes to the same path.
    const QString file = QDir(location).filePath(QStringLiteral("Answer Booklet.pdf"));
    SaveTold(*document, file);
    // The file's presence decides whether it is opened, not the result of the save, so after a
    // failed save a booklet left by an earlier run can still open.
    if (QFileInfo(file).isFile())
        Module_FileManagement::OpenSavedFile(file);
}

// ---- MCQ answer and marking sheet ----

void MCQMarkingSheet(PDFGraphics& g, const QDateTime& date, const std::optional<QStringList>& answers)
{
    const QColor gridRed(0xDE, 0x57, 0x6D);
    const QColor shade(0xFC, 0xE9, 0xE9);
    const QColor boxRed(0xF2, 0x18, 0x18);
    const QColor pointerGrey(0xAA, 0xAA, 0xAA);
    const QColor labelBlack(0x11, 0x11, 0x11);
    const double width = g.Width();
    const double height = g.Height();
    // Most sizes on the sheet are multiples of this 297th of the page height; the few plain
    // numbers, such as the 20 wide number strips, do not scale with it.
    const double u = height / 297.0;
    // Cleared here because SetFont does not touch either of them, and the caller may have left
    // them on.
    g.Italic = false;
    g.Underline = false;
    g.PenSize = 0.5;
    g.LineCap = Qt::FlatCap;

    // Takes the top left corner. A null fill draws the outline only and lets the background show
    // through. The colour is grid red afterwards, so text drawn next must choose its own.
    const auto bubble = [&](double x, double y, const QColor* fill) {
        if (fill) {
            g.DrawingColor = *fill;
            g.FillRoundRect(x, y, 4 * u, 3 * u, 8, 8);
        }
        g.DrawingColor = gridRed;
        g.DrawRoundRect(x, y, 4 * u, 3 * u, 8, 8);
    };
    // The bar ends 3 units left of the grids, which start at 18 u. Given a bubble's top, it lines
    // up with that row of bubbles.
    const auto timingMark = [&](double y) {
        g.DrawingColor = TextColour;
        g.FillRect(12 * u - 3, y, 6 * u, 3 * u);
    };

    // Header. The logo is white: it sits on a dark tile so that it shows on paper.
    g.DrawingColor = TextColour;
    g.FillRect(18 * u, 20 * u, 10 * u, 10 * u);
    if (const QImage* logo = TarnwickLogoWhite())
        g.DrawPicture(*logo, 18 * u, 20 * u, 10 * u, 10 * u);
    SetFont(g, 16, true);
    // Puts the top of the heading's box level with the top of the logo tile.
    const double headingBaseline = 20 * u + g.TextAscent();
    g.DrawText(QStringLiteral("Practice MCQ Paper"), 28 * u + 10, headingBaseline);
    SetFont(g, 12, false);
    g.DrawText(DateText(date) + QLatin1Char(' ') + QLocale().toString(date.time(), QLocale::ShortFormat), 28 * u + 10,
               headingBaseline + g.TextHeight());
    g.DrawText(answers ? QStringLiteral("MULTIPLE CHOICE TEST MARKING SHEET") : QStringLiteral("MULTIPLE CHOICE TEST ANSWER SHEET"),
               18 * u, 40 * u);
    g.TextSize = 10;
    g.DrawText(QStringLiteral("CANDIDATE NUMBER"), 18 * u, 50 * u);

    // Candidate-number grid: six columns, a band at the top, then the digits 0 to 9.
    const double gridTop = 50 * u + 10;
    const double gridLeft = 18 * u;
    // Columns count from 0, so the second, fourth and sixth are shaded. The fill comes before the
    // grid lines and bubbles, which would otherwise be covered.
    for (int column : {1, 3, 5}) {
        g.DrawingColor = shade;
        g.FillRect(gridLeft + 6 * u * column, gridTop, 6 * u, 60 * u);
        g.DrawingColor = gridRed;
        g.DrawRect(gridLeft + 6 * u * column, gridTop, 6 * u, 60 * u);
    }
    g.DrawingColor = gridRed;
    for (int row = 2; row <= 11; ++row)
        g.DrawLine(gridLeft, gridTop + 5 * u * row, gridLeft + 36 * u, gridTop + 5 * u * row);
    g.DrawRect(gridLeft, gridTop, 36 * u, 60 * u);
    g.TextSize = 8;
    const QColor white(0xFF, 0xFF, 0xFF);
    for (int digit = 0; digit <= 9; ++digit) {
        // The band takes the first two of twelve rows of 5 u, so digit d sits in row d + 2. Digit
        // 0 fills 10 u to 15 u; its bubble of 3 u starts at 11 u and shares the digit's centre at
        // 12.5 u.
        const double bubbleTop = gridTop + 5 * u * (digit + 2) + 1 * u;
        for (int column = 0; column < 6; ++column) {
            bubble(gridLeft + 6 * u * column + 1 * u, bubbleTop, &white);
            g.DrawingColor = gridRed;
            CentredOn(g, QString::number(digit), gridLeft + 6 * u * column + 3 * u, gridTop + 5 * u * (digit + 2.5));
        }
        timingMark(bubbleTop);
    }

    // Instruction box with its samples of good and bad marks.
    const double boxLeft = 59 * u;
    const double boxWidth = width - 18 * u - 59 * u;
    g.DrawingColor = boxRed;
    g.DrawRect(boxLeft, gridTop, boxWidth, 60 * u);
    g.FillRect(boxLeft, gridTop, boxWidth, 10 * u);
    SetFont(g, 14, false, white);
    CentredOn(g, QStringLiteral("MARKING INSTRUCTIONS"), boxLeft + boxWidth / 2, gridTop + 5 * u);
    SetFont(g, 10, false);
    const double lineHeight = g.TextHeight();
    const QString instructions[] = {QStringLiteral("Use a 2B or HB pencil to DARKLY FILL the appropriate boxes."),
                                    QStringLiteral("Do not use a blue, black, red or felt tipped pen."),
                                    QStringLiteral("If you want to change an answer, erase the original and then mark the new box."),
                                    QStringLiteral("DO NOT USE TICKS, CROSSES OR LINES.")};
    double lastBaseline = 0;
    for (int line = 0; line < 4; ++line) {
        lastBaseline = gridTop + 10 * u + 1.5 * lineHeight * (line + 1);
        g.DrawText(instructions[line], boxLeft + 10, lastBaseline);
    }
    // Placed from the last instruction's baseline, so a change of font size or line count moves
    // the pointer and the samples with it.
    const double pointerY = lastBaseline + 20;
    const double pointerX = boxLeft + (boxWidth - 200) / 2;
    g.DrawingColor = pointerGrey;
    g.FillPolygon(QPolygonF({QPointF(pointerX, pointerY), QPointF(pointerX + 180, pointerY), QPointF(pointerX + 200, pointerY + 5),
                             QPointF(pointerX + 180, pointerY + 10), QPointF(pointerX, pointerY + 10)}));
    SetFont(g, 10, true, labelBlack);
    CentredOn(g, QStringLiteral("USE PENCIL ONLY"), boxLeft + boxWidth / 2, pointerY + 5);
    g.Italic = true;
    const double goodX = boxLeft + boxWidth / 4;
    const double badX = boxLeft + 3 * boxWidth / 4;
    CentredOn(g, QStringLiteral("MARK LIKE THIS:"), goodX, pointerY + 25);
    CentredOn(g, QStringLiteral("NOT LIKE THIS:"), badX, pointerY + 25);
    const QString wrongMarks[] = {QStringLiteral("/"), QStringLiteral("X"), QStringLiteral("–"), QStringLiteral("0")};
    for (int mark = 0; mark < 4; ++mark) {
        // Four cells of 6 u make 24 u, so starting 12 u left of the centre balances the row. Only
        // the third good sample is filled; the bad samples get their wrong mark drawn over a white
        // bubble.
        const double goodLeft = goodX - 12 * u + 6 * u * mark + 1 * u;
        bubble(goodLeft, pointerY + 35, mark == 2 ? &TextColour : &white);
        const double badLeft = badX - 12 * u + 6 * u * mark;
        bubble(badLeft + 1 * u, pointerY + 35, &white);
        g.DrawingColor = TextColour;
        CentredOn(g, wrongMarks[mark], badLeft + 3 * u, pointerY + 35 + 1.5 * u);
    }
    g.Bold = false;
    // Italic has to be cleared by hand, or the whole answer grid would be set in italics.
    g.Italic = false;

    // Answer grid: five blocks of thirty rows, questions 1 to 150 down each block in turn.
    SetFont(g, 10, false);
    g.DrawText(QStringLiteral("ANSWERS"), 18 * u, gridTop + 60 * u + 20);
    const double answersTop = gridTop + 60 * u + 30;
    const double answersWidth = width - 36 * u;
    const double answersHeight = height - answersTop - 18 * u;
    const double rowHeight = answersHeight / 30;
    g.DrawingColor = gridRed;
    g.DrawRect(18 * u, answersTop, answersWidth, answersHeight);
    for (int block = 0; block < 5; ++block) {
        const double blockLeft = 18 * u + block * answersWidth / 5;
        g.DrawingColor = shade;
        g.FillRect(blockLeft, answersTop, 20, answersHeight);
        g.DrawingColor = gridRed;
        g.DrawRect(blockLeft, answersTop, 20, answersHeight);
    }
    g.DrawingColor = gridRed;
    // Lines fall after every fifth row; rows 0 and 30 are left out because the outer rectangle
    // already draws those edges.
    for (int row = 5; row <= 25; row += 5)
        g.DrawLine(18 * u, answersTop + row * rowHeight, width - 18 * u, answersTop + row * rowHeight);
    g.TextSize = 8;
    static const QString letters = QStringLiteral("ABCD");
    for (int block = 0; block < 5; ++block) {
        const double blockLeft = 18 * u + block * answersWidth / 5;
        for (int row = 0; row < 30; ++row) {
            // Numbers run down a block before moving to the next: block 2, row 4 is question 30 ×
            // 2 + 4 + 1 = 65.
            const int question = 30 * block + row + 1;
            const double bubbleTop = answersTop + row * rowHeight + (rowHeight - 3 * u) / 2;
            // The trailing space is part of the measured width, so it keeps the right-aligned
            // number off the edge of its strip.
            const QString number = QString::number(question) + QLatin1Char(' ');
            g.DrawingColor = TextColour;
            g.DrawText(number, blockLeft + 20 - g.TextWidth(number),
                       answersTop + (row + 0.5) * rowHeight - (g.TextHeight() / 2 - g.TextAscent()));
            // Empty on a candidate's sheet and for numbers past the end of the list, which leaves
            // those rows unmarked. All 150 rows are printed however short the paper is.
            const QString answer = answers && question - 1 < answers->size() ? answers->at(question - 1) : QString();
            for (int option = 0; option < 4; ++option) {
                const double left = blockLeft + 20 + 5 * u * option + 0.5 * u;
                bubble(left, bubbleTop, nullptr);
                g.DrawingColor = gridRed;
                CentredOn(g, letters.at(option), left + 2 * u, bubbleTop + 1.5 * u);
                // The whole answer must equal the letter in either case, so "b" marks B, while an
                // empty or longer text marks nothing. The fill is drawn last and covers the
                // printed letter.
                if (answer.compare(letters.at(option), Qt::CaseInsensitive) == 0) {
                    g.DrawingColor = TextColour;
                    g.FillRoundRect(left, bubbleTop, 4 * u, 3 * u, 8, 8);
                }
            }
            timingMark(bubbleTop);
        }
    }
}

} // namespace Module_PDFCreation
