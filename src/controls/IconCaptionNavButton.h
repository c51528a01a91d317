#pragma once
// A tile of a vertical list: icon at the left, caption beside it; stacked tiles share their
// dividing lines.

#include "controls/NavButton.h"

#include <QImage>

class IconCaptionNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    const QImage* IconMask = nullptr;
    QImage IconPic;

    int CaptionFontSize() const override { return 0; }
    QColor SetBgdColor(Module_Navigation::ButtonStates state) const override;

protected:
    void DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset) override;
    void DrawCaption(QPainter& g, const QColor& colour, int margin) override;
    void DrawIcon(QPainter& g) override;
};
