/*
 * Changes a copy of the control's palette and sets it back, so roles not named here keep their
 * colours.
 */
#include "controls/BlackOnWhite.h"

#include <QLabel>
#include <QPalette>

namespace BlackOnWhite {

void Apply(QWidget* control)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    control->setPalette(palette);
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Captions and names the user typed alike are text, never markup.
    label->setTextFormat(Qt::PlainText);
    // The vertical part is added here, so callers pass only the horizontal one. The parent owns
    // the label.
    label->setAlignment(alignment | Qt::AlignVCenter);
    Apply(label);
    return label;
}

} // namespace BlackOnWhite
