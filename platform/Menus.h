// Menu items made from captions as the forms write them, and long lists in menus: a list of
// more entries than one menu holds is split into submenus, each filled when it first opens.
#pragma once

#include <cstddef>
#include <functional>

class QAction;
class QMenu;
class QString;

// A caption "-" makes the item a separator, without a text: styles that give menus sections
// would show the "-" on the line.
void SetCaption(QAction* action, const QString& caption);

// The most entries one menu holds. (Qt adds an entry to a menu in time that grows with the
// menu.)
inline constexpr std::size_t MenuPageSize = 40;

// Fills `menu` with entries 0..count-1, `addEntry(into, i)` adding entry i to the menu `into`:
// all of them when they fit one menu, else in submenus of a power of MenuPageSize entries each,
// at most MenuPageSize of them, each filled (the same way) when it first opens. A submenu's
// caption is `caption` with the numbers of its first and last entries, counted from 1, for
// "%1" and "%2".
void FillPagedMenu(QMenu& menu, std::size_t count, const QString& caption,
                   const std::function<void(QMenu& into, std::size_t entry)>& addEntry);
