/*
 * Recomputes each control's geometry from its stored design rectangle, never from its present one,
 * so repeated resizing adds up no error. An event filter on the page starts the work, and the page
 * owns the layout as its QObject parent.
 */
#include "controls/AnchoredLayout.h"

#include <QEvent>

AnchoredLayout::AnchoredLayout(QWidget& page, QSize designSize) : QObject(&page), mPage(page), mDesignSize(designSize)
{
    page.installEventFilter(this);
}

void AnchoredLayout::Add(QWidget* control, const QRect& design, int anchors)
{
    mEntries.push_back({control, design, anchors});
    PlaceEntry(mEntries.back());
}

QRect AnchoredLayout::Place(const QRect& design, int anchors, QSize designSize, QSize size)
{
    const int grownWidth = size.width() - designSize.width();
    const int grownHeight = size.height() - designSize.height();
    QRect place = design;
    // With a design width of 800 and a page of 1000, a control at 700, 80 wide, moves to 900 if
    // anchored right only, and stretches to 280 if anchored left and right. Without the right
    // anchor it stays.
    if ((anchors & Left) && (anchors & Right))
        place.setWidth(std::max(0, design.width() + grownWidth));
    else if (anchors & Right)
        place.moveLeft(design.left() + grownWidth);
    if ((anchors & Top) && (anchors & Bottom))
        place.setHeight(std::max(0, design.height() + grownHeight));
    else if (anchors & Bottom)
        place.moveTop(design.top() + grownHeight);
    return place;
}

void AnchoredLayout::PlaceEntry(const Entry& entry)
{
    // The pointer turns null when its control is destroyed; the entry stays and is skipped.
    if (!entry.control)
        return;
    // Rectangles are given in page coordinates; a control inside another control of the page
    // is placed relative to that parent (added, and so placed, before it).
    QRect place = Place(entry.design, entry.anchors, mDesignSize, mPage.size());
    for (QWidget* parent = entry.control->parentWidget(); parent && parent != &mPage; parent = parent->parentWidget())
        place.translate(-parent->x(), -parent->y());
    entry.control->setGeometry(place);
}

void AnchoredLayout::Apply()
{
    for (const Entry& entry : mEntries)
        PlaceEntry(entry);
}

bool AnchoredLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The page still gets the event, because the base filter returns false.
    if (watched == &mPage && event->type() == QEvent::Resize)
        Apply();
    return QObject::eventFilter(watched, event);
}
