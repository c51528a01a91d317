#pragma once
// The on-screen test page. So far: its score label and the two ends of a test that the page
// reports.

#include <QWidget>

class QLabel;

class cc_Test : public QWidget {
    Q_OBJECT
public:
    explicit cc_Test(QWidget* parent = nullptr);

    QLabel* TestScoreLabel() const { return mScoreLabel; }

    // Stores the score of the current MCQ test and shows the result.
    void TestEndMCQ(qint64 correct, qint64 answered, qint64 total);
    // Stores the score of the current concept test, clears the running test and returns to
    // the study notes.
    void TestEndConcept(qint64 correct, qint64 total);

private:
    void StoreScore(qint64 correct, qint64 total, qint64 answered);
    QLabel* mScoreLabel = nullptr;
};
