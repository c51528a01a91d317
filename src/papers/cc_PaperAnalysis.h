#pragma once
// Page 12: how the past SAQs of the papers in a pool spread over the syllabus topics. For
// every paper the count of its SAQs per topic, for every topic the average per paper of the
// pool; the grid draws them. The pool is the preference "PaperPool", chosen in the grid.

#include "practice/Module_Test.h"

#include <QWidget>
#include <memory>

class HeaderFooterCanvas;
class HomeNavButton;
class PaperAnalysisListboxCanvasContainer;

namespace Sqlite {
class RecordSet;
}

class cc_PaperAnalysis : public QWidget {
    Q_OBJECT
public:
    // What a count query answers: one row for the whole pool, a row per paper, or the number
    // of papers in the pool.
    enum class PaperAnalysisEnum : int { PoolTotals = 0, PerPaper = 1, PaperCount = 2 };

    explicit cc_PaperAnalysis(QWidget* parent = nullptr);

    // The count query of a kind for a pool: columns "Count0", "Count1", ... by topic position
    // (each SAQ counted once, under the topic of its first subtopic link), newest paper first.
    // Null when the query failed (reported).
    static std::unique_ptr<Sqlite::RecordSet> PaperAnalysisRecordset(PaperAnalysisEnum kind, Module_Test::PaperPoolEnum pool);
    // Reads the pool, runs the three queries and fills the grid.
    void RefreshPaperAnalysis();

    HeaderFooterCanvas* PaperAnalysisHeaderCanvas() const { return mHeader; }
    HomeNavButton* PaperAnalysisHomeNavButton() const { return mHome; }
    PaperAnalysisListboxCanvasContainer* PaperAnalysisScrollContainer() const { return mScroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    HeaderFooterCanvas* mHeader = nullptr;
    HomeNavButton* mHome = nullptr;
    PaperAnalysisListboxCanvasContainer* mScroll = nullptr;
    HeaderFooterCanvas* mFooter = nullptr;
};
