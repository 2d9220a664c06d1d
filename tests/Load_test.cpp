// Under load: 200 spread windows of the largest shipped spread, each painted, each with the
// interpretation dialog opened and closed on it, then all closed again. In the sanitized build
// LeakSanitizer checks at exit that nothing of them leaked.
#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "app/Main.h"
#include "gui_helpers.h"
#include "interpret/interpret.h"
#include "spread/ChildWin.h"

namespace {

constexpr int Windows = 200;

// The "Новый" entry of the spread with the most positions.
QAction* LargestSpread(const TMainForm& form, const TRuneDeskTpls& tpls) {
  QAction* largest = nullptr;
  std::size_t most = 0;
  for (QAction* entry : form.New2->actions()) {
    const auto index = static_cast<std::size_t>(entry->data().toInt());
    if (entry->isSeparator() || index >= tpls.items.size()) continue;
    if (tpls.items[index].positions.size() > most) {
      most = tpls.items[index].positions.size();
      largest = entry;
    }
  }
  return largest;
}

}  // namespace

TEST(Load, TwoHundredSpreadWindowsOpenPaintInterpretAndClose) {
  const std::string run = VELANTA_RUN_DIR;
  TMainForm form(TKnowledgeFiles{run + "/templates.dat", run + "/values.dat"});
  form.resize(1000, 700);
  form.show();
  const TRuneDeskTpls& tpls = form.Knowledge()->templates;

  QAction* entry = LargestSpread(form, tpls);
  ASSERT_NE(entry, nullptr);
  const std::size_t runes = tpls.items[static_cast<std::size_t>(entry->data().toInt())].positions.size();
  ASSERT_GE(runes, 12u);

  std::vector<QPointer<TMDIChild>> children;
  for (int i = 0; i < Windows; ++i) {
    entry->trigger();
    auto* child = qobject_cast<TMDIChild*>(form.MdiArea->subWindowList().back());
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->desk.runes.size(), runes);
    children.emplace_back(child);
    child->PaintBox->grab();  // paints every rune, each picture loaded afresh
    int shown = -1;
    WhenModal<TInterpretForm>([&](TInterpretForm* open) {
      shown = open->Runes->count();
      open->accept();
    });
    child->OpenInterpretation();
    ASSERT_EQ(shown, static_cast<int>(runes) + 1) << "window " << i;  // the overview, then each place
  }
  ASSERT_EQ(form.MdiArea->subWindowList().size(), Windows);

  form.MdiArea->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  RunEventLoop(10);
  EXPECT_TRUE(form.MdiArea->subWindowList().isEmpty());
  for (const QPointer<TMDIChild>& child : children) EXPECT_TRUE(child.isNull());
}
