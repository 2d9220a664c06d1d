// The spread designer: the reader's own spreads and the program's listed on the left, the one
// being edited on the right (its name, grid, places in reading order, meanings and kinds),
// checked as the reader goes and saved into the reader's templates.dat.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "designer/TemplatesFile.h"
#include "knowledge/Templates.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QUndoStack;
class TDesignGrid;

// What the designer asks of the window that owns it. A hook left empty is not served.
struct TDesignerHooks {
  // Cast `tpl` in a spread window, nothing saved or recorded.
  std::function<void(const TRuneDeskTpl& tpl)> tryOut;
  // The reader's file was written: the owner lists its spreads anew.
  std::function<void()> saved;
};

class TDesignerForm : public QDialog {
  Q_OBJECT

public:
  // `userFile` is the reader's templates.dat (it and its folder may not exist yet); `shipped`
  // the program's own spreads, shown read-only.
  TDesignerForm(std::filesystem::path userFile, const std::vector<TRuneDeskTpl>& shipped, TDesignerHooks hooks,
                QWidget* parent = nullptr);
  ~TDesignerForm() override;

  // Starts a new spread (three columns, one row, no places), the focus in «Название»; asks
  // first when the spread being edited has unsaved changes. False when the reader stays.
  bool StartNew();
  // Reads the reader's file again, as after mending it by hand.
  void Reload();
  // Writes the spread being edited into the reader's file; false, with the first problem
  // shown at its field or the reason told, when it is not written.
  bool Save();

  // The spread as it stands in the editor, and whether it differs from what was saved.
  const TDesignSpread& Spread() const { return spread_; }
  bool IsModified() const;
  // The chosen place, in reading order, or -1.
  int CurrentPlace() const { return place_; }
  // The fault that keeps the reader's file from being edited, or the empty text.
  QString FileFault() const;

  QListWidget* Spreads = nullptr;  // the reader's spreads, then the program's
  QPushButton* NewButton = nullptr;
  QPushButton* CopyButton = nullptr;    // «Изменить копию» of a shipped spread
  QPushButton* DeleteButton = nullptr;
  QLineEdit* NameEdit = nullptr;
  QSpinBox* ColsSpin = nullptr;
  QSpinBox* RowsSpin = nullptr;
  TDesignGrid* Grid = nullptr;
  QListWidget* Places = nullptr;  // in reading order
  QLineEdit* MeaningEdit = nullptr;
  QComboBox* KindCombo = nullptr;
  QLabel* NameProblem = nullptr;
  QLabel* GridProblem = nullptr;
  QLabel* MeaningProblem = nullptr;
  QLabel* FaultLabel = nullptr;  // the file's fault, over the editor
  QPushButton* OpenFolderButton = nullptr;
  QPushButton* ReloadButton = nullptr;
  QPushButton* TryButton = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QUndoStack* Undo = nullptr;

  // The edits, each one step to undo. A place is given in reading order.
  void TogglePlace(int32_t col, int32_t row);
  void MovePlace(int from, int to);
  void SetPlaceMeaning(int place, const QString& meaning);
  void SetPlaceKind(int place, int kind);
  void SetName(const QString& name);
  // Asks before a smaller grid drops places; false when the reader keeps the grid.
  bool SetGridSize(int cols, int rows);
  void ChoosePlace(int place);

  // Sets the spread and the chosen place without an undo step (undo and redo come here).
  void ShowSpread(const TDesignSpread& spread, int place);

  // Esc and the close box: asks first when something is unsaved.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowEmptySpread();
  void BuildWidgets();
  void LoadFile();
  void FillSpreadList();
  void SpreadChosen();
  void Edit(const TDesignSpread& after, int place, int merge = -1);
  void ShowProblems();
  void FillPlaces();
  void ShowPlace();
  void SetEditable();
  QString PlaceText(int place) const;
  bool AskToKeepChanges();
  void DropChanges();
  bool IsEditable() const;
  bool WriteFile(const std::function<void(TTemplatesFile&)>& change);
  void DeleteSpread();
  void CopyShipped();
  void TryOut();
  void OpenFolder();
  std::vector<std::string> OwnNamesBut(int index) const;
  QWidget* FieldOf(const TDesignProblem& problem) const;

  const std::filesystem::path file_;
  std::vector<TDesignSpread> shipped_;
  std::vector<std::string> shippedNames_;
  const TDesignerHooks hooks_;
  TTemplatesFile templates_;
  std::string readBytes_;   // the file as last read or written
  QString readFault_;       // why the file could not be read at all
  bool fileExists_ = false;
  int editing_ = -1;        // the reader's spread being edited; -1 for a new one
  int shown_ = -1;          // the shipped spread shown read-only, or -1
  TDesignSpread spread_;
  TDesignSpread saved_;     // as it stands in the file (or empty, for a new one)
  int place_ = -1;
  bool showing_ = false;    // the widgets are being filled, not edited
};
