#include "platform/DialogHelp.h"

#include <utility>
#include <vector>

#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"
#include "interpret/interpret.h"
#include "platform/HelpPages.h"
#include "spread/RuneDesk.h"
#include "spread/RuneEntry.h"

namespace {

TRuneDeskTpl TwoPlaces() {
  TRuneDeskTpl tpl;
  tpl.name = Cp1251("Две");
  tpl.cols = 2;
  tpl.rows = 1;
  tpl.positions = {{0, 0, 0}, {1, 0, 0}};
  tpl.meanings = {Cp1251("Было"), Cp1251("Будет")};
  return tpl;
}

struct DialogHelpFixture : ::testing::Test {
  DialogHelpFixture() : help([this](QWidget* dialog, const QString& page) { shown.emplace_back(dialog, page); }) {
    SetHelpPage(&main, QStringLiteral("journal.html"));
    main.show();
  }

  // F1 pressed, as the user presses it, on the focus of the modal dialog in front.
  static void PressF1(QWidget* dialog) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_F1);
  }

  std::vector<std::pair<QWidget*, QString>> shown;
  TDialogHelp help;
  QWidget main;
  TKnowledgePtr knowledge = KnowledgeOf(RuneNamesAsShipped());
};

}  // namespace

// Each modal dialog answers F1 with its own page, shown over it; a message box over a dialog
// with the page of that dialog.
TEST_F(DialogHelpFixture, F1InEveryModalDialogShowsItsPageOverIt) {
  TRuneEntryForm entry(TwoPlaces(), knowledge, &main);
  WhenModal<TRuneEntryForm>([&](TRuneEntryForm* dialog) {
    PressF1(dialog);
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      PressF1(box);
      box->done(QMessageBox::No);
    });
    QMessageBox::question(dialog, QStringLiteral("?"), QStringLiteral("Вопрос"));
    dialog->done(QDialog::Rejected);
  });
  entry.exec();

  TInterpretForm interpret(&main);
  const TRuneDeskTpl tpl = TwoPlaces();
  WhenModal<TInterpretForm>([&](TInterpretForm* dialog) {
    PressF1(dialog);
    dialog->done(QDialog::Rejected);
  });
  int next = 0;
  interpret.ShowInterpretation(TRuneDesk(tpl, [&next] { return next++; }), tpl, knowledge);

  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], std::make_pair(static_cast<QWidget*>(&entry), QStringLiteral("manual.html")));
  EXPECT_EQ(shown[1].second, QStringLiteral("manual.html"));
  EXPECT_NE(shown[1].first, &entry);  // over the message box, the dialog in front
  EXPECT_EQ(shown[2], std::make_pair(static_cast<QWidget*>(&interpret), QStringLiteral("interpret.html")));
}

// Outside a modal dialog F1 is the main window's shortcut, and other keys are left alone.
TEST_F(DialogHelpFixture, OnlyF1InAModalDialogIsCaught) {
  QTest::keyClick(&main, Qt::Key_F1);
  TRuneEntryForm entry(TwoPlaces(), knowledge, &main);
  WhenModal<TRuneEntryForm>([&](TRuneEntryForm* dialog) {
    QTest::keyClick(dialog->Grid, Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(dialog->Grid, Qt::Key_F2);
    dialog->done(QDialog::Rejected);
  });
  entry.exec();
  EXPECT_TRUE(shown.empty());
}
