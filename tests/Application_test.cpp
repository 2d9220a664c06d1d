// Runs under the program's own application object (its own main below), so that errors
// raised inside events take the same road as in the program.
#include "platform/Application.h"

#include <stdexcept>

#include <QMessageBox>
#include <QPaintEvent>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "LeakCheck.h"

namespace {

// `name` is printed when a case fails, as the texts alone would not tell which rule broke.
struct FullStopCase {
  const char* name;
  QString text;
  QString shown;
};

// The rule depends on the code of the last character: a stop is added if that code is greater than
// the stop's own, 0x2E. So «/» (0x2F) gets one, while «!» (0x21) and a blank (0x20) do not.
TEST(WithFullStop, AppendsAStopAfterCharactersAboveTheFullStop) {
  const FullStopCase cases[] = {
      {"latin letter", QStringLiteral("abc"), QStringLiteral("abc.")},
      {"already a stop", QStringLiteral("abc."), QStringLiteral("abc.")},
      {"exclamation is below the stop", QStringLiteral("abc!"), QStringLiteral("abc!")},
      {"cyrillic letter", QStringLiteral("Нет файла"), QStringLiteral("Нет файла.")},
      {"closing guillemet", QStringLiteral("файл «a»"), QStringLiteral("файл «a».")},
      {"slash is above the stop", QStringLiteral("a/"), QStringLiteral("a/.")},
      {"blank is below the stop", QStringLiteral("a "), QStringLiteral("a ")},
      {"empty text", QString(), QString()},
  };
  for (const FullStopCase& c : cases) EXPECT_EQ(WithFullStop(c.text), c.shown) << c.name;
}

// An empty `text` means that no box has been seen yet; the tests wait on that.
struct Shown {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Closes the next message box and notes what it showed.
void CatchMessageBox(Shown& shown) {
  // Has to be called before the box can open. The lambda keeps a reference to `shown`, so a test
  // must wait for the box before its variable goes out of scope.
  WhenModal<QMessageBox>([&shown](QMessageBox* box) {
    shown = {box->windowTitle(), box->text(), box->icon()};
    box->accept();
  });
}

// ShowException returns at once and the box opens later from the event loop, so the box is looked
// for first directly after the call and then after waiting. The expected text has gained its full
// stop.
TEST(ShowException, ShowsTheUtf8TextCriticalUnderTheTitleOnceTheLoopRuns) {
  Shown shown;
  CatchMessageBox(shown);
  ShowException(std::runtime_error("Невозможно сохранить отчёт"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // not from inside the handler
  ASSERT_TRUE(WaitUntil([&] { return !shown.text.isEmpty(); }));
  EXPECT_EQ(shown.title, QStringLiteral("Веланта"));
  EXPECT_EQ(shown.text, QStringLiteral("Невозможно сохранить отчёт."));
  EXPECT_EQ(shown.icon, QMessageBox::Critical);
}

TEST(RunGuarded, StopsTheErrorAndReportsIt) {
  Shown shown;
  CatchMessageBox(shown);
  EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("Сбой"); }));
  // Runs while the report of the first error is still waiting for the loop: success is reported by
  // the return value alone, whatever failed before.
  EXPECT_TRUE(RunGuarded([] {}));
  ASSERT_TRUE(WaitUntil([&] { return !shown.text.isEmpty(); }));
  EXPECT_EQ(shown.text, QStringLiteral("Сбой."));
}

// A widget whose painting fails until told otherwise.
class FailingPaint : public QWidget {
public:
  bool fail = true;
  // Counts paints that reached the end; one that throws is not counted.
  int painted = 0;

protected:
  void paintEvent(QPaintEvent*) override {
    // Thrown out of an event handler, which Qt does not support unless the application object
    // catches it. That is why this test needs TApplication and not a plain QApplication.
    if (fail) throw std::runtime_error("Невозможно загрузить рисунок руны номер 7");
    ++painted;
  }
};

TEST(TApplication, ErrorInAPaintIsShownAndTheProgramGoesOn) {
  Shown shown;
  CatchMessageBox(shown);
  FailingPaint widget;
  widget.resize(100, 100);
  widget.show();
  ASSERT_TRUE(WaitUntil([&] { return !shown.text.isEmpty(); }));
  EXPECT_EQ(shown.title, QStringLiteral("Веланта"));
  EXPECT_EQ(shown.text, QStringLiteral("Невозможно загрузить рисунок руны номер 7."));

  widget.fail = false;
  // repaint() paints a visible widget at once, so the count can be checked without running the
  // loop.
  widget.repaint();
  EXPECT_GT(widget.painted, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Must exist before the first widget is made, and outlives all the tests.
  TApplication app(argc, argv);
  TStrayModalWatch::Start();
  QApplication::setApplicationDisplayName(QStringLiteral("Веланта"));
  ::testing::InitGoogleTest(&argc, argv);
  // The result is kept so that the leak check can run after the tests but before `app` is
  // destroyed.
  const int result = RUN_ALL_TESTS();
  CheckLeaksNow();
  return result;
}
