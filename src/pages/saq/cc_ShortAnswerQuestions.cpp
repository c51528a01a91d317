#include "pages/saq/cc_ShortAnswerQuestions.h"

#include "mainwindow/PagePlaceholder.h"

cc_ShortAnswerQuestions::cc_ShortAnswerQuestions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_ShortAnswerQuestions"));
    AddPlaceholderTitle(*this, QStringLiteral("Short Answer Questions"));
}

AutoFocusHTMLViewer* cc_ShortAnswerQuestions::ListLayoutHTMLViewer() { return nullptr; }
void cc_ShortAnswerQuestions::PopulateListLayout() {}
void cc_ShortAnswerQuestions::UpdateCategoryIcons() {}
void cc_ShortAnswerQuestions::SetHTMLColor(const QString&, const QString&) {}
void cc_ShortAnswerQuestions::ChangeFontSize(const QString&) {}
