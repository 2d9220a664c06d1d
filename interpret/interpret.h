// The interpretation dialog: the runes of one spread in a list, and for the chosen rune its
// picture, its position's meaning and its interpretation as rich text.
#pragma once

#include <optional>

#include <QDialog>

#include "knowledge/Knowledge.h"
#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RichEdit;

class TInterpretForm : public QDialog {
  Q_OBJECT

public:
  explicit TInterpretForm(QWidget* parent = nullptr);

  // Lists the runes of `desk`, a spread laid out on `tpl`, by name, selects rune `first` (the
  // first one when `first` is not a rune of the spread; nothing when the spread is empty), shows
  // it and runs the dialog modally. The runes are named and interpreted by the values of
  // `knowledge` (not null). The dialog keeps its own copy of the spread and its template and
  // shares the knowledge until the next spread is shown. Returns the modal result.
  int ShowInterpretation(TRuneDesk desk, TRuneDeskTpl tpl, TKnowledgePtr knowledge, int first = 0);

  // The spread shown last (the dialog's own copy) and its knowledge; null before the first.
  const TRuneDesk* Desk() const { return shown_ ? &shown_->desk : nullptr; }
  TKnowledgePtr Knowledge() const { return shown_ ? shown_->knowledge : nullptr; }

  // Rebuilds the picture, the meaning and the text for the rune selected in Runes.
  void RunesChange();

  // The text's size: steps above or below the size the dialog opens with. It stays while
  // the program runs, from one opening to the next.
  void ZoomText(int steps);
  int ZoomStep() const { return zoomStep_; }
  // The text size the next rune shown starts at (the one the user chose last time).
  void SetZoomStep(int step);
  static constexpr int MinZoomStep = -4;
  static constexpr int MaxZoomStep = 6;

  QComboBox* Runes = nullptr;       // the runes of the spread, by name
  QLabel* Image = nullptr;          // the chosen rune's picture
  RichEdit* Edit = nullptr;         // the chosen rune's interpretation
  QPushButton* BitBtn1 = nullptr;   // OK, which also Esc presses
  QPlainTextEdit* Label = nullptr;  // the meaning of the chosen rune's position

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void CreateZoomKeys();
  void ShowRune(int index);
  void ScaleText(double ratio);
  double ZoomFactor() const;

  struct TShown {
    TRuneDesk desk;
    TRuneDeskTpl tpl;
    TKnowledgePtr knowledge;
  };
  std::optional<TShown> shown_;
  int zoomStep_ = 0;
  int wheelAngle_ = 0;  // wheel turn not yet made into a step (touchpads turn in small parts)
};
