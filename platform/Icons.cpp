/*
 * Supplies three icon engines that put off work until an icon is drawn or queried: one decodes
 * picture files, one calls a painting function, one asks a style for its standard icon. The
 * functions at the end wrap them in a QIcon, which owns its engine and clones it when a copy has
 * to detach. Clones of the file and style engines hold the same shared data, so what one copy has
 * loaded serves the others.
 */
#include "platform/Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Pixmaps of an icon at a few sizes, each decoded on first request.
class TLazyIconEngine : public QIconEngine {
 public:
  struct TEntry {
    QString file;
    QSize size;
    QPixmap pixmap;  // null until first used
  };

  // Expects `entries` in ascending order, as LazyIcon sorts them. An `offered` of zero or less
  // puts no limit on the advertised sizes.
  TLazyIconEngine(std::shared_ptr<std::vector<TEntry>> entries, int offered)
      : entries_(std::move(entries)), offered_(offered) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    TEntry* entry = Fitting(size);
    if (entry == nullptr) return {};
    // A file that cannot be read leaves the entry null, so the next request tries it again.
    if (entry->pixmap.isNull()) entry->pixmap = QPixmap(entry->file);
    QPixmap result = entry->pixmap;
    if (result.isNull()) return result;
    // The shape is kept, so a 64x64 picture asked for at 48x32 comes out 32x32. An empty size
    // returns the picture unscaled.
    if (result.size() != size && !size.isEmpty()) {
      result = result.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (mode == QIcon::Disabled) return Disabled(result);
    (void)state;
    return result;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // The pixmap is requested in device pixels: a 16x16 box at ratio 1.5 asks for 24x24, then is
    // drawn back into 16x16 without losing sharpness.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, picture);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const TEntry& entry : *entries_) {
      // Limits only what is advertised; Fitting still considers every entry.
      if (offered_ <= 0 || entry.size.width() <= offered_) sizes.append(entry.size);
    }
    return sizes;
  }

  // Answers from the declared sizes without decoding a file. With pictures of 16 and 32, a request
  // for 24 gives 24, and one for 64 gives 32.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const TEntry* entry = Fitting(size);
    if (entry == nullptr) return {};
    return entry->size.width() <= size.width() && entry->size.height() <= size.height()
               ? entry->size
               : entry->size.scaled(size, Qt::KeepAspectRatio);
  }

  QString key() const override { return QStringLiteral("velanta-lazy"); }
  QIconEngine* clone() const override { return new TLazyIconEngine(entries_, offered_); }

 private:
  // The smallest picture at least as large as `size`, else the largest (the entries are kept
  // in ascending order of size).
  TEntry* Fitting(const QSize& size) {
    // With sizes 16, 32 and 48, a request for 20 takes 32, and one for 64 falls back to 48.
    if (entries_->empty()) return nullptr;
    for (TEntry& entry : *entries_) {
      if (entry.size.width() >= size.width() && entry.size.height() >= size.height()) return &entry;
    }
    return &entries_->back();
  }

  static QPixmap Disabled(const QPixmap& pixmap) {
    QPixmap faded(pixmap.size());
    // Both pixmaps need the same ratio, or the copy drawn at the origin would not cover the new
    // one exactly. The transparent fill is needed because a new QPixmap starts with undefined
    // contents.
    faded.setDevicePixelRatio(pixmap.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.4);
    painter.drawPixmap(0, 0, pixmap);
    return faded;
  }

  std::shared_ptr<std::vector<TEntry>> entries_;  // shared by copies of the icon
  int offered_;
};

// An icon drawn by a function of the painter and a square box, at any size and scale.
class TDrawnIconEngine : public QIconEngine {
 public:
  using TDraw = void (*)(QPainter&, const QRectF&, bool disabled);
  explicit TDrawnIconEngine(TDraw draw) : draw_(draw) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // The drawing functions rely on a square box, so the shorter side is used and centred: a 20x16
    // rectangle at the origin gives a 16x16 box starting at x = 2.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF box(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0,
                     side, side);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    draw_(*painter, box, mode == QIcon::Disabled);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // Goes through paint, so a pixmap and a direct drawing look the same.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QString key() const override { return QStringLiteral("velanta-drawn"); }
  QIconEngine* clone() const override { return new TDrawnIconEngine(draw_); }

 private:
  TDraw draw_;
};

void DrawJournal(QPainter& painter, const QRectF& box, bool disabled) {
  const qreal s = box.width();
  const QColor cover = disabled ? QColor(150, 150, 150) : QColor(120, 70, 40);
  const QColor page = disabled ? QColor(225, 225, 225) : QColor(250, 244, 225);
  const QRectF book(box.left() + s * 0.16, box.top() + s * 0.08, s * 0.68, s * 0.84);
  // Measures are fractions of the box side, with a floor on pen widths so that small icons keep
  // visible lines: at side 12 the outline would be 0.84 and is raised to 1.
  painter.setPen(QPen(cover, std::max(1.0, s * 0.07)));
  painter.setBrush(page);
  painter.drawRoundedRect(book, s * 0.06, s * 0.06);
  painter.fillRect(QRectF(book.left(), book.top(), s * 0.14, book.height()), cover);
  painter.setPen(QPen(disabled ? QColor(170, 170, 170) : QColor(90, 90, 110), std::max(0.8, s * 0.05)));
  for (int line = 0; line < 3; ++line) {
    // The three lines fall at 30, 50 and 70 percent of the book's height.
    const qreal y = book.top() + book.height() * (0.3 + 0.2 * line);
    painter.drawLine(QPointF(book.left() + s * 0.24, y), QPointF(book.right() - s * 0.08, y));
  }
}

// A green tick.
void DrawTick(QPainter& painter, const QRectF& box, bool disabled) {
  const qreal side = box.width();
  QPainterPath tick;
  tick.moveTo(box.left() + side * 0.16, box.top() + side * 0.55);
  tick.lineTo(box.left() + side * 0.40, box.top() + side * 0.78);
  tick.lineTo(box.left() + side * 0.86, box.top() + side * 0.24);
  const QColor colour = disabled ? QColor(150, 150, 150) : QColor(30, 140, 50);
  painter.setPen(QPen(colour, std::max(1.5, side * 0.16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(tick);
}

// A style's standard icon, made by the style on first need and then shared by every copy.
class TDeferredIconEngine : public QIconEngine {
 public:
  struct TShared {
    // Becomes null if the style is destroyed first; an icon not made by then stays empty, while
    // one already made is kept.
    QPointer<const QStyle> style;
    QStyle::StandardPixmap which;
    QIcon icon;
    bool made = false;
  };

  explicit TDeferredIconEngine(std::shared_ptr<TShared> shared) : shared_(std::move(shared)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // Even a test for null makes the icon, since only the style can tell whether it has one.
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("velanta-deferred"); }
  QIconEngine* clone() const override { return new TDeferredIconEngine(shared_); }

 private:
  const QIcon& Icon() {
    if (!shared_->made) {
      // Set before the style is asked, so an empty result is kept and not asked for again.
      shared_->made = true;
      if (shared_->style) shared_->icon = shared_->style->standardIcon(shared_->which);
    }
    return shared_->icon;
  }

  std::shared_ptr<TShared> shared_;
};

}  // namespace

// The keyboard cues style passes its base style here: asked itself, it would hand back this same
// deferred icon, which would then forward to itself without end.
QIcon DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which) {
  auto shared = std::make_shared<TDeferredIconEngine::TShared>();
  shared->style = style;
  shared->which = which;
  return QIcon(new TDeferredIconEngine(std::move(shared)));
}

void PrepareStandardIcon(QStyle::StandardPixmap which, const QWidget& widget) {
  const int size = widget.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &widget);
  // The pixmap is dropped, but requesting it matters: a style that returns a deferred icon makes
  // the real one only at this point.
  widget.style()->standardIcon(which, nullptr, &widget).pixmap(QSize(size, size), widget.devicePixelRatioF());
}

QIcon LazyIcon(const QList<QString>& files, const QList<QSize>& sizes, int offered) {
  auto entries = std::make_shared<std::vector<TLazyIconEngine::TEntry>>();
  // Stops at the shorter list, so a file without a size, or a size without a file, is ignored.
  for (qsizetype i = 0; i < files.size() && i < sizes.size(); ++i) {
    entries->push_back({files[i], sizes[i], {}});
  }
  // Fitting takes the first entry that is large enough, so this order is what makes it the
  // smallest; callers may list files in any order.
  std::sort(entries->begin(), entries->end(),
            [](const auto& a, const auto& b) { return a.size.width() < b.size.width(); });
  return QIcon(new TLazyIconEngine(std::move(entries), offered));
}

QIcon LazyIcon(const QString& file, const QSize& size) {
  return LazyIcon(QList<QString>{file}, QList<QSize>{size});
}

QIcon OkIcon() { return QIcon(new TDrawnIconEngine(DrawTick)); }

QIcon JournalIcon() { return QIcon(new TDrawnIconEngine(DrawJournal)); }
