#pragma once
// Which page is shown, the back history, the category and topic selections, the page kinds,
// the syllabus lists and two drawing helpers shared by the canvas controls.

#include <vector>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QPainter;

namespace Module_Navigation {

enum class PageEnum : int {
    Dashboard = 0, LearningObjectives = 1, SAQs = 2, MCQs = 3, Vivas = 4, MyResources = 5, StudyNotes = 6,
    StudyPlan = 7, Test = 8, TestStatistics = 9, SAQsByPassRate = 10, MCQsByPaper = 11, PaperAnalysis = 12,
    GlobalSearch = 13, TutorsCorner = 14, AccountSettings = 15, Games = 16, AuxiliaryOnly = 17, ExamPaper = 18,
    Animation = 19
};
// Category 0 stands for "none selected yet".
enum class CatEnum : int { NoCategory = 0, Cat1 = 1, Cat2 = 2, Cat3 = 3, Cat4 = 4 };
// State of a canvas button: normal, mouse over, pressed.
enum class ButtonStates : int { Normal = 0, MouseOver = 1, Pressed = 2 };
// Panel level of a page; Tertiary is 3 here while its panel index is 2.
enum class CCLayouts : int { Primary = 0, Auxiliary = 1, NoLayout = 2, Tertiary = 3 };

inline constexpr int ccPrimaryLayoutIndex = 0;
inline constexpr int ccAuxiliaryLayoutIndex = 1;
inline constexpr int ccTertiaryLayoutIndex = 2;

// Written by the main window on the event-loop thread.
extern PageEnum SelectedPage;
extern PageEnum PreviousPage;
extern PageEnum SecondPreviousPage;
extern QPointer<QWidget> mSelectedPrimaryLayout;
extern QPointer<QWidget> mSelectedAuxiliaryLayout;
extern QPointer<QWidget> mSelectedTertiaryLayout;
// True while a page is filled for a new page, category or topic rather than a filter change.
extern bool mNavigatingToNewTopic;
extern CatEnum SelectedCategory;
extern QString SelectedTopicCat1, SelectedTopicCat2, SelectedTopicCat3, SelectedTopicCat4;
// The topic selected in the selected category; empty without a category.
QString CurrentSelectedTopicId();

CCLayouts TypeOfLayout(PageEnum page);
bool IsAListLayout(PageEnum page);
bool IsAnAncillaryPage(PageEnum page);
CatEnum IntegerToCatEnum(qint64 n);
// The page a page's Exit returns to: the page given, or the dashboard when that page cannot
// be shown again without what its opener passed (a test, a search, an exam paper, ...).
PageEnum SafeReturnPage(PageEnum page);

// Close the test statistics (auxiliary) or global search (tertiary) page and return to the
// page beneath it as it was. Throw NilObjectError when that page is not open.
void NavigateAuxiliaryToPreviousLayout();
void NavigateTertiaryToPreviousLayout();

// Reads the selections (category, topics, tutor's corner) from the preferences; stores the
// ones that are set back at closing.
void RestoreSelections();
void StoreSelections();

// One column of the Categories table in CategoryOrder, and of the Topics of one category in
// TopicOrder, as texts; empty when the query fails or the column is not one of the table's.
QStringList CategoryArray(const QString& column);
QStringList TopicArray(const QString& column, CatEnum category);
QStringList TopicArray(const QString& column, int category);
// Several such columns from one query, one list each in the order asked; all empty when one
// is not the table's.
std::vector<QStringList> CategoryArrays(const QStringList& columns);
std::vector<QStringList> TopicArrays(const QStringList& columns, CatEnum category);
// All topics, category by category.
QStringList AllTopicArray(const QString& column);
// TopicShortName of the selected topic for "short" (any case), else its TopicName; empty
// when no topic matches.
QString CurrentSelectedTopicName(const QString& kind);

// Draws text centred in a width by height area, on one line or broken at a space onto two;
// `margin` is kept free at each side. Where two lines are not as tall as the area, the text
// stays on one line ending in an ellipsis. False when any of the text was left out.
bool CentreWrapText(QPainter& g, int width, int height, const QString& text, int fontSize, const QColor& colour,
                    bool bold, int margin);
// The font CentreWrapText draws in.
QFont CaptionFont(int fontSize, bool bold);
// The one or two lines CentreWrapText draws for text in that width: each fits the width less
// the margins in the font drawn, a line that cannot fit ending in an ellipsis.
QStringList CentreWrapLines(const QString& text, int width, int fontSize, bool bold, int margin);
// The lines CentreWrapText draws for text in a width by height area: CentreWrapLines, or one
// shortened line where two are taller than the area.
QStringList CentreWrapShownLines(const QString& text, int width, int height, int fontSize, bool bold, int margin);
// Whether CentreWrapText shows all of the text in the area.
bool CentreWrapFits(const QString& text, int width, int height, int fontSize, bool bold, int margin);
// A connected line through x1, y1, x2, y2, ... taken from element 1 on (element 0 is unused),
// centred on the points for the pen's width.
void DrawPolyLine(QPainter& g, const QVector<double>& points);

} // namespace Module_Navigation
