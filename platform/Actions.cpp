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
  const std::size_t index = entries_.size();
  entries_.push_back({action, std::move(execute), std::move(rule)});
  connect(action, &QAction::triggered, this, [this, index] { Run(entries_[index]); });
  Update(entries_[index]);
}

void TActionList::UpdateAll() {
  for (const Entry& entry : entries_) Update(entry);
}

void TActionList::Update(const Entry& entry) {
  if (entry.action) entry.action->setEnabled(entry.rule());
}

void TActionList::Run(const Entry& entry) {
  // The state may have changed since the last idle update: ask the rule once more.
  Update(entry);
  if (entry.action && entry.action->isEnabled()) RunGuarded(entry.execute);
}

// currentSubWindow() rather than activeSubWindow(): the active child stays the active child
// while another top-level window (a dialog of ours, another program) has the focus.
bool HasActiveChild(const QMdiArea& area) { return area.currentSubWindow() != nullptr; }

bool HasChildren(const QMdiArea& area) { return !area.subWindowList().isEmpty(); }
