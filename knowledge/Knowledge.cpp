#include "knowledge/Knowledge.h"

TKnowledgePtr LoadKnowledge(const TKnowledgeFiles& files, TValuesError* error,
                            TReadError* templatesError) {
  auto knowledge = std::make_shared<TKnowledge>();
  LoadTemplates(files.templates, knowledge->templates, nullptr, templatesError);
  if (!LoadValues(files.values, knowledge->values, error)) return nullptr;
  return knowledge;
}
