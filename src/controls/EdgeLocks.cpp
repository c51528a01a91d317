/*
 * Works out where a parent's child controls lie from stored design boxes whenever the parent is
 * resized. Lock records a control and places it, and the event filter calls Apply on each resize.
 * Both go through Place, which starts from the design box and not from the present one, so a box
 * squeezed to nothing comes back when the parent grows again.
 */
#include "controls/EdgeLocks.h"

#include <QEvent>
#include <QWidget>

EdgeLocks::EdgeLocks(QWidget& parent, QSize designSize) : QObject(&parent), mParent(parent), mDesignSize(designSize)
{
    parent.installEventFilter(this);
}

void EdgeLocks::Lock(QWidget* control, const QRect& designBox, int edges)
{
    mControls.push_back({control, designBox, edges});
    control->setGeometry(Place(designBox, edges, mDesignSize, mParent.size()));
}

QRect EdgeLocks::Place(const QRect& designBox, int edges, QSize designSize, QSize size)
{
    const int grownWidth = size.width() - designSize.width();
    const int grownHeight = size.height() - designSize.height();
    QRect box = designBox;
    // Locked on both sides, the width takes up the growth: in a parent grown from 400 to 450 a box
    // 100 wide becomes 150 wide, while one locked on the right alone moves 50 right.
    if ((edges & Left) && (edges & Right))
        box.setWidth(std::max(0, designBox.width() + grownWidth));
    else if (edges & Right)
        box.moveLeft(designBox.left() + grownWidth);
    if ((edges & Top) && (edges & Bottom))
        box.setHeight(std::max(0, designBox.height() + grownHeight));
    else if (edges & Bottom)
        box.moveTop(designBox.top() + grownHeight);
    return box;
}

void EdgeLocks::Keep(QWidget* control)
{
    const int grownWidth = mParent.width() - mDesignSize.width();
    const int grownHeight = mParent.height() - mDesignSize.height();
    for (Locked& locked : mControls) {
        if (locked.control != control)
            continue;
        // Undoes the sums of Place, so that Place gives back the present box at the present size.
        QRect box = control->geometry();
        if ((locked.edges & Left) && (locked.edges & Right))
            box.setWidth(box.width() - grownWidth);
        else if (locked.edges & Right)
            box.moveLeft(box.left() - grownWidth);
        if ((locked.edges & Top) && (locked.edges & Bottom))
            box.setHeight(box.height() - grownHeight);
        else if (locked.edges & Bottom)
            box.moveTop(box.top() - grownHeight);
        locked.designBox = box;
    }
}

void EdgeLocks::Apply()
{
    // The QPointer turns null when its control is deleted; the entry stays and is skipped.
    for (const Locked& locked : mControls)
        if (locked.control)
            locked.control->setGeometry(Place(locked.designBox, locked.edges, mDesignSize, mParent.size()));
}

bool EdgeLocks::eventFilter(QObject* watched, QEvent* event)
{
    // Runs before the parent's own resize handler, which may then move controls further.
    if (watched == &mParent && event->type() == QEvent::Resize)
        Apply();
    return QObject::eventFilter(watched, event);
}
