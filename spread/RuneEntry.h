// The dialog in which the reader lays out the runes they cast by hand: the spread's grid, a
// palette of the 25 runes, and the keys and buttons that place, move, turn and empty them.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QString>

#include "knowledge/Knowledge.h"
#include "knowledge/RuneNames.h"
#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;

class TRuneEntryForm : public QDialog {
  Q_OBJECT

public:
  // Lays out a spread of `tpl`, the runes named by the values of `knowledge` (not null). The
  // dialog keeps its own copy of the template and shares the knowledge, so that a reload
  // meanwhile changes nothing it shows. Every position starts empty, the first one selected.
  TRuneEntryForm(TRuneDeskTpl tpl, TKnowledgePtr knowledge, QWidget* parent = nullptr);

  // One slot per position of the spread (at most 25), rune -1 where none lies yet.
  const std::vector<TRune>& Runes() const { return runes_; }
  bool IsFull() const;
  int EmptyCount() const;

  // The selected position, or -1 for a spread without positions.
  int Selected() const { return selected_; }
  void Select(int position);

  // Lays `rune` upright on the selected position and selects the next empty one; a rune
  // lying elsewhere moves here, leaving its old position empty, and the line under the grid
  // says so, with a beep.
  void PlaceRune(int rune);
  // Turns the rune on the selected position over; nothing when it is empty.
  void TurnSelected();
  // Takes the rune off the selected position.
  void ClearSelected();
  // Fills every empty position as a cast would, the runes already laid left where they are.
  void FillRest(const std::function<int()>& draw = StdRandDraw);

  // The short title of a position (its meaning up to the first colon or dash) and the accessible
  // name of its cell: «Место 3: Что мешает — пусто».
  QString PositionTitle(int position) const;
  QString CellText(int position) const;
  // The accessible name of a palette rune: «Феху», or «Феху — на месте 3, прямая».
  QString PaletteText(int rune) const;

  // The place's number in the reading order of the template, as the interpretation names it.
  int NumberOf(int position) const { return numbers_[static_cast<std::size_t>(position)]; }

  const TRuneDeskTpl& Template() const { return tpl_; }
  const TRuneValues& Values() const { return knowledge_->values; }

  // A position's cell is clicked: it is selected. A double click also turns its rune over.
  void CellClicked(int position);
  void CellDoubleClicked(int position);
  // The palette's item of `rune`: the palette lies in the order of the Futhark.
  QListWidgetItem* PaletteItem(int rune) const;
  // The runes in the palette's order: the three ætts of eight, then the blank rune.
  static const std::vector<int>& PaletteOrder();
  // A pause this long between two letters ends the name being typed.
  static constexpr int NamePauseMs = 1000;
  // A key pressed on the grid; false when the grid has no use for it.
  bool GridKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

  QScrollArea* GridArea = nullptr;
  QWidget* Grid = nullptr;  // the spread's cells, painted; one stop of the Tab key
  QLabel* Meaning = nullptr;
  QLabel* Typed = nullptr;  // the letters typed so far, or what the last letter did
  QLabel* Hint = nullptr;   // how the keyboard lays the runes
  QListWidget* Palette = nullptr;
  QPushButton* TurnButton = nullptr;
  QPushButton* ClearButton = nullptr;
  QPushButton* RandomButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

signals:
  // The rune on `position` was laid, turned or taken off: the cell's accessible name has
  // changed, and assistive technology has been told.
  void RuneChanged(int position);

public slots:
  // Esc, «Отмена» and the close box: asks first when any rune has been laid.
  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreatePalette();
  void CreateButtons();
  void FitToScreen();
  void PlaceAt(int position, TRune rune);
  void Changed(int position);
  void UpdatePaletteItem(int rune);
  void UpdateControls();
  void ShowSelected();
  void TypeLetter(const QString& letter);
  void EndName();
  void ShowTyped(const std::vector<int>& candidates);
  int NextEmptyAfter(int position) const;
  int PlaceOf(int rune) const;

  const TRuneDeskTpl tpl_;
  const TKnowledgePtr knowledge_;
  std::vector<TRune> runes_;
  std::vector<int> numbers_;  // each position's number in reading order
  std::vector<std::size_t> order_;  // the positions in reading order
  int selected_ = -1;
  std::vector<QPixmap> pictures_;  // the palette's upright pictures, by rune number
  TRuneTyping typing_;          // the name being typed on the grid
  QElapsedTimer lastLetter_;    // when its last letter came
};
