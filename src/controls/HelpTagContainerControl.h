#pragma once
// A tooltip that a page places beside one of its controls for a text longer than the control
// shows: a light box with a thin grey border, sized to its wrapped text and kept inside the
// control's window. The host creates one per showing and closes it to remove it.

#include <QFont>
#include <QWidget>

class HelpTagContainerControl : public QWidget {
    Q_OBJECT
public:
    explicit HelpTagContainerControl(QWidget* parent = nullptr);

    QString TagText;
    bool AdjustWidth = false;
    static constexpr int Margin = 10;
    static constexpr int TextSize = 10;

    // Sizes the tag to text (at most width wide with adjustWidth, else exactly width), anchors
    // it at (x, y) from the control's top-left by alignment ("center": centred on the point;
    // "right": ending at it, vertically centred; anything else: the control's corner) and
    // embeds it in the control's parent, at least Margin from that parent's right and bottom.
    void ShowHelpTag(const QString& text, int width, double x, double y, QWidget* control, const QString& alignment,
                     bool adjustWidth);

    // The font the tag measures and draws with.
    static QFont TagFont();
    QWidget* HelpTagCanvas() const { return mCanvas; }
    void HelpTagCanvas_Paint(QPainter& g);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* mCanvas = nullptr;
};
