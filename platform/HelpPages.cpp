/*
 * Each window carries its help page as a dynamic property, and the lookup climbs from a widget
 * through its parents until it meets a non-empty one. The nearest page wins, so a page set on an
 * outer window serves whatever inside it names none. MDI areas are the exception to climbing:
 * there the active sub-window is asked.
 */
#include "platform/HelpPages.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {

// An object without the property gives an invalid QVariant, hence an empty string, which callers
// read as "no page here".
QString PageOf(const QObject* object) { return object->property(HelpPageProperty).toString(); }

}  // namespace

void SetHelpPage(QObject* window, const QString& page) { window->setProperty(HelpPageProperty, page); }

QString SpreadHelpPage(const QString& spreadName) {
  static const std::pair<const char*, const char*> pages[] = {
      {"Руна дня", "spreads/day.html"},        {"Три норны", "spreads/norns.html"},
      {"Совет", "spreads/advice.html"},        {"Крест", "spreads/cross.html"},
      {"Выбор", "spreads/choice.html"},        {"Отношения", "spreads/relations.html"},
      {"Пирамида", "spreads/pyramid.html"},    {"Ромб", "spreads/rhombus.html"},
      {"Мировое древо", "spreads/tree.html"},  {"Крест и посох", "spreads/cross-staff.html"},
      {"Колесо года", "spreads/wheel.html"},
  };
  for (const auto& [name, page] : pages) {
    if (spreadName == QString::fromUtf8(name)) return QString::fromLatin1(page);
  }
  return QStringLiteral("spreads.html");
}

QString HelpPageFor(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QString page = PageOf(w);
    if (!page.isEmpty()) return page;
    // The frame itself names no page: what counts is the window active inside it.
    if (const auto* area = qobject_cast<const QMdiArea*>(w)) {
      if (const QMdiSubWindow* active = area->activeSubWindow()) {
        if (const QString inside = PageOf(active); !inside.isEmpty()) return inside;
      }
    }
    // Focus on a toolbar has no MDI area among its parents, so the search also goes down from the
    // window.
    if (w->isWindow()) {
      for (const auto* area : w->findChildren<const QMdiArea*>()) {
        if (const QMdiSubWindow* active = area->activeSubWindow()) {
          if (const QString inside = PageOf(active); !inside.isEmpty()) return inside;
        }
      }
    }
  }
  return QStringLiteral("index.html");
}
