/*
 * Carries events from a worker thread to the thread its Task object lives in, where the signals
 * are emitted. run() and UpdateUI() append to mEvents under mLock, and an event that finds no
 * dispatch pending queues one. The dispatch takes events off the front one at a time and emits
 * each with the lock released. A run posts Begin first and one of Finished, Killed or Failed last.
 */
#include "updates/Task.h"

#include "platform/Errors.h"

#include <QMutexLocker>

Task::Task(QObject* parent) : QThread(parent) {}

Task::~Task()
{
    // Stop() is just a request, so wait() blocks here until the work reaches a Yield() or returns
    // by itself.
    Stop();
    wait();
}

void Task::UpdateUI(const QVariantMap& args)
{
    TaskEvent event(TaskEvent::Types::UpdateUI);
    event.Arguments = args;
    InternalPushEvent(std::move(event));
}

void Task::UpdateUI(std::initializer_list<std::pair<QString, QVariant>> pairs)
{
    QVariantMap args;
    for (const auto& [key, value] : pairs)
        args.insert(key, value);   // a later pair with the same key wins
    UpdateUI(args);
}

void Task::Stop()
{
    if (isRunning())
        mStopRequested = true;
}

void Task::Yield()
{
    if (mStopRequested)
        throw ThreadEndException(QStringLiteral("The task was stopped."));
    QThread::yieldCurrentThread();
}

void Task::run()
{
    InternalPushEvent(TaskEvent(TaskEvent::Types::Begin));
    try {
        if (Run)
            Run(*this);
        InternalPushEvent(TaskEvent(TaskEvent::Types::Finished));
    } catch (const ThreadEndException&) {
        // Handlers are tried in order, so a stop is picked out here before the general handler
        // could report it as a failure.
        InternalPushEvent(TaskEvent(TaskEvent::Types::Killed));
    } catch (const std::exception& error) {
        TaskEvent failed(TaskEvent::Types::Failed);
        failed.Arguments.insert(QStringLiteral("message"), ErrorMessage(error));
        InternalPushEvent(std::move(failed));
    } catch (...) {
        TaskEvent failed(TaskEvent::Types::Failed);
        failed.Arguments.insert(QStringLiteral("message"), QStringLiteral("An unknown error ended the task."));
        InternalPushEvent(std::move(failed));
    }
    // A Stop() that came after the last Yield() leaves the run Finished; clearing the flag keeps
    // it from ending the next run.
    mStopRequested = false;
}

void Task::InternalPushEvent(TaskEvent event)
{
    QMutexLocker locker(&mLock);
    mEvents.push_back(std::move(event));
    if (!mArmed) {
        mArmed = true;
        // One queued dispatch serves every event posted before it runs.
        QMetaObject::invokeMethod(this, [this] { InternalDispatchEvents(); }, Qt::QueuedConnection);
    }
}

void Task::InternalDispatchEvents()
{
    {
        QMutexLocker locker(&mLock);
        // Disarming before the loop lets an event posted during a handler queue its own dispatch,
        // even if that handler opens a nested event loop. If this loop takes that event first, the
        // later dispatch finds the queue empty and returns.
        mArmed = false;   // from here, a new event arms another dispatch
    }
    for (;;) {
        std::optional<TaskEvent> event;
        {
            QMutexLocker locker(&mLock);
            if (mEvents.empty())
                return;
            event.emplace(std::move(mEvents.front()));
            mEvents.pop_front();
        }
        // The lock is free while the owner's handler runs.
        switch (event->Type) {
        case TaskEvent::Types::Begin: emit Begin(); break;
        case TaskEvent::Types::Finished: emit Finished(); break;
        case TaskEvent::Types::UpdateUI: emit UpdateUIEvent(event->Arguments); break;
        case TaskEvent::Types::Killed: emit Killed(); break;
        case TaskEvent::Types::Failed:
            emit Failed(event->Arguments.value(QStringLiteral("message")).toString());
            break;
        }
    }
}
