/*
 * Supplies the widgets the settings tabs are built from. A tab calls Prepare once, then hands the
 * EdgeLocks it returns to Label and PushButton, which lock each new control to the left and top
 * edges at the box given.
 */
#include "settings/SettingsTab.h"

#include "controls/BlackOnWhite.h"
#include "controls/EdgeLocks.h"

#include <QLabel>
#include <QPushButton>

namespace SettingsTab {

EdgeLocks& Prepare(QWidget& tab, const char* name)
{
    tab.setObjectName(QString::fromLatin1(name));
    // Transparent: the settings page's background shows through.
    tab.setAutoFillBackground(false);
    const QSize design(1070, 540);
    tab.resize(design);
    return *new EdgeLocks(tab, design);
}

QLabel* Label(QWidget& tab, EdgeLocks& locks, const char* name, const QString& text, const QRect& box, bool bold, bool wraps)
{
    QLabel* label = BlackOnWhite::Label(&tab, name, text);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    // A QLabel centres its text vertically by default, so a paragraph shorter than its box would
    // float in the middle.
    if (wraps) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    locks.Lock(label, box, EdgeLocks::Left | EdgeLocks::Top);
    return label;
}

QPushButton* PushButton(QWidget& tab, EdgeLocks& locks, const char* name, const QString& caption, const QRect& box)
{
    auto* button = new QPushButton(caption, &tab);
    button->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could press
    // it.
    button->setAutoDefault(false);
    button->setDefault(false);
    locks.Lock(button, box, EdgeLocks::Left | EdgeLocks::Top);
    return button;
}

} // namespace SettingsTab
