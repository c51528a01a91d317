#pragma once
// A label that behaves as a web link: blue, underlined, a pointing hand, and a click opens
// TargetURL (or the label's text when that is empty) in the system's browser.

#include <QLabel>

class HyperLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit HyperLinkLabel(QWidget* parent = nullptr);

    QString TargetURL;

signals:
    // Raised once when the label first opens, after it made itself blue and underlined.
    void Opening();

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mOpened = false;
};
