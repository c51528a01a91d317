/*
 * Passes paint and mouse-move events to the handlers its host has set, and keeps a drawn picture
 * until the size, pixel ratio or version asked for changes.
 */
#include "papers/PaperCanvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

void PaperCanvas::paintEvent(QPaintEvent* event)
{
    if (!Paint)
        return;
    QPainter g(this);
    Paint(g, event->rect());
}

void PaperCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (MouseMove)
        MouseMove(event);
    QWidget::mouseMoveEvent(event);
}

const QImage& PictureCache::Get(const QSize& size, qreal pixelRatio, quint64 version,
                                const std::function<void(QImage& picture, const QSize&, qreal)>& paint)
{
    if (!mValid || size != mSize || pixelRatio != mPixelRatio || version != mVersion) {
        // The new key is stored after `paint` returns; Clear makes the next Get paint whatever its
        // key.
        paint(mPicture, size, pixelRatio);
        mSize = size;
        mPixelRatio = pixelRatio;
        mVersion = version;
        mValid = true;
    }
    return mPicture;
}

void PictureCache::Clear()
{
    mPicture = QImage();
    mValid = false;
}
