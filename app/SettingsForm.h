// «Настройки»: the program's remembered choices in one dialog (the look, whether the journal
// is kept, the places' captions on the desks, the new learning cards a day), applied when the
// dialog is accepted.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

class TSettingsForm : public QDialog {
  Q_OBJECT

public:
  // Shows the choices as they are now; `recording` is whether new spreads go to the journal.
  TSettingsForm(QWidget* parent, bool recording);

  QComboBox* Appearance = nullptr;  // «Оформление»: как в системе, светлое, тёмное
  QCheckBox* Recording = nullptr;   // «Вести журнал»
  QCheckBox* PlaceCaptions = nullptr;  // «Подписи мест»
  QSpinBox* NewPerDay = nullptr;       // «Новых карточек в день»

  // Saves the look chosen and gives it to the program at once.
  void ApplyAppearance() const;
};
