/*
 * Builds a tooltip box from a text and a position, and paints it on a child canvas. ShowHelpTag
 * normalises the line ends, fixes the width, measures the wrapped height for that width, then
 * positions the tag, moves it into the control's parent and shows it. Painting reaches the canvas
 * through an event filter, which hands the paint event to HelpTagCanvas_Paint. Measuring and
 * drawing share TagFont, Margin and the same wrap width, so a change to one of these has to be
 * made on both sides.
 */
#include "controls/HelpTagContainerControl.h"

#include "platform/Errors.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(helpTagLog, "tarnwick.helptag", QtWarningMsg)

// One line ending for normalising and splitting alike.
const QChar kLineEnd = QLatin1Char('\n');

// The huge height leaves only the width to limit the text, so the result is as tall as the wrapped
// lines need. The width is kept at 1 or more, because a tag narrower than its margins would give a
// negative one.
QRectF WrappedBounds(const QFontMetricsF& metrics, const QString& text, double wrapWidth)
{
    return metrics.boundingRect(QRectF(0, 0, std::max(1.0, wrapWidth), 1e6), Qt::TextWordWrap, text);
}
} // namespace

HelpTagContainerControl::HelpTagContainerControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    mCanvas = new QWidget(this);
    mCanvas->setObjectName(QStringLiteral("HelpTagCanvas"));
    mCanvas->setFocusPolicy(Qt::NoFocus);
    mCanvas->installEventFilter(this);
    resize(100, 40);
    mCanvas->setGeometry(rect());
}

QFont HelpTagContainerControl::TagFont()
{
    QFont font = QApplication::font();
    font.setPointSize(TextSize);
    return font;
}

void HelpTagContainerControl::ShowHelpTag(const QString& text, int width, double x, double y, QWidget* control,
                                          const QString& alignment, bool adjustWidth)
{
    // Both checks come before any member is changed, so a throw leaves the tag as it was.
    if (!control)
        throw NilObjectError(QStringLiteral("HelpTagContainerControl.ShowHelpTag: no control"));
    QWidget* window = control->parentWidget();
    if (!window)
        throw NilObjectError(QStringLiteral("HelpTagContainerControl.ShowHelpTag: the control has no window"));

    TagText = text;
    // The pair \r\n is tried first, so it becomes one line break and not two: "a\r\nb\rc" gives
    // three lines.
    TagText.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QString(kLineEnd));
    AdjustWidth = adjustWidth;
    const QFontMetricsF metrics(TagFont());

    int tagWidth = width;
    if (adjustWidth) {
        const QStringList lines = TagText.split(kLineEnd);
        qCDebug(helpTagLog) << text << ", lines: " << lines.size();
        int longest = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const int lineWidth = static_cast<int>(metrics.horizontalAdvance(lines[i]) + 2 * Margin);
            qCDebug(helpTagLog) << "Line " << i << ", " << lines[i] << ", width " << lineWidth;
            longest = std::max(longest, lineWidth);
        }
        qCDebug(helpTagLog) << "longestline: " << longest << "tagwidth: " << width;
        // The width given is a ceiling here: with a longest line of 103, a limit of 200 gives 103,
        // while a limit of 80 gives 80 and the text wraps. An empty text still counts as one line
        // and gives 20, the two margins.
        tagWidth = std::min(longest, width);
        qCDebug(helpTagLog) << "Self.width set to " << tagWidth;
    }
    qCDebug(helpTagLog) << "singlelineheight: " << metrics.height();
    // The extra 1 makes up for the fraction cut from the line width. A line of 83.6 gives 103 with
    // margins, and 103 - 20 + 1 = 84 still holds it; with 83 its last word would wrap.
    const double textHeight = WrappedBounds(metrics, TagText, tagWidth - 2 * Margin + 1).height();
    qCDebug(helpTagLog) << "tagheight: " << textHeight;
    const int tagHeight = static_cast<int>(textHeight + Margin);
    qCDebug(helpTagLog) << "Self.Height set to: " << tagHeight;

    if (alignment.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0) {
        x -= tagWidth / 2.0;
        y -= tagHeight / 2.0;
    } else if (alignment.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0) {
        x -= tagWidth;
        y -= tagHeight / 2.0;
    } else {
        x = 0;
        y = 0;
    }
    // Never left of or above the window's origin; Margin clear of its right and bottom edges
    // unless the window is too small, when the last limit wins.
    int left = static_cast<int>(std::trunc(control->x() + x));
    // With a window 300 wide and a tag 120 wide, a left of 250 becomes 170. A tag 295 wide gets
    // -5, as the right limit is applied last.
    left = std::min(std::max(0, left), window->width() - tagWidth - Margin);
    int top = static_cast<int>(std::trunc(control->y() + y));
    top = std::min(std::max(0, top), window->height() - tagHeight - Margin);

    // The control's position is relative to this parent, so the tag must be its child for the
    // geometry to match. A change of parent also hides a widget, hence the show() below.
    setParent(window);
    setGeometry(left, top, tagWidth, tagHeight);
    // A window not yet shown delivers no resize event before it shows.
    mCanvas->setGeometry(rect());
    raise();
    show();
    // A new text in a tag of unchanged size and place would not cause a repaint by itself.
    mCanvas->update();
}

void HelpTagContainerControl::resizeEvent(QResizeEvent*) { mCanvas->setGeometry(rect()); }

bool HelpTagContainerControl::eventFilter(QObject* watched, QEvent* event)
{
    // The canvas is a plain QWidget, so its painting is done here while its paint event is being
    // delivered; returning true ends the event.
    if (watched == mCanvas && event->type() == QEvent::Paint) {
        QPainter g(mCanvas);
        HelpTagCanvas_Paint(g);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpTagContainerControl::HelpTagCanvas_Paint(QPainter& g)
{
    const QRect area = mCanvas->rect();
    g.fillRect(area, QColor(0xFA, 0xFA, 0xFA));
    g.setPen(QColor(0xCC, 0xCC, 0xCC));
    // A one-pixel outline reaches one pixel beyond its rectangle at the right and bottom, so the
    // rectangle is made smaller to keep those edges visible.
    g.drawRect(area.adjusted(0, 0, -1, -1));
    const QFont font = TagFont();
    g.setFont(font);
    g.setPen(QColor(0x33, 0x33, 0x33));
    const QFontMetricsF metrics(font);
    // The first baseline sits a quarter margin below one line height.
    const double firstBaseline = metrics.height() + Margin / 4.0;
    const QRectF textArea(Margin, firstBaseline - metrics.ascent(), area.width() - 2 * Margin + 1, 1e6);
    g.drawText(textArea, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, TagText);
}
