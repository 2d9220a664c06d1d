// The interpretation dialog: the overview and the places of one spread in a list, in reading
// order, and for the chosen one its rune's picture, its meaning and its interpretation as rich
// text; the whole reading at once in a viewer of its own.
#pragma once

#include <optional>
#include <vector>

#include <QDialog>

#include "interpret/Overview.h"
#include "knowledge/Knowledge.h"
#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "print/ReadingDocument.h"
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

  // Lists the overview (when the knowledge has one) and then the places of `desk`, a spread laid
  // out on `tpl`, in reading order, «3. Март — Феху»; selects the rune at index `first` of the
  // spread, or the first item when `first` is no rune of it (nothing when the list is empty);
  // shows it and runs the dialog modally. The runes are named and interpreted by the values of
  // `knowledge` (not null). The dialog keeps its own copy of the spread, its template and its
  // details and shares the knowledge until the next spread is shown. Returns the modal result.
  int ShowInterpretation(TRuneDesk desk, TRuneDeskTpl tpl, TKnowledgePtr knowledge, int first = -1,
                         const TReadingDetails& details = {});

  // Draws, off the screen, the overview of `desk` in the text's fonts, so that the glyphs an
  // opening for it shows first are loaded before it is asked for.
  void Prepare(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values);

  // The spread shown last (the dialog's own copy) and its knowledge; null before the first.
  const TRuneDesk* Desk() const { return shown_ ? &shown_->desk : nullptr; }
  TKnowledgePtr Knowledge() const { return shown_ ? shown_->knowledge : nullptr; }

  // Rebuilds the picture, the meaning and the text for the item selected in Runes.
  void RunesChange();

  // The index in the spread of the rune of list item `row`; -1 for the overview.
  int RuneAt(int row) const;

  // Shows the whole reading, overview first, in a viewer of its own.
  void ShowWholeReading();

  // The text's size: steps above or below the size the dialog opens with. It stays while
  // the program runs, from one opening to the next.
  void ZoomText(int steps);
  int ZoomStep() const { return zoomStep_; }
  // The text size the next rune shown starts at (the one the user chose last time).
  void SetZoomStep(int step);
  static constexpr int MinZoomStep = -4;
  static constexpr int MaxZoomStep = 6;

  QComboBox* Runes = nullptr;       // the overview and the places with their runes
  QLabel* Image = nullptr;          // the chosen rune's picture
  RichEdit* Edit = nullptr;         // the chosen rune's interpretation
  QPushButton* BitBtn1 = nullptr;   // OK, which also Esc presses
  QPushButton* WholeBtn = nullptr;  // «Весь расклад»
  QPlainTextEdit* Label = nullptr;  // the meaning of the chosen rune's position

  // The size the dialog opens at the first time; it may be made larger and keeps its size.
  static constexpr int OpeningWidth = 618;
  static constexpr int OpeningHeight = 272;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void CreateZoomKeys();
  void LayOut();
  void ShowRune(int index);
  void ShowOverview();
  void ScaleText(double ratio);
  double ZoomFactor() const;

  struct TShown {
    TRuneDesk desk;
    TRuneDeskTpl tpl;
    TKnowledgePtr knowledge;
    TReadingDetails details;
  };
  std::optional<TShown> shown_;
  TOverview overview_;
  std::vector<int> rows_;  // the rune index of each list item, -1 for the overview
  int zoomStep_ = 0;
  int wheelAngle_ = 0;  // wheel turn not yet made into a step (touchpads turn in small parts)
};
