// A QTextDocument on the pages of a printer or PDF: laid out on the device's paper with the
// program's margins, headings kept with the text that follows them, and every page closed by a
// footer with the program's name and "стр. N из M"; and the job that builds such a document
// anew for each device it goes to.
#pragma once

#include <functional>
#include <memory>

#include <QLocale>
#include <QPageSize>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QTextBlock;
class QTextBlockFormat;
class QTextDocument;

// How a printed document looks beyond its content.
struct TDocumentStyle {
  bool greenGround = false;  // the spread on the windows' green instead of a light ground
};

// A document to be put on paper, built anew for each device it goes to.
struct TPrintJob {
  QString title;    // the document's title: the print job's and the PDF's
  QString pdfName;  // the file name proposed for the PDF
  bool hasSpreadPicture = false;  // the job offers the green ground as an option
  std::function<std::unique_ptr<QTextDocument>(QPaintDevice&, const TDocumentStyle&)> build;
};

// The margins of the text on every page, in millimetres; the footer sits in the bottom one,
// which is a little deeper.
inline constexpr double PageMarginMm = 20.0;

// Device pixels in `mm` millimetres on `device`.
double MmToPixels(const QPaintDevice& device, double mm);


// Qt's text layout takes the lengths in text formats (margins, indents) at the screen's
// resolution and scales them to the device's: the device pixels one unit of them becomes.
double FormatScale(QPaintDevice& device);

// Lays `doc` out for `device`, whose coordinates cover the whole paper (a QPdfWriter without
// margins, a QPrinter with full-page mode): its units become the device's pixels and its pages
// the paper, the margins inside it.
void SetUpPages(QTextDocument& doc, QPaintDevice& device);

// Marks a block (a heading) that must stand on the same page as the block after it.
void KeepWithNext(QTextBlockFormat& format);

// Where a marked block would end a page, starts its run of marked blocks on the next page.
void KeepHeadingsWithText(QTextDocument& doc);

// The page (from 0) on which the first line of `block` lies; the last line when `last`.
int PageOf(const QTextDocument& doc, const QTextBlock& block, bool last = false);

// Paints pages `first` to `last` (from 1, within the document's pages) with `painter`, begun on
// `device`, a new page started between two of them; each page gets the footer.
void PaintPages(const QTextDocument& doc, QPagedPaintDevice& device, QPainter& painter,
                int first, int last);
// Every page.
void PaintPages(const QTextDocument& doc, QPagedPaintDevice& device, QPainter& painter);

// Pages `first` to `last` of `doc` on `device` with a painter of their own. Throws
// std::runtime_error when the device cannot be painted on (a printer that is not ready).
void PaintOn(QPagedPaintDevice& device, const QTextDocument& doc, int first, int last);

// A4, or Letter where `locale`'s country uses it.
QPageSize DefaultPageSize(const QLocale& locale = QLocale::system());

// The program's name, as the creator of its printed and PDF documents.
inline constexpr const char* DocumentCreator = "Веланта";
