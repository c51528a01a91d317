#pragma once
// Page 10: every past SAQ ranked by pass rate, lowest first, with the paper pool (in the
// query), the question pool (hiding ticked SAQs), the histogram of all SAQs and an exit back
// to the SAQ page.

#include "themes/Module_Themes.h"

#include <QWidget>

class AutoFocusHTMLViewer;
class IconNavButton;
class ListPageFrame;
class ProgramPopupMenu;
class QPushButton;

class cc_SAQsByPassRate : public QWidget, public ThemeInterface, public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit cc_SAQsByPassRate(QWidget* parent = nullptr);

    // Builds the page from the records and loads it.
    void OpenSAQsByPassRate();
    void SetHTMLColor(const QString& bodyScript, const QString& headerScript) override;
    void ChangeFontSize(const QString& size) override;

    AutoFocusHTMLViewer* SAQsByPassRateAutoFocusHTMLViewer() const;
    ProgramPopupMenu* SAQsByPassRatePaperPoolPopupMenu() const;
    ProgramPopupMenu* SAQsByPassRateQuestionPoolPopupMenu() const;
    QPushButton* SAQsByPassRateExitPushButton() const;
    IconNavButton* SAQByPassRateGraphIconNavButton() const;

private:
    void SAQsByPassRateAutoFocusHTMLViewer_PostDocComplete();

    ListPageFrame* mFrame = nullptr;
};
