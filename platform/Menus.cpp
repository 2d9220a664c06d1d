/*
 * Builds menu items and splits long lists into nested submenus. FillPagedMenu hands the whole
 * range to FillRange, which runs again for a submenu's own range when that submenu opens.
 */
#include "platform/Menus.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QString>

namespace {

using TAddEntry = std::function<void(QMenu&, std::size_t)>;

// Entries first..last-1, as FillPagedMenu says.
void FillRange(QMenu& menu, std::size_t first, std::size_t last, const QString& caption,
               const TAddEntry& addEntry) {
  if (last - first <= MenuPageSize) {
    for (std::size_t i = first; i < last; ++i) addEntry(menu, i);
    return;
  }
  // Grows the group until at most 40 submenus cover the range: 2000 entries need 50 groups of 40,
  // so the group becomes 1600 and the submenus hold 1-1600 and 1601-2000.
  std::size_t group = MenuPageSize;
  while ((last - first + group - 1) / group > MenuPageSize) group *= MenuPageSize;
  for (std::size_t begin = first; begin < last; begin += group) {
    const std::size_t end = std::min(last, begin + group);
    QMenu* sub = menu.addMenu(caption.arg(begin + 1).arg(end));
    // Captured by value, since this runs after FillRange has returned; the isEmpty test keeps a
    // reopened submenu from being filled twice.
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, begin, end, caption, addEntry] {
      if (sub->isEmpty()) FillRange(*sub, begin, end, caption, addEntry);
    });
  }
}

}  // namespace

void SetCaption(QAction* action, const QString& caption) {
  const bool separator = caption == QStringLiteral("-");
  action->setSeparator(separator);
  action->setText(separator ? QString() : caption);
}

void FillPagedMenu(QMenu& menu, std::size_t count, const QString& caption, const TAddEntry& addEntry) {
  FillRange(menu, 0, count, caption, addEntry);
}
