// A global search for a common word on the shipped bank (argument 0) and the ten-times bank
// (argument 1, skipped when it has not been built): the five queries over the whole bank, the
// rows of every hit and the page template, up to the hit list's HTML. Target: under 20 ms on
// the scaled bank.

#include "BenchStores.h"

#include "search/Module_GlobalSearch.h"

namespace {

const QString kTerm = QStringLiteral("pressure");

// Every item has its progress row, as after a while of use, so every text is searched.
void AddProgressRows(Sqlite::Connection& bank)
{
    bank.Execute(QStringLiteral(
        "CREATE TABLE ud.UserDataLO (LO_ID INTEGER PRIMARY KEY, Completed INTEGER);"
        "CREATE TABLE ud.UserDataSAQ (SAQ_ID INTEGER PRIMARY KEY, Completed INTEGER);"
        "CREATE TABLE ud.UserDataMCQ (MCQ_ID INTEGER PRIMARY KEY, Completed INTEGER, SelectedAnswer TEXT);"
        "CREATE TABLE ud.UserDataConcept (Concept_ID INTEGER PRIMARY KEY, Completed INTEGER);"
        "INSERT INTO ud.UserDataLO SELECT LO_ID, LO_ID % 2 FROM LearningObjectives;"
        "INSERT INTO ud.UserDataSAQ SELECT SAQ_ID, SAQ_ID % 3 = 0 FROM ShortAnswerQuestions;"
        "INSERT INTO ud.UserDataMCQ SELECT MCQ_ID, MCQ_ID % 2, 'A' FROM MultipleChoiceQuestions;"
        "INSERT INTO ud.UserDataConcept SELECT Concept_ID, 0 FROM Concepts;"));
}

void BM_GlobalSearchToResultsHTML(benchmark::State& state)
{
    BankBench bench(state);
    if (!bench.bank)
        return;
    AddProgressRows(*bench.bank);
    int hits = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        QStringList captions;
        const QString html = Module_GlobalSearch::SearchResultsPage(kTerm, captions);
        bytes = html.size();
        hits = 0;
        for (const auto& slot : Module_Database::mGlobalSearchRecordSet)
            hits += slot ? slot->RecordCount() : 0;
    }
    state.counters["hits"] = hits;
    state.counters["MB"] = static_cast<double>(bytes) * 2 / 1e6;
    state.counters["mcqs"] = static_cast<double>(
        bench.bank->Select(QStringLiteral("SELECT COUNT(*) FROM MultipleChoiceQuestions"))->Field(0).toLongLong());
    for (auto& slot : Module_Database::mGlobalSearchRecordSet)
        slot.reset();
}
BENCHMARK(BM_GlobalSearchToResultsHTML)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);


// The five queries alone, to tell their share of the search from building the page; the
// second argument 1 narrows them through the bank's search index, 0 scans as an older bank.
void BM_GlobalSearchQueries(benchmark::State& state)
{
    BankBench bench(state);
    if (!bench.bank)
        return;
    AddProgressRows(*bench.bank);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int kind = 0; kind < Module_GlobalSearch::KindCount; ++kind) {
            const auto statement = Module_GlobalSearch::KindStatement(kind, kTerm, state.range(1) != 0);
            hits += bench.bank->Select(statement.sql, statement.values)->RecordCount();
        }
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_GlobalSearchQueries)->Args({0, 1})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);

} // namespace
