#pragma once
// Page 13, shown over the page it was opened from: the hits of the global search in five
// sections, a button per section that scrolls to it, the search bar (searching again in
// place) and Exit, which forgets the search and returns to the page before.

#include "themes/Module_Themes.h"

#include <QString>
#include <QWidget>

class AutoFocusHTMLViewer;
class HeaderFooterCanvas;
class HeaderGradientCanvas;
class ListPageFrame;
class QPushButton;
class SearchAndExportContainerControl;
class SegmentedButton;

class cc_GlobalSearch : public QWidget, public ThemeInterface, public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit cc_GlobalSearch(QWidget* parent = nullptr);

    // Searches the question bank for the text (trimmed, lower case, not escaped), sets the
    // section captions and loads the hit list.
    void LoadSearchResults(const QString& text);
    void ResetGlobalSearch();

    void SetHTMLColor(const QString& bodyScript, const QString& headerScript) override;
    void ChangeFontSize(const QString& size) override;

    AutoFocusHTMLViewer* GlobalSearchAutoFocusHTMLViewer() const;
    SegmentedButton* GlobalSearchSegmentedButton() const;
    SearchAndExportContainerControl* GlobalSearchSearchAndExportContainerControl() const;
    HeaderFooterCanvas* GlobalSearchHeaderCanvas() const;
    HeaderGradientCanvas* GlobalSearchHeaderGradientCanvas() const;
    HeaderFooterCanvas* GlobalSearchFooterCanvas() const;
    QPushButton* GlobalSearchExitPushButton() const;

private:
    void GlobalSearchAutoFocusHTMLViewer_PostDocComplete();
    void GlobalSearchSegmentedButton_Pressed(int segmentIndex);
    void GlobalSearchExitPushButton_Pressed();
    // Selects the segment of the section in view, as the hit list tells it while it scrolls.
    void SelectShownSection(const QString& message);

    ListPageFrame* mFrame = nullptr;
};
