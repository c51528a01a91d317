#pragma once
// The study-note side of the definitions thread, kept with the other Module_Global state:
// which page started the thread last, its starter and the two update handlers.

#include "lookups/LoadDefinitionsThread.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class AutoFocusHTMLViewer;

namespace Module_Global {

// What the Related Concepts handler needs of the container that started the thread.
class RelatedConceptsHost {
public:
    virtual ~RelatedConceptsHost() = default;
    virtual QList<qint64> ConceptIds() const = 0;
    virtual QObject* TempHTMLViewer() const = 0;
};

// ---- State (event-loop thread; written by the pages' starters) ----
// The study-note viewer that started a thread last.
extern QPointer<QObject> SNDefinitionsViewer;
// The Related Concepts container that started a thread last; a RelatedConceptsHost.
extern QPointer<QObject> SNDefinitionsLayout;

// Puts a new thread into LoadDefs, attaches the handler and starts it. The page sets its weak
// reference first.
void StartLoadDefinitions(LoadDefinitionsThread::Handler handler);
// Whether LoadDefs holds a thread that is still running.
bool LoadDefinitionsRunning();

// How long after a page has loaded its definition links start, in milliseconds; tests shorten
// it to see the start, or its absence, without waiting a time.
extern int DefinitionsStartDelay;
// Run by a page once its viewer has loaded: while a definitions thread runs it starts none
// (the diagnostic names `caller`); otherwise `start` runs after the delay, and only when the
// viewer then still shows the same document and still no thread runs.
void StartLoadDefinitionsAfterLoad(AutoFocusHTMLViewer& viewer, const QString& caller, std::function<void()> start);

// Update handlers (event-loop thread).
void AddSNDefinitionsStudyNotes(LoadDefinitionsThread& thread, const QList<QVariantMap>& updates);
void AddSNDefinitionsRelatedConcepts(LoadDefinitionsThread& thread, const QList<QVariantMap>& updates);

// The definition titles of the given concepts, each once, in concept order.
QStringList RelatedConceptsDefinitionWords(const QList<qint64>& conceptIds);

// The link step is Module_Web.AddSNLinkNewWindow of the viewer bridge, which runs the page
// script; tests may put their own step in the hook.
using SNLinkNewWindowStep = std::function<void(QObject* viewer, const QString& blockName, QStringList& words)>;
extern SNLinkNewWindowStep AddSNLinkNewWindowHook;
void AddSNLinkNewWindow(QObject* viewer, const QString& blockName, QStringList& words);

} // namespace Module_Global
