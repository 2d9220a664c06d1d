#include "interpret/interpret.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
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
#include "interpret/RtfText.h"
#include "platform/Application.h"
#include "platform/Bitmaps.h"
#include "platform/Dialogs.h"
#include "platform/HelpPages.h"
#include "platform/Icons.h"
#include "platform/QtText.h"
#include "platform/RichEdit.h"
#include "platform/ScreenFit.h"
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

}  // namespace

TInterpretForm::TInterpretForm(QWidget* parent) : QDialog(parent, DialogFrame) {
  SetHelpPage(this, QStringLiteral("interpret.html"));
  SetUpFixedDialog(*this, QStringLiteral("Интерпретация"), 618, 272);

  Runes = new QComboBox(this);
  Runes->setEditable(false);
  Runes->setGeometry(0, 4, 193, 21);
  connect(Runes, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { RunesChange(); }); });

  Image = new QLabel(this);
  Image->setGeometry(16, 98, 73, 100);

  Edit = new RichEdit(this);
  Edit->setGeometry(96, 63, 521, 171);
  QFont editFont = font();
  editFont.setPixelSize(13);
  Edit->setFont(editFont);
  MakeReadOnlyView(Edit);
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit->viewport()->installEventFilter(this);

  BitBtn1 = new QPushButton(OkIcon(), QStringLiteral("OK"), this);
  BitBtn1->setGeometry(271, 244, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  // A read-only memo in the dialog's colour: a label of several lines.
  Label = new QPlainTextEdit(this);
  Label->setGeometry(0, 28, 617, 33);
  MakeReadOnlyView(Label);
  Label->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Label->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette flat = Label->palette();
  flat.setColor(QPalette::Base, flat.color(QPalette::Window));
  Label->setPalette(flat);

  setTabOrder(Runes, Edit);
  setTabOrder(Edit, BitBtn1);
  setTabOrder(BitBtn1, Label);
  CreateZoomKeys();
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

int TInterpretForm::ShowInterpretation(TRuneDesk desk, TRuneDeskTpl tpl, TKnowledgePtr knowledge, int first) {
  shown_.emplace(TShown{std::move(desk), std::move(tpl), std::move(knowledge)});
  {
    // Filling the list from here is not a choice of the user: no change event.
    const QSignalBlocker quiet(Runes);
    Runes->clear();
    for (const TRune& rune : shown_->desk.runes) {
      Runes->addItem(FromCp1251(RuneName(rune.rune, shown_->knowledge->values)));
    }
    Runes->setCurrentIndex(first >= 0 && first < Runes->count() ? first : 0);
  }
  RunesChange();
  Runes->setFocus();
  return exec();
}

void TInterpretForm::RunesChange() {
  const int index = Runes->currentIndex();
  Edit->setEnabled(index >= 0);
  if (index < 0) {
    Label->clear();
    Edit->clear();
    return;
  }
  ShowRune(index);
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

// Multiplies the size of every piece of text by `ratio`. The reader gives every piece its
// own size, so the edit's font size (which QTextEdit's zoom changes) would change nothing.
void TInterpretForm::ScaleText(double ratio) {
  if (ratio == 1.0) return;
  QTextDocument* doc = Edit->document();
  const double fallback = doc->defaultFont().pointSizeF();
  struct Piece { int position, length; double size; };
  std::vector<Piece> pieces;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const double size = fragment.charFormat().fontPointSize();
      pieces.push_back({fragment.position(), fragment.length(), size > 0 ? size : fallback});
    }
  }
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  for (const Piece& piece : pieces) {
    QTextCharFormat format;
    format.setFontPointSize(piece.size * ratio);
    cursor.setPosition(piece.position);
    cursor.setPosition(piece.position + piece.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
  }
  cursor.endEditBlock();
}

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
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : screen()->availableGeometry();
  QRect frame = frameGeometry();
  frame.moveCenter(area.center());
  move(frame.topLeft());
  FitToScreen(*this);  // a main window reaching past the screen does not take the dialog along
}
