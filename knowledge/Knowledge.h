// The knowledge of a run: the spread templates and the rune values, loaded together into fresh
// tables and from then on only read. Windows share it by pointer; a reload makes a new one, and
// whoever still holds the old one keeps it whole.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "knowledge/Templates.h"
#include "knowledge/UserKnowledge.h"
#include "knowledge/Values.h"

struct TKnowledge {
  TRuneDeskTpls templates;
  TRuneValues values{};
};

using TKnowledgePtr = std::shared_ptr<const TKnowledge>;

// The two knowledge files. The program names those of its data folder (In, with the folder
// platform/Folders finds); the bare names of the default serve tools and tests run beside the
// files. The user's own folder, when given, is laid over them (AddUserKnowledge).
struct TKnowledgeFiles {
  std::filesystem::path templates = "templates.dat";
  std::filesystem::path values = "values.dat";
  std::optional<std::filesystem::path> userFolder = std::nullopt;

  // The two files of a knowledge folder.
  static TKnowledgeFiles In(const std::filesystem::path& folder) {
    return {folder / TemplatesFileName, folder / ValuesFileName, std::nullopt};
  }
};

// Loads the templates (as many as the file holds, possibly none), then the values, then the
// user's folder over them. Returns null, with `error` filled in, when the values cannot be
// loaded. `templatesError`, when given, says why the templates file could not be read (then
// there are none); `userProblems` gets the user's files that could not be taken.
TKnowledgePtr LoadKnowledge(const TKnowledgeFiles& files, TValuesError* error = nullptr,
                            TReadError* templatesError = nullptr,
                            std::vector<TUserKnowledgeProblem>* userProblems = nullptr);
