#pragma once
// A framed canvas that shows one picture handed over as base64 text, scaled to fit inside
// the canvas whole and centred on a light grey ground.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>

class Base64Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Base64Canvas(QWidget* parent = nullptr);

    QColor backGroundColor = QColor(0xF1, 0xF1, 0xF1);
    QColor borderColor = QColor(0x99, 0x99, 0x99);
    int penSize = 1;
    // Drawn in the middle while there is no picture; empty draws nothing.
    QString EmptyText;
    // The picture of the last successful Load.
    std::optional<QImage> Image;

    // Decodes standard base64 into a picture of any format the program reads; false, with the
    // picture before kept, when the text holds no picture. Asks for no repaint.
    bool Load(const QString& base64);

    // Where a picture of that size is drawn on a canvas of that size: its longer side relative
    // to the canvas spans the canvas, the other follows the aspect ratio, and the rest is
    // shared equally on both sides. Nothing is cut off.
    static QRect TargetRect(const QSize& canvas, const QSize& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
};
