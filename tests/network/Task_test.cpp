// The worker task: its work runs on its own thread, and what it posts reaches the owner on the
// event-loop thread, once each and in posting order.

#include "support/TarnwickTest.h"
#include "updates/Task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace {

struct Recorder {
    explicit Recorder(Task& task)
    {
        QObject::connect(&task, &Task::Begin, [this] { Note(QStringLiteral("Begin")); });
        QObject::connect(&task, &Task::Finished, [this] { Note(QStringLiteral("Finished")); });
        QObject::connect(&task, &Task::Killed, [this] { Note(QStringLiteral("Killed")); });
        QObject::connect(&task, &Task::Failed, [this](const QString& message) { Note(QStringLiteral("Failed: ") + message); });
        QObject::connect(&task, &Task::UpdateUIEvent, [this](const QVariantMap& args) {
            QStringList pairs;
            for (auto pair = args.begin(); pair != args.end(); ++pair)
                pairs << pair.key() + QLatin1Char('=') + pair.value().toString();
            Note(pairs.join(QLatin1Char(',')));
        });
    }
    void Note(const QString& event)
    {
        events << event;
        if (QThread::currentThread() != qApp->thread())
            offThread = true;
    }
    bool Ended() const
    {
        return !events.isEmpty() && (events.last() == QLatin1String("Finished") || events.last() == QLatin1String("Killed") ||
                                     events.last().startsWith(QLatin1String("Failed")));
    }
    QStringList events;
    bool offThread = false;
};

TEST(TaskTest, EventsArriveOnTheEventLoopThreadInPostingOrder)
{
    Task task;
    Recorder recorder(task);
    std::atomic<bool> ranOffThread{false};
    task.Run = [&](Task& self) {
        ranOffThread = QThread::currentThread() != qApp->thread();
        self.UpdateUI({{"a", 1}});
        self.UpdateUI({{"b", 2}});
        self.UpdateUI({{"key", 1}, {"key", 2}});   // the later pair wins
        self.UpdateUI(QVariantMap());
    };
    task.start();
    ASSERT_TRUE(WaitFor([&] { return recorder.Ended(); }));
    EXPECT_TRUE(ranOffThread);
    EXPECT_FALSE(recorder.offThread);
    EXPECT_EQ(recorder.events, (QStringList{"Begin", "a=1", "b=2", "key=2", "", "Finished"}));
}

TEST(TaskTest, StoppingEndsTheWorkAtItsNextYieldAsKilled)
{
    Task task;
    Recorder recorder(task);
    std::atomic<bool> working{false};
    std::atomic<bool> stopAsked{false};
    task.Run = [&](Task& self) {
        self.UpdateUI({{"step", 1}});
        working = true;
        // Yields until the stop has been asked, then a thousand times more: were the stop
        // ignored, the work would end as finished and the test fail. The deadline only keeps a
        // test that never asks from hanging.
        const QDeadlineTimer deadline(60000);
        while (!stopAsked && !deadline.hasExpired())
            self.Yield();
        for (int more = 0; more < 1000; ++more)
            self.Yield();
    };
    task.start();
    ASSERT_TRUE(WaitFor([&] { return working.load(); }));
    task.Stop();
    stopAsked = true;
    ASSERT_TRUE(WaitFor([&] { return recorder.Ended(); }, 20000));
    ASSERT_TRUE(task.wait(QDeadlineTimer(20000)));
    EXPECT_EQ(recorder.events, (QStringList{"Begin", "step=1", "Killed"}));
    task.Stop();   // not running: nothing happens
    EXPECT_FALSE(task.StopRequested());
}

TEST(TaskTest, AFailingWorkTellsItsOwnerInsteadOfLeavingItWaiting)
{
    Task task;
    Recorder recorder(task);
    task.Run = [](Task&) { throw std::runtime_error("disk gone"); };
    task.start();
    ASSERT_TRUE(WaitFor([&] { return recorder.Ended(); }));
    EXPECT_EQ(recorder.events, (QStringList{"Begin", "Failed: disk gone"}));

    // A task whose owner listens to nothing but its work still runs to its end.
    Task quiet;
    std::atomic<bool> ran{false};
    quiet.Run = [&](Task& self) { self.UpdateUI({{"x", 1}}); ran = true; };
    quiet.start();
    quiet.wait();
    EXPECT_TRUE(ran);
}

} // namespace
