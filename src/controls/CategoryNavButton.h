#pragma once
// A category button of the top navigation bar: active while its category is selected, with
// the category icon tinted in the caption colour left of the caption.

#include "controls/NavButton.h"

#include <QImage>

class CategoryNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    Module_Navigation::CatEnum CatID = Module_Navigation::CatEnum::Cat1;
    const QImage* IconMask = nullptr;
    QImage IconPic;

    bool GetActiveState() const override;
    // Where the icon goes: left of the widest caption line as drawn.
    QRect IconRect() const;
    // Kept free at each side of the caption: the icon and its gap.
    int CaptionSideRoom() const;

protected:
    void DrawBackground(QPainter& g, const QColor& colour) override;
    void DrawCaption(QPainter& g, const QColor& colour, int margin) override;
    void DrawIcon(QPainter& g) override;
    void SetSelectedID(const QString& id) override;
};
