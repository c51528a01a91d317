// A global search for a common word on the shipped bank (argument 0) and the ten-times bank
// (argument 1, skipped when it has not been built): the five queries over the whole bank, the
// rows of every hit and the page template, up to the hit list's HTML. Target: under 12 ms on
// the scaled bank. The user data is a file, as in the program, so that the queries can run on
// readers of the bank beside its connection.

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

// One kind's rows in the search's order, as the search reads them.
std::unique_ptr<Sqlite::RecordSet> KindHits(Sqlite::Connection& bank, int kind, bool indexed)
{
    const auto statement = Module_GlobalSearch::KindStatement(kind, kTerm, indexed);
    auto rows = bank.SelectPacked(statement.sql, statement.values);
    if (statement.orderAfterReading)
        Module_GlobalSearch::OrderHits(kind, *rows);
    return rows;
}

void BM_GlobalSearchToResultsHTML(benchmark::State& state)
{
    BankBench bench(state, true);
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
            hits += KindHits(*bench.bank, kind, state.range(1) != 0)->RecordCount();
        }
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_GlobalSearchQueries)->Args({0, 1})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);

// One kind's query through the index on the ten-times bank (second argument: the kind), to
// tell which of the five the search waits on.
void BM_GlobalSearchKindQuery(benchmark::State& state)
{
    BankBench bench(state);
    if (!bench.bank)
        return;
    AddProgressRows(*bench.bank);
    const int kind = static_cast<int>(state.range(1));
    int hits = 0;
    for (auto _ : state)
        hits = KindHits(*bench.bank, kind, true)->RecordCount();
    state.counters["hits"] = hits;
}
BENCHMARK(BM_GlobalSearchKindQuery)->ArgsProduct({{1}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

} // namespace
