/*
 * Joins a journal window to its statistics view. A link object, owned by the view, turns changes
 * of the filter, the readings or the keeper's state into a Refresh, which puts a new question to
 * the view. While the tab is hidden Refresh only sets stale_, and PageShown makes up for it later.
 */
#include "statistics/StatisticsTab.h"

#include "journal/JournalForm.h"
#include "journal/JournalKeeper.h"
#include "statistics/StatisticsView.h"

namespace {

// Keeps the view in step with its form.
class StatisticsLink : public QObject {
public:
  StatisticsLink(TJournalForm& form, StatisticsView* view) : QObject(view), form_(form), view_(view) {
    connect(&form, &TJournalForm::FilterChanged, this, [this] { Refresh(); });
    connect(&form.Keeper(), &TJournalKeeper::ReadingsChanged, this, [this] {
      // Must come before Refresh: it raises the change count in the view's query key, so the same
      // filter no longer passes for the query already shown.
      view_->ReadingsChanged();
      Refresh();
    });
    connect(&form.Keeper(), &TJournalKeeper::StateChanged, this, [this] {
      view_->ReadingsChanged();
      Refresh();
    });
    connect(&form, &TJournalForm::PageShown, this, [this] {
      if (stale_) Refresh();
    });
    connect(view, &StatisticsView::RuneChosen, &form, [&form](int rune) { form.SetRuneFilter(rune); });
  }

  // Asks now when the tab is shown; otherwise remembers to when it is.
  void Refresh() {
    if (!form_.Shows(view_)) {
      stale_ = true;
      return;
    }
    stale_ = false;
    const TJournalSelection selection = form_.Selection();
    const QString period = PeriodPhrase(selection);
    // Without a journal the view gets an empty list of readings and ends up showing its note in
    // place of the chart.
    if (const TJournal* journal = form_.Keeper().Journal())
      view_->SetQuery(journal->Path(), StatisticsFilter(form_), period, SelectionOf(selection));
    else view_->SetReadings({}, period, SelectionOf(selection));
  }

private:
  TJournalForm& form_;
  StatisticsView* view_;
  bool stale_ = true;
};

}  // namespace

TJournalFilter StatisticsFilter(const TJournalForm& form) {
  TJournalFilter filter = form.Filter();
  filter.rune = -1;
  filter.lie = TRuneLie::Any;
  return filter;
}

Selection SelectionOf(const TJournalSelection& selection) {
  // A search outranks the period, and one made of blanks alone counts as none.
  if (!selection.search.trimmed().isEmpty()) return Selection::Search;
  return selection.period == TPeriod::AllTime ? Selection::WholeJournal : Selection::Period;
}

QString PeriodPhrase(const TJournalSelection& selection) {
  QString phrase = PeriodSpan(selection).phrase;
  const QString search = selection.search.trimmed();
  if (!search.isEmpty()) phrase += QStringLiteral(" по поиску «%1»").arg(search);
  return phrase;
}

StatisticsView* AddStatisticsTab(TJournalForm& form) {
  auto* view = new StatisticsView(StatisticsView::RuneNamesOf(form.Knowledge()->values));
  view->ComputeOn(form.Worker());
  form.AddTab(view, QStringLiteral("Статистика"));
  auto* link = new StatisticsLink(form, view);
  link->Refresh();
  return view;
}
