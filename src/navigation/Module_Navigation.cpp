/*
 * Keeps the program's place: the page shown, the pages before it, and the chosen category and
 * topics, all held as shared variables of the namespace. Going back from an auxiliary or tertiary
 * layout closes it and moves the page history along, while RestoreSelections and StoreSelections
 * carry the choices over between runs through the preferences. A second group reads category and
 * topic columns from the main database into parallel text lists. The last group wraps, measures
 * and paints centred captions and draws polylines, with measuring and painting sharing the same
 * line breaking.
 */
#include "navigation/Module_Navigation.h"

#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "navigation/PageNavigation.h"
#include "navigation/Module_TutorsCorner.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QPainter>
#include <QStackedWidget>

namespace Module_Navigation {

PageEnum SelectedPage = PageEnum::Dashboard;
PageEnum PreviousPage = PageEnum::Dashboard;
PageEnum SecondPreviousPage = PageEnum::Dashboard;
QPointer<QWidget> mSelectedPrimaryLayout;
QPointer<QWidget> mSelectedAuxiliaryLayout;
QPointer<QWidget> mSelectedTertiaryLayout;
bool mNavigatingToNewTopic = false;
CatEnum SelectedCategory = CatEnum::NoCategory;
// Each category remembers its own topic, so switching categories does not lose the choice made in
// another.
QString SelectedTopicCat1, SelectedTopicCat2, SelectedTopicCat3, SelectedTopicCat4;

// With Cat2 selected this is SelectedTopicCat2, whatever the other three hold; without a category
// it is empty.
QString CurrentSelectedTopicId()
{
    switch (SelectedCategory) {
    case CatEnum::Cat1: return SelectedTopicCat1;
    case CatEnum::Cat2: return SelectedTopicCat2;
    case CatEnum::Cat3: return SelectedTopicCat3;
    case CatEnum::Cat4: return SelectedTopicCat4;
    default: return {};
    }
}

// Sorts pages by the numeric values of PageEnum, so renumbering the enum changes the result
// silently. A page whose number is not listed counts as having no layout, and SafeReturnPage then
// replaces it with the dashboard.
CCLayouts TypeOfLayout(PageEnum page)
{
    switch (static_cast<int>(page)) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 12: case 14:
    case 15: case 16: case 18: case 19:
        return CCLayouts::Primary;
    case 9: case 17:
        return CCLayouts::Auxiliary;
    case 13:
        return CCLayouts::Tertiary;
    default:
        return CCLayouts::NoLayout;
    }
}

bool IsAListLayout(PageEnum page)
{
    return page == PageEnum::LearningObjectives || page == PageEnum::SAQs || page == PageEnum::MCQs
        || page == PageEnum::Vivas;
}

bool IsAnAncillaryPage(PageEnum page) { return page == PageEnum::TestStatistics || page == PageEnum::GlobalSearch; }

// The range is tested on the full 64-bit number before the cast, so 0, 5 or a huge value all
// become NoCategory.
CatEnum IntegerToCatEnum(qint64 n) { return n >= 1 && n <= 4 ? static_cast<CatEnum>(n) : CatEnum::NoCategory; }

// Names the page to go back to. Pages that cannot be filled without something from their opener
// give way to the dashboard, as do pages without a layout; others are returned unchanged.
PageEnum SafeReturnPage(PageEnum page)
{
    switch (page) {
    case PageEnum::Test:             // filled only by a test start
    case PageEnum::TestStatistics:   // filled by OpenTestStatistics
    case PageEnum::MCQsByPaper:
    case PageEnum::GlobalSearch:     // needs its search term
    case PageEnum::AuxiliaryOnly:
    case PageEnum::ExamPaper:        // needs its section
    case PageEnum::Animation:        // the closing animation
        return PageEnum::Dashboard;
    default:
        return TypeOfLayout(page) == CCLayouts::NoLayout ? PageEnum::Dashboard : page;
    }
}

namespace {

PageNavigation::Window& MainWindow() { return *RequireObject(PageNavigation::MainWindow(), "App.MainWindow"); }

} // namespace

// Checks the window and the layout before changing anything. The panel is switched only when the
// previous page is a primary one. PreviousPage keeps its value, so afterwards it equals
// SelectedPage.
void NavigateAuxiliaryToPreviousLayout()
{
    PageNavigation::Window& window = MainWindow();
    RequireObject(mSelectedAuxiliaryLayout.data(), "Module_Navigation.mSelectedAuxiliaryLayout");
    window.CloseLayout(mSelectedAuxiliaryLayout);
    if (TypeOfLayout(PreviousPage) == CCLayouts::Primary)
        window.LayoutPanel()->setCurrentIndex(ccPrimaryLayoutIndex);
    SelectedPage = PreviousPage;
}

void NavigateTertiaryToPreviousLayout()
{
    PageNavigation::Window& window = MainWindow();
    RequireObject(mSelectedTertiaryLayout.data(), "Module_Navigation.mSelectedTertiaryLayout");
    window.CloseLayout(mSelectedTertiaryLayout);
    switch (TypeOfLayout(PreviousPage)) {
    case CCLayouts::Primary: window.LayoutPanel()->setCurrentIndex(ccPrimaryLayoutIndex); break;
    case CCLayouts::Auxiliary: window.LayoutPanel()->setCurrentIndex(ccAuxiliaryLayoutIndex); break;
    default: break;
    }
    // Order matters: PreviousPage is read before it is overwritten. With pages 13, 9 and 3 as
    // selected, previous and second previous, the result is 9, 3 and 3, so closing auxiliary page
    // 9 next leads on to page 3.
    SelectedPage = PreviousPage;
    PreviousPage = SecondPreviousPage;
}

// Replaces the current choices with the stored ones. Unlike the category, the four topics are
// taken as read, even when empty.
void RestoreSelections()
{
    auto& prefs = Module_Preferences::Store();
    // Only "1" to "4" select a category; anything else keeps the one there is.
    const QString category = prefs.Text(QStringLiteral("selectedCategory"));
    // Compares the text exactly, so "02" or "2 " selects nothing.
    for (int value = 1; value <= 4; ++value)
        if (category == QString::number(value)) {
            SelectedCategory = static_cast<CatEnum>(value);
            break;
        }
    SelectedTopicCat1 = prefs.Text(QStringLiteral("selectedTopicCat1"));
    SelectedTopicCat2 = prefs.Text(QStringLiteral("selectedTopicCat2"));
    SelectedTopicCat3 = prefs.Text(QStringLiteral("selectedTopicCat3"));
    SelectedTopicCat4 = prefs.Text(QStringLiteral("selectedTopicCat4"));
    Module_TutorsCorner::SelectedTutorsCornerTopic =
        Module_TutorsCorner::SelectionFromText(prefs.Text(QStringLiteral("selectedTutorsCornerTopic")), 0);
    Module_TutorsCorner::SelectedTutorsCornerRecordType =
        Module_TutorsCorner::SelectionFromText(prefs.Text(QStringLiteral("selectedTutorsCornerRecordType")), 1);
}

// Writes only what has been chosen. An empty topic or a missing category leaves the value stored
// earlier in place.
void StoreSelections()
{
    auto& prefs = Module_Preferences::Store();
    if (SelectedCategory != CatEnum::NoCategory)
        prefs.Set(QStringLiteral("selectedCategory"), static_cast<int>(SelectedCategory));
    // Holds pointers to the shared variables, so each key is paired with the topic's current text
    // without copying it.
    const std::pair<const char*, const QString*> topics[] = {
        {"selectedTopicCat1", &SelectedTopicCat1}, {"selectedTopicCat2", &SelectedTopicCat2},
        {"selectedTopicCat3", &SelectedTopicCat3}, {"selectedTopicCat4", &SelectedTopicCat4}};
    for (const auto& [key, topic] : topics)
        if (!topic->isEmpty())
            prefs.Set(QString::fromLatin1(key), *topic);
    // The record type goes with the topic: without a topic chosen neither is stored.
    if (Module_TutorsCorner::SelectedTutorsCornerTopic > 0) {
        prefs.Set(QStringLiteral("selectedTutorsCornerTopic"), QString::number(Module_TutorsCorner::SelectedTutorsCornerTopic));
        prefs.Set(QStringLiteral("selectedTutorsCornerRecordType"),
                  QString::number(Module_TutorsCorner::SelectedTutorsCornerRecordType));
    }
}

namespace {

// Turns rows into columns: the rows (1, A) and (2, B) become the lists "1", "2" and "A", "B".
// Every row adds one text to each list, so equal positions belong to the same record. The result
// has one list per column even without a database or recordset, which ColumnTexts needs when it
// takes the first.
std::vector<QStringList> ColumnsTexts(const QString& sql, const QVariantList& values, qsizetype columns)
{
    std::vector<QStringList> texts(columns);
    if (!Module_Database::MainDatabase)
        return texts;
    if (auto records = Module_Database::SelectRecordset(sql, values))
        for (const auto& row : records->Rows())
            for (qsizetype column = 0; column < columns; ++column)
                texts[column].append(row.value(column).toString());
    return texts;
}

QStringList ColumnTexts(const QString& sql, const QVariantList& values) { return ColumnsTexts(sql, values, 1).front(); }

const QStringList& CategoryColumns()
{
    static const QStringList columns{QStringLiteral("Category_ID"), QStringLiteral("CategoryName"), QStringLiteral("CategoryShortName")};
    return columns;
}

const QStringList& TopicColumns()
{
    static const QStringList columns{QStringLiteral("Topic_ID"), QStringLiteral("TopicName"), QStringLiteral("TopicShortName")};
    return columns;
}

// The asked columns of a query whose `select` names them at %1, one list each; all empty where
// one is not among `allowed`, so that no other text reaches the statement.
std::vector<QStringList> AllowedColumnsTexts(const QStringList& columns, const QStringList& allowed, const QString& select,
                                             const QVariantList& values)
{
    // Column names cannot be bound as values the way the category is, so they go into the
    // statement as text and must match the permitted list exactly, including case. One unknown
    // name refuses the whole request.
    const bool known = !columns.isEmpty() &&
                       std::all_of(columns.begin(), columns.end(), [&](const QString& column) { return allowed.contains(column); });
    // Still one empty list per requested column, so the single-column functions can call front().
    if (!known)
        return std::vector<QStringList>(columns.size());
    return ColumnsTexts(select.arg(columns.join(QStringLiteral(", "))), values, columns.size());
}

std::vector<QStringList> TopicsTexts(const QStringList& columns, int category)
{
    return AllowedColumnsTexts(columns, TopicColumns(),
                               QStringLiteral("SELECT %1 FROM Topics WHERE Category_fID = ? ORDER BY TopicOrder"), {category});
}

} // namespace

std::vector<QStringList> CategoryArrays(const QStringList& columns)
{
    return AllowedColumnsTexts(columns, CategoryColumns(),
                               QStringLiteral("SELECT %1 FROM Categories WHERE TRUE ORDER BY CategoryOrder"), {});
}

std::vector<QStringList> TopicArrays(const QStringList& columns, CatEnum category)
{
    return TopicsTexts(columns, static_cast<int>(category));
}

QStringList CategoryArray(const QString& column) { return CategoryArrays({column}).front(); }

QStringList TopicArray(const QString& column, CatEnum category) { return TopicArray(column, static_cast<int>(category)); }

QStringList TopicArray(const QString& column, int category) { return TopicsTexts({column}, category).front(); }

// Runs one topic query per category and joins the results, so topics come out by category order
// first and by topic order within it.
QStringList AllTopicArray(const QString& column)
{
    QStringList all;
    for (const QString& category : CategoryArray(QStringLiteral("Category_ID")))
        Module_Global::AppendArray(all, TopicArray(column, category.toInt()));
    return all;
}

// Only "short", in any case, selects the short name; any other kind gives the full one. The column
// is one of two fixed texts and the id is bound. Without a matching topic the result is empty.
QString CurrentSelectedTopicName(const QString& kind)
{
    const QString column = kind.compare(QLatin1String("short"), Qt::CaseInsensitive) == 0 ? QStringLiteral("TopicShortName")
                                                                                         : QStringLiteral("TopicName");
    const QStringList names = ColumnTexts(QStringLiteral("SELECT %1 FROM Topics WHERE Topic_ID = ?").arg(column),
                                          {CurrentSelectedTopicId()});
    return names.value(0);
}

QFont CaptionFont(int fontSize, bool bold)
{
    QFont font(QStringLiteral("Helvetica"));
    // Qt accepts only point sizes above zero, so smaller values are raised to 1.
    font.setPointSize(std::max(1, fontSize));
    font.setBold(bold);
    return font;
}

// Breaks the text into at most two lines by trying the longest run of leading words first. If
// "Acute kidney injury" is too wide but "Acute kidney" fits, the lines are "Acute kidney" and
// "injury". The second line is not broken again.
QStringList CentreWrapLines(const QString& text, int width, int fontSize, bool bold, int margin)
{
    // Measured in the font the lines are drawn in: a narrower measuring font lets lines run
    // past the edges of a narrow button.
    const QFontMetricsF drawn(CaptionFont(fontSize, bold));
    const double available = width - 2.0 * margin;
    const QStringList words = text.split(QLatin1Char(' '));
    // When not even the first word fits, the rest still gets the second line.
    QString first = words.value(0), second = words.mid(1).join(QLatin1Char(' ')).trimmed();
    for (qsizetype last = words.size() - 1; last >= 0; --last) {
        const QString candidate = words.mid(0, last + 1).join(QLatin1Char(' ')).trimmed();
        if (drawn.horizontalAdvance(candidate) <= available) {
            first = candidate;
            second = words.mid(last + 1).join(QLatin1Char(' ')).trimmed();
            break;
        }
    }
    // Each line is shortened with an ellipsis if it is still too wide, which covers a long first
    // word as well as a long remainder. Empty lines are dropped, so empty text gives an empty
    // list.
    QStringList lines;
    for (const QString& line : {first, second})
        if (!line.isEmpty())
            lines << drawn.elidedText(line, Qt::ElideRight, std::max(0.0, available));
    return lines;
}

QStringList CentreWrapShownLines(const QString& text, int width, int height, int fontSize, bool bold, int margin)
{
    QStringList lines = CentreWrapLines(text, width, fontSize, bold, margin);
    const QFontMetricsF drawn(CaptionFont(fontSize, bold));
    // Two lines stay only if both fit the height: at a font height of 16, a height of 30 is less
    // than the 32 needed, so the full text goes back onto one line and is shortened there.
    if (lines.size() == 2 && 2 * drawn.height() > height)
        lines = QStringList{drawn.elidedText(text.simplified(), Qt::ElideRight, std::max(0.0, width - 2.0 * margin))};
    return lines;
}

// Uses the very lines that CentreWrapText paints, so the answer agrees with what is drawn. A cut
// is recognised by a closing ellipsis, which means text that itself ends in one also counts as
// cut.
bool CentreWrapFits(const QString& text, int width, int height, int fontSize, bool bold, int margin)
{
    const QStringList lines = CentreWrapShownLines(text, width, height, fontSize, bold, margin);
    if (lines.isEmpty())
        return text.trimmed().isEmpty();
    const QChar ellipsis(0x2026);
    return std::none_of(lines.begin(), lines.end(), [&](const QString& line) { return line.endsWith(ellipsis); });
}

// Paints the caption centred and returns true when no line had to be shortened.
bool CentreWrapText(QPainter& g, int width, int height, const QString& text, int fontSize, const QColor& colour,
                    bool bold, int margin)
{
    const QStringList lines = CentreWrapShownLines(text, width, height, fontSize, bold, margin);
    if (lines.isEmpty())
        return text.trimmed().isEmpty();
    // The line height comes from the context's font as it is, before the caption's font is set.
    const QFontMetricsF measure(g.font());
    const double lineHeight = 1.3 * measure.boundingRect(QRectF(0, 0, 100, 1000), Qt::TextWordWrap, QStringLiteral("testy")).height();
    const QFont font = CaptionFont(fontSize, bold);
    // The caller's font and pen come back at restore; the early return above happens before
    // anything is changed.
    g.save();
    g.setFont(font);
    g.setPen(colour);
    const QFontMetricsF drawn(font);
    const QChar ellipsis(0x2026);
    const bool whole = std::none_of(lines.begin(), lines.end(), [&](const QString& line) { return line.endsWith(ellipsis); });
    auto drawLine = [&](const QString& line, double bottom) {
        g.drawText(QPointF(width / 2.0 - drawn.horizontalAdvance(line) / 2.0, bottom - drawn.descent()), line);
    };
    if (lines.size() == 1) {
        // With a height of 40 and a line height of 20 the bottom edge lies at 26.
        drawLine(lines[0], (height + lineHeight) / 2.0 - 4);
    } else {
        // The lines sit either side of the middle. At a height of 60 and a font height of 16, the
        // first ends at 28 and the second spans 30 to 46.
        drawLine(lines[0], height / 2.0 - 2);
        drawLine(lines[1], height / 2.0 + drawn.height());
    }
    g.restore();
    return whole;
}

// Coordinates start at index 1 as x, y pairs, and the element at index 0 is not used. The array 0,
// 10, 20, 30, 40 draws one line from (10, 20) to (30, 40). A single pair is drawn as a line of no
// length, and fewer values draw nothing.
void DrawPolyLine(QPainter& g, const QVector<double>& points)
{
    const qsizetype last = points.size() - 1;
    if (last < 2)
        return;
    // All points move up and left by half the pen's width: 1 for a pen 2 wide.
    const double half = g.pen().widthF() / 2.0;
    if (last == 2) {
        const QPointF dot(points[1] - half, points[2] - half);
        g.drawLine(dot, dot);
        return;
    }
    // The bound keeps i + 3 within the array, so a leftover x without its y is ignored.
    for (qsizetype i = 1; i <= last - 3; i += 2)
        g.drawLine(QPointF(points[i] - half, points[i + 1] - half), QPointF(points[i + 2] - half, points[i + 3] - half));
}

} // namespace Module_Navigation
