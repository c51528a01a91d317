#pragma once
// The hidden animation page: an old screen switching off, a rain of green characters, two
// typed lines, then back to the dashboard by itself. Closing or hiding the page stops every
// timer and pending step, so nothing of it acts after it has gone.

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

class cc_Matrix : public QWidget {
    Q_OBJECT
public:
    explicit cc_Matrix(QWidget* parent = nullptr);

    // Starts the whole sequence.
    void StartCRTShutdown();
    void StartMatrix();

    // The frame shown now.
    const QImage& BackgroundPicture() const { return mBackground; }
    // Whether any timer or pending step is still live.
    bool Running() const;
    // The phase now: "crt", "rain", "line1", "line2", "pause" or "" when stopped.
    QString Phase() const { return mPhase; }
    int ColumnCount() const { return mColumnCount; }
    int TimerCounter() const { return mTimerCounter; }

    // Tests run the sequence faster: every period and pause is multiplied by the factor.
    static void SetTimeScaleForTests(double factor);

    // One frame of the switch-off for frame n, into `picture` (pure: tests call it).
    static void CRTShutdownFrame(QImage& picture, const QImage& screenshot, int n, int steps);

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Stop();
    void Later(int milliseconds, const QString& phase, std::function<void()> step);
    void Start(QTimer& timer, int milliseconds, const QString& phase);
    void ClearScreen();
    void Show();
    void MatrixFrame();
    void MessageLine(QTimer& timer, const QString& phase);
    void TypeCharacter(QStringList& characters, QTimer& timer, std::function<void()> next);
    void EndMatrix();
    // Runs one step; should it fail, the page still ends on the dashboard.
    void RunStep(const std::function<void()>& step);

    QWidget* mCanvas = nullptr;
    QImage mBackground;
    QImage mScreenshot;
    int mColumnCount = 0;
    QStringList mLine1;
    QStringList mLine2;
    int mSteps = 10;
    int mTimerCounter = 0;
    double mXPos = 0;
    QList<int> mYPos;
    QString mPhase;

    QTimer mMatrixTimer;
    QTimer mCRTTimer;
    QTimer mLine1Timer;
    QTimer mLine2Timer;
    QTimer mPending;   // the one deferred step
    std::function<void()> mPendingStep;
};
