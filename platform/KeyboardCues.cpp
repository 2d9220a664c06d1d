#include "platform/KeyboardCues.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <map>

#include "platform/Icons.h"

namespace {

bool cuesShown = false;

// Repaints every window, when the cues come or go.
void SetCues(bool shown) {
  if (cuesShown == shown) return;
  cuesShown = shown;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) window->update();
  }
}

bool MenuOpen() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }

// Alt down shows the cues; Alt up hides them, unless a menu opened meanwhile (Alt and a
// letter): then they stay until the last menu closes. Leaving the program hides them.
class TAltWatcher : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) SetCues(true);
        break;
      case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && !MenuOpen()) SetCues(false);
        break;
      case QEvent::Hide:
        if (cuesShown && qobject_cast<QMenu*>(watched)) {
          // The menu is still the active pop-up while it hides.
          QMetaObject::invokeMethod(qApp, [] { if (!MenuOpen()) SetCues(false); }, Qt::QueuedConnection);
        }
        break;
      case QEvent::ApplicationDeactivate: SetCues(false); break;
      default: break;
    }
    return false;
  }
};

class TKeyboardCuesStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_UnderlineShortcut) return cuesShown ? 1 : 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

  // Every spread window asks for the icons of its system menu's items and of its question
  // line's clear button, which the base style makes afresh from pictures each time, though
  // they are seldom shown. They are made once, when first drawn, and shared.
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    // The clear button's icon comes with the line's frame option, of which only the direction
    // matters; the right-to-left one goes to the base style as asked.
    const bool plain = option == nullptr || (which == SP_LineEditClearButton && option->direction == Qt::LeftToRight);
    if (!plain || !Deferred(which)) return QProxyStyle::standardIcon(which, option, widget);
    auto found = deferred_.find(which);
    if (found == deferred_.end()) found = deferred_.emplace(which, DeferredStandardIcon(baseStyle(), which)).first;
    return found->second;
  }

 private:
  static bool Deferred(StandardPixmap which) {
    switch (which) {
      case SP_TitleBarMenuButton:
      case SP_TitleBarMinButton:
      case SP_TitleBarMaxButton:
      case SP_TitleBarCloseButton:
      case SP_TitleBarNormalButton:
      case SP_TitleBarShadeButton:
      case SP_TitleBarUnshadeButton:
      case SP_TitleBarContextHelpButton:
      case SP_LineEditClearButton: return true;
      default: return false;
    }
  }

  mutable std::map<StandardPixmap, QIcon> deferred_;
};

}  // namespace

void ShowMnemonicsWithAlt(QApplication& app) {
  if (dynamic_cast<TKeyboardCuesStyle*>(QApplication::style())) return;
  // A fresh style of the same kind: the proxy owns its base, the application the proxy. A
  // palette the program chose (the dark one) stays.
  const bool ownPalette = QCoreApplication::testAttribute(Qt::AA_SetPalette);
  const QPalette palette = QApplication::palette();
  QApplication::setStyle(new TKeyboardCuesStyle(QApplication::style()->name()));
  if (ownPalette) QApplication::setPalette(palette);
  static QPointer<TAltWatcher> watcher;
  if (!watcher) {
    watcher = new TAltWatcher;
    watcher->setParent(&app);
    app.installEventFilter(watcher);
  }
}

bool MnemonicsShown() { return cuesShown; }
