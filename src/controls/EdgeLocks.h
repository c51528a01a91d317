#pragma once
// Keeps chosen edges of a parent's controls at their designed distance from the parent's
// same edges as the parent is resized; a control locked on two opposite edges stretches.
// Controls are given with their design boxes, in the coordinates of a parent of design size.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

class EdgeLocks : public QObject {
public:
    enum Edge : int { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // Follows `parent`'s resizes from now on.
    EdgeLocks(QWidget& parent, QSize designSize);

    // Places the control at its design box and keeps the given edges (an Edge mask) locked.
    void Lock(QWidget* control, const QRect& designBox, int edges);
    // Takes a locked control's present box, as the host has set it, for its design box, so
    // that later resizes keep it where the host put it.
    void Keep(QWidget* control);
    // Lays every locked control out for the parent's current size.
    void Apply();
    // Where a control of that design box and those edges lies in a parent of `size`.
    static QRect Place(const QRect& designBox, int edges, QSize designSize, QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Locked {
        QPointer<QWidget> control;
        QRect designBox;
        int edges;
    };
    QWidget& mParent;
    QSize mDesignSize;
    std::vector<Locked> mControls;
};
