#include "platform/Dialogs.h"

#include <QDialog>
#include <QFont>

void SetUpFixedDialog(QDialog& dialog, const QString& caption, int width, int height) {
  dialog.setWindowTitle(caption);
  dialog.setFixedSize(width, height);
  SetDialogFont(dialog);
}

void SetDialogFont(QDialog& dialog) {
  QFont font = dialog.font();
  font.setPixelSize(11);
  dialog.setFont(font);
}
