/*
 * Sets up the dashboard page as a named widget that shows a placeholder title.
 */
#include "dashboard/cc_Dashboard.h"

#include "mainwindow/PagePlaceholder.h"

cc_Dashboard::cc_Dashboard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Dashboard"));
    AddPlaceholderTitle(*this, QStringLiteral("Dashboard"));
}

void cc_Dashboard::InitializeDashboard() {}
