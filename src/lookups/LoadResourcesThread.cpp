/*
 * Rebuilds the lookups on a worker thread from a fresh in-memory copy of the question bank. A
 * refresh makes the copy before it starts the thread, so the run finds the new content. During a
 * run it only sets a flag, which the slot on the finished signal turns into another refresh.
 */
#include "lookups/LoadResourcesThread.h"

#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "lookups/LookupThreads.h"
#include "lookups/Module_Database_Lookups.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

LoadResourcesThread::LoadResourcesThread()
{
    // Emitted from the worker; the connection's context makes the slot run on the event loop.
    connect(this, &QThread::finished, this, &LoadResourcesThread::RunKeptRestart);
}

LoadResourcesThread::~LoadResourcesThread() { Stop(); }

LoadResourcesThread& LoadResourcesThread::Shared()
{
    static QPointer<LoadResourcesThread> shared;
    if (!shared)
        shared = new LoadResourcesThread();
    return *shared;
}

void LoadResourcesThread::RefreshLoadResourcesThread()
{
    if (isRunning()) {
        // A flag, not a count: three requests during one run lead to one further run.
        mRestartPending = true;
        Module_ErrorHandling::LogDebugError(
            QStringLiteral("TarnwickWindow.RefreshLoadResourcesThread: LoadResourcesThread running, restart kept for its end"));
        return;
    }
    mRestartPending = false;
    Module_Database::CloneInMemory(*RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase"));
    start();
    Module_ErrorHandling::LogDebugError(QStringLiteral("TarnwickWindow.RefreshLoadResourcesThread: LoadResourcesThread started"));
}

void LoadResourcesThread::RunKeptRestart()
{
    if (!mRestartPending || isInterruptionRequested())
        return;
    // finished() comes just before the thread has wound down.
    wait();
    // With the thread joined, isRunning() is false, so this starts a run instead of setting the
    // flag again.
    RunGuardedCall([this] { RefreshLoadResourcesThread(); });
}

void LoadResourcesThread::Stop()
{
    mRestartPending = false;
    Lookups::StopAndJoin(*this);
}

void LoadResourcesThread::run()
{
    try {
        LoadResourcesThread_Run();
    } catch (...) {
        Lookups::ReportWorkerError(std::current_exception(), *this);
    }
}

void LoadResourcesThread::LoadResourcesThread_Run()
{
    using namespace Module_Database;
    // Each setter takes its own lock alone.
    SetRelatedSAQDict(nullptr);
    // Each getter returns a lookup that is already loaded, so old ones must go before the rebuild.
    // Clearing also resets the loaded flags that decide when the copy is closed.
    SetDefinitionDict(nullptr);
    SetDefinitionIdLookup(nullptr);
    SetTopicDefinitionLookup(nullptr);

    auto copy = InMemoryDB();
    // Built before the topic lookup, which closes the copy at its end only if this dictionary is
    // loaded too.
    RelatedSAQDict();

    // The copy normally carries the index from CloneInMemory; a copy made otherwise gets it here.
    if (!HasConceptsFts(*copy)) {
        QElapsedTimer timer;
        timer.start();
        CreateConceptsFts(*copy);
        Module_ErrorHandling::LogDebugError(QStringLiteral("TarnwickWindow.LoadResourcesThread.Run kSQLCreateConcepts_ftsTable took: ")
                                            + FormatSeconds(timer.elapsed() / 1000.0) + QStringLiteral("sec"));
    }
    // Released so that this reference does not keep the copy alive once the topic lookup has
    // closed it.
    copy.reset();
    TopicDefinitionLookup();
}
