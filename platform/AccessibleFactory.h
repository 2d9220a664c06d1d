// Widgets of our own as assistive technology sees them: each class of widget given its own
// accessible interface, through a factory installed once for the run.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

// From now on assistive technology sees every `Widget` through an `Interface` made from it
// (`new Interface(widget)`). Installs the factory the first time only, however often it is called;
// call it before the first such widget is shown.
template <class Widget, class Interface>
void InstallAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
      if (auto* widget = dynamic_cast<Widget*>(object)) return new Interface(widget);
      return nullptr;
    });
    return true;
  }();
  (void)installed;
}
