#include "platform/DialogHelp.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/HelpPages.h"

TDialogHelp::TDialogHelp(TShow show, QObject* parent) : QObject(parent), show_(std::move(show)) {
  qApp->installEventFilter(this);
}

bool TDialogHelp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
  QWidget* dialog = QApplication::activeModalWidget();
  if (!dialog) return false;
  const QWidget* focus = QApplication::focusWidget();
  show_(dialog, HelpPageFor(focus && dialog->isAncestorOf(focus) ? focus : dialog));
  return true;
}
