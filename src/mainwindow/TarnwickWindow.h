#pragma once
// The main window: hosts one page at a time. Pages arrive with the navigation work; for now
// it shows the dashboard's place and keeps the window size and selections.

#include "mainwindow/Module_Navigation.h"

#include <QMainWindow>
#include <QPointer>
#include <QVariantMap>

class HTMLViewerContainer;
class HoverChangingButton;
class QLabel;
class QStackedWidget;

// Header bar of a temporary page: one wide button that returns to the page beneath.
class TempHeaderContainer : public QWidget {
    Q_OBJECT
public:
    explicit TempHeaderContainer(QWidget* parent = nullptr);
    int ReturnPageIndex = 0;
    HoverChangingButton* ReturnButton() const { return mReturnButton; }

private:
    HoverChangingButton* mReturnButton = nullptr;
};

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

    // Temporary pages over the page panel; callers pass the panel shown now.
    void InitializeTempLayout(int returnPageIndex);
    void InitializeTempLayoutUSModelAnswer(int returnPageIndex);
    void OpenUserSubmittedSAQAnswer(const QString& saqId);
    void OpenRelatedConcepts(const QString& loId);

    QStackedWidget* LayoutPanel() const { return mLayoutPanel; }
    QPointer<TempHeaderContainer> mTempHeaderBar;
    QPointer<HTMLViewerContainer> mTempHTMLViewer;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* mPage = nullptr;
    QStackedWidget* mLayoutPanel = nullptr;
};
