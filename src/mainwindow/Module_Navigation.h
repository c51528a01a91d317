#pragma once
// Which page is shown, the back history, and the category and topic selections.

#include <QPointer>
#include <QWidget>

namespace Module_Navigation {

enum class PageEnum : int {
    Dashboard = 0, LearningObjectives = 1, SAQs = 2, MCQs = 3, Vivas = 4, MyResources = 5, StudyNotes = 6,
    StudyPlan = 7, Test = 8, TestStatistics = 9, SAQsByPassRate = 10, MCQsByPaper = 11, PaperAnalysis = 12,
    GlobalSearch = 13, TutorsCorner = 14, AccountSettings = 15, Games = 16, ExamPaper = 18, Animation = 19
};
enum class CatEnum : int { Cat1 = 1, Cat2 = 2, Cat3 = 3, Cat4 = 4 };

// Written by the main window on the event-loop thread.
extern PageEnum SelectedPage;
extern PageEnum PreviousPage;
extern PageEnum SecondPreviousPage;
extern QPointer<QWidget> mSelectedPrimaryLayout;
extern CatEnum SelectedCategory;
extern QString SelectedTopicCat1, SelectedTopicCat2, SelectedTopicCat3, SelectedTopicCat4;

// Reads the selections from the preferences; stores them back at closing.
void RestoreSelections();
void StoreSelections();

} // namespace Module_Navigation
