#include "games/cc_Matrix.h"

#include "mainwindow/PagePlaceholder.h"

cc_Matrix::cc_Matrix(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Matrix"));
    AddPlaceholderTitle(*this, QStringLiteral(""));
}

void cc_Matrix::StartCRTShutdown() {}
