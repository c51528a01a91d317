#include "selfupdate/Tide.h"

#include "platform/Dialogs.h"

namespace Tide {

void CheckPostTideUpdate(const QStringList& arguments)
{
    const qsizetype success = arguments.indexOf(QStringLiteral("--tide-success"));
    if (success >= 0) {
        const QString previous = success + 1 < arguments.size() ? arguments.at(success + 1) : QString();
        MessageDialogSpec spec;
        spec.message = QStringLiteral("You have successfully updated from version ") + previous;
        spec.actionCaption = QStringLiteral("Cool!");
        spec.showCancel = false;
        Platform::TheDialogs().MessageDialog(spec);
        return;
    }
    if (arguments.contains(QStringLiteral("--tide-fail")))
        Platform::TheDialogs().MessageBox(QStringLiteral("The last update failed. Please try again."));
}

} // namespace Tide
