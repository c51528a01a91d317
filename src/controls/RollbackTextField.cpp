/*
 * Relays text changes and loss of focus to the host, with a flag that mutes the former while
 * InitialText runs.
 */
#include "controls/RollbackTextField.h"

RollbackTextField::RollbackTextField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (TriggerTextChangedEvent)
            emit TextChanged();
    });
}

void RollbackTextField::InitialText(const QString& value)
{
    TriggerTextChangedEvent = false;
    setText(value);
    TriggerTextChangedEvent = true;
}

void RollbackTextField::focusInEvent(QFocusEvent* event)
{
    // Any gain of focus overwrites this, including the one when the window is reactivated.
    PreviousValue = text();
    QLineEdit::focusInEvent(event);
}

void RollbackTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit FocusLost();
}
