/*
 * Styles the label on its first show only, then raises Opening, so a handler can still override
 * the look; later shows change nothing.
 */
#include "controls/HyperLinkLabel.h"

#include "platform/Desktop.h"

#include <QMouseEvent>

HyperLinkLabel::HyperLinkLabel(QWidget* parent) : QLabel(parent) {}

void HyperLinkLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    if (mOpened)
        return;
    mOpened = true;
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    setPalette(blue);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    emit Opening();
}

void HyperLinkLabel::enterEvent(QEnterEvent*) { setCursor(Qt::PointingHandCursor); }
void HyperLinkLabel::leaveEvent(QEvent*) { setCursor(Qt::ArrowCursor); }
// Accepting the press keeps it from passing to the parent and makes this label receive the
// matching release, which opens the link.
void HyperLinkLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void HyperLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Where the button is released plays no part.
    Platform::TheDesktop().OpenURL(TargetURL.isEmpty() ? text() : TargetURL);
}
