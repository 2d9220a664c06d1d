// Checks the two knowledge files the way the program reads them and lists every problem an
// author should fix, for the velanta-check tool.
#pragma once

#include <string>
#include <vector>

struct TProblem {
  std::string file;
  int line = 0;         // 0 when the problem belongs to no one line
  std::string message;  // Russian, UTF-8
  bool doubtful = false;  // the file loads as written; the author may have meant otherwise
};

struct TCheckResult {
  std::vector<TProblem> problems;
  bool unreadable = false;  // a file could not be opened
  int templates = 0;        // templates read
};

TCheckResult CheckKnowledge(const std::string& templatesFile, const std::string& valuesFile);

// The checks of a templates file on content already in CP1251 (not yet in text mode), named
// `file` in the problems; the spread designer checks what it is about to write with them.
TCheckResult CheckTemplatesText(const std::string& cp1251, const std::string& file);

// The program's own pair in `shippedFolder`, then the user's own files of `userFolder` laid over
// it as the program lays them: the user's templates.dat checked with the shipped values, the
// user's values.dat as lines that follow the shipped ones. Either user file may be UTF-8 or
// CP1251, and may be absent. Every problem names the file, and the line, it is in.
TCheckResult CheckKnowledgeWithUserFolder(const std::string& shippedFolder, const std::string& userFolder);

// The folder of the program's own knowledge files for a checker started as `argv0`: beside an
// installed checker (<prefix>/bin → <prefix>/share/velanta), the run folder of a build tree
// (build/run beside build/velanta-check), else the current folder.
std::string ShippedKnowledgeFolder(const std::string& argv0);

// The user's own knowledge folder: $XDG_DATA_HOME/velanta, else ~/.local/share/velanta.
std::string UserKnowledgeFolder();

// "file:line: message", or "file: message" for a problem of no one line.
std::string FormatProblem(const TProblem& problem);
