/*
 * Shows an RTF report from disk, or a whole reading built in memory, in one read-only dialog with
 * zoom, search, print and PDF export. A file is first read and checked by ReadReportFile, and
 * OpenReport and ShowReport make a viewer only from text it accepted. Both constructors call
 * SetUp, which creates the editor, before they give it a document. After that reading_, set only
 * for a reading, tells the two kinds apart. Zooming rewrites the font sizes in the document
 * itself, with zoom_ holding the index of the factor now applied.
 */
#include "interpret/ReportViewer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "files/FileReader.h"
#include "platform/Application.h"
#include "platform/HelpPages.h"
#include "platform/QtText.h"
#include "platform/RichEdit.h"
#include "platform/ScreenFit.h"
#include "platform/Settings.h"

namespace {

QString Quoted(const QString& fileName) {
  return QStringLiteral("«") + QDir::toNativeSeparators(fileName) + QStringLiteral("»");
}

// An RTF document opens with "{\rtf"; blanks before it are allowed.
bool LooksLikeRtf(std::string_view bytes) {
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && bytes.substr(start).starts_with("{\\rtf");
}

}  // namespace

// An empty result means success. rtf is cleared first and filled last, so after a failure it is
// empty rather than holding an earlier report.
QString ReadReportFile(const QString& fileName, std::string& rtf) {
  rtf.clear();
  std::string bytes;
  TReadError error;
  if (!ReadWholeFile(QFile::encodeName(fileName).toStdString(), MaxReportBytes, bytes, &error)) {
    return QString::fromStdString(error.message) + QStringLiteral(".");
  }
  const QString name = Quoted(QFileInfo(fileName).absoluteFilePath());
  if (bytes.empty()) return QStringLiteral("Файл %1 пуст.").arg(name);
  if (!LooksLikeRtf(bytes)) return QStringLiteral("Файл %1 не похож на документ RTF.").arg(name);
  rtf = std::move(bytes);
  return {};
}

void ScaleTextSizes(QTextDocument& doc, double ratio) {
  if (ratio == 1.0) return;
  const double fallback = doc.defaultFont().pointSizeF();
  struct Piece { int position, length; double size; };
  // The pieces are gathered before any is changed, because merging a format can split or join
  // fragments under the iterator walking them. Positions stay valid meanwhile, as formatting
  // doesn't change the text's length.
  std::vector<Piece> pieces;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const double size = fragment.charFormat().fontPointSize();
      // A fragment without a size of its own reports 0 and takes the document's default: at a
      // default of 10 points and a ratio of 1.25 it becomes 12.5.
      pieces.push_back({fragment.position(), fragment.length(), size > 0 ? size : fallback});
    }
  }
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  for (const Piece& piece : pieces) {
    QTextCharFormat format;
    format.setFontPointSize(piece.size * ratio);
    cursor.setPosition(piece.position);
    cursor.setPosition(piece.position + piece.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
  }
  cursor.endEditBlock();
}

TReportViewer::TReportViewer(const QString& fileName, const std::string& rtf, QWidget* parent)
    : QDialog(parent), fileName_(fileName) {
  SetHelpPage(this, QStringLiteral("report.html"));
  SetUp(QFileInfo(fileName).fileName());
  Edit->LoadRtf(rtf);
}

TReportViewer::TReportViewer(const TPrintedReading& reading, QWidget* parent)
    : QDialog(parent), reading_(reading) {
  SetHelpPage(this, QStringLiteral("interpret.html"));
  SetUp(QStringLiteral("Весь расклад — ") + FromCp1251(reading.tpl.name));
  // Laid out as for a sheet of paper at the screen's resolution, then shown as one long page.
  const int dpi = logicalDpiX();
  // The sheet is 210 × 297 mm with an inch taken as 25 mm: at 96 dpi that is 806 × 1140 pixels,
  // and dotsPerMetre below is 3780. The page is a member because it has to last as long as the
  // document laid out for it.
  page_ = std::make_unique<QImage>(dpi * 210 / 25, dpi * 297 / 25, QImage::Format_RGB32);
  const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
  page_->setDotsPerMeterX(dotsPerMetre);
  page_->setDotsPerMeterY(dotsPerMetre);
  std::unique_ptr<QTextDocument> doc = BuildReadingDocument(reading, {}, *page_, QDateTime::currentDateTime());
  QTextFrameFormat frame = doc->rootFrame()->frameFormat();
  frame.setMargin(logicalDpiX() / 4.0);
  doc->rootFrame()->setFrameFormat(frame);
  // The editor, as parent, now deletes the document, so the unique_ptr must let go of it;
  // setDocument alone takes no ownership.
  doc->setParent(Edit);
  Edit->setDocument(doc.release());
}

// The document goes with the view before the page it is laid out for; the filter goes first,
// so that no event of a part being destroyed reaches it.
TReportViewer::~TReportViewer() {
  Edit->viewport()->removeEventFilter(this);
  FindEdit->removeEventFilter(this);
  // Left to Qt's own clean-up of children, the editor would be deleted after this class's members,
  // page_ among them.
  delete Edit;
  Edit = nullptr;
}

void TReportViewer::SetUp(const QString& title) {
  setWindowTitle(title);
  resize(640, 480);
  // reading_ is set in the constructor's initializer list, so it can already choose the key here;
  // the two kinds of window use separate ones.
  RememberWindowSize(*this, reading_ ? QStringLiteral("reading") : QStringLiteral("report"));
  FitToScreen(*this);
  setSizeGripEnabled(true);

  Edit = new RichEdit(this);
  Edit->setReadOnly(true);
  // A scroll bar that is always there does not change the text's width, and so does not make
  // the document lay itself out again when it appears.
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Wheel events over the text arrive at the viewport, not at the editor itself.
  Edit->viewport()->installEventFilter(this);

  FindEdit = new QLineEdit(this);
  FindEdit->setPlaceholderText(QStringLiteral("Найти в тексте"));
  FindEdit->setClearButtonEnabled(true);
  FindEdit->installEventFilter(this);
  FindNote = new QLabel(this);
  auto* findBar = new QHBoxLayout;
  findBar->addWidget(new QLabel(QStringLiteral("Найти:"), this));
  findBar->addWidget(FindEdit, 1);
  findBar->addWidget(FindNote);
  // textEdited comes from the user's edits, not from clear() in code, which is why the Esc branch
  // of eventFilter empties the note itself.
  connect(FindEdit, &QLineEdit::textEdited, this, [this] { FindNote->clear(); });

  const auto shortcut = [this](QList<QKeySequence> keys, auto handler) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
  };
  shortcut({QKeySequence::Find}, [this] {
    FindEdit->setFocus();
    FindEdit->selectAll();
  });
  shortcut({QKeySequence(Qt::Key_F3)}, [this] { FindText(FindEdit->text()); });
  shortcut({QKeySequence(Qt::ShiftModifier | Qt::Key_F3)}, [this] { FindText(FindEdit->text(), true); });
  const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
            QKeySequence(keypad | Qt::Key_Plus)},
           [this] { ZoomText(1); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(keypad | Qt::Key_Minus)}, [this] { ZoomText(-1); });

  auto* buttons = new QDialogButtonBox(this);
  PrintBtn = buttons->addButton(QStringLiteral("Печать…"), QDialogButtonBox::ActionRole);
  PrintBtn->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_P));
  PreviewBtn = buttons->addButton(QStringLiteral("Просмотр…"), QDialogButtonBox::ActionRole);
  PdfBtn = buttons->addButton(QStringLiteral("Экспорт в PDF…"), QDialogButtonBox::ActionRole);
  PdfBtn->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_E));
  // Buttons in a dialog are auto-default, so one with the focus would take Enter over from
  // CloseBtn.
  for (QPushButton* button : {PrintBtn, PreviewBtn, PdfBtn}) button->setAutoDefault(false);
  connect(PrintBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintWithDialog(this, Job()); }); });
  connect(PreviewBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { PreviewWithDialog(this, Job()); }); });
  connect(PdfBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportPdfWithDialog(this, Job()); }); });
  CloseBtn = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
  CloseBtn->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Edit);
  layout->addLayout(findBar);
  layout->addWidget(buttons);
}

// A reading's job starts from reading_ and not from the document on screen, so zoom doesn't reach
// it. For a file, completeBaseName cuts at the last dot only: "a.b.rtf" gives "a.b" and "a.b.pdf".
TPrintJob TReportViewer::Job() const {
  if (reading_) return ReadingJob(*reading_);
  const QFileInfo file(fileName_);
  return DocumentJob(*Edit->document(), file.completeBaseName(), file.completeBaseName() + QStringLiteral(".pdf"));
}

void TReportViewer::ZoomText(int steps) {
  const int last = static_cast<int>(std::size(ViewerZoomFactors)) - 1;
  const int next = std::clamp(zoom_ + steps, 0, last);
  // The sizes already carry the current factor, so the ratio is taken between the two steps: from
  // 1.25 to 1.5 it is 1.2, which takes 12.5 points to 15. A step past either end is clamped to the
  // same index, the ratio is 1 and nothing changes.
  ScaleTextSizes(*Edit->document(), ViewerZoomFactors[next] / ViewerZoomFactors[zoom_]);
  zoom_ = next;
}

bool TReportViewer::FindText(const QString& text, bool backwards) {
  if (text.isEmpty()) return false;
  const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  bool found = Edit->find(text, flags);
  if (!found) {
    // Once round: from the other end of the document.
    const QTextCursor kept = Edit->textCursor();
    Edit->moveCursor(backwards ? QTextCursor::End : QTextCursor::Start);
    found = Edit->find(text, flags);
    if (!found) Edit->setTextCursor(kept);
  }
  FindNote->setText(found ? QString() : QStringLiteral("Не найдено"));
  return found;
}

// Enter in the find box finds the next (Shift+Enter the one before), Esc leaves it; Ctrl+wheel
// over the text zooms it.
bool TReportViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FindEdit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      FindText(FindEdit->text(), key->modifiers() & Qt::ShiftModifier);
      // Were the key passed on, the dialog would press its default button and close.
      return true;
    }
    // With the box empty, Esc goes on to the dialog and closes it.
    if (key->key() == Qt::Key_Escape && !FindEdit->text().isEmpty()) {
      FindEdit->clear();
      FindNote->clear();
      Edit->setFocus();
      return true;
    }
  }
  if (watched == Edit->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      constexpr int notch = 120;  // one notch of a mouse wheel, in eighths of a degree
      // Fine wheels and touchpads send less than a notch at a time, so the angle is summed and the
      // rest kept: three events of 50 give sums of 50, 100 and 150, the last making one step with
      // 30 left. Division rounds towards zero, so -150 gives one step down and keeps -30.
      wheelAngle_ += wheel->angleDelta().y();
      const int steps = wheelAngle_ / notch;
      wheelAngle_ -= steps * notch;
      if (steps != 0) ZoomText(steps);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ShowWholeReading(const TPrintedReading& reading, QWidget* parent) {
  TReportViewer viewer(reading, parent);
  viewer.exec();
}

namespace {

// The report's text, or null after telling the user why it cannot be shown.
std::optional<std::string> ReadOrWarn(const QString& fileName, QWidget* parent) {
  std::string rtf;
  const QString problem = ReadReportFile(fileName, rtf);
  if (problem.isEmpty()) return rtf;
  QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), problem);
  return std::nullopt;
}

}  // namespace

bool OpenReport(const QString& fileName, QWidget* parent) {
  const std::optional<std::string> rtf = ReadOrWarn(fileName, parent);
  if (!rtf) return false;
  TReportViewer viewer(fileName, *rtf, parent);
  viewer.exec();
  return true;
}

TReportViewer* ShowReport(const QString& fileName, QWidget* parent) {
  const std::optional<std::string> rtf = ReadOrWarn(fileName, parent);
  if (!rtf) return nullptr;
  auto* viewer = new TReportViewer(fileName, *rtf, parent);
  // The viewer is on the heap and deletes itself when closed, so the returned pointer is good only
  // until then.
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->show();
  return viewer;
}
