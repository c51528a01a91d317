#pragma once
// The pages' ways to the main window. Navigations that replace the page run after the
// handler that asked for them has returned, so a page never goes while its handler runs
// (requests from a page's own viewer included).

#include "mainwindow/Module_Navigation.h"

#include <QString>
#include <QVariantMap>

class QWidget;

namespace PageNavigation {
void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap& parameters = {});
// Fills the page shown again (the same page object) with the new-topic flag clear.
void RefillCurrentPage();
void OpenTestStatistics(const QString& kind);

// The main window, as the parent of the program's modal windows; null before it opens.
QWidget* MainWindowWidget();
// The shadow over the page panel while a modal window of a page is open, and its removal;
// nothing without a main window.
void InitializeShadowWindow();
void CloseShadowWindow();
} // namespace PageNavigation
