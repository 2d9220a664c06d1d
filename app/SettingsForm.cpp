/*
 * Fills a modal-style form from the stored settings and leaves its widgets public, so that the
 * code that opens it can read the choices back. OK and Cancel only close the dialog with a result;
 * neither stores anything here. The look alone is written by this class, when ApplyAppearance is
 * called.
 */
#include "app/SettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Appearance.h"
#include "learning/Session.h"
#include "platform/HelpPages.h"
#include "platform/Settings.h"

TSettingsForm::TSettingsForm(QWidget* parent, bool recording) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Настройки"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  Appearance = new QComboBox(this);
  // Each entry carries its TAppearance value as data, so selecting the saved look and reading the
  // choice back don't depend on the order of the entries.
  Appearance->addItem(QStringLiteral("как в системе"), static_cast<int>(TAppearance::System));
  Appearance->addItem(QStringLiteral("светлое"), static_cast<int>(TAppearance::Light));
  Appearance->addItem(QStringLiteral("тёмное"), static_cast<int>(TAppearance::Dark));
  Appearance->setCurrentIndex(Appearance->findData(static_cast<int>(SavedAppearance())));
  form->addRow(QStringLiteral("&Оформление:"), Appearance);
  Recording = new QCheckBox(QStringLiteral("&Вести журнал: записывать каждый новый расклад"), this);
  Recording->setChecked(recording);
  form->addRow(Recording);
  PlaceCaptions = new QCheckBox(QStringLiteral("&Подписи мест: писать под каждой руной, что значит её место"), this);
  PlaceCaptions->setChecked(ProgramSettings().value(QLatin1String(PlaceCaptionsKey), false).toBool());
  form->addRow(PlaceCaptions);
  NewPerDay = new QSpinBox(this);
  // Set before the value: a spin box clamps to its current range, by default 0 to 99, so a stored
  // 100 would become 99.
  NewPerDay->setRange(0, 100);
  NewPerDay->setValue(ProgramSettings().value(QLatin1String(NewCardsPerDayKey), DefaultNewPerDay).toInt());
  NewPerDay->setAccessibleName(QStringLiteral("Новых карточек в день"));
  form->addRow(QStringLiteral("&Новых карточек в день:"), NewPerDay);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  SetHelpPage(this, QStringLiteral("settings.html"));
}

// The member hides the free function of the same name, hence the leading :: in the call below.
void TSettingsForm::ApplyAppearance() const {
  const auto chosen = static_cast<TAppearance>(Appearance->currentData().toInt());
  SaveAppearance(chosen);
  ::ApplyAppearance(*qApp, chosen);
}
