/*
 * Runs the window in which the learner answers rune cards, sees a summary and looks over the
 * progress, as three pages of one stack. StartSession plans a session from the cards, their
 * schedules and the day's allowance of new cards; then ShowCard, Choose and Next take turns until
 * the session is done and ShowSummary closes it. An answer goes through Record, which updates the
 * schedules in memory at once and queues the answer in pending_; Flush writes the queue to the
 * store and leaves it in place for a later try when the journal refuses. Rate amends the latest
 * answer, so that one stays in the queue even after it is written. The store follows the keeper's
 * journal: OpenStore joins the file's schedules with those made in the window while there was no
 * file.
 */
#include "learning/LearningForm.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "journal/Journal.h"
#include "journal/JournalKeeper.h"
#include "learning/LearningStore.h"
#include "platform/Folders.h"
#include "platform/HelpPages.h"
#include "platform/QtText.h"
#include "platform/Settings.h"
#include "spread/RunePictures.h"

namespace {

// The pause between attempts to write waiting answers after a failed Flush.
constexpr int RetryMs = 5000;
constexpr int TileColumnsMax = 5;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const char* KindWord(TCardKind kind) {
  switch (kind) {
    case TCardKind::Name: return "имя";
    case TCardKind::Meaning: return "смысл";
    case TCardKind::Reversed: return "перевёрнутая";
    case TCardKind::Aett: return "атт";
  }
  return "";
}

// The learner's day begins at local midnight, so the allowance of new cards renews then and not at
// midnight UTC.
int64_t DayStartUtcMs() { return QDate::currentDate().startOfDay().toMSecsSinceEpoch(); }

QString DateText(int64_t utcMs) {
  return QDateTime::fromMSecsSinceEpoch(utcMs).date().toString(QStringLiteral("dd.MM.yyyy"));
}

// «3 карточки», «5 карточек».
QString CardsText(int count) {
  // Russian picks the form by the last digit, except for 11 to 14: 21 gives "карточка", 22
  // "карточки", 12 and 25 "карточек".
  const int last = count % 10, lastTwo = count % 100;
  const char* word = last == 1 && lastTwo != 11                                  ? "карточка"
                     : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "карточки"
                                                                                 : "карточек";
  return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(word);
}

// A page that scrolls when the window is smaller than it (a small screen, a large scale).
QWidget* Scrolled(QWidget* page) {
  auto* area = new QScrollArea;
  area->setWidget(page);
  // Lets the page fill the area when there is room; scroll bars appear once the area is smaller
  // than the page's minimum size.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  return area;
}

}  // namespace

TLearningForm::TLearningForm(TJournalKeeper& keeper, TKnowledgePtr knowledge, QWidget* parent)
    : QMdiSubWindow(parent), keeper_(keeper), knowledge_(std::move(knowledge)), random_(std::random_device{}()) {
  // Closing destroys the form together with pending_, which is why closeEvent asks before it lets
  // unwritten answers go.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Учить руны"));
  SetHelpPage(this, QStringLiteral("learning.html"));
  // Must come before BuildProgressPage, which makes its tiles from cards_.
  cards_ = LearningCards(knowledge_->values);

  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  pages_ = new QStackedWidget;
  auto* card = new QWidget;
  auto* summary = new QWidget;
  auto* progress = new QWidget;
  BuildCardPage(card);
  BuildSummaryPage(summary);
  BuildProgressPage(progress);
  // The order of the pages is the numeric order of TPage: Page() and the calls of setCurrentIndex
  // cast between the two.
  pages_->addWidget(Scrolled(card));
  pages_->addWidget(Scrolled(summary));
  pages_->addWidget(Scrolled(progress));
  layout->addWidget(pages_, 1);

  StoreState = new QLabel;
  StoreState->setWordWrap(true);
  StoreState->setAccessibleName(QStringLiteral("Где хранится прогресс"));
  layout->addWidget(StoreState);
  setWidget(body);

  // The shortcuts work while the focus is within this subwindow, so other windows of the same main
  // window keep these keys for themselves.
  const auto key = [this](const QKeySequence& sequence, auto handler) {
    auto* shortcut = new QShortcut(sequence, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, handler);
  };
  // Keys 1 to 4 match the numbers on the buttons. A number beyond the choices shown is turned away
  // by Choose.
  for (int i = 0; i < 4; ++i) key(QKeySequence(Qt::Key_1 + i), [this, i] { if (Page() == TPage::Card && !answered_) Choose(i); });
  key(QKeySequence(Qt::Key_0), [this] { if (Page() == TPage::Card && !answered_) Choose(-1); });
  // As shortcuts these keys do not reach the focused button, so KeyEnter has to click it.
  for (int k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) key(QKeySequence(k), [this] { KeyEnter(); });
  for (int k : {Qt::Key_Plus, Qt::Key_Equal}) key(QKeySequence(k), [this] { Rate(true); });
  key(QKeySequence(Qt::Key_Minus), [this] { Rate(false); });
  key(QKeySequence(Qt::Key_Escape), [this] {
    if (Page() == TPage::Card) EndSession();
    else close();
  });

  // Scrolls the current page to the widget that takes the focus, so that moving with Tab on a
  // small screen does not leave it out of view. Focus changes outside the pages are ignored.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !pages_->isAncestorOf(now)) return;
    if (auto* area = qobject_cast<QScrollArea*>(pages_->currentWidget())) area->ensureWidgetVisible(now);
  });
  retry_ = new QTimer(this);
  retry_->setInterval(RetryMs);
  connect(retry_, &QTimer::timeout, this, [this] { Flush(); });
  // The keeper may open another journal (a new one beside a damaged file, one restored from a
  // copy): the answers go where the readings go.
  connect(&keeper_, &TJournalKeeper::StateChanged, this, [this] {
    // The signal also comes for changes that leave the same journal open; reopening then would be
    // pointless.
    if (store_ && keeper_.Journal() == storeFor_) return;
    if (store_) {
      // What the old file took stays there; only what it had not taken goes to the new one.
      std::erase_if(pending_, [](const TPending& p) { return p.id.has_value(); });
      // The schedules belong to the old file. OpenStore fills them from the new one, and the
      // answers still waiting are written there by its Flush.
      states_.clear();
      store_.reset();
    }
    OpenStore();
  });
  // The store comes first, so that the first session is planned with the stored schedules and the
  // count of new cards already answered today.
  OpenStore();
  StartSession();
}

TLearningForm::~TLearningForm() = default;

// The picture on the left, everything else beside it, the choices two by two: a card fits a
// small screen at twice the scale without scrolling.
void TLearningForm::BuildCardPage(QWidget* page) {
  auto* row = new QHBoxLayout(page);
  Picture = new QLabel;
  Picture->setFixedSize(CellWidth, CellHeight);
  row->addWidget(Picture, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout;
  row->addLayout(layout, 1);
  Counter = new QLabel;
  layout->addWidget(Counter);
  Prompt = new QLabel;
  Prompt->setWordWrap(true);
  QFont big = Prompt->font();
  big.setPointSizeF(big.pointSizeF() * 1.2);
  big.setBold(true);
  Prompt->setFont(big);
  layout->addWidget(Prompt);
  auto* grid = new QGridLayout;
  // Four buttons are enough, as MakeFace offers the right answer and at most three others. They
  // fill the grid by rows: the third (i = 2) starts row 1.
  for (int i = 0; i < 4; ++i) {
    auto* choice = new QPushButton;
    choice->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    connect(choice, &QPushButton::clicked, this, [this, i] { if (!answered_) Choose(i); });
    Choices.push_back(choice);
    grid->addWidget(choice, i / 2, i % 2);
  }
  layout->addLayout(grid);
  auto* after = new QHBoxLayout;
  DontKnow = new QPushButton(QStringLiteral("0  Не знаю"));
  // The accessible name leaves out the key's sign, which a screen reader would otherwise read as
  // part of the label.
  DontKnow->setAccessibleName(QStringLiteral("Не знаю"));
  connect(DontKnow, &QPushButton::clicked, this, [this] { if (!answered_) Choose(-1); });
  Hard = new QPushButton(QStringLiteral("−  Трудно"));
  Hard->setAccessibleName(QStringLiteral("Трудно"));
  Easy = new QPushButton(QStringLiteral("+  Легко"));
  Easy->setAccessibleName(QStringLiteral("Легко"));
  NextButton = new QPushButton(QStringLiteral("Дальше"));
  NextButton->setToolTip(QStringLiteral("Пробел или Enter"));
  auto* end = new QPushButton(QStringLiteral("Закончить"));
  end->setToolTip(QStringLiteral("Esc: итог занятия; ответы сохранены"));
  connect(Hard, &QPushButton::clicked, this, [this] { Rate(false); });
  connect(Easy, &QPushButton::clicked, this, [this] { Rate(true); });
  connect(NextButton, &QPushButton::clicked, this, [this] { Next(); });
  connect(end, &QPushButton::clicked, this, [this] { EndSession(); });
  for (QPushButton* b : {DontKnow, Hard, Easy}) after->addWidget(b);
  after->addStretch(1);
  layout->addLayout(after);
  auto* onwards = new QHBoxLayout;
  for (QPushButton* b : {NextButton, end}) onwards->addWidget(b);
  onwards->addStretch(1);
  layout->addLayout(onwards);
  Verdict = new QLabel;
  Verdict->setWordWrap(true);
  // The verdict contains texts from the knowledge file; as plain text they cannot be taken for
  // markup.
  Verdict->setTextFormat(Qt::PlainText);
  layout->addWidget(Verdict);
  layout->addStretch(1);
}

void TLearningForm::BuildSummaryPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  Summary = new QLabel;
  Summary->setWordWrap(true);
  Summary->setTextFormat(Qt::PlainText);
  Summary->setAccessibleName(QStringLiteral("Итог"));
  layout->addWidget(Summary);
  auto* perDay = new QHBoxLayout;
  auto* newLabel = new QLabel(QStringLiteral("&Новых карточек в день:"));
  NewPerDay = new QSpinBox;
  NewPerDay->setRange(0, 100);
  NewPerDay->setValue(ProgramSettings().value(QLatin1String(NewCardsPerDayKey), DefaultNewPerDay).toInt());
  NewPerDay->setAccessibleName(QStringLiteral("Новых карточек в день"));
  newLabel->setBuddy(NewPerDay);
  // Connected after setValue, so that showing the stored number does not write it back. A new
  // number changes the allowance in the summary, which is therefore rebuilt if it is on screen.
  connect(NewPerDay, &QSpinBox::valueChanged, this, [this](int value) {
    ProgramSettings().setValue(QLatin1String(NewCardsPerDayKey), value);
    if (Page() == TPage::Summary) ShowSummary();
  });
  perDay->addWidget(newLabel);
  perDay->addWidget(NewPerDay);
  perDay->addStretch(1);
  layout->addLayout(perDay);
  auto* buttons = new QHBoxLayout;
  auto* again = new QPushButton(QStringLiteral("&Ещё карточки"));
  auto* progress = new QPushButton(QStringLiteral("&Прогресс"));
  auto* done = new QPushButton(QStringLiteral("&Закрыть"));
  connect(again, &QPushButton::clicked, this, [this] { StartSession(); });
  connect(progress, &QPushButton::clicked, this, [this] { ShowProgress(); });
  connect(done, &QPushButton::clicked, this, [this] { close(); });
  for (QPushButton* b : {again, progress, done}) buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addStretch(1);
}

void TLearningForm::BuildProgressPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  auto* heading = new QLabel(QStringLiteral("Прогресс: нажмите на руну, чтобы учить её одну."));
  heading->setWordWrap(true);
  layout->addWidget(heading);
  auto* grid = new QGridLayout;
  std::vector<int32_t> runes;
  // Comparing with the last rune is enough because LearningCards keeps a rune's cards together. A
  // rune without cards gets no tile.
  for (const TCardKey& key : cards_) {
    if (runes.empty() || runes.back() != key.rune) runes.push_back(key.rune);
  }
  for (const int32_t rune : runes) {
    auto* tile = new QToolButton;
    // FillProgress reads the rune back from this property.
    tile->setProperty("rune", rune);
    tile->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tile->setIcon(QIcon(RunePixmap({rune, true}, devicePixelRatioF())));
    tile->setIconSize(QSize(CellWidth / 2, CellHeight / 2));
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(tile, &QToolButton::clicked, this, [this, rune] { StartSession(rune); });
    Tiles.push_back(tile);
  }
  // The grid stays empty here; LayTiles places the tiles once their texts and the width are known.
  tileGrid_ = grid;
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  auto* study = new QPushButton(QStringLiteral("&Учить"));
  ExportButton = new QPushButton(QStringLiteral("&Экспорт в CSV…"));
  ExportButton->setToolTip(QStringLiteral("Сохранить все ответы и расписание карточек таблицей CSV"));
  auto* done = new QPushButton(QStringLiteral("&Закрыть"));
  connect(study, &QPushButton::clicked, this, [this] { StartSession(); });
  connect(ExportButton, &QPushButton::clicked, this, [this] { ExportProgress(); });
  connect(done, &QPushButton::clicked, this, [this] { close(); });
  for (QPushButton* b : {study, ExportButton, done}) buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addStretch(1);
}

// An empty text hides the line, so it takes no room while all is well.
void TLearningForm::SetStoreState(const QString& text) {
  StoreState->setText(text);
  StoreState->setVisible(!text.isEmpty());
}

TLearningForm::TPage TLearningForm::Page() const { return static_cast<TPage>(pages_->currentIndex()); }

// Opens the store on the keeper's journal, or says why it cannot. It does nothing when a store is
// open. Without one the answers stay in pending_, and the keeper's next StateChanged leads here
// again.
void TLearningForm::OpenStore() {
  if (store_) return;
  if (!keeper_.Journal()) {
    SetStoreState(keeper_.Opening() ? QStringLiteral("Журнал открывается; ответы будут записаны в него.")
                                          : QStringLiteral("Прогресс не сохранится: ") + keeper_.Trouble());
    return;
  }
  try {
    store_ = std::make_unique<TLearningStore>(keeper_.Path());
    storeFor_ = keeper_.Journal();
    TCardStates stored = store_->States();
    confusions_ = store_->Confusions();
    // Takes the larger count, so that opening a journal with fewer new answers today does not
    // raise the allowance again.
    newToday_ = std::max(newToday_, store_->NewAnsweredSince(DayStartUtcMs()));
    // Answers given while the journal was opening are written now, over what it held.
    for (const auto& [key, schedule] : stored) states_.emplace(key, schedule);
    // Cleared before Flush, which may put its own message about a failure there.
    SetStoreState({});
    Flush();
    // Flush catches its own errors, so the ids show whether it succeeded. When everything is
    // written, the file is the full record and replaces the copies in memory; otherwise the copies
    // stay, as they hold answers that the file lacks.
    if (std::none_of(pending_.begin(), pending_.end(), [](const TPending& p) { return !p.id; })) {
      states_ = store_->States();
      confusions_ = store_->Confusions();
    }
  } catch (const TJournalError& error) {
    store_.reset();
    SetStoreState(QStringLiteral("Прогресс не сохранится: ") + Utf8(error.what()) + QStringLiteral(". Файл: ") +
                        TJournalKeeper::FileForUser(error.path) + QLatin1Char('.'));
  }
}

// Plans a new session in place of the old one and shows its first card, or the summary when
// nothing is to be asked. The rune is handed on to PlanSession; a progress tile passes its own to
// study that rune alone.
void TLearningForm::StartSession(int32_t rune) {
  // The limit may have been lowered below what was already answered: with a limit of 5 and 8 new
  // cards today, 0 are left rather than -3.
  const int32_t newLeft = std::max(0, NewPerDay->value() - newToday_);
  session_.emplace(PlanSession(cards_, states_, NowUtcMs(), newLeft, rune));
  if (session_->Done()) {
    ShowSummary();
    return;
  }
  pages_->setCurrentIndex(static_cast<int>(TPage::Card));
  ShowCard();
}

// The level MakeFace uses to favour confusing choices; a card never answered has 0.
int32_t TLearningForm::Level(const TCardKey& key) const {
  const auto at = states_.find(key);
  return at == states_.end() ? 0 : at->second.repetitions;
}

// The short form, with day and month, keeps the tile narrow; the whole one, with the year, serves
// the tooltip and the screen reader.
QString TLearningForm::StateText(const TCardKey& key, bool whole) const {
  const auto at = states_.find(key);
  if (at == states_.end() || at->second.New()) return QStringLiteral("новая");
  const QDate due = QDateTime::fromMSecsSinceEpoch(at->second.dueUtcMs).date();
  return (at->second.Learned() ? QStringLiteral("выучена, ") : QStringLiteral("учится, ")) +
         (whole ? QStringLiteral("повторить ") + DateText(at->second.dueUtcMs)
                : due.toString(QStringLiteral("dd.MM")));
}

void TLearningForm::ShowPicture(const TRune& rune, bool shown) {
  const qreal ratio = devicePixelRatioF();
  // The canvas is made in device pixels and then told its ratio, so the drawing below uses logical
  // sizes: at ratio 2 it has twice the pixels each way but still measures CellWidth by CellHeight.
  QPixmap canvas(QSize(CellWidth, CellHeight) * ratio);
  canvas.setDevicePixelRatio(ratio);
  canvas.fill(SpreadGround());
  QPainter painter(&canvas);
  if (shown) {
    painter.drawPixmap(0, 0, RunePixmap(rune, ratio));
  } else {
    QFont font = painter.font();
    font.setPointSize(28);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, CellWidth, CellHeight), Qt::AlignCenter, QStringLiteral("?"));
  }
  // Painting must be finished before the label takes the pixmap.
  painter.end();
  Picture->setPixmap(canvas);
  // The name does not tell which rune it is, or a screen reader would give the answer away. Choose
  // replaces it once the card is answered.
  Picture->setAccessibleName(shown ? QStringLiteral("Руна на карточке") : QStringLiteral("Руна скрыта"));
}

// Needs a planned session that is not done. The face is made anew at each showing, so a card that
// returns in the session can have other choices in another order.
void TLearningForm::ShowCard() {
  const TCardKey key = session_->Current();
  face_ = MakeFace(key, knowledge_->values, confusions_, Level(key), [this] { return static_cast<uint32_t>(random_()); });
  answered_ = false;
  const auto at = states_.find(key);
  const QString state = session_->Repeat()                        ? QStringLiteral("ещё раз")
                        : at == states_.end() || at->second.New() ? QStringLiteral("новая")
                                                                  : QStringLiteral("повторение");
  Counter->setText(QStringLiteral("Осталось: %1 · %2 · %3")
                       .arg(CardsText(static_cast<int>(session_->Left())), state, QString::fromUtf8(KindWord(key.kind))));
  ShowPicture({key.rune, face_.upright}, face_.picture);
  Prompt->setText(Utf8(face_.prompt));
  for (std::size_t i = 0; i < Choices.size(); ++i) {
    QPushButton* choice = Choices[i];
    const bool has = i < face_.choices.size();
    choice->setVisible(has);
    // Choose disabled the wrong choices of the previous card and hid none, so both states are set
    // again here.
    choice->setEnabled(true);
    if (has) {
      choice->setText(QString::number(i + 1) + QStringLiteral("  ") + Utf8(face_.choices[i]));
      choice->setAccessibleName(Utf8(face_.choices[i]));
    }
  }
  DontKnow->setEnabled(true);
  Verdict->clear();
  Hard->setEnabled(false);
  Easy->setEnabled(false);
  NextButton->setEnabled(false);
  // With the focus on a choice, Space or Enter picks it through KeyEnter.
  if (!face_.choices.empty()) Choices.front()->setFocus();
}

// Takes an answer by the index of the choice, or -1 for "don't know", records it and turns the
// card into its own explanation. The first answer counts: answered_ blocks a second until ShowCard
// clears it.
void TLearningForm::Choose(int index) {
  if (!session_ || session_->Done() || answered_ || index >= static_cast<int>(face_.choices.size())) return;
  const bool right = index == face_.correct;
  const int32_t chosen = index < 0 ? -1 : face_.choiceRunes[static_cast<std::size_t>(index)];
  answered_ = true;
  // A right answer counts as Good until Rate makes it Easy or Hard. Not knowing is graded apart
  // from a wrong choice and names no rune, so it adds no confusion.
  grade_ = right ? TGrade::Good : index < 0 ? TGrade::Blackout : TGrade::Wrong;
  Record(grade_, chosen);

  const TRuneValue& value = knowledge_->values[static_cast<std::size_t>(face_.key.rune)];
  QString name = FromCp1251(value.name);
  QString meaning;
  // A reversed card explains the reversed meaning; the other kinds show the upright one, whatever
  // they asked.
  if (face_.key.kind == TCardKind::Reversed) {
    name += QStringLiteral(" перевёрнутая");
    meaning = Utf8(CardAnswer(face_.key, knowledge_->values));
  } else {
    meaning = Utf8(ShortMeaning(face_.key.rune, knowledge_->values));
  }
  if (!meaning.isEmpty()) meaning[0] = meaning[0].toLower();  // in the middle of the sentence
  const QString answer = Utf8(face_.choices[static_cast<std::size_t>(face_.correct)]);
  QString verdict = right ? QStringLiteral("Верно. ") : index < 0 ? QStringLiteral("Ответ: ") : QStringLiteral("Неверно. Правильно: ");
  if (!right) verdict += answer + QStringLiteral(". ");
  // The rest of the verdict gives the name and meaning, which do not mention the ætt, so the
  // answer is repeated even when it was right.
  if (face_.key.kind == TCardKind::Aett && right) verdict += answer + QStringLiteral(". ");
  verdict += name + (meaning.isEmpty() ? QString() : QStringLiteral(" — ") + meaning) + QLatin1Char('.');
  if (right) verdict += QStringLiteral(" Можно оценить: «−» трудно, «+» легко. Пробел — дальше.");
  else verdict += QStringLiteral(" Карточка вернётся в этом занятии. Пробел — дальше.");
  Verdict->setText(verdict);
  ShowPicture({face_.key.rune, face_.upright}, true);
  // Set after ShowPicture, which puts its general name there; now the rune may be named.
  Picture->setAccessibleName(RuneText({face_.key.rune, face_.upright}, knowledge_->values));
  for (std::size_t i = 0; i < face_.choices.size(); ++i) {
    QPushButton* choice = Choices[i];
    const QString text = Utf8(face_.choices[i]);
    const bool isRight = static_cast<int>(i) == face_.correct;
    const bool isChosen = static_cast<int>(i) == index;
    // The right choice gets the tick even when it is also the chosen one, so the cross marks only
    // a mistake. The accessible name says the same in words.
    choice->setText(QString::number(i + 1) + (isRight ? QStringLiteral(" ✔ ") : isChosen ? QStringLiteral(" ✘ ") : QStringLiteral("    ")) + text);
    choice->setAccessibleName(text + (isRight ? QStringLiteral(", верный ответ") : isChosen ? QStringLiteral(", ваш ответ") : QString()));
    choice->setEnabled(isRight || isChosen);
  }
  DontKnow->setEnabled(false);
  Hard->setEnabled(right);
  Easy->setEnabled(right);
  NextButton->setEnabled(true);
  NextButton->setFocus();
}

// Applies an answer to the schedules, the confusions and the session in memory, then queues it and
// tries to write it. A journal that refuses therefore does not hold up the learning.
void TLearningForm::Record(TGrade grade, int32_t chosen) {
  const TCardKey key = face_.key;
  const int64_t now = NowUtcMs();
  // A copy from before the answer: it goes into the queue so that Rate can work out the schedule
  // again from the same start.
  const TCardSchedule before = states_.count(key) ? states_.at(key) : TCardSchedule{};
  // A repeat within the session is practice; a right answer to a card not yet due leaves its
  // schedule alone; a miss always starts it again.
  const bool scheduled = !session_->Repeat() && (before.New() || before.Due(now) || !Passed(grade));
  if (scheduled) {
    // A new card counts towards the day's allowance once, at its first scheduled answer; its
    // repeats in the session are not scheduled.
    if (before.New()) ++newToday_;
    states_[key] = Review(before, grade, now);
  }
  // MakeFace reads these pairs to offer the mixed-up rune more often.
  if (chosen >= 0 && chosen != key.rune) ++confusions_[{key.rune, chosen}];
  // No id means that the store does not have the answer yet; Flush fills it in.
  pending_.push_back({key, grade, chosen, now, scheduled, before, std::nullopt, false});
  session_->Answered(grade);
  Flush();
}

// Changes the grade of the answer just given. The keys + and - come here from any page and at any
// moment, hence the checks: the card must be answered and passed. The queue can also be empty,
// after a change of journal removed the written answer.
void TLearningForm::Rate(bool easy) {
  if (Page() != TPage::Card || !answered_ || !Passed(grade_) || pending_.empty()) return;
  grade_ = easy ? TGrade::Easy : TGrade::Hard;
  TPending& last = pending_.back();
  last.grade = grade_;
  // Starts from the schedule before the answer and from the time of the answer, so that rating
  // replaces the first review and does not add a second one.
  if (last.scheduled) states_[last.key] = Review(last.before, grade_, last.atUtcMs);
  // An answer already written needs a correction in the store; one still waiting will simply be
  // written with the new grade.
  if (last.id) last.regrade = true;
  session_->Regraded(grade_);
  Verdict->setText(Verdict->text().section(QStringLiteral(" Можно оценить"), 0, 0) +
                   (easy ? QStringLiteral(" Отмечено: легко.") : QStringLiteral(" Отмечено: трудно; карточка вернётся.")) +
                   QStringLiteral(" Пробел — дальше."));
  Flush();
}

// Writes what waits, in the order of the answers. When the store throws, the entries done so far
// keep their id or their cleared regrade mark, so the next try goes on from the one that failed
// and writes nothing twice.
void TLearningForm::Flush() {
  if (!store_) return;
  try {
    for (TPending& p : pending_) {
      if (!p.id) {
        p.id = store_->Answer(p.key, p.grade, p.chosen, p.atUtcMs, p.scheduled);
      } else if (p.regrade) {
        store_->Regrade(*p.id, p.grade);
        p.regrade = false;
      }
    }
    // Only the latest answer can still be rated.
    if (pending_.size() > 1) pending_.erase(pending_.begin(), pending_.end() - 1);
    retry_->stop();
    // Clears the line only if a failure was reported here, so that other messages about the store
    // stay.
    if (toldFailure_) SetStoreState({});
    toldFailure_ = false;
  } catch (const TJournalError& error) {
    const QString message = Utf8(error.what()) + QStringLiteral(". Файл: ") + TJournalKeeper::FileForUser(error.path);
    SetStoreState(QStringLiteral("Ответы ждут записи: ") + message + QLatin1Char('.'));
    // The message is shown once per run of failures; without the flag it would come back with the
    // timer every five seconds. A successful write arms it again.
    if (!toldFailure_) {
      toldFailure_ = true;
      keeper_.ShowMessage(message + QStringLiteral(".\n\nОтветы сохранены в окне и будут записаны, как только журнал "
                                                   "сможет их принять."));
    }
    retry_->start();
  }
}

void TLearningForm::closeEvent(QCloseEvent* event) {
  // A last try before the question, so that the learner is asked only about answers that still
  // cannot be written.
  Flush();
  const auto waiting = std::count_if(pending_.begin(), pending_.end(), [](const TPending& p) { return !p.id || p.regrade; });
  // A rating not yet written counts as waiting too. Without a store there is nothing to wait for,
  // and the window closes without asking.
  if (store_ && waiting > 0) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("Ответы ещё не записаны в журнал (%1): файл журнала занят или недоступен. "
                                   "Если закрыть окно, они пропадут.").arg(waiting),
                    QMessageBox::NoButton, this);
    QPushButton* wait = box.addButton(QStringLiteral("Подождать"), QMessageBox::RejectRole);
    box.addButton(QStringLiteral("Закрыть без них"), QMessageBox::DestructiveRole);
    box.setDefaultButton(wait);
    box.exec();
    // Esc counts as this button too, being the one with the reject role, so dismissing the box
    // keeps the window open.
    if (box.clickedButton() == wait) {
      event->ignore();
      return;
    }
  }
  QMdiSubWindow::closeEvent(event);
}

// Moves on from an answered card. An unanswered one cannot be skipped this way: it takes an answer
// or "don't know".
void TLearningForm::Next() {
  if (Page() != TPage::Card || !answered_) return;
  if (session_->Done()) ShowSummary();
  else ShowCard();
}

// After an answer Space and Enter go on to the next card wherever the focus is. Otherwise they
// click the focused button, provided that it belongs to this window.
void TLearningForm::KeyEnter() {
  if (Page() == TPage::Card && answered_) {
    Next();
    return;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget()); button && isAncestorOf(button))
    button->click();
}

// The session is kept, as the summary reads its counts; the answers so far were already recorded
// one by one.
void TLearningForm::EndSession() {
  if (Page() != TPage::Card) return;
  ShowSummary();
}

void TLearningForm::ShowSummary() {
  QString text;
  const int answers = session_ ? session_->Answers() : 0;
  if (answers == 0) text = QStringLiteral("Сейчас карточек для повторения нет.");
  else
    text = QStringLiteral("Ответов: %1, верных: %2.").arg(answers).arg(session_->Right());
  if (session_ && !session_->MissedRunes().empty()) {
    QStringList names;
    for (int32_t rune : session_->MissedRunes()) names << FromCp1251(knowledge_->values[static_cast<std::size_t>(rune)].name);
    text += QStringLiteral("\nОшибки в рунах: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
  }
  const int64_t now = NowUtcMs();
  int dueNow = 0;
  // The earliest time after now. The loop below counts the cards due on its local day: at noon,
  // with cards due in 20, 22 and 50 hours, the first two fall on the next day, so the text gives
  // that date and two cards.
  std::optional<int64_t> next;
  for (const auto& [key, schedule] : states_) {
    if (schedule.New()) continue;
    if (schedule.dueUtcMs <= now) ++dueNow;
    else if (!next || schedule.dueUtcMs < *next) next = schedule.dueUtcMs;
  }
  if (dueNow > 0) text += QStringLiteral("\nЖдут повторения сейчас: ") + CardsText(dueNow) + QLatin1Char('.');
  if (next) {
    const QDate day = QDateTime::fromMSecsSinceEpoch(*next).date();
    int thatDay = 0;
    // The test against now leaves out cards of the same day that are already due, as the line
    // above has counted them.
    for (const auto& [key, schedule] : states_)
      thatDay += !schedule.New() && schedule.dueUtcMs > now && QDateTime::fromMSecsSinceEpoch(schedule.dueUtcMs).date() == day;
    text += QStringLiteral("\nСледующие карточки: ") + DateText(*next) + QStringLiteral(", ") + CardsText(thatDay) + QLatin1Char('.');
  }
  const int newLeft = std::max(0, NewPerDay->value() - newToday_);
  text += QStringLiteral("\nНовых карточек сегодня ещё можно: ") + QString::number(newLeft) + QLatin1Char('.');
  Summary->setText(text);
  pages_->setCurrentIndex(static_cast<int>(TPage::Summary));
  // The page in the stack is the scroll area, so the button is looked for among all its
  // descendants.
  if (auto* first = pages_->currentWidget()->findChild<QPushButton*>()) first->setFocus();
}

// Writes the state of a rune's cards on its tile, one line per kind. Kinds that do not fit the
// rune have no card and so no line.
void TLearningForm::FillProgress() {
  for (QToolButton* tile : Tiles) {
    const int32_t rune = tile->property("rune").toInt();
    const QString name = FromCp1251(knowledge_->values[static_cast<std::size_t>(rune)].name);
    QStringList lines{name}, spoken;
    for (const TCardKey& key : cards_) {
      if (key.rune != rune) continue;
      const QString kind = QString::fromUtf8(KindWord(key.kind)) + QStringLiteral(": ");
      lines << kind + StateText(key, false);
      spoken << kind + StateText(key, true);
    }
    tile->setText(lines.join(QLatin1Char('\n')));
    tile->setAccessibleName(name + QStringLiteral(" — ") + spoken.join(QStringLiteral("; ")));
    tile->setToolTip(spoken.join(QLatin1Char('\n')));
  }
}

void TLearningForm::LayTiles() {
  // Resize events also come while the window is being built; without tiles there is no grid to use
  // yet.
  if (Tiles.empty()) return;
  int widest = 0;
  for (QToolButton* tile : Tiles) widest = std::max(widest, tile->sizeHint().width());
  // The width left after the margins, divided by the widest tile with its gap: 800 wide with
  // spacing 6 leaves 764, and tiles of 180 give 764 / 186 = 4 columns. At least one column
  // remains, however narrow the window.
  const int room = pages_->width() - 2 * tileGrid_->spacing() - 24;
  const int columns = std::clamp(room / std::max(1, widest + tileGrid_->spacing()), 1, TileColumnsMax);
  // Resizing sends many events; the tiles move only when the number of columns changes.
  if (columns == tileColumns_) return;
  tileColumns_ = columns;
  for (std::size_t i = 0; i < Tiles.size(); ++i) {
    tileGrid_->removeWidget(Tiles[i]);
    // Fills row by row: with 4 columns the tile at index 7 goes to row 1, column 3.
    tileGrid_->addWidget(Tiles[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
}

void TLearningForm::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  LayTiles();
}

void TLearningForm::ExportProgress() {
  if (!store_) return;
  // Writes the waiting answers first, as the export is made by the store and not from the queue.
  Flush();
  QFileDialog dialog(this, QStringLiteral("Экспорт прогресса"), QString(), QStringLiteral("Файлы CSV (*.csv)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  OpenDialogIn(dialog, QStringLiteral("journal"));
  dialog.selectFile(QStringLiteral("учёба.csv"));
  if (dialog.exec() != QDialog::Accepted) return;
  const QString chosen = ChosenFile(dialog, QStringLiteral("journal"));
  if (chosen.isEmpty()) return;
  try {
    store_->ExportCsv(ToPath(chosen), knowledge_->values);
  } catch (const std::runtime_error& error) {
    keeper_.ShowMessage(Utf8(error.what()) + QLatin1Char('.'));
  }
}

void TLearningForm::ShowProgress() {
  // The texts come before LayTiles, because the widths of the tiles depend on them.
  FillProgress();
  ExportButton->setEnabled(store_ != nullptr);
  // No layout has 0 columns, so LayTiles cannot return early and places the tiles anew.
  tileColumns_ = 0;
  LayTiles();
  pages_->setCurrentIndex(static_cast<int>(TPage::Progress));
  if (!Tiles.empty()) Tiles.front()->setFocus();
}
