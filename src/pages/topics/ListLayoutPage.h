#pragma once
// What the four list pages (objectives, SAQs, MCQs, vivas) share: their frame, and the
// answers to the main window, the theme and the Font Size menu, all given by the page's
// viewer and category bar.

#include "navigation/ListLayoutInterface.h"
#include "themes/Module_Themes.h"

#include <QWidget>

class ListPageFrame;

class ListLayoutPage : public QWidget,
                       public ListLayoutInterface,
                       public TopNavInterface,
                       public ThemeInterface,
                       public CSSFontSizeInterface {
public:
    using QWidget::QWidget;

    AutoFocusHTMLViewer* ListLayoutHTMLViewer() override;
    void UpdateCategoryIcons() override;
    // Only the body script: the list pages draw no header of their own in the page.
    void SetHTMLColor(const QString& bodyScript, const QString& headerScript) override;
    void ChangeFontSize(const QString& size) override;

protected:
    ListPageFrame* mFrame = nullptr;
};
