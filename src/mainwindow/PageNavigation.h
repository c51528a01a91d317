#pragma once
// The pages' ways to the main window. Navigations that replace the page run after the
// handler that asked for them has returned, so a page never goes while its handler runs
// (requests from a page's own viewer included).

#include "mainwindow/Module_Navigation.h"

#include <QString>
#include <QVariantMap>

namespace PageNavigation {
void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap& parameters = {});
// Fills the page shown again (the same page object) with the new-topic flag clear.
void RefillCurrentPage();
void OpenTestStatistics(const QString& kind);
} // namespace PageNavigation
