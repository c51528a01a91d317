#pragma once
// A wide header button whose caption changes while the pointer is over it ("Go Back").

#include "controls/NavButton.h"

class HoverChangingButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    bool CaptionBold = false;
    QString HoverCaption;
    // Set by hosts in their designs; the background comes from the theme.
    QColor BgdColor, HoverBgdColor;

    int CaptionFontSize() const override { return 18; }
    bool GetCaptionBold() const override { return CaptionBold; }
    QString GetDisplayCaption() const override
    {
        return ButtonState == Module_Navigation::ButtonStates::Normal ? CaptionText : HoverCaption;
    }

protected:
    void DrawBorder(QPainter&, const QColor&, int, int) override {}
};
