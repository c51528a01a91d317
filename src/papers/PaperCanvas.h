#pragma once
// A plain drawing surface whose host paints it: the canvases of the paper analysis grid and
// of the paper statistics window.

#include <QWidget>
#include <functional>

class PaperCanvas : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Called with a painter on the canvas and the part that needs drawing.
    std::function<void(QPainter& g, const QRect& dirty)> Paint;
    std::function<void(QMouseEvent* event)> MouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// A picture at the size (points) and pixel ratio asked for; the same picture for the same
// request. Pictures of a canvas are made for its pixel ratio, so drawing them copies pixels
// without scaling.
class PictureCache {
public:
    // The picture for the key, drawn by `paint` when the key changed since the last call.
    // `paint` gets the previous picture, to draw over in place when its pixels still fit
    // (a grid picture is megabytes at ratio 2) or to replace.
    const QImage& Get(const QSize& size, qreal pixelRatio, quint64 version,
                      const std::function<void(QImage& picture, const QSize&, qreal)>& paint);
    void Clear();

private:
    QImage mPicture;
    QSize mSize;
    qreal mPixelRatio = 0;
    quint64 mVersion = 0;
    bool mValid = false;
};
