// velanta-check [templates.dat] [values.dat]: reads both knowledge files as the program does
// and lists every problem. Exit status: 0 clean, 1 problems found, 2 a file cannot be read.
#include <iostream>

#include "knowledge/Limits.h"
#include "tools/KnowledgeCheck.h"

int main(int argc, char** argv) {
  if (argc > 3) {
    std::cerr << "Использование: velanta-check [templates.dat] [values.dat]\n";
    return 2;
  }
  const std::string templates = argc > 1 ? argv[1] : "templates.dat";
  const std::string values = argc > 2 ? argv[2] : "values.dat";
  const TCheckResult result = CheckKnowledge(templates, values);
  for (const TProblem& problem : result.problems) std::cout << FormatProblem(problem) << '\n';
  if (result.problems.empty()) {
    std::cout << "Проблем не найдено: раскладов " << result.templates << ", рун " << RuneCount << ".\n";
  } else {
    std::cout << "Найдено проблем: " << result.problems.size() << ".\n";
  }
  if (result.unreadable) return 2;
  return result.problems.empty() ? 0 : 1;
}
