#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include "platform/Folders.h"
#include "platform/QtText.h"

TProgramOptions ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Веланта: расклады рун и их толкование"));
  parser.addHelpOption();
  parser.addVersionOption();
  // One option per row: its names, what it takes and what it does.
  const QCommandLineOption journal(QStringLiteral("journal"),
                                   QStringLiteral("Вести журнал раскладов в файле FILE вместо обычного."),
                                   QStringLiteral("FILE"));
  const QCommandLineOption knowledge(
      QStringLiteral("knowledge"),
      QStringLiteral("Читать templates.dat и values.dat из папки DIR вместо знаний программы."),
      QStringLiteral("DIR"));
  parser.addOption(journal);
  parser.addOption(knowledge);
  parser.addPositionalArgument(QStringLiteral("FILE.rtf"), QStringLiteral("Сохранённые отчёты: показать каждый."),
                               QStringLiteral("[FILE.rtf…]"));
  parser.process(arguments);

  TProgramOptions options;
  if (parser.isSet(journal)) options.journal = ToPath(parser.value(journal));
  if (parser.isSet(knowledge)) options.knowledge = ToPath(QFileInfo(parser.value(knowledge)).absoluteFilePath());
  for (const QString& report : parser.positionalArguments()) {
    options.reports << QFileInfo(report).absoluteFilePath();
  }
  return options;
}

TKnowledgeFiles KnowledgeFilesOf(const TProgramOptions& options) {
  const std::filesystem::path shipped =
      options.knowledge ? *options.knowledge : ToPath(ProgramDataFolder());
  TKnowledgeFiles files = TKnowledgeFiles::In(shipped);
  files.userFolder = ToPath(UserDataFolder());
  return files;
}
