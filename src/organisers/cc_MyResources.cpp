#include "organisers/cc_MyResources.h"

#include "mainwindow/PagePlaceholder.h"

cc_MyResources::cc_MyResources(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_MyResources"));
    AddPlaceholderTitle(*this, QStringLiteral("My Resources"));
}

void cc_MyResources::RefreshMyResourcesListbox() {}
