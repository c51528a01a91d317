/*
 * Stacks two auto-repeating tool buttons and passes their clicks on as UpPressed and DownPressed;
 * while an arrow is held, each repeat counts as a click and so sends the signal again.
 */
#include "controls/UpDownArrows.h"

#include <QToolButton>

namespace {
QToolButton* Arrow(QWidget* parent, Qt::ArrowType direction)
{
    auto* arrow = new QToolButton(parent);
    arrow->setArrowType(direction);
    arrow->setAutoRepeat(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setIconSize(QSize(7, 7));
    return arrow;
}
} // namespace

UpDownArrows::UpDownArrows(QWidget* parent)
    : QWidget(parent), mUp(Arrow(this, Qt::UpArrow)), mDown(Arrow(this, Qt::DownArrow))
{
    mUp->setObjectName(QStringLiteral("UpArrow"));
    mDown->setObjectName(QStringLiteral("DownArrow"));
    connect(mUp, &QToolButton::clicked, this, &UpDownArrows::UpPressed);
    connect(mDown, &QToolButton::clicked, this, &UpDownArrows::DownPressed);
    resize(15, 26);
}

void UpDownArrows::resizeEvent(QResizeEvent*)
{
    // The lower arrow takes the odd pixel: a height of 27 gives 13 and 14.
    const int half = height() / 2;
    mUp->setGeometry(0, 0, width(), half);
    mDown->setGeometry(0, half, width(), height() - half);
}
