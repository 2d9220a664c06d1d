// For the GUI tests: stands in for the system's handler of web and mail links, recording the
// addresses handed to it (install with QDesktopServices::setUrlHandler(scheme, &r, "Open")).
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class UrlRecorder : public QObject {
  Q_OBJECT

public:
  QList<QUrl> opened;

public slots:
  void Open(const QUrl& url) { opened << url; }
};
