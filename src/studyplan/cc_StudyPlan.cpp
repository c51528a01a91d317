/*
 * Gives the page its object name and a placeholder title; filling it does nothing.
 */
#include "studyplan/cc_StudyPlan.h"

#include "mainwindow/PagePlaceholder.h"

cc_StudyPlan::cc_StudyPlan(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_StudyPlan"));
    AddPlaceholderTitle(*this, QStringLiteral("Study Plan"));
}

void cc_StudyPlan::PopulateStudyPlan() {}
