#pragma once
// A canvas filled with a vertical gradient; hosts may change the colours before each paint
// and draw over the gradient after it.

#include <QColor>
#include <QWidget>

class GradientCanvas : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    QColor StartColor = QColor(0xFF, 0xFF, 0xFF);
    QColor EndColor = QColor(0, 0, 0);

signals:
    void Prepaint();
    void PostPaint(QPainter* g);

protected:
    virtual void OnPrepaint() {}
    virtual void OnPostPaint(QPainter&) {}
    void paintEvent(QPaintEvent* event) override;
};

// The header band of the list pages: the theme's header colours, or its tiled header picture.
class HeaderGradientCanvas : public GradientCanvas {
    Q_OBJECT
public:
    using GradientCanvas::GradientCanvas;

protected:
    void OnPrepaint() override;
    void OnPostPaint(QPainter& g) override;
};
