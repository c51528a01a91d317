#pragma once
// A turning wheel of twelve spokes: the sign that something is under way.

#include <QWidget>

class BusyWheel : public QWidget {
public:
    explicit BusyWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int mStep = 0;
};
