#include "pages/topics/cc_MultipleChoiceQuestions.h"

#include "mainwindow/PagePlaceholder.h"

cc_MultipleChoiceQuestions::cc_MultipleChoiceQuestions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_MultipleChoiceQuestions"));
    AddPlaceholderTitle(*this, QStringLiteral("Multiple Choice Questions"));
}

AutoFocusHTMLViewer* cc_MultipleChoiceQuestions::ListLayoutHTMLViewer() { return nullptr; }
void cc_MultipleChoiceQuestions::PopulateListLayout() {}
void cc_MultipleChoiceQuestions::UpdateCategoryIcons() {}
void cc_MultipleChoiceQuestions::SetHTMLColor(const QString&, const QString&) {}
void cc_MultipleChoiceQuestions::ChangeFontSize(const QString&) {}
