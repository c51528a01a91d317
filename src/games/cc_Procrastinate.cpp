/*
 * Shows one of two resource pages in a framed viewer, depending on how long ago a game was last
 * started. The constructor reads the time that Module_Games::GameStart stored, lets ChosenPage
 * decide and loads the result. The choice is made once for each widget, so time passing while it
 * is open does not change the page.
 */
#include "games/cc_Procrastinate.h"

#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/EdgeLocks.h"
#include "html/Module_Web.h"
#include "platform/Clock.h"

#include <QPainter>

namespace {

// The rounded white frame around the page.
class FrameRectangle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xD6, 0xD6, 0xD6), 1));
        painter.setBrush(Qt::white);
        // Half a pixel is taken off each side so that the one-pixel outline lies inside the widget
        // and is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

QString cc_Procrastinate::ChosenPage(const QString& lastGameSQLDateTime, const QDateTime& now)
{
    QDateTime last = QDateTime::fromString(lastGameSQLDateTime.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Text that is missing or does not parse counts as a start long ago, which selects
    // Procrastinate.html.
    if (!last.isValid())
        last = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    // A start time ahead of the clock (set back since) keeps the user at work until an hour
    // after it.
    const qint64 elapsed = last.secsTo(now);
    // After 3599 seconds the answer is still GetToWork.html; at 3600 it changes.
    return elapsed < 3600 ? QStringLiteral("GetToWork.html") : QStringLiteral("Procrastinate.html");
}

cc_Procrastinate::cc_Procrastinate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Procrastinate"));
    const QSize design(1070, 540);
    resize(design);
    auto* locks = new EdgeLocks(*this, design);
    auto* frame = new FrameRectangle(this);
    frame->setObjectName(QStringLiteral("Rectangle1"));
    locks->Lock(frame, QRect(315, 165, 440, 210), EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
    mViewer = new AutoFocusHTMLViewer(this, QStringLiteral("AccountSettingsHTMLViewer"));
    mViewer->AllowWebpageDisplay = true;
    mViewer->AutoFocusOn = false;
    // Five pixels inside the frame on each side, which leaves the rounded border visible. The
    // viewer is created after the frame and so lies above it.
    locks->Lock(mViewer, QRect(320, 170, 430, 200), EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);

    const QString page = ChosenPage(Module_Preferences::Store().Text(QStringLiteral("LastGameSQLDateTime")), Clock::Now());
    Module_Web::LoadInAppData(*mViewer, Module_Utilities::LoadStringFromResources(QStringLiteral("HTML"), page),
                              QStringLiteral("AccountSettings.html"));
}
