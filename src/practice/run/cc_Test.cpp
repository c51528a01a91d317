#include "practice/run/cc_Test.h"

#include "mainwindow/PagePlaceholder.h"

cc_Test::cc_Test(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Test"));
    AddPlaceholderTitle(*this, QStringLiteral("Test"));
}
