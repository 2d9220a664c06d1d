#include "knowledge/Knowledge.h"

TKnowledgePtr LoadKnowledge(const TKnowledgeFiles& files, TValuesError* error) {
  auto knowledge = std::make_shared<TKnowledge>();
  LoadTemplates(files.templates, knowledge->templates);
  if (!LoadValues(files.values, knowledge->values, error)) return nullptr;
  return knowledge;
}
