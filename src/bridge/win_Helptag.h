#pragma once
// A small borderless tag that shows a short text beside a control, kept inside the control's
// window, and closes when the mouse leaves it, the wheel turns over it or it stops being
// active.

#include <QWidget>

class win_Helptag : public QWidget {
    Q_OBJECT
public:
    explicit win_Helptag(QWidget* parent = nullptr);

    // Sizes the tag to the text (wrapped at maxWidth), places it at (x, y) of the control,
    // aligned "center", "right" or at the control's corner, and shows it.
    void ShowHelptag(QWidget* control, const QString& text, double maxWidth, double x, double y, const QString& alignment);

    QString TagText() const { return mTagText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont TagFont() const;
    QString mTagText;
    int mTextSize = 10;
    bool mWasActive = false;
};
