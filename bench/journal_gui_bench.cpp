// Benchmarks of the journal window on a generated journal of 100,000 readings: opening it to
// its first rows painted, one keystroke of search to the updated table, and a cast recorded
// as its spread window opens. The rows are found on the window's worker: each figure waits for
// them, as the user does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include "JournalFixture.h"
#include "journal/JournalForm.h"
#include "journal/JournalKeeper.h"
#include "spread/ChildWin.h"

namespace {

const TKnowledgePtr& Knowledge() {
  static const TKnowledgePtr knowledge = std::make_shared<const TKnowledge>();
  return knowledge;
}

void WaitForRows(const TJournalForm& form) {
  while (form.Busy()) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

TJournalKeeper& Keeper() {
  static TJournalKeeper* keeper = [] {
    auto* k = new TJournalKeeper;
    k->ShowMessage = [](const QString&) {};
    k->OpenNow(BenchJournal(), false);
    return k;
  }();
  return *keeper;
}

// Built, shown, and its table painted with the first screen of rows.
void OpenJournalWindow(benchmark::State& state) {
  TJournalKeeper& keeper = Keeper();
  for (auto _ : state) {
    TJournalForm form(keeper, Knowledge());
    form.resize(980, 620);
    form.show();
    WaitForRows(form);
    benchmark::DoNotOptimize(form.Table->viewport()->grab());
  }
}
BENCHMARK(OpenJournalWindow)->Unit(benchmark::kMillisecond);

void SearchKeystroke(benchmark::State& state) {
  TJournalForm form(Keeper(), Knowledge());
  form.resize(980, 620);
  form.show();
  WaitForRows(form);
  const QString typed[] = {QStringLiteral("л"), QStringLiteral("лю"), QStringLiteral("люб"), QStringLiteral("любо"),
                           QStringLiteral("любов"), QStringLiteral("любовь")};
  std::size_t at = 0;
  for (auto _ : state) {
    form.Search->setText(typed[at++ % std::size(typed)]);
    WaitForRows(form);
    benchmark::DoNotOptimize(form.Table->viewport()->grab());
  }
}
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);

// What recording adds to opening a spread window: the window alone, then with the record.
void OpenSpreadWindow(benchmark::State& state) {
  const TRuneDeskTpl tpl = BenchTemplate("Колесо года", 13);
  const auto knowledge = std::make_shared<const TKnowledge>();
  const bool record = state.range(0) != 0;
  std::vector<int64_t> added;
  TJournalKeeper& keeper = Keeper();
  for (auto _ : state) {
    TMDIChild child(tpl, knowledge);
    // The window goes before its reading is written: the id is kept here, for the deletion.
    if (record) keeper.Record(NewReading(child.tpl, child.desk.runes, child.Question()), &keeper,
                              [&added](int64_t id) { added.push_back(id); });
  }
  // The generated journal stays as it was: the readings recorded here are deleted once written.
  const auto settle = [&keeper] {
    while (keeper.Writing()) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  };
  settle();
  keeper.Delete(added);
  settle();
}
BENCHMARK(OpenSpreadWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
