#pragma once
// The page on which one generated test runs (page 8): a title, a strip with the test button,
// the count-down clock and the score, and the test itself in a viewer. The questions and the
// counting of right answers live in the test's page scripts; this page drives them, keeps the
// clock, stores the time per question and the score, and leaves the test.

#include "bridge/PageInterfaces.h"
#include "practice/Module_Test.h"
#include "themes/Module_Themes.h"

#include <QWidget>

class AutoFocusHTMLViewer;
class HeaderFooterCanvas;
class HeaderGradientCanvas;
class ListPageFrame;
class QLabel;
class QPushButton;
class QTimer;

class cc_Test : public QWidget, public CSSFontSizeInterface, public TestPageInterface {
    Q_OBJECT
public:
    explicit cc_Test(QWidget* parent = nullptr);

    HeaderGradientCanvas* TestHeaderGradientCanvas() const;
    QPushButton* TestTestPushButton() const { return mButton; }
    QLabel* TestClockLabel() const { return mClock; }
    QLabel* TestScoreLabel() const override { return mScoreLabel; }
    HeaderFooterCanvas* TestHeaderCanvas() const;
    HeaderFooterCanvas* TestFooterCanvas() const;
    AutoFocusHTMLViewer* TestHTMLViewer() const override;
    QTimer* TestTimer() const { return mTimer; }

    // Shows the test (the complete page) with its title; a timed test starts its clock from
    // Module_Test::mTestTimeRemaining.
    void InitializeTest(Module_Test::TestEnum kind, const QString& html);
    // Ends the running test: clock stopped, answers shown; an SAQ test stores its time per
    // question.
    void TestEnd();
    // The end of an MCQ test as its page counts it: time per answered question and score
    // stored and shown, a sound by the score.
    void TestEndMCQ(qint64 correct, qint64 answered, qint64 total) override;
    // The score of a concept test stored, the test ended and the study notes shown.
    void TestEndConcept(qint64 correct, qint64 total) override;

    // Whether the page holds a test whose result is not stored yet: an SAQ or MCQ test before
    // its end, a concept test before its score.
    bool TestRunning() const;
    // Before the page goes (another page, the program quitting): a running test is ended and
    // stored as its own end stores it, with the answers given and their time. With `ask` the
    // user first chooses between ending it and going on with it; false when they go on.
    bool EndBeforeLeaving(bool ask);

    void ChangeFontSize(const QString& factor) override;

    void TestTestPushButton_Pressed();
    void TestTimer_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The MCQ result stored and shown; answers the score.
    double StoreMCQResult(qint64 correct, qint64 answered, qint64 total);
    void StoreConceptScore(qint64 correct, qint64 total);

    ListPageFrame* mFrame = nullptr;
    // The test whose result (an SAQ's time, an MCQ's or a concept test's score) is stored.
    qint64 mStoredTestID = 0;
    QPushButton* mButton = nullptr;
    QLabel* mClock = nullptr;
    QLabel* mScoreLabel = nullptr;
    QTimer* mTimer = nullptr;
};
