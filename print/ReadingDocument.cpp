/*
 * Turns one reading into a paginated rich text document whose pictures are drawn at paint time.
 * The builder writes the content from top to bottom with one cursor, and where a picture belongs
 * it inserts an object character whose format carries a size and, for a single rune, its place in
 * the grid. The picture handler, registered with the document's layout for both object kinds,
 * reads those properties back to answer the layout and to draw. Page setup and registration
 * therefore come before the content, and the pass that keeps headings with their text comes after
 * it. The same date rule serves the text, the title and the file name.
 */
#include "print/ReadingDocument.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QObject>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextObjectInterface>

#include "interpret/Engine.h"
#include "interpret/Overview.h"
#include "interpret/RtfText.h"
#include "platform/QtText.h"
#include "platform/RichEdit.h"
#include "print/PagedDocument.h"
#include "print/PrintFonts.h"
#include "spread/RunePictures.h"

namespace {

// Object types and properties of our own start above Qt's user ranges, so that they do not collide
// with the types and properties Qt itself defines.
constexpr int SpreadObject = QTextFormat::UserObject + 1;
constexpr int RuneObject = QTextFormat::UserObject + 2;
// Width and height are stored in device pixels, because the layout takes the size from
// intrinsicSize without scaling it.
constexpr int WidthProperty = QTextFormat::UserProperty + 10;
constexpr int HeightProperty = QTextFormat::UserProperty + 11;
constexpr int PositionProperty = QTextFormat::UserProperty + 12;

// Sizes on paper, in millimetres.
constexpr double MaxCellWidthMm = 28.0;
// The height includes the padding above and below: 115 mm less twice 5 mm leaves 105 mm for the
// grid, so three rows get cells of at most 35 mm.
constexpr double MaxPictureHeightMm = 115.0;
constexpr double PicturePaddingMm = 5.0;
constexpr double SmallPictureHeightMm = 13.0;
constexpr double MaxNumberMm = 5.5;  // the disc of a cell's number, at most

const QColor LightGround(255, 255, 255);
const QColor FrameInk(170, 170, 170);
const QColor NumberInk(60, 60, 60);
const QColor HeadingInk(34, 34, 34);
const QColor DateInk(80, 80, 80);

QString Text(const std::string& cp1251) { return FromCp1251(cp1251); }

// A template may have fewer meanings than places; a place past the end gets an empty text, and its
// heading is then the number alone.
QString MeaningAt(const TRuneDeskTpl& tpl, std::size_t index) {
  return index < tpl.meanings.size() ? Text(tpl.meanings[index]) : QString();
}

// Columns and rows of the grid as drawn: a negative count shows as none.
int GridCount(int32_t count) { return std::max<int32_t>(count, 0); }

QFont Font(const QString& family, double points, bool bold = false) {
  QFont font(family);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Control characters and the characters reserved in file names become hyphens. Spaces are trimmed
// before the dots are cut, so that a dot followed by a space is found too: "A/B: C. " becomes
// "A-B- C". A name with nothing left gets a fixed one.
QString SafeFileName(QString name) {
  for (QChar& c : name) {
    if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = u'-';
  }
  name = name.trimmed();
  while (name.endsWith(u'.')) name.chop(1);
  return name.isEmpty() ? QStringLiteral("Расклад") : name;
}

// Draws the spread's picture and the small picture of each position's rune, at the size the
// page gives them, from the largest drawing of every rune.
class TPictureHandler : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

public:
  // Runes that share a picture number share one loaded image. A negative rune is an empty place
  // and loads nothing.
  TPictureHandler(const TPrintedReading& reading, const TDocumentStyle& style, QObject* parent)
      : QObject(parent), reading_(reading), style_(style) {
    // Loaded before any painting: a picture that cannot be loaded stops the build with its
    // message, not the painting half-way.
    for (const TRune& rune : reading_.desk.runes) {
      if (rune.rune < 0) continue;
      const int number = PictureNumber(rune);
      if (!pictures_.contains(number)) pictures_.emplace(number, LargestPicture(rune));
    }
  }

  // Called by the layout for both object kinds; the builder must have set both properties, since a
  // missing one reads as zero and the picture would take no room.
  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
    return {format.doubleProperty(WidthProperty), format.doubleProperty(HeightProperty)};
  }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                  const QTextFormat& format) override {
    // The clip, pen, brush and font set below must not reach the text that is painted after the
    // picture with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (format.objectType() == SpreadObject) {
      DrawSpread(*painter, rect, *doc->documentLayout()->paintDevice());
    } else {
      // The position property is an index into the runes of the desk, not the number printed in
      // the heading.
      DrawPicture(*painter, rect, reading_.desk.runes[static_cast<std::size_t>(
                                      format.intProperty(PositionProperty))]);
    }
    painter->restore();
  }

private:
  // A picture number with no loaded image draws nothing and leaves the background showing.
  void DrawPicture(QPainter& painter, const QRectF& rect, const TRune& rune) const {
    const auto found = pictures_.find(PictureNumber(rune));
    if (found != pictures_.end()) painter.drawImage(rect, found->second);
  }

  // The rectangle is the grid with its padding, as Picture() sized it, so taking the padding off
  // gives back the grid. Both counts must be above zero, because they divide here; Picture()
  // inserts no spread object otherwise. The layout must also have its paint device set, as the
  // millimetres are converted for it.
  void DrawSpread(QPainter& painter, const QRectF& rect, const QPaintDevice& device) const {
    const TRuneDeskTpl& tpl = reading_.tpl;
    const double padding = MmToPixels(device, PicturePaddingMm);
    const QRectF grid = rect.adjusted(padding, padding, -padding, -padding);
    const double cellWidth = grid.width() / GridCount(tpl.cols);
    const double cellHeight = grid.height() / GridCount(tpl.rows);

    painter.setPen(style_.greenGround ? Qt::NoPen : QPen(FrameInk, MmToPixels(device, 0.25)));
    painter.setBrush(style_.greenGround ? SpreadGround() : LightGround);
    painter.drawRect(rect);

    // Set only after the ground is painted, since the ground covers the padding too. From here on,
    // whatever reaches past the grid is cut off.
    painter.setClipRect(grid);
    const std::vector<int> numbers = ReadingNumbers(tpl, reading_.desk.runes.size());
    // Runes and template places are paired by index, and the shorter list ends the loop.
    for (std::size_t i = 0; i < reading_.desk.runes.size() && i < tpl.positions.size(); ++i) {
      const QRectF cell(grid.left() + tpl.positions[i].col * cellWidth,
                        grid.top() + tpl.positions[i].row * cellHeight, cellWidth, cellHeight);
      DrawPicture(painter, cell, reading_.desk.runes[i]);
      DrawNumber(painter, cell, numbers[i], MmToPixels(device, MaxNumberMm));
      // DrawNumber leaves its bold font, sized for the disc, on the painter; the mark starts from
      // a plain one. The size passed for the mark is a fifth of the cell, at most 0.7 of 5.5 mm,
      // which is 3.85 mm.
      painter.setFont(QFont(PrintSansFamily()));
      DrawLieMark(painter, cell, reading_.desk.runes[i], std::min(cell.width() * 0.2, MmToPixels(device, MaxNumberMm) * 0.7));
    }
  }

  // The position's number in a small disc at the cell's top-left corner, where the tile is
  // rounded off.
  void DrawNumber(QPainter& painter, const QRectF& cell, int number, double largest) const {
    // The disc shrinks with narrow cells: a 10 mm cell gets 2.8 mm, while a 28 mm cell would get
    // 7.84 mm and is held to 5.5 mm.
    const double diameter = std::min(cell.width() * 0.28, largest);
    const QRectF disc(cell.left(), cell.top(), diameter, diameter);
    painter.setPen(QPen(style_.greenGround ? Qt::white : NumberInk, diameter * 0.06));
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    QFont font(PrintSansFamily());
    font.setBold(true);
    // Qt accepts only pixel sizes above zero, and a tiny cell would round down to zero.
    font.setPixelSize(std::max(1, static_cast<int>(diameter * 0.55)));
    painter.setFont(font);
    painter.setPen(NumberInk);
    painter.drawText(disc, Qt::AlignCenter, QString::number(number));
  }

  // A copy, since drawing goes on after the build. It copies the details but still refers to the
  // caller's desk, template and values, which must therefore outlive the document.
  const TPrintedReading reading_;
  const TDocumentStyle style_;
  std::map<int, QImage> pictures_;
};

// Builds the document's content at the cursor, in the device's pixels.
class TBuilder {
public:
  TBuilder(QTextDocument& doc, const TPrintedReading& reading, QPaintDevice& device, const QDateTime& now)
      : doc_(doc), reading_(reading), device_(device), formatScale_(FormatScale(device)),
        now_(now), cursor_(&doc) {}

  void Build() {
    Title();
    // A reading without runes still has its title block and its notes.
    if (reading_.desk.runes.empty()) {
      Paragraph(QStringLiteral("В раскладе нет рун."), BodyFormat(), Body());
    } else {
      Picture();
      Overview();
      // Holds grid indexes in the order of reading. If it were 2, 0, 1, the place with index 2
      // would be printed first, under the number 1.
      const std::vector<std::size_t> order = ReadingOrder(reading_.tpl, reading_.desk.runes.size());
      for (std::size_t k = 0; k < order.size(); ++k) Position(order[k], static_cast<int>(k + 1));
    }
    Notes();
  }

private:
  // Lengths in device pixels (pictures), and in the units of text formats (margins).
  double Mm(double mm) const { return MmToPixels(device_, mm); }
  // The layout multiplies the margins of text formats by the device's scale, so it is divided out
  // here; otherwise it would be applied twice.
  double FormatMm(double mm) const { return Mm(mm) / formatScale_; }

  QTextBlockFormat BodyFormat() const {
    QTextBlockFormat format;
    format.setBottomMargin(FormatMm(1.6));
    format.setLineHeight(112, QTextBlockFormat::ProportionalHeight);
    return format;
  }

  QTextCharFormat Body() const {
    QTextCharFormat format;
    format.setFont(PrintTextFont());
    format.setForeground(Qt::black);
    return format;
  }

  QTextCharFormat Heading(double points) const {
    QTextCharFormat format;
    format.setFont(Font(PrintSansFamily(), points, true));
    format.setForeground(HeadingInk);
    return format;
  }

  // Starts a new block (the document's first block is used as it is).
  void NewBlock(const QTextBlockFormat& block, const QTextCharFormat& chars) {
    // A new QTextDocument already has one empty block; inserting another at the start would leave
    // a blank line above the title.
    if (first_) {
      cursor_.setBlockFormat(block);
      cursor_.setBlockCharFormat(chars);
      first_ = false;
    } else {
      cursor_.insertBlock(block, chars);
    }
  }

  void Paragraph(const QString& text, const QTextBlockFormat& block, const QTextCharFormat& chars) {
    NewBlock(block, chars);
    cursor_.insertText(text, chars);
  }

  void Title() {
    QTextBlockFormat name;
    name.setBottomMargin(FormatMm(2));
    Paragraph(Text(reading_.tpl.name), name, Heading(20));

    const TReadingDetails& details = reading_.details;
    // The wording follows the same test as ReadingDate: without a valid cast date the line gives
    // the date of the document, not of the reading.
    QString date = (details.cast.isValid() ? QStringLiteral("Расклад от %1")
                                           : QStringLiteral("Документ составлен %1"))
                       .arg(LongDateText(ReadingDate(details, now_)));
    if (details.enteredByHand) date += QStringLiteral(", введён вручную");
    QTextCharFormat dateChars = Body();
    dateChars.setForeground(DateInk);
    QTextBlockFormat dateBlock = BodyFormat();
    dateBlock.setBottomMargin(FormatMm(3));
    Paragraph(date, dateBlock, dateChars);

    if (!details.question.trimmed().isEmpty()) {
      QTextCharFormat label = Body();
      label.setFontWeight(QFont::Bold);
      NewBlock(dateBlock, Body());
      cursor_.insertText(QStringLiteral("Вопрос: "), label);
      cursor_.insertText(details.question.trimmed(), Body());
    }
  }

  // The grid scaled to fit the text's width and a part of the page's height.
  QSizeF PictureSize() const {
    const TRuneDeskTpl& tpl = reading_.tpl;
    const double width = doc_.pageSize().width() - 2 * Mm(PageMarginMm) - 2 * Mm(PicturePaddingMm);
    const double height = Mm(MaxPictureHeightMm) - 2 * Mm(PicturePaddingMm);
    const double perCell = static_cast<double>(CellHeight) / CellWidth;
    double cell = Mm(MaxCellWidthMm);
    cell = std::min(cell, width / GridCount(tpl.cols));
    cell = std::min(cell, height / (GridCount(tpl.rows) * perCell));
    return {cell * GridCount(tpl.cols), cell * perCell * GridCount(tpl.rows)};
  }

  void Picture() {
    // An empty grid has no picture, and its zero count would be a divisor in PictureSize and
    // DrawSpread.
    if (GridCount(reading_.tpl.cols) == 0 || GridCount(reading_.tpl.rows) == 0) return;
    const QSizeF grid = PictureSize();
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    block.setTopMargin(FormatMm(2));
    block.setBottomMargin(FormatMm(4));
    NewBlock(block, Body());
    QTextCharFormat picture;
    picture.setObjectType(SpreadObject);
    picture.setProperty(WidthProperty, grid.width() + 2 * Mm(PicturePaddingMm));
    picture.setProperty(HeightProperty, grid.height() + 2 * Mm(PicturePaddingMm));
    cursor_.insertText(QString(QChar::ObjectReplacementCharacter), picture);
  }

  QTextBlockFormat HeadingBlock() const {
    QTextBlockFormat heading;
    heading.setTopMargin(FormatMm(5));
    heading.setBottomMargin(FormatMm(1.5));
    KeepWithNext(heading);
    return heading;
  }

  // The opening overview, when the knowledge has one: its sentences, then a line per place.
  void Overview() {
    const TOverview overview = ComposeOverview(reading_.desk, reading_.tpl, reading_.values);
    if (overview.Empty()) return;
    Paragraph(Text(overview.heading), HeadingBlock(), Heading(12));
    if (!overview.summary.empty()) Paragraph(Text(overview.summary), BodyFormat(), Body());
    QTextBlockFormat line = BodyFormat();
    line.setBottomMargin(FormatMm(0.4));
    for (const std::string& text : overview.lines) Paragraph(Text(text), line, Body());
  }

  // The place `index` of the grid, the `number`-th in reading order.
  void Position(std::size_t index, int number) {
    const TRune& rune = reading_.desk.runes[index];

    const QString meaning = MeaningAt(reading_.tpl, index);
    Paragraph(meaning.isEmpty() ? QStringLiteral("%1.").arg(number)
                                : QStringLiteral("%1. %2").arg(number).arg(meaning),
              HeadingBlock(), Heading(12));

    // The heading and this line are both marked to stay with what follows, so that the meaning,
    // the rune and the start of its interpretation hold together across pages.
    QTextBlockFormat runeLine;
    runeLine.setBottomMargin(FormatMm(2));
    KeepWithNext(runeLine);
    NewBlock(runeLine, Body());
    // An empty place has no picture, only the name that RuneName gives for it.
    if (rune.rune >= 0) {
      QTextCharFormat picture;
      picture.setObjectType(RuneObject);
      picture.setProperty(PositionProperty, static_cast<int>(index));
      picture.setProperty(HeightProperty, Mm(SmallPictureHeightMm));
      picture.setProperty(WidthProperty, Mm(SmallPictureHeightMm) * CellWidth / CellHeight);
      picture.setVerticalAlignment(QTextCharFormat::AlignMiddle);
      cursor_.insertText(QString(QChar::ObjectReplacementCharacter), picture);
      cursor_.insertText(QStringLiteral("   "), Body());
    }
    QTextCharFormat name = Body();
    name.setFontWeight(QFont::Bold);
    name.setFontPointSize(11.5);
    name.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cursor_.insertText(Text(RuneName(rune.rune, reading_.values)), name);
    QTextCharFormat lie = Body();
    lie.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cursor_.insertText(rune.upright ? QStringLiteral(" — прямая") : QStringLiteral(" — перевёрнутая"),
                       lie);

    // Takes the grid index, as the desk and the template do, and not the reading number.
    const TInterpret texts =
        InterpretRune(reading_.desk, static_cast<int>(index), reading_.tpl, reading_.values);
    // The general text is set in italics by the group around it, the specific one upright. A text
    // that comes out blank adds no paragraph.
    Rtf("{\\rtf1\\ansi{\\i " + RtfEscape(texts.general) + "}}");
    Rtf("{\\rtf1\\ansi " + RtfEscape(texts.specific) + "}");
  }

  // The paragraphs of an RTF text in the document's own font and size, with the text's bold,
  // italics, underlining, striking out, colour and alignment.
  void Rtf(const std::string& rtf) {
    QTextDocument source;
    RtfToDocument(rtf, source);
    if (source.toPlainText().trimmed().isEmpty()) return;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
      QTextBlockFormat format = BodyFormat();
      format.setAlignment(block.blockFormat().alignment());
      NewBlock(format, Body());
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat own = fragment.charFormat();
        // Starts from the body format and copies only chosen traits, so that the source's font
        // family and size are left behind.
        QTextCharFormat chars = Body();
        chars.setFontWeight(own.fontWeight());
        chars.setFontItalic(own.fontItalic());
        chars.setFontUnderline(own.fontUnderline());
        chars.setFontStrikeOut(own.fontStrikeOut());
        // Without a colour of its own the fragment keeps the body's black; the unset brush would
        // replace it.
        if (own.hasProperty(QTextFormat::ForegroundBrush)) chars.setForeground(own.foreground());
        cursor_.insertText(fragment.text(), chars);
      }
    }
  }

  // The reader's own texts after the runes: the notes, then how it came out.
  void Notes() {
    Section(QStringLiteral("Заметки"), reading_.details.notes);
    Section(QStringLiteral("Как вышло"), reading_.details.outcome);
  }

  void Section(const QString& title, const QString& text) {
    // Trimming drops blank lines at both ends, but those inside stay as empty paragraphs: "a", a
    // blank line and "b" give three. A blank text leaves out the heading as well.
    const QString body = text.trimmed();
    if (body.isEmpty()) return;
    QTextBlockFormat heading;
    heading.setTopMargin(FormatMm(6));
    heading.setBottomMargin(FormatMm(1.5));
    KeepWithNext(heading);
    Paragraph(title, heading, Heading(12));
    for (const QString& line : body.split(u'\n')) Paragraph(line, BodyFormat(), Body());
  }

  QTextDocument& doc_;
  const TPrintedReading& reading_;
  QPaintDevice& device_;
  const double formatScale_;
  const QDateTime now_;
  QTextCursor cursor_;
  bool first_ = true;
};

}  // namespace

// The title, the file name and the date line all take their date from here, so given the same
// `now` they agree.
QDateTime ReadingDate(const TReadingDetails& details, const QDateTime& now) {
  return details.cast.isValid() ? details.cast : now;
}

QString LongDateText(const QDateTime& when) {
  // The locale is fixed, so that the month is named in Russian whatever the system's language.
  return QLocale(QLocale::Russian, QLocale::Russia)
      .toString(when, QStringLiteral("d MMMM yyyy г., HH:mm"));
}

QString ReadingTitle(const TPrintedReading& reading, const QDateTime& now) {
  return Text(reading.tpl.name) + QStringLiteral(" — ") +
         LongDateText(ReadingDate(reading.details, now));
}

QString ReadingPdfName(const TPrintedReading& reading, const QDateTime& now) {
  // With the time, as the report's name has it: two readings of a day do not take one name.
  const QString date = ReadingDate(reading.details, now).toString(QStringLiteral("yyyy-MM-dd HH-mm"));
  // The time is joined with a hyphen because a colon is not allowed in file names on Windows. The
  // extension is added after the cleaning.
  return SafeFileName(Text(reading.tpl.name) + u' ' + date) + QStringLiteral(".pdf");
}

std::unique_ptr<QTextDocument> BuildReadingDocument(const TPrintedReading& reading,
                                                    const TDocumentStyle& style,
                                                    QPaintDevice& device, const QDateTime& now) {
  auto doc = std::make_unique<QTextDocument>();
  // The document is built once and not edited by a user, so no undo history is kept.
  doc->setUndoRedoEnabled(false);
  doc->setDefaultFont(PrintTextFont());
  // Comes before the builder, which reads the page width to size the spread's picture.
  SetUpPages(*doc, device);
  // The document owns the handler as its child, so it lives as long as anything can ask for a
  // picture to be drawn.
  auto* handler = new TPictureHandler(reading, style, doc.get());
  doc->documentLayout()->registerHandler(SpreadObject, handler);
  doc->documentLayout()->registerHandler(RuneObject, handler);
  TBuilder(*doc, reading, device, now).Build();
  // Needs all the blocks in place, since it works on the finished text.
  KeepHeadingsWithText(*doc);
  return doc;
}

#include "ReadingDocument.moc"
