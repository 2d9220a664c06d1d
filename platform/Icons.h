// Icons that cost nothing until they are drawn: pictures read from resources on first use, and
// the OK button's tick drawn as a path, sharp at every scale.
#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>
#include <QStyle>

class QWidget;

// An icon of the picture files `files`, whose sizes are `sizes` (the same order). No file is read
// until a pixmap of the icon is asked for, and then only the one that fits. The window system is
// offered only the sizes up to `offered` (the others still serve a larger request), so that
// setting a window icon does not decode a large picture at start.
QIcon LazyIcon(const QList<QString>& files, const QList<QSize>& sizes, int offered = 0);

// An icon of one picture file of `size`, read when first drawn.
QIcon LazyIcon(const QString& file, const QSize& size);

// The tick of an OK button, drawn at whatever size and scale it is shown.
QIcon OkIcon();

// The journal's icon, a bound book with lines of writing, drawn at whatever size it is shown.
QIcon JournalIcon();

// The standard icon `which` of `style`, asked of the style only when the icon is first drawn or
// measured; copies share what it made. For icons that a window is given but seldom shows, such
// as the items of a sub-window's system menu.
QIcon DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which);

// Makes the application style's standard icon `which` now, with its pixmap at the small icon
// size of `widget`'s screen, so that its first drawing finds them made. (The style asks the
// icon theme first, which costs several milliseconds the first time.)
void PrepareStandardIcon(QStyle::StandardPixmap which, const QWidget& widget);
