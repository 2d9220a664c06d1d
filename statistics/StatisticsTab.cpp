#include "statistics/StatisticsTab.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>

#include "journal/JournalForm.h"
#include "journal/JournalKeeper.h"
#include "statistics/FromJournal.h"
#include "statistics/StatisticsView.h"

namespace {

// Keeps the view in step with its form.
class StatisticsLink : public QObject {
public:
  StatisticsLink(TJournalForm& form, StatisticsView* view) : QObject(view), form_(form), view_(view) {
    connect(&form, &TJournalForm::FilterChanged, this, [this] { Refresh(); });
    connect(&form.Keeper(), &TJournalKeeper::ReadingsChanged, this, [this] { Refresh(); });
    connect(&form.Keeper(), &TJournalKeeper::StateChanged, this, [this] { Refresh(); });
    connect(form.Tabs, &QTabWidget::currentChanged, this, [this] {
      if (stale_) Refresh();
    });
    connect(view, &StatisticsView::RuneChosen, &form, [&form](int rune) { form.SetRuneFilter(rune); });
  }

  // Computes now when the tab is shown; otherwise remembers to when it is.
  void Refresh() {
    if (form_.Tabs->currentWidget() != view_) {
      stale_ = true;
      return;
    }
    stale_ = false;
    const TJournal* journal = form_.Keeper().Journal();
    std::vector<TReadingRunes> readings;
    if (journal) readings = journal->Runes(StatisticsFilter(form_));
    view_->SetReadings(StatReadingsOf(readings), PeriodPhrase(form_), SelectionOf(form_));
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

Selection SelectionOf(const TJournalForm& form) {
  if (!form.Search->text().trimmed().isEmpty()) return Selection::Search;
  return form.PeriodBox->currentIndex() == TJournalForm::AllTime ? Selection::WholeJournal : Selection::Period;
}

QString PeriodPhrase(const TJournalForm& form) {
  QString phrase;
  switch (form.PeriodBox->currentIndex()) {
    case TJournalForm::Today: phrase = QStringLiteral("Сегодня"); break;
    case TJournalForm::Week: phrase = QStringLiteral("За 7 дней"); break;
    case TJournalForm::Month: phrase = QStringLiteral("За 30 дней"); break;
    case TJournalForm::ThisYear: phrase = QStringLiteral("За этот год"); break;
    case TJournalForm::Between:
      phrase = QStringLiteral("С %1 по %2")
                   .arg(form.FromDate->date().toString(QStringLiteral("dd.MM.yyyy")),
                        form.ToDate->date().toString(QStringLiteral("dd.MM.yyyy")));
      break;
    default: phrase = QStringLiteral("За всё время"); break;
  }
  const QString search = form.Search->text().trimmed();
  if (!search.isEmpty()) phrase += QStringLiteral(" по поиску «%1»").arg(search);
  return phrase;
}

StatisticsView* AddStatisticsTab(TJournalForm& form, const TRuneValues& values) {
  auto* view = new StatisticsView(StatisticsView::RuneNamesOf(values));
  form.AddTab(view, QStringLiteral("Статистика"));
  auto* link = new StatisticsLink(form, view);
  link->Refresh();
  return view;
}
