/*
 * Reduces a button to its icon by emptying the background and border steps, leaving DrawIcon to
 * paint.
 */
#pragma once
// One monochrome icon recoloured by state; transparent around it.

#include "controls/NavButton.h"

#include <QImage>

class IconNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    QColor HoverColor = QColor(0, 0, 0xFF);
    // Not owned: the button never deletes the mask, so it must outlive the button's painting.
    const QImage* IconMask = nullptr;
    QImage IconPic;
    QColor MouseDownColor = QColor(0, 0, 0xCC);
    QColor NormalColor = QColor(0x22, 0x22, 0x22);

    QColor StateColor() const;

protected:
    void DrawBackground(QPainter&, const QColor&) override {}
    void DrawBorder(QPainter&, const QColor&, int, int) override {}
    void DrawIcon(QPainter& g) override;
};
