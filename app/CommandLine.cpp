#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "platform/Application.h"
#include "platform/Folders.h"
#include "platform/QtText.h"

namespace {

// The program's options, one per row: its names, what it takes and what it does.
struct TOptions {
  QCommandLineOption journal{QStringLiteral("journal"),
                             QStringLiteral("Вести журнал раскладов в файле «файл» вместо обычного."),
                             QStringLiteral("файл")};
  QCommandLineOption knowledge{QStringLiteral("knowledge"),
                               QStringLiteral("Читать templates.dat и values.dat из папки «папка» вместо знаний программы."),
                               QStringLiteral("папка")};
  QCommandLineOption newInstance{QStringLiteral("new-instance"),
                                 QStringLiteral("Запустить ещё одну программу, даже если одна уже работает, "
                                                "вместо того чтобы передать ей отчёты.")};
};

void SetUp(QCommandLineParser& parser, const TOptions& options) {
  parser.setApplicationDescription(QStringLiteral("Веланта: расклады рун и их толкование"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(options.journal);
  parser.addOption(options.knowledge);
  parser.addOption(options.newInstance);
  parser.addPositionalArgument(QStringLiteral("отчёт.rtf"), QStringLiteral("Сохранённые отчёты: показать каждый."),
                               QStringLiteral("[отчёт.rtf…]"));
}

// The help text with the usage line naming the command, not the path the launcher ran.
QString HelpText(const QCommandLineParser& parser, const QString& programPath) {
  QString text = parser.helpText();
  const qsizetype lineEnd = text.indexOf(u'\n');
  const qsizetype at = text.left(lineEnd).indexOf(programPath);
  if (!programPath.isEmpty() && at >= 0) text.replace(at, programPath.size(), QString::fromLatin1(CommandName));
  return text;
}

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

// The options in `parser` (set up with `named`); false with `error` set when one given is empty,
// which names no file.
bool OptionsOf(const QCommandLineParser& parser, const TOptions& named, TProgramOptions& options, QString& error) {
  for (const QCommandLineOption* option : {&named.journal, &named.knowledge}) {
    if (parser.isSet(*option) && parser.value(*option).isEmpty()) {
      error = QStringLiteral("У параметра --%1 пустое значение: укажите %2.")
                  .arg(option->names().front(), option == &named.journal ? QStringLiteral("файл журнала")
                                                                         : QStringLiteral("папку знаний"));
      return false;
    }
  }
  if (parser.isSet(named.journal)) options.journal = ToPath(parser.value(named.journal));
  // Made absolute by the file system's rules: Qt would take a name that begins with ':' for one
  // of the program's own resources.
  std::error_code ignored;
  if (parser.isSet(named.knowledge))
    options.knowledge = std::filesystem::absolute(ToPath(parser.value(named.knowledge)), ignored);
  options.newInstance = parser.isSet(named.newInstance);
  for (const QString& report : parser.positionalArguments()) {
    if (report.isEmpty()) {
      error = QStringLiteral("Пустое имя файла отчёта: укажите файл.");
      return false;
    }
    options.reports << FromPath(std::filesystem::absolute(ToPath(report), ignored).lexically_normal());
  }
  return true;
}

}  // namespace

std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName(QString::fromUtf8(ProgramTitle));
  QCoreApplication::setApplicationVersion(QStringLiteral(VELANTA_VERSION));
  InstallQtTranslations(core);
  QCommandLineParser parser;
  const TOptions options;
  SetUp(parser, options);
  const QStringList arguments = QCoreApplication::arguments();
  // An option this parser does not know may be one of Qt's own (-style, -platform …), which
  // only the application object takes off the command line: ParseCommandLine tells the rest.
  if (!parser.parse(arguments)) return std::nullopt;
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    Print(stdout, HelpText(parser, arguments.value(0)));
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    Print(stdout, QString::fromUtf8(ProgramTitle) + u' ' + QStringLiteral(VELANTA_VERSION) + u'\n');
    return 0;
  }
  return std::nullopt;
}

TProgramOptions ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  const TOptions named;
  SetUp(parser, named);
  parser.process(arguments);
  TProgramOptions options;
  QString error;
  if (!OptionsOf(parser, named, options, error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::exit(EXIT_FAILURE);
  }
  return options;
}

std::optional<TProgramOptions> ReadCommandLine(const QStringList& arguments, QString& error) {
  QCommandLineParser parser;
  const TOptions named;
  SetUp(parser, named);
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return std::nullopt;
  }
  TProgramOptions options;
  if (!OptionsOf(parser, named, options, error)) return std::nullopt;
  return options;
}

TKnowledgeFiles KnowledgeFilesOf(const TProgramOptions& options) {
  const std::filesystem::path shipped =
      options.knowledge ? *options.knowledge : ToPath(ProgramDataFolder());
  TKnowledgeFiles files = TKnowledgeFiles::In(shipped);
  files.userFolder = ToPath(UserDataFolder());
  return files;
}
