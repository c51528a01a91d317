#pragma once
// What the settings tab pages share: a transparent page of 1070 by 540 whose controls keep
// their place at the top left, black labels and plain push buttons.

#include <QRect>
#include <QString>

class EdgeLocks;
class QLabel;
class QPushButton;
class QWidget;

namespace SettingsTab {

// Names the page, makes it transparent at its design size; the locks its controls go into.
EdgeLocks& Prepare(QWidget& tab, const char* name);
// A label at its design box; titles are bold, paragraphs wrap from the top.
QLabel* Label(QWidget& tab, EdgeLocks& locks, const char* name, const QString& text, const QRect& box, bool bold = false,
              bool wraps = false);
// A push button that is never the window's default.
QPushButton* PushButton(QWidget& tab, EdgeLocks& locks, const char* name, const QString& caption, const QRect& box);

} // namespace SettingsTab
