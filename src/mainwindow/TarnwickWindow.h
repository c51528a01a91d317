#pragma once
// The main window: hosts one page at a time. Pages arrive with the navigation work; for now
// it shows the dashboard's place and keeps the window size and selections.

#include "mainwindow/Module_Navigation.h"

#include <QMainWindow>
#include <QVariantMap>

class QLabel;

class TarnwickWindow : public QMainWindow {
    Q_OBJECT
public:
    TarnwickWindow();
    ~TarnwickWindow() override;

    void GoToPage(Module_Navigation::PageEnum page, bool closeCurrent, const QVariantMap& parameters = {});
    void ExportLayoutToText();
    // Fills the page shown again for the current selection.
    void Populate(Module_Navigation::PageEnum page, bool newTopic, const QVariantMap& parameters = {});
    // Searches the question bank; `goToLayout` shows the global search page first.
    void OpenGlobalSearch(const QString& term, bool goToLayout);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* mPage = nullptr;
};
