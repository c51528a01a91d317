// The resource thread and the definitions thread: a whole run, a restart asked for while a
// run goes on, quitting while a build runs, and the study-note handlers.

#include "LookupsTestSupport.h"

#include "lookups/LoadDefinitionsThread.h"
#include "bridge/Module_Global_Definitions.h"
#include "navigation/Module_Navigation.h"

#include <QObject>
#include <mutex>

using namespace LookupsTest;
namespace Db = Module_Database;

namespace {

class LookupThreads : public LookupsTest::LookupsTest {
protected:
    LoadResourcesThread& Resources() { return LoadResourcesThread::Shared(); }
};

const char* const TwoTopicBank =
    "INSERT INTO ConceptGroups VALUES (1, 5), (2, 7);"
    "INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, TypeFlag, ConceptContent1) VALUES"
    " (1, 'Preload', 1, 'Definition', 'preload'), (2, 'Afterload', 2, 'Definition', 'afterload'),"
    " (3, '', 1, '', 'preload and afterload');"
    "INSERT INTO ShortAnswerQuestions (SAQ_ID, LinkModelAnswer1) VALUES (1, 'l'), (2, 'l');";

TEST_F(LookupThreads, RunBuildsAllFourAndClosesTheCopy)
{
    auto bank = NewBank(QString::fromLatin1(TwoTopicBank));
    Db::MainDatabase = bank;
    Resources().RefreshLoadResourcesThread();
    ASSERT_TRUE(Resources().wait(10000));
    EXPECT_TRUE(Db::LoadedRelatedSAQDict && Db::LoadedDefinitionDict && Db::LoadedDefinitionIdLookup
                && Db::LoadedTopicDefinitionLookup);
    EXPECT_FALSE(Db::InMemoryDBIsOpen());
    EXPECT_EQ(Sorted(Db::TopicDefinitionLookup()->value(5)), (std::vector<QString>{QStringLiteral("Afterload"), QStringLiteral("Preload")}));

    // The next restart copies again, clears and rebuilds from the changed bank.
    const auto oldTopics = Db::TopicDefinitionLookup();
    bank->Execute(QStringLiteral("INSERT INTO ConceptGroups VALUES (3, 9);"
                                 "INSERT INTO Concepts (Concept_ID, ConceptGroup_fID, ConceptContent1) VALUES (4, 3, 'preload')"));
    Resources().RefreshLoadResourcesThread();
    ASSERT_TRUE(Resources().wait(10000));
    EXPECT_NE(Db::TopicDefinitionLookup(), oldTopics);
    EXPECT_EQ(Db::TopicDefinitionLookup()->value(9), QStringList{QStringLiteral("Preload")});
    EXPECT_FALSE(Db::InMemoryDBIsOpen());
}

TEST_F(LookupThreads, RestartAskedForDuringARunIsMadeWhenItEnds)
{
    auto bank = NewBank(QString::fromLatin1(TwoTopicBank));
    Db::MainDatabase = bank;
    std::shared_ptr<Sqlite::Connection> firstCopy;
    {
        // The run waits at its first clearing while we hold that lookup's lock.
        std::lock_guard hold(Db::RelatedSAQAccess());
        Resources().RefreshLoadResourcesThread();
        firstCopy = Db::InMemoryDB();
        ASSERT_TRUE(Resources().isRunning());
        bank->Execute(QStringLiteral("INSERT INTO ShortAnswerQuestions (SAQ_ID, LinkModelAnswer1) VALUES (3, 'l')"));
        Resources().RefreshLoadResourcesThread();
        EXPECT_TRUE(Resources().RestartPending());
        // Nothing is copied while the run goes on.
        EXPECT_EQ(Db::InMemoryDB(), firstCopy);
    }
    ASSERT_TRUE(WaitFor([&] {
        return !Resources().RestartPending() && Resources().isFinished() && Db::LoadedTopicDefinitionLookup;
    }));
    // The kept restart read the bank as changed during the first run.
    EXPECT_EQ(Db::RelatedSAQDict()->value(1), (QList<qint64>{2, 3}));
}

TEST_F(LookupThreads, QuittingStopsARunningBuild)
{
    // Enough titles that LIKE-scan every concept to keep the build busy for a long while: its
    // work after the first lookup takes some 200 ms here, so the stop comes during it even on
    // a busy machine.
    auto bank = NewBank();
    bank->Execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80000)"
        " INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, TypeFlag, ConceptContent1)"
        " SELECT i, 'title-' || i, 1, CASE WHEN i % 5 = 0 THEN 'Definition' ELSE '' END,"
        " 'content of concept ' || i || ' mentioning title-' || (i * 7 % 80000) FROM n;"
        "INSERT INTO ConceptGroups VALUES (1, 5);"));
    Db::MainDatabase = bank;
    Resources().RefreshLoadResourcesThread();
    ASSERT_TRUE(WaitFor([] { return Db::LoadedRelatedSAQDict.load(); }));
    Lookups::StopLookupThreads();
    EXPECT_FALSE(Resources().isRunning());
    // Stopped on its way, not waited for: a build run to its end has the topic lookup.
    EXPECT_FALSE(Db::LoadedTopicDefinitionLookup);
    EXPECT_FALSE(Db::InMemoryDBIsOpen());
    // A stop is not an error: nothing reaches the bug reporter.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

TEST_F(LookupThreads, ClosingTheProgramJoinsTheThreadsBeforeTheStoresClose)
{
    StartProgramState();
    ASSERT_TRUE(App::Instance()->OpenGuarded());
    Resources().RefreshLoadResourcesThread();
    App::Instance()->Event_Closing();
    EXPECT_FALSE(Resources().isRunning());
    EXPECT_FALSE(Db::MainDatabaseIsOpen());
    EXPECT_FALSE(Db::InMemoryDBIsOpen());
}

// Records the link step's calls.
struct LinkCall {
    QObject* viewer;
    QString block;
    QStringList words;
};

class DefinitionsThread : public LookupsTest::LookupsTest {
protected:
    void SetUp() override
    {
        LookupsTest::LookupsTest::SetUp();
        UseBank(QString::fromLatin1(TwoTopicBank));
        Module_Global::AddSNLinkNewWindowHook = [this](QObject* viewer, const QString& block, QStringList& words) {
            calls.push_back({viewer, block, words});
        };
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
        Module_Navigation::SelectedTopicCat1 = QStringLiteral("5");
    }
    void TearDown() override
    {
        Module_Global::AddSNLinkNewWindowHook = nullptr;
        Module_Global::SNDefinitionsViewer = nullptr;
        Module_Global::SNDefinitionsLayout = nullptr;
        Module_Navigation::SelectedTopicCat1.clear();
        LookupsTest::LookupsTest::TearDown();
    }
    // Starts the thread and waits until its update has been handled.
    void RunThread(LoadDefinitionsThread::Handler handler)
    {
        Module_Global::StartLoadDefinitions(handler);
        ASSERT_TRUE(Module_Global::LoadDefs->wait(10000));
        ASSERT_TRUE(WaitFor([&] { return !Module_Global::LoadDefs->HasHandler(handler); }));
        EXPECT_FALSE(Module_Global::LoadDefinitionsRunning());
    }

    std::vector<LinkCall> calls;
};

TEST_F(DefinitionsThread, StudyNoteLinksTheTitlesOfTheTopicSelectedWhenTheUpdateArrives)
{
    QObject viewer;
    Module_Global::SNDefinitionsViewer = &viewer;
    Module_Global::StartLoadDefinitions(&Module_Global::AddSNDefinitionsStudyNotes);
    // The user picks another topic before the update is handled.
    Module_Navigation::SelectedTopicCat1 = QStringLiteral("7");
    ASSERT_TRUE(Module_Global::LoadDefs->wait(10000));
    ASSERT_TRUE(WaitFor([] { return !Module_Global::LoadDefs->HasHandler(&Module_Global::AddSNDefinitionsStudyNotes); }));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].viewer, &viewer);
    EXPECT_EQ(calls[0].block, QStringLiteral("conceptblock"));
    EXPECT_EQ(calls[0].words, QStringList{QStringLiteral("Afterload")});
}

TEST_F(DefinitionsThread, NothingIsSentForAGoneViewerOrATopicWithoutTitles)
{
    {
        QObject viewer;
        Module_Global::SNDefinitionsViewer = &viewer;
    }
    RunThread(&Module_Global::AddSNDefinitionsStudyNotes);
    EXPECT_TRUE(calls.empty());

    QObject viewer;
    Module_Global::SNDefinitionsViewer = &viewer;
    Module_Navigation::SelectedTopicCat1 = QStringLiteral("42");
    RunThread(&Module_Global::AddSNDefinitionsStudyNotes);
    EXPECT_TRUE(calls.empty());
}

class RelatedConceptsPage : public QObject, public Module_Global::RelatedConceptsHost {
public:
    QList<qint64> ConceptIds() const override { return {3, 1, 2}; }
    QObject* TempHTMLViewer() const override { return const_cast<QObject*>(static_cast<const QObject*>(&viewer)); }
    QObject viewer;
};

TEST_F(DefinitionsThread, RelatedConceptsSendsEachTitleOnceInConceptOrder)
{
    RelatedConceptsPage page;
    Module_Global::SNDefinitionsLayout = &page;
    RunThread(&Module_Global::AddSNDefinitionsRelatedConcepts);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].viewer, &page.viewer);
    EXPECT_EQ(calls[0].block, QStringLiteral("relatedconcept"));
    // Concept 3 mentions both (in the lookup's order); 1 and 2 repeat them.
    EXPECT_EQ(calls[0].words.size(), 2);
    EXPECT_EQ(Sorted(calls[0].words), (std::vector<QString>{QStringLiteral("Afterload"), QStringLiteral("Preload")}));
}

TEST_F(DefinitionsThread, DetachingLeavesANewerThreadsOtherHandler)
{
    Module_Global::StartLoadDefinitions(&Module_Global::AddSNDefinitionsStudyNotes);
    std::shared_ptr<LoadDefinitionsThread> first = Module_Global::LoadDefs;
    ASSERT_TRUE(first->wait(10000));
    // A second page of the other kind starts before the first update is handled.
    Module_Global::StartLoadDefinitions(&Module_Global::AddSNDefinitionsRelatedConcepts);
    ASSERT_TRUE(Module_Global::LoadDefs->wait(10000));
    ASSERT_TRUE(WaitFor([] { return !Module_Global::LoadDefs->HasHandler(&Module_Global::AddSNDefinitionsRelatedConcepts); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Module_Global::LoadDefs->HasHandler(&Module_Global::AddSNDefinitionsRelatedConcepts));
    EXPECT_FALSE(Module_Global::LoadDefs->HasHandler(&Module_Global::AddSNDefinitionsStudyNotes));
}

} // namespace
