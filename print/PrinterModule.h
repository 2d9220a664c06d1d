// The printing module, velanta-print: Qt's printing library and print/Printer behind two entry
// points, which print/PrintJob.cpp looks up when the user first prints or previews.
#pragma once

class QWidget;
struct TPrintJob;

using TPrinterDialog = void (*)(QWidget* parent, const TPrintJob& job);

inline constexpr const char* PrintDialogEntry = "VelantaRunPrintDialog";
inline constexpr const char* PreviewDialogEntry = "VelantaRunPreviewDialog";
