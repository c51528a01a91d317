#pragma once
// A pop-over: a small framed window attached to a control, opened with a short fade toward
// one side of it, kept on the screen, and gone when it loses the activation or on Escape.
// It owns its content and deletes itself when it closes.

#include <QWidget>

class PopOverWindow : public QWidget {
    Q_OBJECT
public:
    enum class Side { Below, Right };

    // Takes the content; the window's size follows the content's.
    explicit PopOverWindow(QWidget* content);

    // Shows the window beside `anchor` on that side, moved as little as needed to stay on the
    // anchor's screen.
    void ShowAttached(QWidget& anchor, Side side);
    QWidget* Content() const { return mContent; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* mContent;
    bool mWasActive = false;
};
