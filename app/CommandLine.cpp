#include "app/CommandLine.h"

#include <QCommandLineParser>

#include "platform/QtText.h"

TProgramOptions ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Веланта: расклады рун и их толкование"));
  parser.addHelpOption();
  // One option per row: its names, what it takes and what it does.
  const QCommandLineOption journal(QStringLiteral("journal"),
                                   QStringLiteral("Вести журнал раскладов в файле FILE вместо обычного."),
                                   QStringLiteral("FILE"));
  parser.addOption(journal);
  parser.process(arguments);

  TProgramOptions options;
  if (parser.isSet(journal)) options.journal = ToPath(parser.value(journal));
  return options;
}
