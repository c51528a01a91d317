#include "bugreport/modAlerts.h"

#include "platform/Dialogs.h"

namespace modAlerts {

// Every dialog of the program is modal to the whole application (the dialog seam has no
// sheets), so `parent` changes nothing.
int Alert(int type, const QString& title, const QString& message, const QString& actionCaption,
          const QString& cancelCaption, const QString& alternateCaption, QWidget*)
{
    MessageDialogSpec spec;
    switch (type) {
    case 0: spec.icon = DialogIcon::Stop; break;
    case 1: spec.icon = DialogIcon::Note; break;
    case 2: spec.icon = DialogIcon::Caution; break;
    case 3: spec.icon = DialogIcon::None; break;
    case 4: spec.icon = DialogIcon::Question; break;
    default: break;
    }
    spec.cautionIcon = type == 2;
    spec.message = title;
    spec.explanation = message;
    spec.actionCaption = actionCaption;
    spec.showCancel = !cancelCaption.isEmpty();
    spec.cancelCaption = cancelCaption;
    spec.showAlternate = !alternateCaption.isEmpty();
    spec.alternateCaption = alternateCaption;
    switch (Platform::TheDialogs().MessageDialog(spec)) {
    case DialogButton::Action: return 1;
    case DialogButton::Alternate: return 3;
    // Closing a dialog that has no cancel button is none of its buttons.
    case DialogButton::Cancel: return spec.showCancel ? 2 : 0;
    }
    return 0;
}

void MessageBox(const QString& title, const QString& message, QWidget*)
{
    MessageDialogSpec spec;
    spec.icon = DialogIcon::Note;
    spec.message = title;
    spec.explanation = message;
    spec.actionCaption = QStringLiteral("OK");
    spec.showCancel = false;
    Platform::TheDialogs().MessageDialog(spec);
}

} // namespace modAlerts
