#pragma once
// Which page is shown, the back history, and the category and topic selections.

#include <QColor>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace Module_Navigation {

enum class PageEnum : int {
    Dashboard = 0, LearningObjectives = 1, SAQs = 2, MCQs = 3, Vivas = 4, MyResources = 5, StudyNotes = 6,
    StudyPlan = 7, Test = 8, TestStatistics = 9, SAQsByPassRate = 10, MCQsByPaper = 11, PaperAnalysis = 12,
    GlobalSearch = 13, TutorsCorner = 14, AccountSettings = 15, Games = 16, ExamPaper = 18, Animation = 19
};
enum class CatEnum : int { Cat1 = 1, Cat2 = 2, Cat3 = 3, Cat4 = 4 };
// State of a canvas button: normal, mouse over, pressed.
enum class ButtonStates : int { Normal = 0, MouseOver = 1, Pressed = 2 };

// Written by the main window on the event-loop thread.
extern PageEnum SelectedPage;
extern PageEnum PreviousPage;
extern PageEnum SecondPreviousPage;
extern QPointer<QWidget> mSelectedPrimaryLayout;
extern QPointer<QWidget> mSelectedAuxiliaryLayout;
extern QPointer<QWidget> mSelectedTertiaryLayout;
extern CatEnum SelectedCategory;
extern QString SelectedTopicCat1, SelectedTopicCat2, SelectedTopicCat3, SelectedTopicCat4;

// The pages shown over a list page without replacing it: test statistics and global search.
bool IsAnAncillaryPage(PageEnum page);

// Reads the selections from the preferences; stores them back at closing.
void RestoreSelections();
void StoreSelections();

// One column of the Categories table in CategoryOrder, and of the Topics of one category in
// TopicOrder, as texts; empty when the question bank is not open or the column is unknown.
QStringList CategoryArray(const QString& column);
QStringList TopicArray(const QString& column, CatEnum category);

// Draws text centred in a width by height area, on one line or broken at a space onto two;
// `margin` is kept free at each side when deciding whether a line fits.
void CentreWrapText(QPainter& g, int width, int height, const QString& text, int fontSize, const QColor& colour,
                    bool bold, int margin);

} // namespace Module_Navigation
