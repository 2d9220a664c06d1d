// velanta-check [templates.dat] [values.dat]: reads the knowledge files as the program does
// (without names, its own files and the user's own laid over them) and lists every problem.
// Exit status: 0 clean, 1 problems found, 2 a file cannot be read.
#include <filesystem>
#include <iostream>
#include <string_view>

#include "knowledge/Limits.h"
#include "tools/KnowledgeCheck.h"

namespace {

constexpr const char* Usage = "Использование: velanta-check [templates.dat] [values.dat]\n";

constexpr const char* Help =
    "Проверяет файлы знаний «Веланты»: расклады (templates.dat) и толкования рун (values.dat)\n"
    "читаются так же, как их читает программа, и каждая найденная ошибка называется с файлом и\n"
    "номером строки. Без имён проверяются файлы программы и ваши файлы из папки\n"
    "~/.local/share/velanta поверх них, как их читает программа при запуске. С одним именем\n"
    "второй файл пары берётся из папки программы (values.dat — если назван не он).\n"
    "\n"
    "  --help      показать эту справку\n"
    "  --version   показать версию\n"
    "\n"
    "Код выхода: 0 — ошибок нет, 1 — найдены ошибки, 2 — файл не удалось прочитать.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << Usage << '\n' << Help;
      return 0;
    }
    if (argument == "--version") {
      std::cout << "velanta-check " VELANTA_VERSION "\n";
      return 0;
    }
    if (argument.size() > 1 && argument[0] == '-') {
      std::cerr << "Неизвестный параметр: " << argument << '\n' << Usage;
      return 2;
    }
  }
  if (argc > 3) {
    std::cerr << Usage;
    return 2;
  }
  // Without names: the program's own files and the user's own laid over them, as the program
  // reads them at start. With one name, the other file of the pair is the program's own.
  std::string templates = argc > 1 ? argv[1] : "";
  std::string values = argc > 2 ? argv[2] : "";
  if (argc == 2) {
    const std::string folder = ShippedKnowledgeFolder(argv[0]);
    const bool givenValues = std::filesystem::path(templates).filename() == "values.dat";
    if (givenValues) values.swap(templates);
    std::string& other = givenValues ? templates : values;
    other = (std::filesystem::path(folder) / (givenValues ? "templates.dat" : "values.dat")).string();
    std::cout << "Вместе с файлом программы: " << other << '\n';
  }
  const TCheckResult result = argc == 1
                                  ? CheckKnowledgeWithUserFolder(ShippedKnowledgeFolder(argv[0]), UserKnowledgeFolder())
                                  : CheckKnowledge(templates, values);
  for (const TProblem& problem : result.problems) std::cout << FormatProblem(problem) << '\n';
  if (result.problems.empty()) {
    std::cout << "Проблем не найдено: раскладов " << result.templates << ", рун " << RuneCount << ".\n";
  } else {
    std::cout << "Найдено проблем: " << result.problems.size() << ".\n";
  }
  if (result.unreadable) return 2;
  return result.problems.empty() ? 0 : 1;
}
