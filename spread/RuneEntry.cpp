#include "spread/RuneEntry.h"

#include <algorithm>
#include <utility>

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "knowledge/RuneNames.h"
#include "platform/HelpPages.h"
#include "platform/ScreenFit.h"
#include "platform/QtText.h"
#include "spread/RuneGrid.h"
#include "spread/RunePictures.h"

namespace {

// A scroll area that asks for room for the whole grid; the dialog then keeps it within the
// screen, and the area scrolls where the grid does not fit.
class TGridArea : public QScrollArea {
public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    return widget()->size() + QSize(frame, frame);
  }
  QSize minimumSizeHint() const override { return QSize(CellWidth, CellHeight / 2); }
};

// The palette asks for room for the ætts, a row of eight runes each, and the blank rune's row.
class TPaletteList : public QListWidget {
public:
  using QListWidget::QListWidget;
  QSize sizeHint() const override {
    // Room for a scroll bar too: the view keeps it back while it lays the items out.
    const int frame = 2 * frameWidth() + 2 * spacing() + verticalScrollBar()->sizeHint().width() + 4;
    return QSize(8 * gridSize().width() + frame, 4 * gridSize().height() + frame);
  }
  QSize minimumSizeHint() const override {
    return QSize(2 * gridSize().width(), gridSize().height());
  }
};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

TRuneEntryForm::TRuneEntryForm(TRuneDeskTpl tpl, TKnowledgePtr knowledge, QWidget* parent)
    : QDialog(parent), tpl_(std::move(tpl)), knowledge_(std::move(knowledge)), runes_(SpreadSize(tpl_), TRune{}),
      numbers_(ReadingNumbers(tpl_, runes_.size())), order_(ReadingOrder(tpl_, runes_.size())) {
  SetHelpPage(this, QStringLiteral("manual.html"));
  setWindowTitle(QStringLiteral("Руны расклада — ") + FromCp1251(tpl_.name));
  setSizeGripEnabled(true);

  Grid = new TRuneGrid(*this);
  Grid->setAccessibleName(QStringLiteral("Места расклада"));
  Grid->setAccessibleDescription(Utf8(
      "Стрелки выбирают место, Home и End — первое и последнее. Начало имени руны кладёт её "
      "на выбранное место, пробел переворачивает, Delete убирает."));
  GridArea = new TGridArea;
  GridArea->setWidget(Grid);
  GridArea->setAlignment(Qt::AlignCenter);
  QPalette ground = GridArea->viewport()->palette();
  ground.setColor(QPalette::Window, SpreadGround());
  GridArea->viewport()->setPalette(ground);
  GridArea->viewport()->setBackgroundRole(QPalette::Window);
  GridArea->viewport()->setAutoFillBackground(true);
  Grid->installEventFilter(this);

  Meaning = new QLabel;
  Meaning->setWordWrap(true);
  Meaning->setTextFormat(Qt::PlainText);
  Meaning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Meaning->setMinimumHeight(3 * fontMetrics().height());
  Typed = new QLabel;
  Typed->setTextFormat(Qt::PlainText);
  Typed->setWordWrap(true);  // a long notice takes no width from the palette
  Typed->setMinimumHeight(fontMetrics().height());
  Hint = new QLabel(Utf8(
      "Наберите имя руны, по-русски или латиницей: она ляжет на выбранное место. Пробел "
      "переворачивает руну, Delete убирает, стрелки выбирают место, Enter завершает ввод."));
  Hint->setWordWrap(true);
  Hint->setTextFormat(Qt::PlainText);
  Hint->setForegroundRole(QPalette::PlaceholderText);

  CreatePalette();
  CreateButtons();

  auto* gridLabel = new QLabel(QStringLiteral("&Места расклада:"));
  gridLabel->setBuddy(Grid);
  auto* paletteLabel = new QLabel(QStringLiteral("&Руны:"));
  paletteLabel->setBuddy(Palette);

  auto* left = new QVBoxLayout;
  left->addWidget(gridLabel);
  left->addWidget(GridArea, 1);
  left->addWidget(Meaning);
  left->addWidget(Typed);
  auto* right = new QVBoxLayout;
  right->addWidget(paletteLabel);
  right->addWidget(Palette, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TurnButton);
  buttons->addWidget(ClearButton);
  buttons->addWidget(RandomButton);
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(Hint);
  layout->addLayout(buttons);

  setTabOrder(Grid, Palette);
  setTabOrder(Palette, TurnButton);
  setTabOrder(TurnButton, ClearButton);
  setTabOrder(ClearButton, RandomButton);
  setTabOrder(RandomButton, OkButton);
  setTabOrder(OkButton, CancelButton);

  Select(runes_.empty() ? -1 : static_cast<int>(order_.front()));
  UpdateControls();
  FitToScreen();
  Grid->setFocus();
}

void TRuneEntryForm::CreatePalette() {
  Palette = new TPaletteList;
  Palette->setAccessibleName(QStringLiteral("Руны"));
  Palette->setViewMode(QListView::IconMode);
  Palette->setMovement(QListView::Static);
  Palette->setResizeMode(QListView::Adjust);
  Palette->setWrapping(true);
  Palette->setWordWrap(true);
  Palette->setSelectionMode(QAbstractItemView::SingleSelection);
  Palette->setIconSize(QSize(CellWidth * 3 / 5, CellHeight * 3 / 5));
  // Wide enough for the longest word of a name; a name of two words takes two lines.
  int width = Palette->iconSize().width();
  for (const TRuneValue& value : Values()) {
    for (const QString& word : FromCp1251(value.name).split(u' ')) {
      width = std::max(width, Palette->fontMetrics().horizontalAdvance(word));
    }
  }
  Palette->setGridSize(QSize(width + 16, Palette->iconSize().height() + 2 * fontMetrics().height() + 10));
  const double ratio = devicePixelRatioF();
  for (int rune = 0; rune < RuneCount; ++rune) pictures_.push_back(RunePixmap(TRune{rune, true}, ratio));
  for (const int rune : PaletteOrder()) {
    auto* item = new QListWidgetItem(FromCp1251(Values()[static_cast<std::size_t>(rune)].name));
    item->setData(Qt::UserRole, rune);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Palette->addItem(item);
    UpdatePaletteItem(rune);
  }
  Palette->setCurrentRow(0);
  Palette->installEventFilter(this);
  connect(Palette, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    PlaceRune(item->data(Qt::UserRole).toInt());
  });
}

const std::vector<int>& TRuneEntryForm::PaletteOrder() {
  // Fehu Uruz Thurisaz Ansuz Raido Kenaz Gebo Wunjo, Hagalaz Naudiz Isa Jera Eihwaz Perthro
  // Algiz Sowilo, Tiwaz Berkano Ehwaz Mannaz Laguz Ingwaz Dagaz Othala, the blank rune.
  static const std::vector<int> order = {6,  22, 21, 1, 18, 12, 7,  0,  8,  15, 10, 11, 5,
                                         17, 24, 19, 20, 2, 4,  14, 13, 9, 3,  16, 23};
  return order;
}

QListWidgetItem* TRuneEntryForm::PaletteItem(int rune) const {
  const auto& order = PaletteOrder();
  const auto at = std::find(order.begin(), order.end(), rune);
  return at == order.end() ? nullptr : Palette->item(static_cast<int>(at - order.begin()));
}

void TRuneEntryForm::CreateButtons() {
  TurnButton = new QPushButton(QStringLiteral("П&еревернуть"));
  ClearButton = new QPushButton(QStringLiteral("&Убрать"));
  RandomButton = new QPushButton(QStringLiteral("&Случайно заполнить остальные"));
  OkButton = new QPushButton(QStringLiteral("OK"));
  CancelButton = new QPushButton(QStringLiteral("Отмена"));
  OkButton->setDefault(true);
  TurnButton->setToolTip(QStringLiteral("Перевернуть руну на выбранном месте (пробел)"));
  ClearButton->setToolTip(QStringLiteral("Убрать руну с выбранного места (Delete)"));
  RandomButton->setToolTip(
      QStringLiteral("Разложить на пустые места руны, вытянутые программой"));
  connect(TurnButton, &QPushButton::clicked, this, [this] { TurnSelected(); });
  connect(ClearButton, &QPushButton::clicked, this, [this] { ClearSelected(); });
  connect(RandomButton, &QPushButton::clicked, this, [this] { FillRest(); });
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &TRuneEntryForm::reject);
}

// As large as the grid and the palette ask for, but never beyond the screen: the grid and
// the palette scroll instead.
void TRuneEntryForm::FitToScreen() {
  const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!where) return;
  const QSize screen = where->availableGeometry().size();
  // The grid keeps its whole width, with room for a scroll bar, while it takes less than half
  // the screen; the palette gives way first.
  const int gridWidth = GridArea->sizeHint().width() + GridArea->verticalScrollBar()->sizeHint().width();
  GridArea->setMinimumWidth(std::min(gridWidth, screen.width() * 9 / 20));
  resize(sizeHint());
  ::FitToScreen(*this, 0.9);
}

bool TRuneEntryForm::IsFull() const { return EmptyCount() == 0; }

int TRuneEntryForm::EmptyCount() const {
  return static_cast<int>(std::count_if(runes_.begin(), runes_.end(),
                                        [](const TRune& r) { return r.rune < 0; }));
}

void TRuneEntryForm::Select(int position) {
  if (runes_.empty()) return;
  selected_ = std::clamp(position, 0, static_cast<int>(runes_.size()) - 1);
  QRect cell;
  if (CellRect(tpl_, selected_, cell)) {
    GridArea->ensureVisible(cell.center().x(), cell.center().y(), CellWidth / 2 + 4,
                            CellHeight / 2 + 4);
  }
  Grid->update();
  ShowSelected();
  UpdateControls();
  if (Grid->hasFocus()) {
    QAccessibleEvent focus(Grid, QAccessible::Focus);
    focus.setChild(selected_);
    QAccessible::updateAccessibility(&focus);
  }
}

int TRuneEntryForm::PlaceOf(int rune) const {
  for (std::size_t i = 0; i < runes_.size(); ++i) {
    if (runes_[i].rune == rune) return static_cast<int>(i);
  }
  return -1;
}

void TRuneEntryForm::PlaceAt(int position, TRune rune) {
  const int before = runes_[static_cast<std::size_t>(position)].rune;
  runes_[static_cast<std::size_t>(position)] = rune;
  if (before >= 0 && before != rune.rune) UpdatePaletteItem(before);
  if (rune.rune >= 0) UpdatePaletteItem(rune.rune);
  Changed(position);
}

void TRuneEntryForm::PlaceRune(int rune) {
  if (selected_ < 0 || rune < 0 || rune >= RuneCount) return;
  const int from = PlaceOf(rune);
  if (from >= 0 && from != selected_) {
    PlaceAt(from, TRune{});
    Typed->setText(QStringLiteral("%1 перенесена с места %2 на место %3; место %2 теперь пусто.")
                       .arg(FromCp1251(Values()[static_cast<std::size_t>(rune)].name))
                       .arg(NumberOf(from))
                       .arg(NumberOf(selected_)));
    QApplication::beep();
  }
  PlaceAt(selected_, TRune{rune, true});
  const int next = NextEmptyAfter(selected_);
  if (next >= 0) Select(next);
}

void TRuneEntryForm::TurnSelected() {
  if (selected_ < 0) return;
  TRune rune = runes_[static_cast<std::size_t>(selected_)];
  if (rune.rune < 0) return;
  rune.upright = !rune.upright;
  PlaceAt(selected_, rune);
}

void TRuneEntryForm::ClearSelected() {
  if (selected_ >= 0 && runes_[static_cast<std::size_t>(selected_)].rune >= 0) {
    PlaceAt(selected_, TRune{});
  }
}

void TRuneEntryForm::FillRest(const std::function<int()>& draw) {
  const std::vector<TRune> before = runes_;
  CastEmptySlots(runes_, draw);
  for (std::size_t i = 0; i < runes_.size(); ++i) {
    if (before[i].rune >= 0) continue;
    UpdatePaletteItem(runes_[i].rune);
    Changed(static_cast<int>(i));
  }
}

void TRuneEntryForm::CellClicked(int position) {
  EndName();
  Select(position);
}

void TRuneEntryForm::CellDoubleClicked(int position) {
  CellClicked(position);
  TurnSelected();
}

// The next empty place in reading order, the first one again after the last.
int TRuneEntryForm::NextEmptyAfter(int position) const {
  const std::size_t count = order_.size();
  const auto from = static_cast<std::size_t>(NumberOf(position) - 1);
  for (std::size_t step = 1; step < count; ++step) {
    const std::size_t at = order_[(from + step) % count];
    if (runes_[at].rune < 0) return static_cast<int>(at);
  }
  return -1;
}

bool TRuneEntryForm::GridKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (runes_.empty()) return false;
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (lastLetter_.isValid() && lastLetter_.hasExpired(NamePauseMs)) EndName();
  // A space inside a name («Пустая руна») belongs to it; else it turns the rune over.
  if (text.size() == 1 && (text.front().isLetter() || (text.front() == u' ' && !typing_.typed.empty()))) {
    const TRuneTyping next = TypeRuneLetter(typing_, text.toStdU32String(), Values());
    if (!(text.front() == u' ' && next.unmatched)) {
      TypeLetter(text);
      return true;
    }
  }
  const int moved = PositionForKey(tpl_, runes_.size(), selected_, key);
  if (moved >= 0) {
    EndName();
    Select(moved);
    return true;
  }
  switch (key) {
    case Qt::Key_Space:
      EndName();
      TurnSelected();
      return true;
    case Qt::Key_Delete:
      EndName();
      ClearSelected();
      return true;
    case Qt::Key_Backspace:
      if (typing_.typed.empty()) {
        ClearSelected();
      } else {
        typing_ = EraseRuneLetter(typing_, Values());
        lastLetter_.start();
        ShowTyped(typing_.candidates);
      }
      return true;
    case Qt::Key_Escape:
      if (typing_.typed.empty()) return false;
      typing_ = {};
      ShowTyped({});
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EndName();
      return false;  // and the dialog's default button finishes
    default: break;
  }
  return false;
}

// Letters typed on the grid gather into a name (knowledge/RuneNames): once they tell one rune,
// it is laid on the selected position, and the letters that go on spelling its name belong
// to it.
void TRuneEntryForm::TypeLetter(const QString& letter) {
  typing_ = TypeRuneLetter(typing_, letter.toStdU32String(), Values());
  lastLetter_.start();
  if (typing_.finished >= 0) PlaceRune(typing_.finished);
  if (typing_.lay) {
    Typed->clear();
    PlaceRune(typing_.rune);
    // A notice of a rune moved stays; else the letters say which rune they spell.
    if (!Typed->text().isEmpty()) return;
  }
  if (typing_.unmatched) QApplication::beep();
  ShowTyped(typing_.candidates);
}

// The name typed so far ends: a whole name that also begins another's is laid now.
void TRuneEntryForm::EndName() {
  const int rune = FinishRuneName(typing_, Values());
  typing_ = {};
  lastLetter_.invalidate();
  if (rune >= 0) PlaceRune(rune);
}

void TRuneEntryForm::ShowTyped(const std::vector<int>& candidates) {
  if (typing_.typed.empty() || candidates.empty() || typing_.rune >= 0) {
    Typed->clear();
    return;
  }
  QStringList names;
  for (int rune : candidates) names << FromCp1251(Values()[static_cast<std::size_t>(rune)].name);
  Typed->setText(QStringLiteral("Набрано «%1»: %2").arg(QString::fromStdU32String(typing_.typed), names.join(QStringLiteral(", "))));
}

QString TRuneEntryForm::PositionTitle(int position) const { return PlaceTitle(tpl_, position); }

QString TRuneEntryForm::CellText(int position) const {
  const QString title = PositionTitle(position);
  QString text = QStringLiteral("Место %1").arg(NumberOf(position));
  if (!title.isEmpty()) text += QStringLiteral(": ") + title;
  const TRune& rune = runes_[static_cast<std::size_t>(position)];
  return text + QStringLiteral(" — ") +
         (rune.rune < 0 ? QStringLiteral("пусто") : RuneText(rune, Values()));
}

QString TRuneEntryForm::PaletteText(int rune) const {
  const QString name = FromCp1251(Values()[static_cast<std::size_t>(rune)].name);
  const int at = PlaceOf(rune);
  if (at < 0) return name;
  return QStringLiteral("%1 — на месте %2, %3")
      .arg(name)
      .arg(NumberOf(at))
      .arg(runes_[static_cast<std::size_t>(at)].upright ? QStringLiteral("прямая")
                                                         : QStringLiteral("перевёрнутая"));
}

namespace {

const char* const LookAlikeNote =
    "Эта руна выглядит одинаково прямой и перевёрнутой: как она лежит, видно по стрелке в углу "
    "и по подписи.";

}  // namespace

// The palette's picture of a rune lying on some position is dimmed and carries the
// position's number.
void TRuneEntryForm::UpdatePaletteItem(int rune) {
  QListWidgetItem* item = PaletteItem(rune);
  if (!item) return;
  const int at = PlaceOf(rune);
  QPixmap picture = pictures_[static_cast<std::size_t>(rune)];
  if (at >= 0) {
    QPainter painter(&picture);
    const QRect whole(0, 0, CellWidth, CellHeight);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);  // the tile only
    painter.fillRect(whole, QColor(0, 0, 0, 120));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::white);
    DrawNumber(painter, whole, NumberOf(at), 40);
  }
  item->setIcon(QIcon(picture));
  const QString text = PaletteText(rune);
  const QString before = item->data(Qt::AccessibleTextRole).toString();
  item->setData(Qt::AccessibleTextRole, text);
  if (!before.isEmpty() && before != text) {
    // Heard at once when the palette has the focus: the rune laid by Space says where it lies.
    QAccessibleEvent named(Palette, QAccessible::NameChanged);
    named.setChild(rune);
    QAccessible::updateAccessibility(&named);
  }
  QString tip = text;
  if (RuneLooksAlikeBothWays(rune)) tip += QStringLiteral("\n") + Utf8(LookAlikeNote);
  item->setToolTip(tip);
  QFont font = Palette->font();
  font.setItalic(at >= 0);
  item->setFont(font);
}

void TRuneEntryForm::Changed(int position) {
  Grid->update();
  if (position == selected_) ShowSelected();
  UpdateControls();
  QAccessibleEvent named(Grid, QAccessible::NameChanged);
  named.setChild(position);
  QAccessible::updateAccessibility(&named);
  emit RuneChanged(position);
}

void TRuneEntryForm::ShowSelected() {
  if (selected_ < 0) {
    Meaning->clear();
    return;
  }
  const TRune& rune = runes_[static_cast<std::size_t>(selected_)];
  QString text = QStringLiteral("Место %1 из %2. %3\n")
                     .arg(NumberOf(selected_))
                     .arg(runes_.size())
                     .arg(PositionMeaning(tpl_, selected_));
  text += rune.rune < 0 ? QStringLiteral("Пусто.") : QStringLiteral("Лежит: ") + RuneText(rune, Values()) + u'.';
  Meaning->setText(text);
}

void TRuneEntryForm::UpdateControls() {
  // OK first: a button that loses its use while it has the focus hands the focus on to the
  // next one, so the random fill, once done, leaves it on OK rather than on «Отмена».
  OkButton->setEnabled(IsFull());
  const bool holds = selected_ >= 0 && runes_[static_cast<std::size_t>(selected_)].rune >= 0;
  TurnButton->setEnabled(holds);
  ClearButton->setEnabled(holds);
  RandomButton->setEnabled(EmptyCount() > 0);
}

void TRuneEntryForm::reject() {
  if (EmptyCount() < static_cast<int>(runes_.size())) {
    QMessageBox ask(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Прервать ввод? Разложенные руны не сохранятся."),
                    QMessageBox::NoButton, this);
    QPushButton* stop = ask.addButton(QStringLiteral("Прервать"), QMessageBox::AcceptRole);
    QPushButton* stay = ask.addButton(QStringLiteral("Продолжить ввод"), QMessageBox::RejectRole);
    ask.setDefaultButton(stay);
    ask.setEscapeButton(stay);
    ask.exec();
    if (ask.clickedButton() != stop) return;
  }
  QDialog::reject();
}

bool TRuneEntryForm::eventFilter(QObject* watched, QEvent* event) {
  // Space lays the palette's current rune, as a click on it does.
  if (watched == Palette && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    if (QListWidgetItem* item = Palette->currentItem()) PlaceRune(item->data(Qt::UserRole).toInt());
    return true;
  }
  // The tooltip of a cell: what lies there, the position's meaning in full, and for a rune that
  // looks the same both ways, that it does.
  if (watched == Grid && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const int position = static_cast<TRuneGrid*>(Grid)->PositionAt(help->pos());
    QRect cell;
    if (position < 0 || !CellRect(tpl_, position, cell)) {
      QToolTip::hideText();
      return true;
    }
    QString tip = CellText(position) + u'\n' + PositionMeaning(tpl_, position);
    const int rune = runes_[static_cast<std::size_t>(position)].rune;
    if (rune >= 0 && RuneLooksAlikeBothWays(rune)) tip += u'\n' + Utf8(LookAlikeNote);
    QToolTip::showText(help->globalPos(), tip, Grid, cell);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
