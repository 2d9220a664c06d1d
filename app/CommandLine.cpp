#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "platform/Folders.h"
#include "platform/QtText.h"

namespace {

// The options in `parser`; false with `error` set when one given is empty, which names no file.
bool OptionsOf(const QCommandLineParser& parser, TProgramOptions& options, QString& error) {
  for (const QString& name : {QStringLiteral("journal"), QStringLiteral("knowledge")}) {
    if (parser.isSet(name) && parser.value(name).isEmpty()) {
      error = QStringLiteral("У параметра --%1 пустое значение: укажите %2.")
                  .arg(name, name == QLatin1String("journal") ? QStringLiteral("файл журнала")
                                                               : QStringLiteral("папку знаний"));
      return false;
    }
  }
  if (parser.isSet(QStringLiteral("journal"))) options.journal = ToPath(parser.value(QStringLiteral("journal")));
  // Made absolute by the file system's rules: Qt would take a name that begins with ':' for one
  // of the program's own resources.
  std::error_code ignored;
  if (parser.isSet(QStringLiteral("knowledge")))
    options.knowledge = std::filesystem::absolute(ToPath(parser.value(QStringLiteral("knowledge"))), ignored);
  for (const QString& report : parser.positionalArguments()) {
    if (report.isEmpty()) {
      error = QStringLiteral("Пустое имя файла отчёта: укажите файл.");
      return false;
    }
    options.reports << FromPath(std::filesystem::absolute(ToPath(report), ignored).lexically_normal());
  }
  return true;
}

void SetUpParser(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Веланта: расклады рун и их толкование"));
  parser.addHelpOption();
  parser.addVersionOption();
  // One option per row: its names, what it takes and what it does.
  parser.addOption({QStringLiteral("journal"), QStringLiteral("Вести журнал раскладов в файле FILE вместо обычного."),
                    QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("knowledge"),
                    QStringLiteral("Читать templates.dat и values.dat из папки DIR вместо знаний программы."),
                    QStringLiteral("DIR")});
  parser.addPositionalArgument(QStringLiteral("FILE.rtf"), QStringLiteral("Сохранённые отчёты: показать каждый."),
                               QStringLiteral("[FILE.rtf…]"));
}

}  // namespace

TProgramOptions ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  SetUpParser(parser);
  parser.process(arguments);
  TProgramOptions options;
  QString error;
  if (!OptionsOf(parser, options, error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::exit(EXIT_FAILURE);
  }
  return options;
}

std::optional<TProgramOptions> ReadCommandLine(const QStringList& arguments, QString& error) {
  QCommandLineParser parser;
  SetUpParser(parser);
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return std::nullopt;
  }
  TProgramOptions options;
  if (!OptionsOf(parser, options, error)) return std::nullopt;
  return options;
}

TKnowledgeFiles KnowledgeFilesOf(const TProgramOptions& options) {
  const std::filesystem::path shipped =
      options.knowledge ? *options.knowledge : ToPath(ProgramDataFolder());
  TKnowledgeFiles files = TKnowledgeFiles::In(shipped);
  files.userFolder = ToPath(UserDataFolder());
  return files;
}
