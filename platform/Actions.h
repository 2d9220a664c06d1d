// Commands that keep their own enabled state: each action's update rule runs whenever the
// event loop is about to wait and again just before the action runs; a disabled action never runs.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

class QAction;
class QMdiArea;

// Decides whether an action may run now.
using TUpdateRule = std::function<bool()>;

class TActionList : public QObject {
public:
  explicit TActionList(QObject* parent = nullptr);

  // Takes `action` under control: on trigger its rule is asked again and, when it allows,
  // `execute` runs. An error the command raises is shown to the user and the program goes on.
  // A command may add actions or destroy its own: the list lets go of an action when it is
  // destroyed, and a running command keeps its entry alive until it returns.
  void Add(QAction* action, std::function<void()> execute, TUpdateRule rule);

  // Runs every update rule now; the event loop calls this before each wait.
  void UpdateAll();

private:
  struct Entry {
    QPointer<QAction> action;
    std::function<void()> execute;
    TUpdateRule rule;
  };
  void Run(std::shared_ptr<const Entry> entry);
  void Remove(const QObject* action);
  static void Update(const Entry& entry);

  std::vector<std::shared_ptr<const Entry>> entries_;
};

// The rules of the standard window commands.
// Close and the commands on the active spread window: a child window is active.
bool HasActiveChild(const QMdiArea& area);
// Cascade, tile, minimise all, arrange: at least one child window exists.
bool HasChildren(const QMdiArea& area);
