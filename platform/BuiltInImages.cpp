#include "platform/BuiltInImages.h"

#include <algorithm>
#include <cstring>

#include <QByteArray>

QImage BuiltInImage(QStringView path) {
  if (path.startsWith(u":/")) path = path.mid(2);
  const QByteArray name = path.toUtf8();
  const TBuiltInPixels* end = BuiltInPixelsTable + BuiltInPixelsCount;
  const TBuiltInPixels* found = std::lower_bound(
      BuiltInPixelsTable, end, name, [](const TBuiltInPixels& entry, const QByteArray& wanted) {
        return std::strcmp(entry.name, wanted.constData()) < 0;
      });
  if (found == end || name != found->name) return {};
  return QImage(found->pixels, found->width, found->height, qsizetype{found->width} * 4,
                QImage::Format_ARGB32_Premultiplied);
}
