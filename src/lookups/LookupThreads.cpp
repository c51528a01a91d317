#include "lookups/LookupThreads.h"

#include "app/GuardedCall.h"
#include "app/Module_Global.h"
#include "lookups/LoadDefinitionsThread.h"
#include "lookups/LoadResourcesThread.h"
#include "lookups/Module_Database_Lookups.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace Lookups {

void ReportWorkerError(std::exception_ptr error, const QThread& worker)
{
    // A stop at quit interrupts statements on purpose; that is no error.
    if (worker.isInterruptionRequested())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [error] {
            if (GuardedCall::HandlerInstalled())
                GuardedCall::HandleEscaped(error);
        },
        Qt::QueuedConnection);
}

void StopAndJoin(QThread& worker)
{
    if (!worker.isRunning())
        return;
    worker.requestInterruption();
    // A statement started after one interrupt is caught by the next.
    do {
        Module_Database::InterruptInMemoryDB();
    } while (!worker.wait(20));
}

void StopLookupThreads()
{
    LoadResourcesThread::Shared().Stop();
    if (Module_Global::LoadDefs)
        Module_Global::LoadDefs->Stop();
    Module_Database::SetInMemoryDB(nullptr);
}

} // namespace Lookups
