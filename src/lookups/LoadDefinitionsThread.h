#pragma once
// The short-lived definitions thread of the study-note views: it waits for (or builds) the
// topic-definition lookup, then posts one update whose handlers run on the event-loop thread
// and link the definition titles in the page.

#include <QList>
#include <QMutex>
#include <QThread>
#include <QVariantMap>
#include <memory>
#include <vector>

class LoadDefinitionsThread : public QThread {
    Q_OBJECT
public:
    // A UserInterfaceUpdate handler: the thread and the updates queued since the last event.
    using Handler = void (*)(LoadDefinitionsThread& thread, const QList<QVariantMap>& updates);

    LoadDefinitionsThread() = default;
    // Never destroyed while running: stops and joins first.
    ~LoadDefinitionsThread() override;

    // Attach and detach a handler (event-loop thread). Detaching one the thread does not carry
    // does nothing.
    void AddHandler(Handler handler);
    void RemoveHandler(Handler handler);
    bool HasHandler(Handler handler) const;

    void Stop();

protected:
    void run() override;

private:
    // Worker side: queue an update and have the handlers called on the event-loop thread.
    void AddUserInterfaceUpdate(const QVariantMap& update);
    void DeliverUpdates();

    std::vector<Handler> mHandlers;   // event-loop thread only
    QMutex mUpdatesAccess;
    QList<QVariantMap> mUpdates;      // under mUpdatesAccess
};

namespace Module_Global {
// The definitions thread last started by a study-note view (event-loop thread).
extern std::shared_ptr<LoadDefinitionsThread> LoadDefs;
}
