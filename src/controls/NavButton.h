#pragma once
// A canvas button with a plain filled background.

#include "controls/CanvasButton.h"

class NavButton : public CanvasButton {
    Q_OBJECT
public:
    using CanvasButton::CanvasButton;

protected:
    void DrawBackground(QPainter& g, const QColor& colour) override;
    // The navigation buttons' background: the colour, or in a picture theme the theme's
    // active or normal button picture tiled at 150 points.
    void DrawThemedBackground(QPainter& g, const QColor& colour, bool topicPicture);
};
