#include "platform/Actions.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMdiArea>

#include "platform/Application.h"

TActionList::TActionList(QObject* parent) : QObject(parent) {
  // The idle update: every rule runs each time the event loop has nothing left to do.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          &TActionList::UpdateAll);
}

void TActionList::Add(QAction* action, std::function<void()> execute, TUpdateRule rule) {
  auto entry = std::make_shared<const Entry>(Entry{action, std::move(execute), std::move(rule)});
  entries_.push_back(entry);
  // The connections hold the entry itself, not its place in the list, which may move.
  connect(action, &QAction::triggered, this, [this, entry] { Run(entry); });
  connect(action, &QObject::destroyed, this, [this, action] { Remove(action); });
  Update(*entry);
}

void TActionList::UpdateAll() {
  // By index: a rule cannot change the list, but a stale iterator would be no way to find out.
  for (std::size_t i = 0; i < entries_.size(); ++i) Update(*entries_[i]);
}

void TActionList::Update(const Entry& entry) {
  if (entry.action) entry.action->setEnabled(entry.rule());
}

void TActionList::Remove(const QObject* action) {
  std::erase_if(entries_, [action](const std::shared_ptr<const Entry>& entry) {
    return entry->action.isNull() || entry->action.data() == action;
  });
}

void TActionList::Run(std::shared_ptr<const Entry> entry) {
  // The state may have changed since the last idle update: ask the rule once more.
  Update(*entry);
  if (entry->action && entry->action->isEnabled()) RunGuarded(entry->execute);
}

// currentSubWindow() rather than activeSubWindow(): the active child stays the active child
// while another top-level window (a dialog of ours, another program) has the focus.
bool HasActiveChild(const QMdiArea& area) { return area.currentSubWindow() != nullptr; }

bool HasChildren(const QMdiArea& area) { return !area.subWindowList().isEmpty(); }
