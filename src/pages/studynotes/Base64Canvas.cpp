#include "pages/studynotes/Base64Canvas.h"

#include <QPainter>

Base64Canvas::Base64Canvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Base64Canvas"));
}

bool Base64Canvas::Load(const QString& base64)
{
    // Characters outside the alphabet are skipped; the picture decoder decides what is whole.
    QImage picture = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()));
    if (picture.isNull())
        return false;
    Image = std::move(picture);
    return true;
}

QRect Base64Canvas::TargetRect(const QSize& canvas, const QSize& picture)
{
    const qint64 width = canvas.width(), height = canvas.height();
    const qint64 pictureWidth = picture.width(), pictureHeight = picture.height();
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    // Compared as cross products in 64 bits: no rounding decides which side is the longer.
    qint64 w = width, h = height;
    if (pictureWidth * height >= pictureHeight * width)
        h = pictureHeight * width / pictureWidth;
    else
        w = pictureWidth * height / pictureHeight;
    return QRect(static_cast<int>((width - w) / 2), static_cast<int>((height - h) / 2), static_cast<int>(w), static_cast<int>(h));
}

void Base64Canvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), backGroundColor);
    if (Image) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(TargetRect(size(), Image->size()), *Image);
    } else if (!EmptyText.isEmpty()) {
        g.setPen(borderColor);
        g.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, EmptyText);
    }
    QPen pen(borderColor);
    pen.setWidth(penSize);
    pen.setJoinStyle(Qt::MiterJoin);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    // The frame lies inside the canvas whatever its width.
    const int inset = penSize / 2;
    g.drawRect(rect().adjusted(inset, inset, -(penSize - inset), -(penSize - inset)));
}
