/*
 * Turns mouse, key and focus events into a button state and a repaint request, and passes clicks
 * through RaisePostClick to the subclass or the host. Painting reads the state afresh through the
 * overridable hooks: background, border, caption and icon in that order, so later parts lie over
 * earlier ones, with the focus ring on top. The default colour hooks need a current theme.
 */
#include "controls/CanvasButton.h"

#include "app/Module_Global.h"
#include "platform/Errors.h"
#include "themes/Module_Themes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using Module_Navigation::ButtonStates;

namespace {
const ThemeClass& Theme()
{
    // The default colours throw here when no theme is set, instead of following a null pointer.
    if (!Module_Themes::CurrentTheme)
        throw NilObjectError(QStringLiteral("No theme is current"));
    return *Module_Themes::CurrentTheme;
}
} // namespace

QImage TintedIcon(const QSize& size, const QColor& colour, const QImage* mask, qreal pixelRatio)
{
    // The picture holds device pixels but is drawn in logical units: a size of 15 at ratio 2 makes
    // 30 by 30 pixels that still cover 15 by 15.
    QImage icon(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    icon.setDevicePixelRatio(pixelRatio);
    icon.fill(colour);
    if (mask && !mask->isNull()) {
        // The bundle's masks are alpha pictures: opaque where the icon is.
        QPainter painter(&icon);
        // This mode keeps the fill's colour and scales it by the mask's alpha, so the mask's own
        // colours do not matter.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), *mask);
    }
    return icon;
}

CanvasButton::CanvasButton(QWidget* parent) : QWidget(parent)
{
    // Moves without a button held need no events; the enter and leave events that drive the state
    // arrive all the same.
    setAttribute(Qt::WA_Hover, false);
    setMouseTracking(false);
}

int CanvasButton::SetCount() const { return static_cast<int>(Module_Global::ControlSetCount(*this)); }

QColor CanvasButton::GetActiveCaptionColor() const { return Theme().GetCaptionColor(QStringLiteral("active")); }
QColor CanvasButton::GetActiveColor() const { return Theme().GetCatBtnColor(StateValue(), true); }
QColor CanvasButton::SetBgdColor(ButtonStates state) const { return Theme().GetCatBtnColor(static_cast<int>(state), false); }

QColor CanvasButton::SetCaptionColor(ButtonStates state) const
{
    // A pressed button takes the normal caption colour, as only the mouse-over state asks for the
    // active one.
    return Theme().GetCaptionColor(state == ButtonStates::MouseOver ? QStringLiteral("active") : QStringLiteral("normal"));
}

void CanvasButton::DrawBackground(QPainter&, const QColor&) {}
void CanvasButton::DrawIcon(QPainter&) {}
void CanvasButton::SetSelectedID(const QString&) {}

void CanvasButton::DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset)
{
    // The line separates a button from its left neighbour, so the first of a set has none. A lone
    // button, with index -1, does get it.
    if (Index == 0)
        return;
    g.setPen(QPen(colour, penWidth));
    g.drawLine(QPointF(0, inset), QPointF(0, height() - inset));
}

QString CanvasButton::ShownCaption(int margin) const
{
    const QString text = GetDisplayCaption();
    // Without a short caption nothing is measured, and a caption that does not fit is returned as
    // it is.
    if (ShortCaption.isEmpty() || Module_Navigation::CentreWrapFits(text, width(), height(), CaptionFontSize(), GetCaptionBold(), margin))
        return text;
    return ShortCaption;
}

void CanvasButton::DrawCaption(QPainter& g, const QColor& colour, int margin)
{
    // Runs before the caption is read, so that a subclass can bring the text up to date for this
    // paint.
    SetCaption();
    const QString text = GetDisplayCaption();
    const QString shown = ShownCaption(margin);
    mCaptionWhole = Module_Navigation::CentreWrapText(g, width(), height(), shown, CaptionFontSize(), colour, GetCaptionBold(), margin);
    // A shortened caption shows in full when the pointer rests on the button.
    const QString tip = mCaptionWhole && shown == text ? QString() : text;
    // Painting happens often, and setting a tooltip sends the widget a change event, so it is set
    // only when it differs.
    if (toolTip() != tip)
        setToolTip(tip);
}

QColor CanvasButton::ShownBackgroundColor() const { return GetActiveState() ? GetActiveColor() : SetBgdColor(ButtonState); }

QColor CanvasButton::ShownCaptionColor() const
{
    const QColor themed = GetActiveState() ? GetActiveCaptionColor() : SetCaptionColor(ButtonState);
    // The contrast is judged against the fill of the same state, so an override of either
    // background colour hook can change the caption's colour too.
    return Module_Global::ReadableOn(themed, ShownBackgroundColor());
}

void CanvasButton::PaintButton(QPainter& g)
{
    DrawBackground(g, ShownBackgroundColor());
    DrawBorder(g, QColor(0xA0, 0xA0, 0xA0), 1, 6);
    DrawCaption(g, ShownCaptionColor(), 2);
    DrawIcon(g);
}

bool CanvasButton::MouseOverControl(double x, double y) const
{
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

void CanvasButton::RaisePostClick()
{
    if (!HandlePostClick())
        emit PostClick(this);
}

// A state change is drawn with the window's next paint, never at once: a button that comes
// under the mouse while a page is being built (a switch puts the next page under it) would
// otherwise paint the whole window, the half-built page included, in the middle of the switch.
void CanvasButton::mousePressEvent(QMouseEvent* event)
{
    ButtonState = ButtonStates::Pressed;
    update();
    event->accept();
}

void CanvasButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the button cancels the click. The state is left alone here; leaveEvent is
    // what returns it to normal.
    if (!MouseOverControl(event->position().x(), event->position().y()))
        return;
    ButtonState = ButtonStates::MouseOver;
    // The selection is stored before the click is reported, so a handler already finds the new
    // one. Reporting comes last, and nothing here touches the button after it.
    SetSelectedID(ID);
    update();
    RaisePostClick();
}

void CanvasButton::enterEvent(QEnterEvent*)
{
    ButtonState = ButtonStates::MouseOver;
    update();
    emit PostMouseEnter(this);
}

void CanvasButton::leaveEvent(QEvent*)
{
    ButtonState = ButtonStates::Normal;
    update();
    emit PostMouseExit(this);
}

void CanvasButton::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                           || text == QLatin1String("\r") || text == QLatin1String("\n");
    if (!returnKey) {
        // An ignored key goes on to the parent widget, which can then handle keys such as Escape.
        event->ignore();
        return;
    }
    event->accept();
    RaisePostClick();
}

void CanvasButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintButton(painter);
    if (mKeyboardFocus)
        DrawFocusRing(painter);
}

void CanvasButton::DrawFocusRing(QPainter& g)
{
    // Naming the active colour group keeps the ring's colour the same when the window is inactive.
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    // The inset of 2 keeps the whole stroke inside: on a width of 40 the outline runs from 2 to 38
    // and its pen covers 1 to 39.
    g.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 3, 3);
}

// The focus shows when the keyboard brought it (Tab, Shift+Tab, a shortcut), as on the
// system's own buttons, not after a click.
void CanvasButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus handed back when a pop-up closes does not count as brought by the keyboard either.
    mKeyboardFocus = event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason;
    update();
}

void CanvasButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    mKeyboardFocus = false;
    update();
}
