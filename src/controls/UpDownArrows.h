#pragma once
// A pair of small arrow buttons, one above the other, that step a value up or down; held
// down, an arrow repeats.

#include <QWidget>

class QToolButton;

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return mUp; }
    QToolButton* DownButton() const { return mDown; }

signals:
    void UpPressed();
    void DownPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* mUp;
    QToolButton* mDown;
};
