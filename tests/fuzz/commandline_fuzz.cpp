// Fuzz target: the program's command line, any list of arguments, and the knowledge files it
// names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "app/CommandLine.h"

// Layout of the input: the arguments, separated by zero bytes, each read as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "velanta-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
  QStringList arguments{QStringLiteral("velanta")};
  const char* text = reinterpret_cast<const char*>(data);
  for (std::size_t start = 0, i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      arguments << QString::fromUtf8(text + start, static_cast<qsizetype>(i - start));
      start = i + 1;
    }
  }
  QString error;
  const std::optional<TProgramOptions> options = ReadCommandLine(arguments, error);
  if (options.has_value() == !error.isEmpty()) std::abort();
  if (!options) return 0;
  if (options->journal && options->journal->empty()) std::abort();
  if (options->knowledge && !options->knowledge->is_absolute()) std::abort();
  for (const QString& report : options->reports)
    if (report.isEmpty()) std::abort();
  const TKnowledgeFiles files = KnowledgeFilesOf(*options);
  if (!files.values.is_absolute() || !files.templates.is_absolute()) std::abort();
  return 0;
}
