// Reading a saved report again: the open command's checks of the chosen file, and a modal
// window that shows the document read-only.
#pragma once

#include <string>

#include <QDialog>
#include <QString>

#include "print/PrintJob.h"

class QPushButton;
class RichEdit;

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

  RichEdit* Edit = nullptr;
  QPushButton* PrintBtn = nullptr;    // the document printed (Ctrl+P)
  QPushButton* PreviewBtn = nullptr;  // its pages previewed
  QPushButton* PdfBtn = nullptr;      // exported as PDF (Ctrl+Shift+E)
  QPushButton* CloseBtn = nullptr;

  // The document as a print job: titled with the file's name, its PDF named after the file.
  TPrintJob Job() const;

private:
  QString fileName_;
};

// Shows the report `fileName` in a modal viewer; a file that cannot be shown gets a warning
// instead. Returns true when the viewer was shown.
bool OpenReport(const QString& fileName, QWidget* parent = nullptr);

// The same in a window that is not modal and closes itself away: the reports named on the
// command line, open side by side with the program. Returns the viewer, or null after the warning.
TReportViewer* ShowReport(const QString& fileName, QWidget* parent = nullptr);
