// The study-note side of the definitions thread: the pages' starters and the two update
// handlers, which link the definition titles in a viewer.

#include "bridge/Module_Global_Definitions.h"

#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/Module_Web_Bridge.h"
#include "lookups/Module_Database_Lookups.h"
#include "navigation/Module_Navigation.h"
#include "platform/Errors.h"

#include <QPointer>
#include <QTimer>

namespace Module_Global {

QPointer<QObject> SNDefinitionsViewer;
QPointer<QObject> SNDefinitionsLayout;
SNLinkNewWindowStep AddSNLinkNewWindowHook;

namespace {

// The topic selected in the selected category, read when the handler runs.
qint64 SelectedTopicId() { return Module_Navigation::CurrentSelectedTopicId().toLongLong(); }

void Detach(LoadDefinitionsThread::Handler handler)
{
    // LoadDefs may hold a newer thread carrying another handler; only this one is removed.
    if (LoadDefs)
        LoadDefs->RemoveHandler(handler);
}

} // namespace

void AddSNLinkNewWindow(QObject* viewer, const QString& blockName, QStringList& words)
{
    if (AddSNLinkNewWindowHook) {
        AddSNLinkNewWindowHook(viewer, blockName, words);
        return;
    }
    if (auto* page = qobject_cast<AutoFocusHTMLViewer*>(viewer))
        Module_Web::AddSNLinkNewWindow(page, blockName, words);
}

void StartLoadDefinitions(LoadDefinitionsThread::Handler handler)
{
    // The thread replaced here has ended (the pages start one only when none runs).
    LoadDefs = std::make_shared<LoadDefinitionsThread>();
    LoadDefs->AddHandler(handler);
    LoadDefs->start();
}

bool LoadDefinitionsRunning() { return LoadDefs && LoadDefs->isRunning(); }

int DefinitionsStartDelay = 100;

void StartLoadDefinitionsAfterLoad(AutoFocusHTMLViewer& viewer, const QString& caller, std::function<void()> start)
{
    const auto alreadyRunning = [caller] {
        if (!LoadDefinitionsRunning())
            return false;
        Module_ErrorHandling::LogDebugError(caller + QStringLiteral(": LoadDefinitionsThread aborted as already running"));
        return true;
    };
    if (alreadyRunning())
        return;
    const quint64 document = viewer.DocumentNumber();
    QPointer<AutoFocusHTMLViewer> target(&viewer);
    // The viewer is the timer's context: a viewer that goes takes its start with it. A viewer
    // retired outlives its page, whose start this is.
    QTimer::singleShot(DefinitionsStartDelay, &viewer, [target, document, start, alreadyRunning] {
        const auto check = [&] {
            // Another document since the load means another page; its own load starts its links.
            if (!target || target->Retired() || !target->DocumentCompletedLoading || target->DocumentNumber() != document ||
                alreadyRunning())
                return;
            start();
        };
        RunGuardedCall(check);
    });
}

QStringList RelatedConceptsDefinitionWords(const QList<qint64>& conceptIds)
{
    QStringList words;
    const auto definitions = Module_Database::DefinitionDict();
    if (!definitions)
        throw NilObjectError(QStringLiteral("Module_Database.DefinitionDict"));
    for (const qint64 conceptId : conceptIds) {
        const auto found = definitions->constFind(conceptId);
        if (found == definitions->constEnd())
            continue;
        for (const QString& title : found.value())
            if (!words.contains(title))
                words.append(title);
    }
    return words;
}

void AddSNDefinitionsStudyNotes(LoadDefinitionsThread&, const QList<QVariantMap>&)
{
    const auto lookup = Module_Database::TopicDefinitionLookup();
    QStringList words = lookup->value(SelectedTopicId());
    if (QObject* viewer = SNDefinitionsViewer.data()) {
        if (!words.isEmpty())
            AddSNLinkNewWindow(viewer, QStringLiteral("conceptblock"), words);
    } else {
        Module_ErrorHandling::LogDebugError(QStringLiteral("SNDefinitionsViewer weakref is Nil"));
    }
    Detach(&AddSNDefinitionsStudyNotes);
}

void AddSNDefinitionsRelatedConcepts(LoadDefinitionsThread&, const QList<QVariantMap>&)
{
    auto* host = dynamic_cast<RelatedConceptsHost*>(SNDefinitionsLayout.data());
    if (!host) {
        Module_ErrorHandling::LogDebugError(QStringLiteral("SNDefinitionsLayout weakref is Nil"));
    } else {
        const QList<qint64> conceptIds = host->ConceptIds();
        QStringList words = RelatedConceptsDefinitionWords(conceptIds);
        Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Global.AddSNDefinitionsRelatedConcepts, Concept Count: ")
                                            + QString::number(conceptIds.size()) + QStringLiteral("words: ")
                                            + words.join(QLatin1Char(' ')));
        if (!words.isEmpty())
            AddSNLinkNewWindow(host->TempHTMLViewer(), QStringLiteral("relatedconcept"), words);
    }
    Detach(&AddSNDefinitionsRelatedConcepts);
}

} // namespace Module_Global
