// The knowledge of a run: the spread templates and the rune values, loaded together into fresh
// tables and from then on only read. Windows share it by pointer; a reload makes a new one, and
// whoever still holds the old one keeps it whole.
#pragma once

#include <filesystem>
#include <memory>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"

struct TKnowledge {
  TRuneDeskTpls templates;
  TRuneValues values{};
};

using TKnowledgePtr = std::shared_ptr<const TKnowledge>;

// The two knowledge files; by default their bare names, looked up in the working directory.
struct TKnowledgeFiles {
  std::filesystem::path templates = "templates.dat";
  std::filesystem::path values = "values.dat";
};

// Loads the templates (as many as the file holds, possibly none) and then the values. Returns
// null, with `error` filled in, when the values cannot be loaded. `templatesError`, when given,
// says why the templates file could not be read (then there are none).
TKnowledgePtr LoadKnowledge(const TKnowledgeFiles& files, TValuesError* error = nullptr,
                            TReadError* templatesError = nullptr);
