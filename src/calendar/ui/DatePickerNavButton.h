#pragma once
// A day cell of the month picker: the day number on a light rounded cell whose outline and
// number turn blue under the mouse; the highlighted date stands out in strong blue.

#include "controls/NavButton.h"

class DatePickerNavButton : public NavButton {
    Q_OBJECT
public:
    explicit DatePickerNavButton(QWidget* parent = nullptr);

    bool IsHighlighted = false;

    int CaptionFontSize() const override { return 12; }
    bool GetActiveState() const override { return IsHighlighted; }
    QColor GetActiveColor() const override;
    // The theme's active caption colour, or white where that colour would not stand out
    // on the highlight's blue.
    QColor GetActiveCaptionColor() const override;
    QColor SetBgdColor(Module_Navigation::ButtonStates state) const override;
    QColor SetCaptionColor(Module_Navigation::ButtonStates state) const override;
    // The outline's colour in the present state.
    QColor BorderColor() const;

protected:
    void DrawBackground(QPainter& g, const QColor& colour) override;
    void DrawBorder(QPainter& g, const QColor& colour, int penWidth, int inset) override;
    void DrawCaption(QPainter& g, const QColor& colour, int margin) override;
    void DrawIcon(QPainter&) override {}
};
