// Reading a saved report again: the open command's checks of the chosen file, and a modal
// window that shows the document read-only; the same window shows a whole reading as the
// print builds it. Both zoom and find text in the document.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QDialog>
#include <QString>

#include "print/PrintJob.h"

class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextDocument;
class RichEdit;

// Multiplies the size of every piece of text of `doc` by `ratio`. The documents give each
// piece its own size, so a text view's own zoom (its font) would change nothing.
void ScaleTextSizes(QTextDocument& doc, double ratio);

// The steps of a text view's zoom, as factors of the size the text opens at.
inline constexpr double ViewerZoomFactors[] = {0.5, 0.625, 0.75, 0.875, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
inline constexpr int ViewerZoomStart = 4;  // the index of 1.0

// The largest file the open command reads: the program's own reports are a few hundred
// kilobytes.
inline constexpr unsigned long long MaxReportBytes = 16ULL * 1024 * 1024;

// Reads the RTF document `fileName` into `rtf`. Returns the empty text when it did, or the
// message for the user (Russian) when the file is missing, is no regular file (a folder, a
// pipe, a device), cannot be read, is empty, is larger than MaxReportBytes or does not begin
// as an RTF document does. Opening never waits and never reads past the cap.
QString ReadReportFile(const QString& fileName, std::string& rtf);

class TReportViewer : public QDialog {
  Q_OBJECT

public:
  // A window captioned with the file's name that shows the RTF document `rtf`.
  TReportViewer(const QString& fileName, const std::string& rtf, QWidget* parent = nullptr);
  // A window that shows the whole of `reading`, overview first and every place in reading
  // order: the document the print and the PDF are made of. The reading must outlive it.
  explicit TReportViewer(const TPrintedReading& reading, QWidget* parent = nullptr);
  ~TReportViewer() override;

  RichEdit* Edit = nullptr;
  QPushButton* PrintBtn = nullptr;    // the document printed (Ctrl+P)
  QPushButton* PreviewBtn = nullptr;  // its pages previewed
  QPushButton* PdfBtn = nullptr;      // exported as PDF (Ctrl+Shift+E)
  QPushButton* CloseBtn = nullptr;
  QLineEdit* FindEdit = nullptr;      // the text to find (Ctrl+F; Enter or F3 finds the next)
  QLabel* FindNote = nullptr;         // «Не найдено» when the text is not in the document

  // The document as a print job: a saved report titled with the file's name, its PDF named
  // after the file; a whole reading as the print of the reading.
  TPrintJob Job() const;

  // The text's size: steps above or below the size it opened at (Ctrl++, Ctrl+-, Ctrl+wheel).
  void ZoomText(int steps);
  int ZoomStep() const { return zoom_ - ViewerZoomStart; }

  // Finds `text` after the cursor (before it when `backwards`), from the other end when it is
  // not there; selects it and returns true, or tells «Не найдено» and returns false.
  bool FindText(const QString& text, bool backwards = false);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetUp(const QString& title);

  QString fileName_;
  std::optional<TPrintedReading> reading_;
  std::unique_ptr<QImage> page_;  // the device the reading's document is laid out for
  int zoom_ = ViewerZoomStart;
  int wheelAngle_ = 0;
};

// Shows `reading` whole in a modal viewer.
void ShowWholeReading(const TPrintedReading& reading, QWidget* parent = nullptr);

// Shows the report `fileName` in a modal viewer; a file that cannot be shown gets a warning
// instead. Returns true when the viewer was shown.
bool OpenReport(const QString& fileName, QWidget* parent = nullptr);

// The same in a window that is not modal and closes itself away: the reports named on the
// command line, open side by side with the program. Returns the viewer, or null after the warning.
TReportViewer* ShowReport(const QString& fileName, QWidget* parent = nullptr);
