#include "interpret/interpret.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QWheelEvent>

#include "interpret/Engine.h"
#include "interpret/ReportViewer.h"
#include "interpret/RtfText.h"
#include "platform/Application.h"
#include "platform/Bitmaps.h"
#include "platform/Dialogs.h"
#include "platform/HelpPages.h"
#include "platform/Icons.h"
#include "platform/QtText.h"
#include "platform/RichEdit.h"
#include "platform/ScreenFit.h"
#include "platform/Settings.h"
#include "spread/RunePictures.h"

namespace {

// The text's size against the document's own (InterpretationPointSize), by zoom step from
// MinZoomStep. The dialog opens at one and a half times that: 7-point text is too small to read
// on today's screens.
constexpr double ZoomFactors[] = {0.75, 0.875, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 3.5, 4.0};
static_assert(std::size(ZoomFactors) ==
              TInterpretForm::MaxZoomStep - TInterpretForm::MinZoomStep + 1);

constexpr int WheelStepAngle = 120;  // one notch of a mouse wheel, in eighths of a degree

std::string MeaningAt(const TRuneDeskTpl& tpl, int index) {
  const auto at = static_cast<std::size_t>(index);
  return at < tpl.meanings.size() ? tpl.meanings[at] : std::string();
}

// A read-only text box that keeps the arrow cursor, as a label does.
template <class TextBox>
void MakeReadOnlyView(TextBox* box) {
  box->setReadOnly(true);
  box->viewport()->setCursor(Qt::ArrowCursor);
}

// A dialog frame that may be resized.
constexpr Qt::WindowFlags SizableFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint;

// "3. Март — Феху": the place's number in reading order, its name and its rune.
QString ItemText(int number, const std::string& meaning, const std::string& rune) {
  const std::string place = PlaceName(meaning);
  return QString::number(number) + QStringLiteral(". ") +
         (place.empty() ? FromCp1251(rune) : FromCp1251(place) + QStringLiteral(" — ") + FromCp1251(rune));
}

}  // namespace

TInterpretForm::TInterpretForm(QWidget* parent) : QDialog(parent, SizableFrame) {
  SetHelpPage(this, QStringLiteral("interpret.html"));
  setWindowTitle(QStringLiteral("Интерпретация"));
  SetDialogFont(*this);
  setMinimumSize(480, 240);
  resize(OpeningWidth, OpeningHeight);
  setSizeGripEnabled(true);

  Runes = new QComboBox(this);
  Runes->setEditable(false);
  Runes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(Runes, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { RunesChange(); }); });

  Image = new QLabel(this);

  Edit = new RichEdit(this);
  QFont editFont = font();
  editFont.setPixelSize(13);
  Edit->setFont(editFont);
  MakeReadOnlyView(Edit);
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit->viewport()->installEventFilter(this);

  BitBtn1 = new QPushButton(OkIcon(), QStringLiteral("OK"), this);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  WholeBtn = new QPushButton(QStringLiteral("Весь расклад"), this);
  WholeBtn->setAutoDefault(false);
  WholeBtn->setToolTip(QStringLiteral("Весь расклад одним документом: обзор и все места по порядку"));
  connect(WholeBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowWholeReading(); }); });

  // A read-only memo in the dialog's colour: a label of several lines.
  Label = new QPlainTextEdit(this);
  MakeReadOnlyView(Label);
  Label->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Label->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette flat = Label->palette();
  flat.setColor(QPalette::Base, flat.color(QPalette::Window));
  Label->setPalette(flat);

  setTabOrder(Runes, Edit);
  setTabOrder(Edit, BitBtn1);
  setTabOrder(BitBtn1, WholeBtn);
  setTabOrder(WholeBtn, Label);
  CreateZoomKeys();
  LayOut();
  RememberWindowSize(*this, QStringLiteral("interpretation"));
}

// The parts where they stood in the dialog of its opening size; the text and the meaning take
// what the dialog grows by.
void TInterpretForm::LayOut() {
  const int grownX = width() - OpeningWidth;
  const int grownY = height() - OpeningHeight;
  // Wider than the names alone needed: an item names the place too.
  Runes->setGeometry(0, 4, 300 + std::max(0, grownX) / 3, 21);
  Label->setGeometry(0, 28, 617 + grownX, 33);
  Image->setGeometry(16, 98 + grownY / 2, 73, 100);
  Edit->setGeometry(96, 63, 521 + grownX, 171 + grownY);
  BitBtn1->setGeometry(271 + grownX / 2, 244 + grownY, 75, 25);
  WholeBtn->setGeometry(OpeningWidth - 124 + grownX, 244 + grownY, 118, 25);
}

void TInterpretForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

// Ctrl++ and Ctrl+- (on the main keys and the keypad) make the text larger and smaller.
void TInterpretForm::CreateZoomKeys() {
  const auto add = [this](QList<QKeySequence> keys, int steps) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, [this, steps] { ZoomText(steps); });
    addAction(action);
  };
  // Ctrl+= is where "+" lies without Shift on most keyboards.
  const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
  add({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
       QKeySequence(keypad | Qt::Key_Plus)},
      1);
  add({QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(keypad | Qt::Key_Minus)}, -1);
}

int TInterpretForm::ShowInterpretation(TRuneDesk desk, TRuneDeskTpl tpl, TKnowledgePtr knowledge, int first,
                                       const TReadingDetails& details) {
  shown_.emplace(TShown{std::move(desk), std::move(tpl), std::move(knowledge), details});
  const TRuneDesk& spread = shown_->desk;
  const TRuneDeskTpl& layout = shown_->tpl;
  const TRuneValues& values = shown_->knowledge->values;
  overview_ = ComposeOverview(spread, layout, values);
  rows_.clear();
  {
    // Filling the list from here is not a choice of the user: no change event.
    const QSignalBlocker quiet(Runes);
    Runes->clear();
    if (!overview_.Empty()) {
      Runes->addItem(FromCp1251(overview_.heading));
      rows_.push_back(-1);
    }
    const std::vector<std::size_t> order = ReadingOrder(layout, spread.runes.size());
    int chosen = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t i = order[k];
      if (static_cast<int>(i) == first) chosen = Runes->count();
      Runes->addItem(ItemText(static_cast<int>(k + 1), i < layout.meanings.size() ? layout.meanings[i] : std::string(),
                              RuneName(spread.runes[i].rune, values)));
      rows_.push_back(static_cast<int>(i));
    }
    Runes->setCurrentIndex(Runes->count() > 0 ? chosen : -1);
    // The drop-down list shows long items whole, however narrow the box.
    Runes->view()->setMinimumWidth(Runes->view()->sizeHintForColumn(0) + Runes->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  }
  WholeBtn->setEnabled(!spread.runes.empty());
  RunesChange();
  Runes->setFocus();
  return exec();
}

void TInterpretForm::Prepare(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values) {
  const TOverview overview = ComposeOverview(desk, tpl, values);
  if (overview.Empty()) return;
  QTextDocument document;
  document.setDefaultFont(Edit->font());
  RtfToDocument(OverviewRtf(overview), document);
  ScaleTextSizes(document, ZoomFactor());
  document.setTextWidth(Edit->viewport()->width());
  const qreal ratio = devicePixelRatioF();
  QImage image(Edit->viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter painter(&image);
  document.drawContents(&painter);
}

int TInterpretForm::RuneAt(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? rows_[static_cast<std::size_t>(row)] : -1;
}

void TInterpretForm::RunesChange() {
  const int row = Runes->currentIndex();
  Edit->setEnabled(row >= 0);
  if (row < 0) {
    Label->clear();
    Edit->clear();
    return;
  }
  const int index = RuneAt(row);
  if (index < 0) ShowOverview();
  else ShowRune(index);
}

void TInterpretForm::ShowOverview() {
  Edit->LoadRtf(OverviewRtf(overview_));
  ScaleText(ZoomFactor());
  Image->clear();
  Label->setPlainText(shown_ ? FromCp1251(shown_->tpl.name) + QStringLiteral(":") : QString());
}

void TInterpretForm::ShowWholeReading() {
  if (!shown_) return;
  ::ShowWholeReading(TPrintedReading{shown_->desk, shown_->tpl, shown_->knowledge->values, shown_->details}, this);
}

void TInterpretForm::ShowRune(int index) {
  const TRune& rune = shown_->desk.runes[static_cast<std::size_t>(index)];
  const TInterpret text = InterpretRune(shown_->desk, index, shown_->tpl, shown_->knowledge->values);
  Edit->LoadRtf(InterpretationRtf(text.general, text.specific));
  ScaleText(ZoomFactor());
  Image->setPixmap(QPixmap::fromImage(RunePicture(PictureNumber(rune), Image->devicePixelRatioF())));
  Label->setPlainText(FromCp1251(MeaningAt(shown_->tpl, index)) + QStringLiteral(":"));
}

void TInterpretForm::SetZoomStep(int step) { zoomStep_ = std::clamp(step, MinZoomStep, MaxZoomStep); }

double TInterpretForm::ZoomFactor() const { return ZoomFactors[zoomStep_ - MinZoomStep]; }

void TInterpretForm::ZoomText(int steps) {
  const double before = ZoomFactor();
  zoomStep_ = std::clamp(zoomStep_ + steps, MinZoomStep, MaxZoomStep);
  ScaleText(ZoomFactor() / before);
}

void TInterpretForm::ScaleText(double ratio) { ScaleTextSizes(*Edit->document(), ratio); }

// Ctrl+wheel over the text makes it larger or smaller, a step per notch.
bool TInterpretForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      wheelAngle_ += wheel->angleDelta().y();
      const int steps = wheelAngle_ / WheelStepAngle;
      wheelAngle_ -= steps * WheelStepAngle;
      if (steps != 0) ZoomText(steps);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The OK button is also the cancel button: Esc presses it, as Enter does.
void TInterpretForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    BitBtn1->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Each opening comes up centred on the main window, or on the screen without one.
void TInterpretForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnOwner(*this);
}
