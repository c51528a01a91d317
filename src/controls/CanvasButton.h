#pragma once
// The base of every button the program draws itself: a three-state mouse machine, the click
// test, the Return shortcut and a fixed paint sequence of overridable hooks. Colours come from
// the current theme unless a subclass overrides a colour hook.

#include "navigation/Module_Navigation.h"

#include <QColor>
#include <QWidget>

class QPainter;

class CanvasButton : public QWidget {
    Q_OBJECT
public:
    explicit CanvasButton(QWidget* parent = nullptr);

    Module_Navigation::ButtonStates ButtonState = Module_Navigation::ButtonStates::Normal;
    QString CaptionText;
    // A shorter caption shown instead of CaptionText when that does not fit the button whole
    // (a topic's short name); the full caption is then the button's tooltip.
    QString ShortCaption;
    QString ID;
    // Index in the button's control set (buttons sharing one object name); -1 when alone.
    int Index = -1;

    // How many buttons of the window share this button's name, this one included.
    int SetCount() const;
    void PaintButton(QPainter& g);

    // The hooks, public so that hosts and tests can ask what a paint would use.
    virtual int CaptionFontSize() const { return 12; }
    virtual QColor GetActiveCaptionColor() const;
    virtual QColor GetActiveColor() const;
    virtual bool GetActiveState() const { return false; }
    virtual bool GetCaptionBold() const { return false; }
    virtual QString GetDisplayCaption() const { return CaptionText; }
    virtual QColor SetBgdColor(Module_Navigation::ButtonStates state) const;
    virtual QColor SetCaptionColor(Module_Navigation::ButtonStates state) const;
    // What a paint in the present state fills and writes with; the caption is the theme's
    // colour unless that would not stand out from the fill.
    QColor ShownBackgroundColor() const;
    QColor ShownCaptionColor() const;
    // The caption a paint shows with the side margin given: the display caption, or the short
    // one where only that fits whole.
    QString ShownCaption(int margin) const;
    // Whether the last paint showed its caption whole.
    bool CaptionShownWhole() const { return mCaptionWhole; }

signals:
    void PostClick(CanvasButton* button);
    void PostMouseEnter(CanvasButton* button);
    void PostMouseExit(CanvasButton* button);

protected:
    virtual void DrawBackground(QPainter& g, const QColor& colour);
    virtual void DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset);
    virtual void DrawCaption(QPainter& g, const QColor& colour, int margin);
    virtual void DrawIcon(QPainter& g);
    virtual void SetCaption() {}
    virtual void SetSelectedID(const QString& id);
    // A subclass that acts on its own clicks answers true; the host then hears no PostClick.
    virtual bool HandlePostClick() { return false; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A ring inside the edge while the keyboard has brought the focus here.
    virtual void DrawFocusRing(QPainter& g);

    int StateValue() const { return static_cast<int>(ButtonState); }

private:
    bool MouseOverControl(double x, double y) const;
    bool mKeyboardFocus = false;
    bool mCaptionWhole = true;
    void RaisePostClick();
};

// A picture of `size` filled with `colour`, kept only where `mask` (scaled to the size) is
// opaque; the whole square when there is no mask.
QImage TintedIcon(const QSize& size, const QColor& colour, const QImage* mask, qreal pixelRatio = 1.0);
