/*
 * Plays a timed animation in phases and then goes to the dashboard. StartCRTShutdown begins the
 * chain: the switch-off frames, a pause, the rain, a pause, two typed lines, a last pause and
 * EndMatrix. Each phase has its own repeating timer, and Later holds the single step that follows
 * a pause. Frames are drawn into mBackground, which the canvas paints, and mTimerCounter counts
 * the frames of the switch-off and the rain. Timer callbacks go through RunStep, so a failure in
 * one of them also ends on the dashboard.
 */
#include "games/cc_Matrix.h"

#include "app/GuardedCall.h"
#include "app/Module_Preferences.h"
#include "navigation/PageNavigation.h"
#include "platform/Clock.h"

#include <QHideEvent>
#include <QPainter>

namespace {

double gTimeScale = 1.0;

// Never gives 0, since a zero-interval QTimer fires on each pass of the event loop. A factor of
// 0.01 turns 20 ms into 0.2, which is cut to 0 and raised to 1.
int Scaled(int milliseconds) { return std::max(1, int(milliseconds * gTimeScale)); }

QFont CourierFont()
{
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(15);
    return font;
}

// Shows the page's current frame, stretched to nothing: the frame is made at the canvas's size.
class MatrixCanvas : public QWidget {
public:
    MatrixCanvas(QWidget* parent, const QImage& frame) : QWidget(parent), mFrame(frame) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!mFrame.isNull())
            painter.drawImage(0, 0, mFrame);
    }

private:
    // A reference to the page's image, not a copy. The page can assign an image of another size
    // and the next paint uses it.
    const QImage& mFrame;
};

} // namespace

// A factor of zero or less restores the normal speed. The scale is read when a timer starts, so
// one already running keeps its period.
void cc_Matrix::SetTimeScaleForTests(double factor) { gTimeScale = factor > 0 ? factor : 1.0; }

cc_Matrix::cc_Matrix(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Matrix"));
    mCanvas = new MatrixCanvas(this, mBackground);
    mCanvas->setObjectName(QStringLiteral("cv_Matrix"));
    mPending.setSingleShot(true);
    connect(&mPending, &QTimer::timeout, this, [this] {
        // Moved to a local before it runs, because the step may call Later or Stop, and both
        // overwrite mPendingStep.
        std::function<void()> step = std::move(mPendingStep);
        mPendingStep = nullptr;
        if (step)
            RunStep(step);
    });
    connect(&mCRTTimer, &QTimer::timeout, this, [this] {
        RunStep([this] {
            CRTShutdownFrame(mBackground, mScreenshot, mTimerCounter, mSteps);
            Show();
            ++mTimerCounter;
            // With 10 steps this is 16, so frames 0 to 15 are drawn before the timer stops, about
            // a third of a second at 20 ms each.
            if (mTimerCounter == int(mSteps * 1.5 + 1)) {
                mCRTTimer.stop();
                ClearScreen();
                Later(2000, QStringLiteral("pause"), [this] { StartMatrix(); });
            }
        });
    });
    connect(&mMatrixTimer, &QTimer::timeout, this, [this] {
        RunStep([this] {
            MatrixFrame();
            ++mTimerCounter;
            // At 50 ms a frame, 200 frames make about ten seconds of rain.
            if (mTimerCounter == 200) {
                mMatrixTimer.stop();
                ClearScreen();
                Later(3000, QStringLiteral("pause"), [this] {
                    const QString line = QStringLiteral("Wake up, ") + Module_Preferences::Store().Text(QStringLiteral("UserNickname"))
                        + QStringLiteral("...");
                    mLine1.clear();
                    // The line is split into single characters because TypeCharacter takes one
                    // from the front of the list at each tick.
                    for (const QChar character : line)
                        mLine1 << QString(character);
                    MessageLine(mLine1Timer, QStringLiteral("line1"));
                });
            }
        });
    });
    connect(&mLine1Timer, &QTimer::timeout, this, [this] {
        RunStep([this] {
            TypeCharacter(mLine1, mLine1Timer, [this] {
                mLine2.clear();
                for (const QChar character :
                     QStringLiteral("To return to reality, you must focus and overcome the obstacles in your path."))
                    mLine2 << QString(character);
                MessageLine(mLine2Timer, QStringLiteral("line2"));
            });
        });
    });
    connect(&mLine2Timer, &QTimer::timeout, this, [this] {
        RunStep([this] { TypeCharacter(mLine2, mLine2Timer, [this] { EndMatrix(); }); });
    });
}


// Only the canvas follows the new size. The image keeps the size it was given when its phase
// started.
void cc_Matrix::resizeEvent(QResizeEvent*) { mCanvas->setGeometry(rect()); }

bool cc_Matrix::Running() const
{
    return mCRTTimer.isActive() || mMatrixTimer.isActive() || mLine1Timer.isActive() || mLine2Timer.isActive() || mPending.isActive();
}

// Stopping mPending is not enough by itself: the stored step is dropped too, so whatever it
// captured is released.
void cc_Matrix::Stop()
{
    for (QTimer* timer : {&mCRTTimer, &mMatrixTimer, &mLine1Timer, &mLine2Timer, &mPending})
        timer->stop();
    mPendingStep = nullptr;
    mPhase.clear();
}

// A page that is closed or replaced stops at once. A minimised window hides it without its
// own doing (a spontaneous hide); the sequence then runs on and still ends on the dashboard.
void cc_Matrix::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        Stop();
}

void cc_Matrix::RunStep(const std::function<void()>& step)
{
    RunGuardedCall([&] {
        try {
            step();
        } catch (...) {
            // The sequence is ended before the error is passed on to the guard. Otherwise the
            // repeating timer would run the failing step again at its next tick.
            EndMatrix();
            throw;
        }
    });
}

// There is one slot for a deferred step, so a second call replaces the first and restarts the
// wait. Callers stop their phase's timer beforehand.
void cc_Matrix::Later(int milliseconds, const QString& phase, std::function<void()> step)
{
    mPhase = phase;
    mPendingStep = std::move(step);
    mPending.start(Scaled(milliseconds));
}

void cc_Matrix::Start(QTimer& timer, int milliseconds, const QString& phase)
{
    mPhase = phase;
    timer.start(Scaled(milliseconds));
}

void cc_Matrix::Show() { mCanvas->update(); }

void cc_Matrix::ClearScreen()
{
    mBackground.fill(Qt::black);
    Show();
}

void cc_Matrix::StartCRTShutdown()
{
    mCanvas->setGeometry(rect());
    // A widget without a size would give a null image, which cannot be painted on, so at least one
    // pixel is kept.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    mBackground = QImage(size, QImage::Format_RGB32);
    mBackground.fill(Qt::white);
    mScreenshot = QImage(size, QImage::Format_RGB32);
    mScreenshot.fill(Qt::white);
    Show();
    mTimerCounter = 0;
    Start(mCRTTimer, 20, QStringLiteral("crt"));
}

// Frames up to `steps` shrink the band and later ones shrink the line. The later frames repaint
// only a strip two pixels high, so the picture must already be black elsewhere from the frames
// before.
void cc_Matrix::CRTShutdownFrame(QImage& picture, const QImage& screenshot, int n, int steps)
{
    QPainter painter(&picture);
    const double width = picture.width();
    const double height = picture.height();
    if (n <= steps) {
        // The white screen shrinks to a band across the middle.
        painter.fillRect(picture.rect(), Qt::black);
        // At height 600 and 10 steps, frame 4 gives a band of 360 starting at 120. The cast
        // matters: integer division would keep the band at full height until the last step.
        const double band = height * (1 - double(n) / steps);
        painter.drawImage(QRectF(0, (height - band) / 2, width, band), screenshot, QRectF(screenshot.rect()));
        return;
    }
    // Then the line left shrinks to a point.
    const double top = (height - 2) / 2;
    painter.fillRect(QRectF(0, top, width, 2), Qt::black);
    // At width 900 and 10 steps, frame 12 gives 900 * 3 / 15 = 180, starting at 360. Frame 15
    // gives 0 and draws nothing.
    const double length = width * (steps * 1.5 - n) / (steps * 1.5);
    if (length > 0)
        painter.fillRect(QRectF((width - length) / 2, top, length, 2), Qt::white);
}

void cc_Matrix::StartMatrix()
{
    const QSize size = this->size().expandedTo(QSize(1, 1));
    // The extra column covers the remainder of the division: a width of 1110 gives 55 + 1 columns.
    mColumnCount = size.width() / 20 + 1;
    mYPos.clear();
    for (int column = 0; column < mColumnCount; ++column)
        mYPos << int(-20 * Clock::RandomBetween(0, 20));
    mBackground = QImage(size, QImage::Format_RGB32);
    ClearScreen();
    mTimerCounter = 0;
    Start(mMatrixTimer, 50, QStringLiteral("rain"));
}

void cc_Matrix::MatrixFrame()
{
    QPainter painter(&mBackground);
    // A faint black wash dims what was drawn before, which leaves the falling trails.
    painter.fillRect(mBackground.rect(), QColor(0, 0, 0, 18));
    painter.setPen(QColor(0, 0xFF, 0));
    painter.setFont(CourierFont());
    for (int column = 0; column < mYPos.size(); ++column) {
        const QChar character(char16_t(Clock::RandomBetween(21, 400)));
        painter.drawText(QPointF(column * 20, mYPos.at(column)), QString(character));
        // While restarts are allowed, columns low on the screen go back to the top more often.
        if (mTimerCounter < 140 && Clock::RandomBetween(100, 10000) < mYPos.at(column))
            mYPos[column] = 0;
        else
            mYPos[column] += 20;
    }
    painter.end();
    Show();
}

void cc_Matrix::MessageLine(QTimer& timer, const QString& phase)
{
    ClearScreen();
    mXPos = 20;
    Start(timer, 100, phase);
}

void cc_Matrix::TypeCharacter(QStringList& characters, QTimer& timer, std::function<void()> next)
{
    // Reached one tick after the last character was drawn. The timer must stop before the pause,
    // or each further tick would restart the wait and `next` would not run.
    if (characters.isEmpty()) {
        timer.stop();
        Later(2000, QStringLiteral("pause"), std::move(next));
        return;
    }
    QPainter painter(&mBackground);
    const QFont font = CourierFont();
    painter.setFont(font);
    painter.setPen(QColor(0, 0xFF, 0));
    // Measured for the image itself, so the advance added to mXPos matches what is drawn there.
    const QFontMetricsF metrics(font, &mBackground);
    const double baseline = metrics.height() + 20;
    const QString character = characters.takeFirst();
    painter.drawText(QPointF(mXPos, baseline), character);
    mXPos += metrics.horizontalAdvance(character);
    painter.end();
    Show();
}

void cc_Matrix::EndMatrix()
{
    // Everything is stopped before the page changes, so no timer fires while the dashboard is
    // being opened.
    Stop();
    PageNavigation::GoToPage(Module_Navigation::PageEnum::Dashboard, true);
}
