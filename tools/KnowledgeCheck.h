// Checks the two knowledge files the way the program reads them and lists every problem an
// author should fix, for the velanta-check tool.
#pragma once

#include <string>
#include <vector>

struct TProblem {
  std::string file;
  int line = 0;         // 0 when the problem belongs to no one line
  std::string message;  // Russian, UTF-8
};

struct TCheckResult {
  std::vector<TProblem> problems;
  bool unreadable = false;  // a file could not be opened
  int templates = 0;        // templates read
};

TCheckResult CheckKnowledge(const std::string& templatesFile, const std::string& valuesFile);

// "file:line: message", or "file: message" for a problem of no one line.
std::string FormatProblem(const TProblem& problem);
