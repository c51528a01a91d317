#include "pages/studynotes/cc_StudyNotes.h"

#include "mainwindow/PagePlaceholder.h"

cc_StudyNotes::cc_StudyNotes(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_StudyNotes"));
    AddPlaceholderTitle(*this, QStringLiteral("Study Notes"));
}

void cc_StudyNotes::OpenStudyNote(const QString&, const QString& navigateToConcept) { NavigateToConcept = navigateToConcept; }
