// F1 in a modal dialog. The main window's F1 never reaches one (a modal dialog shadows the
// shortcuts of the windows behind it), so the key is caught on its way into the dialog.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QWidget;

class TDialogHelp : public QObject {
public:
  // `show` opens `page` (platform/HelpPages: the page of the dialog's focus) over `dialog`.
  using TShow = std::function<void(QWidget* dialog, const QString& page)>;
  // Watches every key of the application from now on, until destroyed.
  explicit TDialogHelp(TShow show, QObject* parent = nullptr);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TShow show_;
};
