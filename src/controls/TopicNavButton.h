#pragma once
// A topic button of the top navigation bar: active while its topic (kept in ID) is the
// selected topic of the selected category; a click refills the page shown.

#include "controls/NavButton.h"

class TopicNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    int CaptionFontSize() const override { return 10; }
    QColor GetActiveColor() const override;
    bool GetActiveState() const override;
    QColor SetBgdColor(Module_Navigation::ButtonStates state) const override;

signals:
    void PostPostClick(TopicNavButton* button);

protected:
    void DrawBackground(QPainter& g, const QColor& colour) override;
    void DrawBorder(QPainter&, const QColor&, int, int) override {}
    void SetSelectedID(const QString& id) override;
    bool HandlePostClick() override;
};
