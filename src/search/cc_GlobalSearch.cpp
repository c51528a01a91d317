/*
 * Names the page widget and gives it its title through the shared placeholder helper.
 */
#include "search/cc_GlobalSearch.h"

#include "mainwindow/PagePlaceholder.h"

cc_GlobalSearch::cc_GlobalSearch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_GlobalSearch"));
    AddPlaceholderTitle(*this, QStringLiteral("Global Search"));
}

void cc_GlobalSearch::LoadSearchResults(const QString&) {}
