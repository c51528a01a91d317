#include "papers/cc_ExamPaper.h"

#include "mainwindow/PagePlaceholder.h"

cc_ExamPaper::cc_ExamPaper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_ExamPaper"));
    AddPlaceholderTitle(*this, QStringLiteral("Exam Paper"));
}

void cc_ExamPaper::PopulatePaper(const QString&, const QString&, bool) {}
