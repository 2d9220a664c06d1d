// Putting a job on paper with Qt's printing library: the system's print dialog and the preview
// window. It knows the job and its pages (print/PagedDocument.h), none of the forms.
#pragma once

#include <memory>

#include <QPrintPreviewDialog>

#include "print/PagedDocument.h"

class QPrinter;
class QWidget;

// Sets `printer` up for the job: the paper of the locale, coordinates over the whole paper,
// the title as the document's name.
void SetUpPrinter(QPrinter& printer, const TPrintJob& job);

// Builds the job's document for `printer` and prints the pages its dialog chose. Throws
// std::runtime_error when the document cannot be built or printing cannot start.
void PrintOn(QPrinter& printer, const TPrintJob& job, const TDocumentStyle& style);

// The system's print dialog, then printing.
void RunPrintDialog(QWidget* parent, const TPrintJob& job);

// The preview window of a job, with zoom, page navigation, printing and, for a reading, the
// green ground's switch (the tool bar's action "GreenGround").
class TPreviewDialog : public QPrintPreviewDialog {
  Q_OBJECT

public:
  TPreviewDialog(const TPrintJob& job, QWidget* parent = nullptr);
  ~TPreviewDialog() override;

private:
  TPreviewDialog(std::unique_ptr<QPrinter> printer, const TPrintJob& job, QWidget* parent);
  void AddGroundSwitch();

  std::unique_ptr<QPrinter> printer_;
  TPrintJob job_;
  TDocumentStyle style_;
};

// The preview window, run modally.
void RunPreviewDialog(QWidget* parent, const TPrintJob& job);
