#include "games/cc_Games.h"

#include "mainwindow/PagePlaceholder.h"

cc_Games::cc_Games(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Games"));
    AddPlaceholderTitle(*this, QStringLiteral("Games"));
}

void cc_Games::GameRandomizer() {}
