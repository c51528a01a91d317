#pragma once
// A ready-made bar chart: title, two axes, a value scale in steps of a fifth of the top, one
// red bar per group.

#include "controls/GraphCanvas.h"

#include <QWidget>

class GraphContainerControl : public QWidget {
    Q_OBJECT
public:
    explicit GraphContainerControl(QWidget* parent = nullptr);

    GraphCanvas* myGraphCanvas() const { return mCanvas; }
    // The top of the scale: the smallest multiple of 20 not below the largest value, at
    // least 20 so an all-zero chart still has a scale.
    static int ScaleTop(const std::vector<double>& values);
    void myGraphCanvas_Paint(QPainter& g);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    GraphCanvas* mCanvas = nullptr;
};
