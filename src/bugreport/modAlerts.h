#pragma once
// The bug reporter's two message helpers over the program's dialogs: a question with up to
// three buttons, and a notice with OK alone.

#include <QString>

class QWidget;

namespace modAlerts {

enum class AlertTypes { Stop = 0, Note = 1, Caution = 2, NoIcon = 3, Question = 4 };

// Answers 1 for the action button, 2 for the cancel button, 3 for the alternate button and 0
// otherwise. Empty cancel or alternate captions hide those buttons; the action button always
// shows. A type outside the enumeration leaves the dialog's own icon.
int Alert(int type, const QString& title, const QString& message, const QString& actionCaption,
          const QString& cancelCaption, const QString& alternateCaption, QWidget* parent = nullptr);
inline int Alert(AlertTypes type, const QString& title, const QString& message, const QString& actionCaption,
                 const QString& cancelCaption, const QString& alternateCaption, QWidget* parent = nullptr)
{
    return Alert(static_cast<int>(type), title, message, actionCaption, cancelCaption, alternateCaption, parent);
}

// A notice with the note icon and the one button "OK".
void MessageBox(const QString& title, const QString& message, QWidget* parent = nullptr);

} // namespace modAlerts
