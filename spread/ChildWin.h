// The spread window: one cast spread, its rune pictures on the template's grid on a green
// ground, with its own save dialog for the report.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QMdiSubWindow>
#include <QString>

#include "knowledge/Knowledge.h"
#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "print/ReadingDocument.h"
#include "spread/RuneDesk.h"
#include "spread/RunePictures.h"

class QFileDialog;
class QLineEdit;
class QTimer;
class QPainter;
class QPoint;
class QScrollArea;
class QSize;
class TAfterFirstPaint;

class TMDIChild;

// What a spread window asks of its owner, given at construction. A hook left empty is a
// request the owner does not serve: the window then does nothing.
struct TSpreadHooks {
  // Show the interpretation of the window's spread, rune `first` selected.
  std::function<void(TMDIChild& child, int first)> interpret;
  // The question line was edited: called once the typing pauses, and when the window closes
  // with an edit not yet told.
  std::function<void(TMDIChild& child)> questionEdited;
  // The window's first picture is on the screen: called once, just after the frame that first
  // paints its spread; or, for a window that is never painted (minimised, covered, never
  // shown), when it closes or goes, and at the latest PaintWaitMs after it was made. What need
  // not delay the first picture waits for this.
  std::function<void(TMDIChild& child)> painted;
};

class TMDIChild : public QMdiSubWindow {
  Q_OBJECT

public:
  // Shows `desk`, a spread laid out on `tpl`, under `title`. The window keeps its own copy of
  // the template and shares `knowledge`, whose values name the runes. Throws
  // std::runtime_error when the spread does not fit the template (more runes than positions,
  // or a rune number outside 0..LastRune).
  TMDIChild(TRuneDeskTpl tpl, TRuneDesk desk, const QString& title, TKnowledgePtr knowledge,
            TSpreadHooks hooks = {}, QWidget* parent = nullptr);
  // Casts a new spread for `tpl`, under the template's name.
  TMDIChild(const TRuneDeskTpl& tpl, TKnowledgePtr knowledge, TSpreadHooks hooks = {},
            QWidget* parent = nullptr);
  ~TMDIChild() override;

  // How long the painted hook waits for a first paint that does not come.
  static constexpr int PaintWaitMs = 1000;

  // The question line above the runes («Вопрос:»).
  QString Question() const;
  // Sets the question line without telling the owner.
  void SetQuestion(const QString& text);
  // Tells the owner of an edit of the question line not yet told.
  void FlushQuestion();
  // The reading of the journal that this window shows, or 0.
  int64_t ReadingId() const { return readingId_; }
  void SetReadingId(int64_t id);
  // The reading is not kept in the journal (recording is off): the question line and the
  // title say so.
  void MarkNotKept();
  QLineEdit* QuestionEdit = nullptr;

  // Sizes the paint box to the grid and centres it where the client area is larger; where it
  // is not, the paint box keeps its edge.
  void LayoutPaintBox();

  // The widget over the cell of the rune at `position`, which takes the keyboard focus for it;
  // null for a position without one (a cell beyond any widget's reach).
  QWidget* RuneCell(int position) const;

  // Asks the owner to show the interpretation of the spread, rune `first` selected (-1: none
  // asked for, the dialog opens on its first item).
  void OpenInterpretation(int first = -1);
  // The position whose cell holds `point` of the paint box (the last drawn where cells
  // overlap), or -1.
  int PositionAt(const QPoint& point) const;
  // Asks for a file name with SaveDlg and writes the report there. Throws
  // std::runtime_error when the report cannot be written.
  void SaveInterpretation();

  // Whether each place's short title is written at the foot of its cell («Подписи мест»).
  void SetPlaceCaptions(bool on);
  bool PlaceCaptions() const { return captions_; }
  // Sizes the window to show its whole spread, kept within `workspace` (the frame it lies in,
  // its top left corner where it is) and never below a third of it.
  void FitSpread(const QRect& workspace);
  // The area inside the window's frame in which the spread lies (without scroll bars).
  QSize ClientSize() const;
  void SetClientSize(const QSize& size);

  // The rune values the window names its runes with (those it was built with).
  const TRuneValues& Values() const { return knowledge_->values; }

  // Draws the runes from `pictures` in place of the program's resources.
  void UsePictures(TPictureSource pictures);

  // The reading as printed: the spread, its template, the rune texts and the details, with
  // the question as the question line holds it now.
  TPrintedReading Reading() const;
  // Prints, previews or exports the reading as PDF, with their dialogs.
  void PrintReading();
  void PreviewReading();
  void ExportReadingPdf();

  // The window's own save dialog, made when first asked for: a file dialog is costly to build
  // and most spreads are never saved.
  QFileDialog* SaveDlg();

  QWidget* PaintBox = nullptr;  // the grid the runes are drawn on
  const TRuneDesk desk;         // the spread, owned by the window
  const TRuneDeskTpl tpl;       // the window's own copy of its template
  // What the printed reading tells besides its runes and question: the time of the cast (the
  // window's making), whether the runes were entered by hand; a reading reopened from the
  // journal brings its own time, notes and source.
  TReadingDetails Details;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void CreateRuneLabels();
  bool RuneKey(int position, int key);
  void FormResize();
  void PaintBoxPaint(QPainter& painter);
  // Calls the painted hook now, unless it has been called.
  void TellPainted();

  const TKnowledgePtr knowledge_;
  const TSpreadHooks hooks_;
  TPictureSource pictures_ = RunePicture;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QFileDialog* saveDlg_ = nullptr;
  std::vector<QWidget*> runeCells_;  // by position
  QString lastFile_;
  QTimer* questionTimer_ = nullptr;
  bool questionEdited_ = false;  // since the owner was last told
  TAfterFirstPaint* firstPaint_ = nullptr;  // calls the painted hook
  int64_t readingId_ = 0;
  bool captions_ = false;
};
