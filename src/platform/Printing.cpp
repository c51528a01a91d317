#include "platform/Printing.h"

#include "platform/Dialogs.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

namespace {
std::unique_ptr<Printing> gPrinting;
}

namespace Platform {

Printing& ThePrinting()
{
    if (!gPrinting)
        gPrinting = std::make_unique<SystemPrinting>();
    return *gPrinting;
}

std::unique_ptr<Printing> SetPrinting(std::unique_ptr<Printing> printing)
{
    std::swap(gPrinting, printing);
    return printing;
}

} // namespace Platform

void SystemPrinting::PrintPage(QWebEngineView& view, bool askUser, Done done)
{
    // The printer must outlive the engine's print, which ends after this call returns.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPointer<QWebEngineView> target(&view);
    if (askUser) {
        // Parented to the window, not the view: the view may go while the dialog is open.
        QPrintDialog dialog(printer.get(), view.window());
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        const int answer = Platform::TheDialogs().ExecModal(dialog);
        if (!target)
            return;
        if (answer != QDialog::Accepted) {
            done(false, QString());
            return;
        }
    }
    if (!printer->isValid()) {
        done(false, QStringLiteral("No printer is available."));
        return;
    }
    QObject::connect(
        &view, &QWebEngineView::printFinished, &view,
        [printer, done](bool ok) { done(ok, ok ? QString() : QStringLiteral("The printer did not accept the page.")); },
        Qt::SingleShotConnection);
    view.print(printer.get());
}
