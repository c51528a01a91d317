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

// A copy of `source` at the size (points) and pixel ratio asked for; the same picture for the
// same request. Pictures of a canvas are made for its pixel ratio, so drawing them copies
// pixels without scaling.
class PictureCache {
public:
    // The picture for the key, made by `make` when the key changed since the last call.
    const QImage& Get(const QSize& size, qreal pixelRatio, quint64 version, const std::function<QImage(const QSize&, qreal)>& make);
    void Clear();

private:
    QImage mPicture;
    QSize mSize;
    qreal mPixelRatio = 0;
    quint64 mVersion = 0;
    bool mValid = false;
};
