/*
 * Passes index changes on as ChangeTriggered unless a flag is lowered.
 */
#include "controls/ProgramPopupMenu.h"

#include "platform/Errors.h"

ProgramPopupMenu::ProgramPopupMenu(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (mTriggerChangeEvent)
            emit ChangeTriggered(index);
    });
}

void ProgramPopupMenu::SetListIndexOnly(int index)
{
    if (index < -1 || index >= count())
        throw OutOfBoundsError(QStringLiteral("No row %1 in %2").arg(index).arg(objectName()));
    // Lowered only after the range check, so its throw cannot leave it false. The signal fires
    // inside setCurrentIndex, before the flag is raised again.
    mTriggerChangeEvent = false;
    setCurrentIndex(index);
    mTriggerChangeEvent = true;
}
