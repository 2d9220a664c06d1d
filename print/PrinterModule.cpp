#include "print/PrinterModule.h"

#include <QtGlobal>

#include <type_traits>

#include "print/Printer.h"

extern "C" Q_DECL_EXPORT void VelantaRunPrintDialog(QWidget* parent, const TPrintJob& job) {
  RunPrintDialog(parent, job);
}

extern "C" Q_DECL_EXPORT void VelantaRunPreviewDialog(QWidget* parent, const TPrintJob& job) {
  RunPreviewDialog(parent, job);
}

// Checked where it is built: each entry has the type the program calls it by.
static_assert(std::is_same_v<decltype(&VelantaRunPrintDialog), TPrinterDialog>);
static_assert(std::is_same_v<decltype(&VelantaRunPreviewDialog), TPrinterDialog>);
