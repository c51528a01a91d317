#pragma once
// The resource thread: each restart copies the question bank into memory on the event-loop
// thread, then the thread clears the four lookups and builds them again from the copy.

#include <QThread>
#include <atomic>

class LoadResourcesThread : public QThread {
    Q_OBJECT
public:
    LoadResourcesThread();
    // Never destroyed while running: stops and joins first.
    ~LoadResourcesThread() override;

    // The program's one resource thread, made on first use (event-loop thread).
    static LoadResourcesThread& Shared();

    // Event-loop thread. Copies the question bank into memory and starts a run; asked while a
    // run goes on, the restart is kept and made when that run ends, so the lookups end up
    // with the newer content.
    void RefreshLoadResourcesThread();
    bool RestartPending() const { return mRestartPending; }

    // Drops a kept restart, stops the run and joins it.
    void Stop();

    // The run: clear the lookups, build the related-SAQ dictionary, make sure the copy has
    // Concepts_fts, then build the topic-definition lookup (which brings the two definition
    // lookups and closes the copy when all four are loaded).
    static void LoadResourcesThread_Run();

protected:
    void run() override;

private:
    void RunKeptRestart();

    bool mRestartPending = false;   // event-loop thread only
};
