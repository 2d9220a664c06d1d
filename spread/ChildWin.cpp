#include "spread/ChildWin.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QStringList>

#include "interpret/Report.h"
#include "interpret/RtfText.h"
#include "knowledge/Cp1251.h"
#include "platform/AccessibleFactory.h"
#include "platform/Application.h"
#include "platform/FirstPaint.h"
#include "platform/Folders.h"
#include "platform/HelpPages.h"
#include "platform/LineLimit.h"
#include "platform/QtText.h"
#include "platform/RecentFiles.h"
#include "print/PrintJob.h"
#include "spread/RuneGrid.h"
#include "spread/RunePictures.h"

namespace {

// An edit of the question is told once the typing pauses this long.
constexpr int QuestionPauseMs = 700;

// The widget the spread is drawn on; it has no background of its own.
class TPaintBox : public QWidget {
public:
  TPaintBox(QWidget* parent, std::function<void(QPainter&)> onPaint)
      : QWidget(parent), onPaint_(std::move(onPaint)) {}

protected:
  // An error while painting (a picture that cannot be loaded) is shown to the user here,
  // before it could unwind through Qt's painting, and only the first time: the message box
  // uncovers the window, which paints again and would fail again, box after box.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    try {
      onPaint_(painter);
    } catch (const std::exception& error) {
      if (!errorShown_) ShowException(error);
      errorShown_ = true;
    }
  }

private:
  std::function<void(QPainter&)> onPaint_;
  bool errorShown_ = false;
};

// One rune of the spread over its cell: a stop of the Tab key with a frame while it has the
// focus; the arrow keys move to the other runes, Enter and the menu key open its
// interpretation. Assistive technology hears its name, how it lies and its position's meaning.
class TRuneCell : public QWidget {
public:
  // `onKey` answers whether it had a use for the key.
  TRuneCell(QWidget* parent, int position, std::function<bool(int position, int key)> onKey)
      : QWidget(parent), position_(position), onKey_(std::move(onKey)) {
    setFocusPolicy(Qt::StrongFocus);
    // A cell draws nothing but the focus frame, so without the focus it is left out of painting
    // altogether: a spread window's first paint would otherwise visit every cell for nothing.
    setUpdatesEnabled(false);
  }
  int Position() const { return position_; }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!hasFocus()) return;
    QPainter painter(this);
    DrawChoiceFrame(painter, rect(), true);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
      QWidget::keyPressEvent(event);
      return;
    }
    if (!onKey_(position_, event->key())) QWidget::keyPressEvent(event);
  }
  // The menu key, where the window system makes a context menu request of it.
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (event->reason() == QContextMenuEvent::Keyboard) onKey_(position_, Qt::Key_Menu);
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    onKey_(position_, Qt::Key_unknown);  // brought into view
    setUpdatesEnabled(true);  // and painted, with its frame
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);  // which asks for the rune beneath to be painted again
    setUpdatesEnabled(false);
  }

private:
  const int position_;
  std::function<bool(int, int)> onKey_;
};

// A rune of the spread as a button: pressing it opens its interpretation.
class TRuneCellAccessible : public QAccessibleWidget {
public:
  explicit TRuneCellAccessible(TRuneCell* cell) : QAccessibleWidget(cell, QAccessible::Button) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action != pressAction()) return;
    auto* cell = static_cast<TRuneCell*>(widget());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(cell, &enter);
  }
};

// The spread handed in, once checked against its template.
TRuneDesk Fitting(TRuneDesk desk, const TRuneDeskTpl& tpl) {
  const bool fits = desk.runes.size() <= tpl.positions.size() &&
                    std::all_of(desk.runes.begin(), desk.runes.end(), [](const TRune& rune) {
                      return IsRuneNumber(rune.rune);
                    });
  if (!fits) throw std::runtime_error("Руны расклада не подходят к его шаблону");
  return desk;
}

// A place's title on a dark band at the foot of its cell, cut with «…» where it is longer;
// returns the band's height (0: no title).
int DrawCaption(QPainter& painter, const QRect& cell, const QString& title) {
  if (title.isEmpty()) return 0;
  painter.save();
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QRect band(cell.left() + 1, cell.bottom() - metrics.height() - 3, cell.width() - 2, metrics.height() + 2);
  painter.fillRect(band, QColor(0, 40, 0, 190));
  painter.setPen(Qt::white);
  painter.drawText(band, Qt::AlignCenter, metrics.elidedText(title, Qt::ElideRight, band.width() - 4));
  painter.restore();
  return band.height() + 1;
}

// A text for the report, in its code page: a character the code page lacks becomes «?».
std::string ReportCp1251(const QString& text) {
  std::string out;
  for (const char32_t c : text.toStdU32String()) {
    const int byte = UnicodeToCp1251(c);
    out.push_back(byte >= 0 ? static_cast<char>(byte) : '?');
  }
  return out;
}

}  // namespace

TMDIChild::TMDIChild(const TRuneDeskTpl& tpl, TKnowledgePtr knowledge, TSpreadHooks hooks,
                     QWidget* parent)
    : TMDIChild(tpl, TRuneDesk(tpl), FromCp1251(tpl.name), std::move(knowledge), std::move(hooks),
                parent) {}

TMDIChild::TMDIChild(TRuneDeskTpl tpl, TRuneDesk desk, const QString& title,
                     TKnowledgePtr knowledge, TSpreadHooks hooks, QWidget* parent)
    : QMdiSubWindow(parent),
      desk(Fitting(std::move(desk), tpl)),
      tpl(std::move(tpl)),
      knowledge_(std::move(knowledge)),
      hooks_(std::move(hooks)) {
  SetHelpPage(this, SpreadHelpPage(FromCp1251(this->tpl.name)));
  // Closing the window destroys it, and its spread with it.
  setAttribute(Qt::WA_DeleteOnClose);

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  QWidget* viewport = scroll_->viewport();
  QPalette ground = viewport->palette();
  ground.setColor(QPalette::Window, SpreadGround());
  viewport->setPalette(ground);
  viewport->setBackgroundRole(QPalette::Window);
  viewport->setAutoFillBackground(true);

  // The content reaches the paint box's right and bottom edges, so the scroll bars reach it whole.
  content_ = new QWidget;
  PaintBox = new TPaintBox(content_, [this](QPainter& painter) { PaintBoxPaint(painter); });
  PaintBox->move(0, 0);
  scroll_->setWidget(content_);

  // The question line above the runes; the grid is centred in what is left below it.
  auto* frame = new QWidget;
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* questionRow = new QHBoxLayout;
  questionRow->setContentsMargins(6, 4, 6, 4);
  auto* questionLabel = new QLabel(QStringLiteral("Вопрос:"), frame);
  QuestionEdit = new QLineEdit(frame);
  QuestionEdit->setPlaceholderText(QStringLiteral("О чём вы спрашиваете руны (необязательно)"));
  QuestionEdit->setClearButtonEnabled(true);
  TellWhenCut(*QuestionEdit);
  questionLabel->setBuddy(QuestionEdit);
  questionRow->addWidget(questionLabel);
  questionRow->addWidget(QuestionEdit, 1);
  column->addLayout(questionRow);
  column->addWidget(scroll_, 1);
  setWidget(frame);
  questionTimer_ = new QTimer(this);
  questionTimer_->setSingleShot(true);
  questionTimer_->setInterval(QuestionPauseMs);
  connect(questionTimer_, &QTimer::timeout, this, &TMDIChild::FlushQuestion);
  connect(QuestionEdit, &QLineEdit::textEdited, this, [this] {
    questionEdited_ = true;
    questionTimer_->start();
  });
  viewport->installEventFilter(this);
  PaintBox->installEventFilter(this);  // a double-click on a rune opens its interpretation

  CreateRuneLabels();
  LayoutPaintBox();
  setWindowTitle(title);
  Details.cast = QDateTime::currentDateTime();
  if (hooks_.painted) firstPaint_ = new TAfterFirstPaint(*PaintBox, PaintWaitMs, [this] { hooks_.painted(*this); });
}

TMDIChild::~TMDIChild() {
  TellPainted();
  FlushQuestion();
}

void TMDIChild::TellPainted() {
  if (firstPaint_) firstPaint_->Now();
}

QString TMDIChild::Question() const { return QuestionEdit->text(); }

void TMDIChild::SetQuestion(const QString& text) {
  if (QuestionEdit->text() != text) QuestionEdit->setText(text);
}

void TMDIChild::FlushQuestion() {
  if (!questionEdited_) return;
  questionTimer_->stop();
  questionEdited_ = false;
  if (hooks_.questionEdited) hooks_.questionEdited(*this);
}

void TMDIChild::SetReadingId(int64_t id) {
  readingId_ = id;
  FlushQuestion();  // typed while the reading was being recorded
}

void TMDIChild::closeEvent(QCloseEvent* event) {
  TellPainted();
  FlushQuestion();
  QMdiSubWindow::closeEvent(event);
}

QFileDialog* TMDIChild::SaveDlg() {
  if (saveDlg_) return saveDlg_;
  saveDlg_ = new QFileDialog(this);
  saveDlg_->setAcceptMode(QFileDialog::AcceptSave);
  saveDlg_->setFileMode(QFileDialog::AnyFile);
  saveDlg_->setDefaultSuffix(QStringLiteral("rtf"));
  saveDlg_->setNameFilter(QStringLiteral("Файлы RTF (*.rtf)"));
  saveDlg_->setSizeGripEnabled(true);
  return saveDlg_;
}

// Each rune gets a transparent child widget over its cell, in position order after the
// question line in the order of the Tab key: it carries the rune's tooltip and tells assistive
// technology which rune lies there, how, and what its position means.
void TMDIChild::CreateRuneLabels() {
  InstallAccessibleFactory<TRuneCell, TRuneCellAccessible>();
  const auto count = static_cast<int>(desk.runes.size());
  runeCells_.assign(desk.runes.size(), nullptr);
  const std::vector<int> numbers = ReadingNumbers(tpl, desk.runes.size());
  QWidget* before = QuestionEdit;
  for (int i = 0; i < count; ++i) {
    QPoint origin;
    const TRunePos& place = tpl.positions[static_cast<std::size_t>(i)];
    if (!CellOrigin(place.col, place.row, origin)) continue;
    const QString text = RuneText(desk.runes[static_cast<std::size_t>(i)], Values());
    auto* cell = new TRuneCell(PaintBox, i, [this](int position, int key) { return RuneKey(position, key); });
    cell->setGeometry(origin.x(), origin.y(), CellWidth, CellHeight);
    cell->setAccessibleName(text);
    QString where = QStringLiteral("Место %1 из %2").arg(numbers[static_cast<std::size_t>(i)]).arg(count);
    const QString meaning = PositionMeaning(tpl, i);
    if (!meaning.isEmpty()) where += QStringLiteral(": ") + meaning;
    cell->setAccessibleDescription(where);
    cell->setToolTip(where + u'\n' + text);
    setTabOrder(before, cell);
    before = cell;
    runeCells_[static_cast<std::size_t>(i)] = cell;
  }
  // The runes take the keyboard; the scroll area follows the focused one.
  if (before != QuestionEdit) scroll_->setFocusPolicy(Qt::NoFocus);
}

QWidget* TMDIChild::RuneCell(int position) const {
  if (position < 0 || static_cast<std::size_t>(position) >= runeCells_.size()) return nullptr;
  return runeCells_[static_cast<std::size_t>(position)];
}

// A key on the rune at `position`: moves to another, opens the interpretation, or (with no
// key) brings the rune into view. False for a key it has no use for.
bool TMDIChild::RuneKey(int position, int key) {
  QWidget* cell = RuneCell(position);
  if (!cell) return false;
  if (key == Qt::Key_unknown) {
    scroll_->ensureWidgetVisible(cell, 0, 0);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu) {
    RunGuarded([this, position] { OpenInterpretation(position); });
    return true;
  }
  const int to = PositionForKey(tpl, desk.runes.size(), position, key);
  if (to < 0) return false;
  if (QWidget* next = RuneCell(to)) next->setFocus(Qt::OtherFocusReason);
  return true;
}

void TMDIChild::LayoutPaintBox() {
  PaintBox->resize(GridSize(tpl));
  const QSize client = ClientSize();
  QPoint topLeft = PaintBox->pos();
  if (client.width() > PaintBox->width()) topLeft.setX((client.width() - PaintBox->width()) / 2);
  if (client.height() > PaintBox->height())
    topLeft.setY((client.height() - PaintBox->height()) / 2);
  PaintBox->move(topLeft);
  content_->resize(PaintBox->x() + PaintBox->width(), PaintBox->y() + PaintBox->height());
  // A kept edge may leave the spread wholly beyond the part of the window in view (enlarged,
  // then shrunk below the spread's size): the view scrolls to it, the edge stays.
  const QRect inView(-content_->pos(), client);
  if (!PaintBox->size().isEmpty() && !inView.intersects(PaintBox->geometry())) {
    scroll_->ensureWidgetVisible(PaintBox, 0, 0);
  }
}

void TMDIChild::OpenInterpretation(int first) {
  if (hooks_.interpret) hooks_.interpret(*this, first);
}

int TMDIChild::PositionAt(const QPoint& point) const {
  return ::PositionAt(tpl, desk.runes.size(), point);
}

void TMDIChild::SaveInterpretation() {
  QFileDialog* dialog = SaveDlg();
  OpenDialogIn(*dialog, QStringLiteral("reports"));
  const QDateTime cast = Details.cast.isValid() ? Details.cast : QDateTime::currentDateTime();
  dialog->selectFile(!lastFile_.isEmpty() ? lastFile_
                                          : ProposedFileName(FromCp1251(tpl.name), cast, QStringLiteral("rtf")));
  if (dialog->exec() != QDialog::Accepted) return;
  const QString chosen = ChosenFile(*dialog, QStringLiteral("reports"));
  if (chosen.isEmpty()) return;
  lastFile_ = chosen;
  TReportTitle title;
  title.date = ReportCp1251(LongDateText(cast));
  title.question = ReportCp1251(Question().trimmed());
  title.enteredByHand = Details.enteredByHand;
  SaveReport(desk, ToPath(lastFile_), tpl, Values(), title);
  AddRecentReport(lastFile_);
}

TPrintedReading TMDIChild::Reading() const {
  TReadingDetails details = Details;
  details.question = Question();
  return {desk, tpl, Values(), details};
}

void TMDIChild::PrintReading() { PrintWithDialog(this, ReadingJob(Reading())); }

void TMDIChild::PreviewReading() { PreviewWithDialog(this, ReadingJob(Reading())); }

void TMDIChild::ExportReadingPdf() { ExportPdfWithDialog(this, ReadingJob(Reading())); }

void TMDIChild::FitSpread(const QRect& workspace) {
  if (workspace.isEmpty()) return;
  const QSize frame = size() - ClientSize();
  const QSize margin(2 * 12, 2 * 12);  // a little ground around the outer runes
  QSize wanted = (GridSize(tpl) + margin + frame).expandedTo(workspace.size() / 3);
  // Where the top left corner lies, the window reaches as far as the workspace does, no further;
  // a spread larger than that is moved up and left before it scrolls.
  QPoint at = pos();
  at.setX(std::max(workspace.left(), std::min(at.x(), workspace.right() + 1 - wanted.width())));
  at.setY(std::max(workspace.top(), std::min(at.y(), workspace.bottom() + 1 - wanted.height())));
  wanted = wanted.boundedTo(QSize(workspace.right() + 1 - at.x(), workspace.bottom() + 1 - at.y()));
  move(at);
  SetClientSize(wanted - frame);
}

QSize TMDIChild::ClientSize() const { return scroll_->viewport()->size(); }

void TMDIChild::SetClientSize(const QSize& size) {
  // Scroll bars that come or go with the new size change the client area once more; the
  // scroll area shows or hides them through posted calls, which are delivered here at once.
  for (int attempt = 0; attempt < 3 && ClientSize() != size; ++attempt) {
    resize(this->size() + size - ClientSize());
    QCoreApplication::sendPostedEvents(scroll_, QEvent::MetaCall);
  }
}

bool TMDIChild::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) FormResize();
  if (watched == PaintBox && event->type() == QEvent::MouseButtonDblClick) {
    const auto* click = static_cast<QMouseEvent*>(event);
    const int position = click->button() == Qt::LeftButton ? PositionAt(click->position().toPoint()) : -1;
    if (position >= 0) {
      RunGuarded([this, position] { OpenInterpretation(position); });
      return true;
    }
  }
  return QMdiSubWindow::eventFilter(watched, event);
}

void TMDIChild::FormResize() { LayoutPaintBox(); }

void TMDIChild::UsePictures(TPictureSource pictures) {
  pictures_ = std::move(pictures);
  PaintBox->update();
}

// The runes, each place's number in reading order in the corner of its cell, and how the runes
// that look alike both ways lie.
void TMDIChild::PaintBoxPaint(QPainter& painter) {
  PaintDesk(painter, desk, tpl, pictures_);
  const std::vector<int> numbers = ReadingNumbers(tpl, desk.runes.size());
  for (std::size_t i = 0; i < desk.runes.size(); ++i) {
    QRect cell;
    if (!CellRect(tpl, static_cast<int>(i), cell)) continue;
    DrawBadge(painter, cell, numbers[i]);
    // Over a caption the arrow stands just above it.
    const int band = captions_ ? DrawCaption(painter, cell, PlaceTitle(tpl, static_cast<int>(i))) : 0;
    DrawLieMark(painter, QRectF(cell).adjusted(0, 0, -1, -1 - band), desk.runes[i], 14);
  }
}

void TMDIChild::SetPlaceCaptions(bool on) {
  if (captions_ == on) return;
  captions_ = on;
  PaintBox->update();
}

void TMDIChild::MarkNotKept() {
  QuestionEdit->setPlaceholderText(QStringLiteral("Журнал не ведётся: этот расклад и вопрос не сохранятся"));
  QuestionEdit->setToolTip(QStringLiteral("Запись в журнал выключена (Руны → Вести журнал)"));
  setWindowTitle(windowTitle() + QStringLiteral(" (журнал не ведётся)"));
}
