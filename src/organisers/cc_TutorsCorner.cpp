#include "organisers/cc_TutorsCorner.h"

#include "mainwindow/PagePlaceholder.h"

cc_TutorsCorner::cc_TutorsCorner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_TutorsCorner"));
    AddPlaceholderTitle(*this, QStringLiteral("Tutor's Corner"));
}

void cc_TutorsCorner::PopulateTutorsCorner() {}
