#pragma once
// A small preview of one theme, painted in that theme's colours whatever theme is current.

#include "controls/NavButton.h"
#include "themes/ThemeClass.h"

#include <QImage>

class ThemeNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    const QImage* IconMask = nullptr;  // not drawn
    const QImage* IconPic = nullptr;
    Module_Themes::Themes IconTheme = Module_Themes::Themes::Classic;

protected:
    void DrawBackground(QPainter& g, const QColor& colour) override;
    void DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset) override;
    void DrawCaption(QPainter& g, const QColor& colour, int margin) override;
    void DrawIcon(QPainter&) override {}
};
