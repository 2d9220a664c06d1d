/*
 * Lays a text document out on a device's paper and paints it page by page with a footer.
 * SetUpPages comes first: it ties the layout to the device and sets the page height from which
 * PageOf derives page numbers. KeepHeadingsWithText then adds page breaks where marked blocks
 * would be parted from their text, and PaintOn opens a painter and passes the range to PaintPages.
 * Text positions run down one continuous column, in which each page is a slice one page height
 * tall.
 */
#include "print/PagedDocument.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextLayout>
#include <QTextLine>

#include "print/PrintFonts.h"

// Measured rather than computed: the screen resolution Qt scales from is its own affair.
double FormatScale(QPaintDevice& device) {
  // A throwaway document gets a margin of 1000 units, and the left edge of its first block shows
  // what the layout made of it: 12500 pixels would mean a scale of 12.5. The fallback of 1 keeps
  // the result fit to divide by.
  constexpr double Probe = 1000;
  QTextDocument probe;
  probe.documentLayout()->setPaintDevice(&device);
  probe.setDocumentMargin(Probe);
  const double left = probe.documentLayout()->blockBoundingRect(probe.begin()).left();
  return left > 0 ? left / Probe : 1.0;
}

namespace {

// Lies in the range Qt leaves to applications, so the mark travels with the block's format without
// affecting the layout.
constexpr int KeepWithNextProperty = QTextFormat::UserProperty + 1;
constexpr double FooterFromBottomMm = 13.0;  // the footer's baseline above the paper's edge
constexpr double FooterSpaceMm = 4.0;        // the text keeps this much more above the footer
constexpr double FooterPoints = 8.0;
const QColor FooterInk(96, 96, 96);

bool IsKept(const QTextBlock& block) {
  return block.blockFormat().boolProperty(KeepWithNextProperty);
}

double LineTop(const QTextBlock& block, bool last) {
  const QTextLayout* layout = block.layout();
  // A block without lines counts as lying at its layout's position.
  if (!layout || layout->lineCount() == 0) return layout ? layout->position().y() : 0.0;
  const QTextLine line = layout->lineAt(last ? layout->lineCount() - 1 : 0);
  return layout->position().y() + line.y();
}

void PaintFooter(QPainter& painter, const QPaintDevice& device, int page, int pages) {
  const double left = MmToPixels(device, PageMarginMm);
  const double right = device.width() - left;
  const double baseline = device.height() - MmToPixels(device, FooterFromBottomMm);
  QFont font(PrintSansFamily());
  font.setPointSizeF(FooterPoints);
  painter.setFont(font);
  // Measured for the device, not the screen; otherwise the page number would not end at the right
  // margin.
  const QFontMetricsF metrics(font, &device);

  QPen rule(QColor(176, 176, 176));
  rule.setWidthF(MmToPixels(device, 0.2));
  painter.setPen(rule);
  const double ruleY = baseline - metrics.ascent() - MmToPixels(device, 1.5);
  painter.drawLine(QPointF(left, ruleY), QPointF(right, ruleY));

  painter.setPen(FooterInk);
  painter.drawText(QPointF(left, baseline), QStringLiteral("Веланта"));
  const QString number = QStringLiteral("стр. %1 из %2").arg(page).arg(pages);
  painter.drawText(QPointF(right - metrics.horizontalAdvance(number), baseline), number);
}

}  // namespace

double MmToPixels(const QPaintDevice& device, double mm) {
  // An inch has 25.4 mm: at 254 dots per inch, 20 mm are 200 pixels.
  return mm * device.logicalDpiY() / 25.4;
}

void SetUpPages(QTextDocument& doc, QPaintDevice& device) {
  doc.documentLayout()->setPaintDevice(&device);
  doc.setPageSize(QSizeF(device.width(), device.height()));
  QTextFrameFormat frame = doc.rootFrame()->frameFormat();
  const double scale = FormatScale(device);
  // The layout multiplies format lengths by the scale, so they are divided by it here to come out
  // in true millimetres. The page size above is already in device pixels and is not divided.
  frame.setMargin(MmToPixels(device, PageMarginMm) / scale);
  frame.setBottomMargin(MmToPixels(device, PageMarginMm + FooterSpaceMm) / scale);
  frame.setPadding(0);
  frame.setBorder(0);
  doc.rootFrame()->setFrameFormat(frame);
}

void KeepWithNext(QTextBlockFormat& format) { format.setProperty(KeepWithNextProperty, true); }

int PageOf(const QTextDocument& doc, const QTextBlock& block, bool last) {
  const double height = doc.pageSize().height();
  if (height <= 0) return 0;
  // With pages 1000 high, a line at 2500 lies on page 2, counted from 0.
  return static_cast<int>(std::floor(LineTop(block, last) / height));
}

void KeepHeadingsWithText(QTextDocument& doc) {
  // Each pass adds one page break before a block that had none, so the passes are bounded.
  for (int pass = 0; pass <= doc.blockCount(); ++pass) {
    // A break added in the previous pass shifts what follows, so positions must be computed afresh
    // before pages are compared.
    doc.pageCount();  // lays the whole document out
    bool moved = false;
    for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
      const QTextBlock next = block.next();
      if (!IsKept(block) || !next.isValid()) continue;
      if (PageOf(doc, block, true) == PageOf(doc, next)) continue;
      // Goes back to the first of adjoining marked blocks, so that a heading and its subheading
      // move together.
      QTextBlock start = block;
      while (start.previous().isValid() && IsKept(start.previous())) start = start.previous();
      QTextBlockFormat format = start.blockFormat();
      // This run already starts a page, so another break would gain nothing; the scan goes on to
      // later blocks.
      if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
      format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      QTextCursor(start).setBlockFormat(format);
      moved = true;
    }
    if (!moved) return;
  }
}

void PaintPages(const QTextDocument& doc, QPagedPaintDevice& device, QPainter& painter,
                int first, int last) {
  const int pages = doc.pageCount();
  first = std::max(first, 1);
  last = std::min(last, pages);
  const double height = doc.pageSize().height();
  const double width = doc.pageSize().width();
  for (int page = first; page <= last; ++page) {
    // The device starts with its first page open: painting pages 2 to 4 asks for two new ones.
    if (page > first) device.newPage();
    painter.save();
    // Brings the page's slice to the top of the paper: page 3 with a height of 1000 moves up by
    // 2000, and the clip, in document coordinates, spans 2000 to 3000.
    painter.translate(0, -(page - 1) * height);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, (page - 1) * height, width, height);
    // Text without a colour of its own prints black, whatever the application's palette.
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(context.clip);
    doc.documentLayout()->draw(&painter, context);
    // Undoes the shift and the clip before the footer, which is placed in paper coordinates.
    painter.restore();
    PaintFooter(painter, device, page, pages);
  }
}

void PaintPages(const QTextDocument& doc, QPagedPaintDevice& device, QPainter& painter) {
  PaintPages(doc, device, painter, 1, doc.pageCount());
}

void PaintOn(QPagedPaintDevice& device, const QTextDocument& doc, int first, int last) {
  QPainter painter;
  if (!painter.begin(&device)) {
    throw std::runtime_error("Не удалось начать печать: принтер не готов");
  }
  PaintPages(doc, device, painter, first, last);
  painter.end();
}

QPageSize DefaultPageSize(const QLocale& locale) {
  using T = QLocale::Territory;
  static constexpr T LetterTerritories[] = {
      T::UnitedStates, T::Canada,     T::Mexico,    T::Belize, T::Chile,
      T::Colombia,     T::CostaRica,  T::ElSalvador, T::Guatemala, T::Nicaragua,
      T::Panama,       T::Philippines, T::PuertoRico, T::Venezuela};
  // A territory not listed, or an unknown one, gets A4.
  const bool letter = std::find(std::begin(LetterTerritories), std::end(LetterTerritories),
                                locale.territory()) != std::end(LetterTerritories);
  return QPageSize(letter ? QPageSize::Letter : QPageSize::A4);
}
