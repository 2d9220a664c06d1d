/*
 * Drives the learning window inside the real main form and compares what it shows with what
 * reaches the journal file. Each test gets a form from Start, which points the journal keeper at a
 * file in a temporary folder, then calls Open to get the window through its menu command. From
 * there it answers with keys or with Choose, Rate and Next, and reads the file back through a
 * separate TLearningStore. The later tests change the ground under the window: a file that is no
 * journal, a journal locked by another connection, and a switch to a second journal.
 */
#include "learning/LearningForm.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/Main.h"
#include "gui_helpers.h"
#include "helpers.h"
#include "journal/JournalKeeper.h"
#include "learning/LearningStore.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

// The program over the shipped knowledge, its journal in a temporary folder.
struct LearningFixture : ::testing::Test {
  std::unique_ptr<TMainForm> Start() {
    auto form = std::make_unique<TMainForm>(FreshProgram());
    // Both handlers are set before OpenNow, so that whatever opening the journal has to say lands
    // in messages and a damaged file is answered without a dialog.
    form->Journal->ShowMessage = [this](const QString& message) { messages << message; };
    form->Journal->AskAboutDamage = [](const TJournalError&) { return TJournalKeeper::TDamagedChoice::GoOnWithout; };
    form->Journal->OpenNow(path);
    form->resize(1024, 600);
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }

  static TLearningForm* Open(TMainForm& form) {
    form.Learn1->trigger();
    for (QMdiSubWindow* window : form.MdiArea->subWindowList()) {
      if (auto* learning = qobject_cast<TLearningForm*>(window)) return learning;
    }
    return nullptr;
  }

  // Sends the key where a real one would go: to the focused widget if it lies inside the window,
  // otherwise to the window's content.
  static void Key(TLearningForm& window, Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && window.isAncestorOf(focus) ? focus : window.widget(), key);
  }

  // Declared before path, whose initializer uses it; members are initialized in this order.
  TempDir dir;
  fs::path path = dir.Path() / "journal.sqlite";
  QStringList messages;
};

TEST_F(LearningFixture, ASessionFromTheKeyboardIsKeptInTheJournal) {
  auto form = Start();
  TLearningForm* window = Open(*form);
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->Keeping());
  ASSERT_EQ(window->Page(), TLearningForm::TPage::Card);
  EXPECT_EQ(window->Face().key, (TCardKey{6, TCardKind::Name}));  // Феху first

  // Wrong, then «Не знаю», then two right answers, the first rated «Легко».
  const int wrong = (window->Face().correct + 1) % 4;
  // Choices count from 0 and keys from 1. If the right choice is 3, wrong is (3 + 1) % 4 = 0,
  // which is key 1.
  Key(*window, static_cast<Qt::Key>(Qt::Key_1 + wrong));
  ASSERT_TRUE(window->Answered());
  EXPECT_TRUE(window->Verdict->text().startsWith(QStringLiteral("Неверно. Правильно: Феху.")));
  Key(*window, Qt::Key_Space);
  EXPECT_FALSE(window->Answered());
  Key(*window, Qt::Key_0);
  ASSERT_TRUE(window->Answered());
  EXPECT_FALSE(window->Easy->isEnabled());  // a miss cannot be rated
  Key(*window, Qt::Key_Return);
  for (int i = 0; i < 2; ++i) {
    Key(*window, static_cast<Qt::Key>(Qt::Key_1 + window->Face().correct));
    ASSERT_TRUE(window->Answered());
    if (i == 0) Key(*window, Qt::Key_Plus);
    Key(*window, Qt::Key_Space);
  }
  // The card missed first comes back in the same session, after three others.
  EXPECT_EQ(window->Face().key, (TCardKey{6, TCardKind::Name}));
  EXPECT_TRUE(window->Counter->text().contains(QStringLiteral("ещё раз")));
  Key(*window, Qt::Key_Escape);
  ASSERT_EQ(window->Page(), TLearningForm::TPage::Summary);
  EXPECT_TRUE(window->Summary->text().contains(QStringLiteral("Ответов: 4, верных: 2.")));
  EXPECT_TRUE(window->Summary->text().contains(QStringLiteral("Ошибки в рунах: Феху.")));

  // Every answer is in the file already, the window still open.
  const TCardStates stored = TLearningStore(path).States();
  EXPECT_EQ(stored, window->States());
  // Four answers on four different cards. The card that has come back is shown but not answered
  // again, so it adds nothing.
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored.at({6, TCardKind::Name}).lapses, 1);
  // Easiness is kept in thousandths: a new card answered right has 2500, and the easy rating
  // raises it to 2600.
  EXPECT_EQ(stored.at({6, TCardKind::Reversed}).easiness, 2600);  // rated «Легко»
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(LearningFixture, TheProgressGridStartsASessionOnOneRune) {
  auto form = Start();
  TLearningForm* window = Open(*form);
  ASSERT_TRUE(window);
  // One answer and out, so that the grid has both kinds of card to show: Fehu's name is being
  // learned, its other cards are still new.
  Key(*window, static_cast<Qt::Key>(Qt::Key_1 + window->Face().correct));
  Key(*window, Qt::Key_Escape);
  window->ShowProgress();
  ASSERT_EQ(window->Page(), TLearningForm::TPage::Progress);
  EXPECT_EQ(window->Tiles.size(), 25u);  // 24 runes and the blank
  QToolButton* fehu = window->Tiles.front();
  EXPECT_TRUE(fehu->accessibleName().startsWith(QStringLiteral("Феху — имя: учится, повторить ")));
  EXPECT_TRUE(fehu->accessibleName().contains(QStringLiteral("атт: новая")));
  QToolButton* uruz = window->Tiles[1];
  QTest::mouseClick(uruz, Qt::LeftButton);
  ASSERT_EQ(window->Page(), TLearningForm::TPage::Card);
  // Tiles stand in the order of teaching, not of rune numbers: tile 0 is rune 6 and tile 1 is rune
  // 22.
  EXPECT_EQ(window->Face().key.rune, 22);
  // Only Уруз, all four of its cards, none of them due.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(window->Face().key.rune, 22);
    window->Choose(window->Face().correct);
    window->Next();
  }
  // The fourth Next finds no card left, and that ends the session without Escape.
  EXPECT_EQ(window->Page(), TLearningForm::TPage::Summary);
}

TEST_F(LearningFixture, WithoutAJournalLearningGoesOnAndTheFileIsLeftAlone) {
  // Written before Start, because Start opens the journal. The text is no SQLite database, so the
  // keeper has to refuse it.
  dir.Write("journal.sqlite", "Дата,Расклад\r\n1,2\r\n");
  const std::string before = ReadBytes(path.string());
  auto form = Start();
  TLearningForm* window = Open(*form);
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->Keeping());
  EXPECT_TRUE(window->StoreState->isVisibleTo(window));
  EXPECT_TRUE(window->StoreState->text().startsWith(QStringLiteral("Прогресс не сохранится: Журнал не ведётся.")));
  window->Choose(window->Face().correct);
  // The answer still counts within the session, though nothing stores it.
  EXPECT_EQ(window->States().size(), 1u);
  window->close();
  // Compared after the window has closed, so that a write made on closing would show up too.
  EXPECT_EQ(ReadBytes(path.string()), before);
}

TEST_F(LearningFixture, AnswersWaitWhileTheJournalIsBusyAndAreWrittenAfter) {
  auto form = Start();
  TLearningForm* window = Open(*form);
  ASSERT_TRUE(window && window->Keeping());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &other), SQLITE_OK);
  // The second connection holds the lock until its COMMIT, so each write the window tries
  // meanwhile finds the database busy.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  window->Choose(window->Face().correct);
  window->Next();
  window->Choose(window->Face().correct);
  ASSERT_EQ(messages.size(), 1);  // told once
  EXPECT_TRUE(window->StoreState->text().startsWith(QStringLiteral("Ответы ждут записи")));
  // Closing now would lose them: the learner is asked, and waiting keeps the window.
  WhenModal<QMessageBox>([](QMessageBox* box) {
    // Two answers were given under the lock and neither is written, hence the 2.
    EXPECT_TRUE(box->text().contains(QStringLiteral("не записаны в журнал (2)")));
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == QStringLiteral("Подождать")) button->click();
    }
  });
  // close() blocks in the question box, so the handler that presses the button has to be in place
  // beforehand. False means that the window refused to close.
  EXPECT_FALSE(window->close());
  // The lock must go before Rate, or that write would have to wait as well.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  window->Rate(true);  // the next write takes everything that waited
  EXPECT_TRUE(window->StoreState->isHidden());
  EXPECT_EQ(TLearningStore(path).States(), window->States());
  // Rating changes the second answer's grade and adds no third, so two rows show that both waiting
  // answers were written, each once.
  EXPECT_EQ(TLearningStore(path).Answers().size(), 2u);
  EXPECT_EQ(messages.size(), 1);
}

TEST_F(LearningFixture, AnswersFollowTheKeeperToAnotherJournal) {
  auto form = Start();
  TLearningForm* window = Open(*form);
  ASSERT_TRUE(window && window->Keeping());
  window->Choose(window->Face().correct);
  const fs::path other = dir.Path() / "journal-2.sqlite";
  // The window stays open while the keeper moves on; it has to take up the new file by itself.
  form->Journal->OpenNow(other);
  ASSERT_TRUE(window->Keeping());
  EXPECT_TRUE(window->States().empty());  // the new journal's progress: none yet
  window->Next();
  window->Choose(window->Face().correct);
  // One answer in each file: the first was not copied to the new journal, and the second did not
  // go to the old one.
  EXPECT_EQ(TLearningStore(path).Answers().size(), 1u);
  EXPECT_EQ(TLearningStore(other).Answers().size(), 1u);
  EXPECT_EQ(TLearningStore(other).States(), window->States());
}

TEST_F(LearningFixture, TheWindowFitsASmallScreen) {
  auto form = Start();
  TLearningForm* window = Open(*form);
  ASSERT_TRUE(window);
  // A subwindow's geometry is measured inside the MDI area, so its edges compare directly with the
  // area's size, which follows from the 1024 by 600 form.
  EXPECT_LE(window->frameGeometry().bottom(), form->MdiArea->height());
  EXPECT_LE(window->frameGeometry().right(), form->MdiArea->width());
  // The accessible name is what a screen reader speaks, so no choice may go without one.
  for (QPushButton* choice : window->Choices) EXPECT_FALSE(choice->accessibleName().isEmpty());
  EXPECT_FALSE(window->NewPerDay->accessibleName().isEmpty());
  EXPECT_EQ(window->NewPerDay->value(), DefaultNewPerDay);
}

}  // namespace
