#include "pages/topics/cc_LearningObjectives.h"

#include "mainwindow/PagePlaceholder.h"

cc_LearningObjectives::cc_LearningObjectives(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_LearningObjectives"));
    AddPlaceholderTitle(*this, QStringLiteral("Learning Objectives"));
}

AutoFocusHTMLViewer* cc_LearningObjectives::ListLayoutHTMLViewer() { return nullptr; }
void cc_LearningObjectives::PopulateListLayout() {}
void cc_LearningObjectives::UpdateCategoryIcons() {}
void cc_LearningObjectives::SetHTMLColor(const QString&, const QString&) {}
void cc_LearningObjectives::ChangeFontSize(const QString&) {}
