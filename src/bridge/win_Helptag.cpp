/*
 * Shows a short text in a frameless window beside a control. ShowHelptag measures the text, sizes
 * and places the window and shows it; paintEvent then draws the stored text. Leaving it with the
 * mouse, turning the wheel or losing the activation closes it, and closing also deletes it, so a
 * pointer to it must not be used after that.
 */
#include "bridge/win_Helptag.h"

#include "bridge/PopOver.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

win_Helptag::win_Helptag(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("win_Helptag"));
    setWindowTitle(QStringLiteral("helptag"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(64, 10);
    resize(200, 40);
}

// Used for both measuring and painting: with different fonts the text would no longer fit the size
// computed for it.
QFont win_Helptag::TagFont() const
{
    QFont font = QApplication::font();
    font.setPointSize(mTextSize);
    return font;
}

void win_Helptag::ShowHelptag(QWidget* control, const QString& text, double maxWidth, double x, double y,
                              const QString& alignment)
{
    mTagText = text;
    // The pair is replaced first; otherwise "\r\n" would turn into two line breaks.
    mTagText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const QFontMetricsF metrics(TagFont());
    double widest = 0;
    for (const QString& line : mTagText.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Rounded up so that a line of 99.2 pixels gets 100 and does not wrap.
    const int w = static_cast<int>(std::ceil(std::min(widest, maxWidth)));
    const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, mTagText);
    // For w = 100 the window is 121 wide and paintEvent draws in 111 of it, so the text has more
    // room than it was measured with.
    resize(w + 21, 10 + static_cast<int>(wrapped.height()));

    double dx = 0, dy = 0;
    if (alignment.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0) {
        dx = x - width() / 2.0;
        dy = y - height() / 2.0;
    } else if (alignment.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0) {
        // Here x is the tag's right edge and y its vertical middle, both counted from the
        // control's top left corner.
        dx = x - width();
        dy = y - height() / 2.0;
    }
    QWidget* holder = control ? control->window() : nullptr;
    const QPoint controlPos = control && holder ? control->mapTo(holder, QPoint(0, 0)) : QPoint();
    int left = static_cast<int>(controlPos.x() + dx);
    int top = static_cast<int>(controlPos.y() + dy);
    if (holder) {
        // Keeps 5 pixels to the holder's edges: in a holder 800 wide, a tag of 121 starts at 674
        // at most. If the tag is too wide for both margins, the right one wins and left drops
        // below 5.
        left = std::min(std::max(5, left), holder->width() - width() - 5);
        top = std::min(std::max(5, top), holder->height() - height() - 5);
        const QPoint origin = holder->mapToGlobal(QPoint(0, 0));
        move(origin.x() + left, origin.y() + top);
    } else {
        // Without a control the position counts as screen coordinates and is not limited.
        move(left, top);
    }
    show();
}

void win_Helptag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(TagFont());
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(QRect(5, 0, width() - 10, height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, mTagText);
}

void win_Helptag::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    close();
}

void win_Helptag::wheelEvent(QWheelEvent* event)
{
    event->ignore();
    close();
}

void win_Helptag::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    CloseWhenDeactivated(*this, event, mWasActive);
}
