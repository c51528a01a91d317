#pragma once
// The dashboard's time-to-exam chart: a small program page of four bars, which come with the
// document, so they grow from its first frame. The view holds the user's completion counts
// read at the last reload. The chart's view of the last visit takes the chart into the
// document it shows, with no navigation, as soon as the counts are read; the first visit makes
// a new web view after the page has been shown, so the dashboard appears at once.

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <functional>

class AutoFocusHTMLViewer;
class DatabaseError;

class BarChartHTMLViewer : public QWidget {
    Q_OBJECT
public:
    explicit BarChartHTMLViewer(QWidget* parent = nullptr);

    int LOCompleted = 0, LOTotal = 0;
    int SAQCompleted = 0, SAQTotal = 0;
    int MCQCompleted = 0, MCQTotal = 0;
    // The written exam date shown on the page (none: a null date), for the time bar.
    QDateTime ExamDate;

    // Reads the three pairs of counts; a pair whose query fails keeps its values and its
    // error goes to `failed`.
    void ReadCounts(const std::function<void(const DatabaseError&)>& failed = {});
    // Shows the chart page again with the counts held now (making the web view first: at once
    // when the counts have been read and a viewer handed on waits, else once the event loop runs).
    // Nothing is done while the chart with the same bars is still on its way.
    void Reload();
    // The four bars' values for the counts held now, in whole per cent: objectives, SAQs, MCQs
    // and the time used.
    QList<int> BarValues() const;
    // The four script calls a completed load makes, in order, for the counts held now.
    QStringList BarScripts() const;
    // The share of the last 365 days before the exam that has passed, in whole per cent;
    // 0 without an exam date, below 0 for an exam more than a year away.
    static int TimeShare(bool hasExamDate, qint64 daysToExam);

    AutoFocusHTMLViewer* View() const { return mView; }
    // The name of the chart's view, under which it waits for the next visit.
    static QString ViewName();
    // Whether the bars were sent since the last reload was asked for.
    bool BarsSent() const { return mBarsSent; }

signals:
    // A load of the chart page has completed and its four bars were sent.
    void BarsShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void MakeView();
    // A view taken back goes on showing its last frame until the engine has drawn the chart
    // anew in it: until then the box shows the view's background instead, over it.
    void CoverUntilDrawn();
    void Uncover();
    // Gives the view the chart page with the bars of the counts held now.
    // `inPlace`: written over the program page the viewer shows, when it shows one.
    void ShowChart(bool inPlace);

    AutoFocusHTMLViewer* mView = nullptr;
    QWidget* mCover = nullptr;
    // The bars of the chart last given to the view, and whether its document is still coming.
    QList<int> mShownValues;
    bool mChartComing = false;
    bool mViewAsked = false;
    bool mBarsSent = false;
    bool mCountsRead = false;
};
