/*
 * Shows the tip only when rejected input finds the text already at maxLength, because a validator
 * or mask can reject input too.
 */
#include "platform/LineLimit.h"

#include <QLineEdit>
#include <QToolTip>

void TellWhenCut(QLineEdit& edit) {
  QObject::connect(&edit, &QLineEdit::inputRejected, &edit, [&edit] {
    if (edit.text().size() < edit.maxLength()) return;  // rejected for another reason
    QToolTip::showText(edit.mapToGlobal(QPoint(0, edit.height())),
                       QStringLiteral("Строка вмещает не больше %1 знаков: остальное не вошло.").arg(edit.maxLength()),
                       &edit);
  });
}
