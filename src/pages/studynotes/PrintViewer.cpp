/*
 * Takes a document through load, print and end, with mPrintDue marking a load that is to be
 * printed and mPrinting a print that is queued or running. PrintDocument starts the load, the load
 * signal queues Print, and the result comes back to PrintViewer_PrintEnded, which starts the
 * waiting document or closes the viewer.
 */
#include "pages/studynotes/PrintViewer.h"

#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "html/Module_Web.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"

#include <QPointer>
#include <QTimer>

PrintViewer::PrintViewer(QWidget* parent) : AutoFocusHTMLViewer(parent, QStringLiteral("PrintViewer"))
{
    connect(this, &AutoFocusHTMLViewer::PostDocComplete, this, Guarded([this] { PrintViewer_PostDocComplete(); }));
}

void PrintViewer::PrintDocument(const QString& html, const QString& fileName)
{
    if (mPrinting) {
        // The page must not change under a running print; the newer document replaces any
        // that waits.
        mWaiting.emplace(html, fileName);
        return;
    }
    mPrintDue = true;
    Module_Web::LoadInAppData(*this, html, fileName);
}

void PrintViewer::PrintViewer_PostDocComplete()
{
    if (!mPrintDue)
        return;
    // Cleared at once, so a further completion signal does not print the same document again.
    mPrintDue = false;
    // Set before the timer fires, so a document arriving in between already waits.
    mPrinting = true;
    // Later, so the print dialog does not run inside the engine's own load signal.
    QTimer::singleShot(0, this, Guarded([this] { Print(); }));
}

void PrintViewer::Print()
{
    // The result may arrive after the viewer has been deleted; the QPointer is null then and the
    // result is dropped.
    QPointer<PrintViewer> self(this);
    Platform::ThePrinting().PrintPage(*this, true, [self](bool ok, const QString& error) {
        if (self)
            RunGuardedCall([&] { self->PrintViewer_PrintEnded(ok, error); });
    });
}

void PrintViewer::PrintViewer_PrintEnded(bool ok, const QString& error)
{
    // Must be reset before PrintDocument is called below, or the waiting document would only be
    // put back to wait.
    mPrinting = false;
    if (ok)
        Module_ErrorHandling::LogDebugError(QStringLiteral("PrintViewer.PrintComplete"));
    else if (!error.isEmpty())
        Platform::TheDialogs().MessageBox(QStringLiteral("The study note could not be printed. ") + error);
    emit PrintEnded(ok, error);
    if (mWaiting) {
        const auto [html, fileName] = *std::exchange(mWaiting, std::nullopt);
        PrintDocument(html, fileName);
        return;
    }
    close();
    deleteLater();
}
