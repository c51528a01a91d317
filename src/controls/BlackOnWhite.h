#pragma once
// The pages are drawn on white whatever the desktop's colours are, so their labels and text
// fields carry black text on a white base of their own.

#include <QString>
#include <Qt>

class QLabel;
class QWidget;

namespace BlackOnWhite {

// Black text (and a white base for fields) on the control's own palette.
void Apply(QWidget* control);

// A named label in black, centred vertically.
QLabel* Label(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment = Qt::AlignLeft);

} // namespace BlackOnWhite
