/*
 * Wraps one widget in a frameless top-level window, places it beside an anchor and fades it in.
 * The constructor freezes the content's size and lets the layout derive the window's from it;
 * ShowAttached then measures, places and shows. Closing deletes the window together with its
 * content, so pointers to either must not be kept past that.
 */
#include "pages/studynotes/PopOverWindow.h"

#include "bridge/PopOver.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kFrame = 1;
constexpr int kGap = 4;
} // namespace

PopOverWindow::PopOverWindow(QWidget* content) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), mContent(content)
{
    setObjectName(QStringLiteral("PopOverWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrame, kFrame, kFrame, kFrame);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content->setParent(this);
    // The size the content has at this moment becomes final, so it must be fully set up before it
    // is handed over.
    content->setFixedSize(content->size());
    layout->addWidget(content);
}

void PopOverWindow::ShowAttached(QWidget& anchor, Side side)
{
    // The placing below uses width() and height(), which must already reflect the content.
    adjustSize();
    const QRect button(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    // QRect::bottom() is top + height - 1, hence the + 1: a button at y 85 and 20 high has bottom
    // 104, and the window starts at 104 + 1 + 4 = 109.
    QPoint place = side == Side::Below ? QPoint(button.center().x() - width() / 2, button.bottom() + 1 + kGap)
                                       : QPoint(button.right() + 1 + kGap, button.center().y() - height() / 2);
    if (QScreen* screen = anchor.screen()) {
        const QRect room = screen->availableGeometry();
        // The left and top limits are applied last, so a window larger than the screen keeps its
        // upper left corner visible.
        place.setX(std::max(room.left(), std::min(place.x(), room.right() + 1 - width())));
        place.setY(std::max(room.top(), std::min(place.y(), room.bottom() + 1 - height())));
    }
    move(place);
    setWindowOpacity(0.0);
    show();
    activateWindow();
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PopOverWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    CloseWhenDeactivated(*this, event, mWasActive);
}

void PopOverWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopOverWindow::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), palette().window());
    g.setPen(QColor(0x99, 0x99, 0x99));
    // A one-pixel outline drawn on the full rect would fall one pixel outside at the right and
    // bottom.
    g.drawRect(rect().adjusted(0, 0, -1, -1));
}
