// The user's own knowledge: templates.dat and values.dat in the user's data folder, written in
// UTF-8 or CP1251, laid over the shipped knowledge.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"

// A user's file as the loaders read it (CP1251). A file that starts with the UTF-8 byte-order
// mark is UTF-8, the mark dropped. Without it, text that is well-formed UTF-8 and holds
// characters beyond ASCII is UTF-8, and so is text with more well-formed UTF-8 sequences than
// malformed ones (a UTF-8 file with a broken byte); any other text is CP1251 as it stands.
// False when UTF-8 text holds a malformed sequence or a character with no CP1251 byte: *line
// then gets its 1-based line and *reason says what is wrong there, in Russian (UTF-8).
bool UserTextToCp1251(std::string_view raw, std::string& cp1251, int* line = nullptr,
                      std::string* reason = nullptr);

// A user's file that could not be taken: which file, the 1-based line (0 for the whole file)
// and why, in Russian (UTF-8).
struct TUserKnowledgeProblem {
  std::filesystem::path file;
  int line = 0;
  std::string reason;
};

// The names of the two files in a knowledge folder.
inline constexpr const char* TemplatesFileName = "templates.dat";
inline constexpr const char* ValuesFileName = "values.dat";

// Lays the knowledge of `folder` over knowledge already loaded: the spreads of its
// templates.dat are appended after those of `tpls`, and the lines of its values.dat replace
// the values in `values` key by key (the last line of a key wins, as in one file). A file that
// is absent is no problem. A file that cannot be taken changes nothing and is reported.
std::vector<TUserKnowledgeProblem> AddUserKnowledge(const std::filesystem::path& folder,
                                                    TRuneDeskTpls& tpls, TRuneValues& values);
