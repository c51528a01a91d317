/*
 * Builds the topic-definition lookup on a worker thread, then hands one update to the event-loop
 * thread. The worker puts it in a mutex-guarded list and queues a call that empties the list there
 * and passes the batch to the handlers. If the lookup throws, the error is reported and no update
 * is posted.
 */
#include "lookups/LoadDefinitionsThread.h"

#include "app/GuardedCall.h"
#include "lookups/LookupThreads.h"
#include "lookups/Module_Database_Lookups.h"

#include <QMetaObject>
#include <algorithm>

LoadDefinitionsThread::~LoadDefinitionsThread() { Stop(); }

void LoadDefinitionsThread::AddHandler(Handler handler) { mHandlers.push_back(handler); }

void LoadDefinitionsThread::RemoveHandler(Handler handler)
{
    // Drops every entry equal to the handler, so one added twice is gone after a single call.
    mHandlers.erase(std::remove(mHandlers.begin(), mHandlers.end(), handler), mHandlers.end());
}

bool LoadDefinitionsThread::HasHandler(Handler handler) const
{
    return std::find(mHandlers.begin(), mHandlers.end(), handler) != mHandlers.end();
}

void LoadDefinitionsThread::Stop() { Lookups::StopAndJoin(*this); }

void LoadDefinitionsThread::run()
{
    try {
        Module_Database::TopicDefinitionLookup();
        AddUserInterfaceUpdate({{QStringLiteral("Definitions"), QStringLiteral("Loaded")}});
    } catch (...) {
        Lookups::ReportWorkerError(std::current_exception(), *this);
    }
}

void LoadDefinitionsThread::AddUserInterfaceUpdate(const QVariantMap& update)
{
    {
        QMutexLocker lock(&mUpdatesAccess);
        mUpdates.append(update);
    }
    // The thread object lives on the event-loop thread, so this runs there; it is dropped if
    // the object is gone by then.
    QMetaObject::invokeMethod(this, &LoadDefinitionsThread::DeliverUpdates, Qt::QueuedConnection);
}

void LoadDefinitionsThread::DeliverUpdates()
{
    QList<QVariantMap> updates;
    {
        QMutexLocker lock(&mUpdatesAccess);
        // Two updates queued before the first delivery go out together; the second queued call
        // then finds the list empty and returns.
        updates.swap(mUpdates);
    }
    if (updates.isEmpty())
        return;
    // A handler detaches itself while we walk the list.
    const std::vector<Handler> handlers = mHandlers;
    for (Handler handler : handlers)
        RunGuardedCall([&] { handler(*this, updates); });
}

namespace Module_Global {
std::shared_ptr<LoadDefinitionsThread> LoadDefs;
}
