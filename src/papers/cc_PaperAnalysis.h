#pragma once
// Page container of the paper analysis; the full page comes with the paper statistics. For now
// it shows its title and the paper-pool menu.

#include <QWidget>

class ProgramPopupMenu;

// The scrolling grid of the page.
class PaperAnalysisListboxCanvasContainer : public QWidget {
    Q_OBJECT
public:
    explicit PaperAnalysisListboxCanvasContainer(QWidget* parent = nullptr);
    // Row 0 all papers, row 1 the new syllabus.
    ProgramPopupMenu* PaperPoolPopupMenu() const { return mPaperPool; }

private:
    ProgramPopupMenu* mPaperPool = nullptr;
};

class cc_PaperAnalysis : public QWidget {
    Q_OBJECT
public:
    explicit cc_PaperAnalysis(QWidget* parent = nullptr);

    PaperAnalysisListboxCanvasContainer* PaperAnalysisScrollContainer() const { return mScroll; }
    // Reads "PaperPool" and fills the grid.
    void RefreshPaperAnalysis();

private:
    PaperAnalysisListboxCanvasContainer* mScroll = nullptr;
};
