#pragma once
// The stand-in body of a page whose own work is still to come: its title, centred.

class QString;
class QWidget;

void AddPlaceholderTitle(QWidget& page, const QString& title);
