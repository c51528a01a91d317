#pragma once
// A worker thread whose progress reaches the interface safely: the work (`Run`) runs on the
// thread; everything the interface must show is queued and raised on the event-loop thread,
// in the order it was posted. Stopping is cooperative: the work calls Yield(), which ends it
// with ThreadEndException once Stop() was asked.

#include <QMutex>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <deque>
#include <optional>
#include <functional>
#include <initializer_list>
#include <utility>

struct TaskEvent {
    enum class Types : int { Begin = 0, Finished = 1, UpdateUI = 2, Killed = 3, Failed = 4 };
    explicit TaskEvent(Types type) : Type(type) {}
    Types Type;
    QVariantMap Arguments;   // UpdateUI's values; Failed's "message"
};

class Task : public QThread {
    Q_OBJECT
public:
    explicit Task(QObject* parent = nullptr);
    // Stops the work and waits for it: a running thread is never destroyed.
    ~Task() override;

    // The work, run on the task's thread.
    std::function<void(Task&)> Run;

    // From the work: queue an interface update.
    void UpdateUI(const QVariantMap& args);
    void UpdateUI(std::initializer_list<std::pair<QString, QVariant>> pairs);

    // Asks the work to end at its next Yield(); changes nothing when the task is not running.
    void Stop();
    // From the work: ends it (as killed) when Stop() was asked.
    void Yield();
    bool StopRequested() const { return mStopRequested; }

signals:
    void Begin();
    void Finished();
    void Killed();
    void UpdateUIEvent(const QVariantMap& args);
    // The work failed with an error other than a stop: the owner is never left waiting.
    void Failed(const QString& message);

protected:
    void run() override;

private:
    void InternalPushEvent(TaskEvent event);
    void InternalDispatchEvents();

    QMutex mLock;                  // guards mEvents and mArmed
    std::deque<TaskEvent> mEvents;
    bool mArmed = false;           // a dispatch is queued on the event-loop thread
    std::atomic<bool> mStopRequested{false};
};
