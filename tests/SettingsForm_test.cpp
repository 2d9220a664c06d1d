/*
 * Works the settings dialog through the main form's own menu action and checks that each choice
 * reaches the running windows and the saved settings. Every round registers a WhenModal handler,
 * triggers Settings1, and lets the handler fill in and accept the dialog. The steps build on each
 * other: the palette and journal state noted at the start are what later rounds return to.
 */
#include "app/SettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "app/Main.h"
#include "gui_helpers.h"
#include "journal/JournalKeeper.h"
#include "platform/Appearance.h"
#include "platform/Settings.h"
#include "program_fixture.h"

namespace {

// «Руны → Настройки…» chooses the look, which every window takes at once (the workspace
// too) and the next start takes again, and whether the journal is kept.
TEST(SettingsForm, TheLookAndTheJournalAreChosenHere) {
  const TKnowledgeFiles files = FreshProgram();
  std::unique_ptr<TMainForm> form = CreateMainForm(files);
  ASSERT_TRUE(form);
  form->show();
  // Taken before the first choice, while the palette is still the system's. The return to «как в
  // системе» is compared with it.
  const QPalette system = QApplication::palette();
  const bool recording = form->Journal->Recording();

  const auto choose = [&](const char* look, bool record) {
    bool shown = false;
    // The handler has to be in place before trigger(), because the dialog is open while that call
    // runs.
    WhenModal<TSettingsForm>([&](TSettingsForm* settings) {
      // The handler's work is skipped if no dialog appears, so the flag turns that into a failure.
      shown = true;
      // The look is found by its visible caption. An unknown caption gives index -1, which selects
      // nothing.
      settings->Appearance->setCurrentIndex(settings->Appearance->findText(QString::fromUtf8(look)));
      settings->Recording->setChecked(record);
      settings->accept();
    });
    form->Settings1->trigger();
    EXPECT_TRUE(shown) << look;
  };
  choose("тёмное", !recording);
  EXPECT_EQ(SavedAppearance(), TAppearance::Dark);
  EXPECT_TRUE(IsDarkPalette(QApplication::palette()));
  // The workspace may take its colour a little later than the palette, so it is waited for.
  // Lightness runs from 0 to 255, and 60 parts dark from light here.
  EXPECT_TRUE(WaitUntil([&] { return form->MdiArea->background().color().lightness() < 60; }))
      << "the workspace is dark too";
  EXPECT_EQ(form->Journal->Recording(), !recording);
  EXPECT_EQ(form->JournalRecord1->isChecked(), !recording);

  choose("светлое", recording);
  EXPECT_FALSE(IsDarkPalette(QApplication::palette()));
  EXPECT_TRUE(WaitUntil([&] { return form->MdiArea->background().color().lightness() > 60; }));
  EXPECT_EQ(form->Journal->Recording(), recording);

  choose("как в системе", recording);
  EXPECT_EQ(SavedAppearance(), TAppearance::System);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), system.color(QPalette::Window));

  // The places' captions and the new cards a day are kept where their windows read them.
  const bool captions = !form->PlaceCaptions1->isChecked();
  // The caption choice is the opposite of the present one, so an accepted dialog that changed
  // nothing would be noticed.
  WhenModal<TSettingsForm>([&](TSettingsForm* settings) {
    settings->PlaceCaptions->setChecked(captions);
    settings->NewPerDay->setValue(9);
    settings->accept();
  });
  form->Settings1->trigger();
  EXPECT_EQ(form->PlaceCaptions1->isChecked(), captions);
  EXPECT_EQ(ProgramSettings().value(QLatin1String(PlaceCaptionsKey)).toBool(), captions);
  EXPECT_EQ(ProgramSettings().value(QLatin1String(NewCardsPerDayKey)).toInt(), 9);
  EXPECT_EQ(TSettingsForm(form.get(), true).NewPerDay->value(), 9);

  // What was saved is shown the next time.
  SaveAppearance(TAppearance::Dark);
  // Built directly, without the menu: the look comes from the saved settings, the journal box from
  // the second argument.
  TSettingsForm again(form.get(), true);
  EXPECT_EQ(again.Appearance->currentText(), QStringLiteral("тёмное"));
  EXPECT_TRUE(again.Recording->isChecked());
  // Puts the saved look back, so that Dark doesn't outlast the test.
  SaveAppearance(TAppearance::System);
}

}  // namespace
