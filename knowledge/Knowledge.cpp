/*
 * Fills one fresh knowledge table set and returns it as read-only.
 */
#include "knowledge/Knowledge.h"

TKnowledgePtr LoadKnowledge(const TKnowledgeFiles& files, TValuesError* error,
                            TReadError* templatesError,
                            std::vector<TUserKnowledgeProblem>* userProblems) {
  auto knowledge = std::make_shared<TKnowledge>();
  LoadTemplates(files.templates, knowledge->templates, nullptr, templatesError);
  // Only missing values are fatal; a templates failure is just reported. The user's folder comes
  // last because it is laid over both loaded tables.
  if (!LoadValues(files.values, knowledge->values, error)) return nullptr;
  if (files.userFolder) {
    std::vector<TUserKnowledgeProblem> problems =
        AddUserKnowledge(*files.userFolder, knowledge->templates, knowledge->values);
    if (userProblems) *userProblems = std::move(problems);
  }
  return knowledge;
}
