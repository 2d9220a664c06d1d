// The spread report: the whole interpretation of a spread as one RTF document.
#pragma once

#include <filesystem>
#include <string>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

// Writes the report to `fileName` with SaveFileSafely: a failed save leaves an existing file
// whole. Throws std::runtime_error with a Russian (UTF-8) message naming the file and the reason.
// The 8-bit name is the system's own encoding of it; the program passes paths.
void SaveReport(const TRuneDesk& desk, const std::string& fileName, const TRuneDeskTpl& tpl,
                const TRuneValues& values = RuneValues);
void SaveReport(const TRuneDesk& desk, const std::filesystem::path& file, const TRuneDeskTpl& tpl,
                const TRuneValues& values = RuneValues);
void SaveReport(const TRuneDesk& desk, const char* fileName, const TRuneDeskTpl& tpl,
                const TRuneValues& values = RuneValues);

// The report's bytes, with "\n" line ends (SaveReport stores each as CR LF).
std::string ReportText(const TRuneDesk& desk, const TRuneDeskTpl& tpl,
                       const TRuneValues& values = RuneValues);

// What the program knows of a reading it saves besides its runes, for the report's title
// block; texts in CP1251.
struct TReportTitle {
  std::string date;       // when it was cast, as a reader reads it: «25 декабря 2026 г., 16:10»
  std::string question;   // the question asked, if any
  bool enteredByHand = false;
};

// The report opened by a title block (the spread's name, «Расклад от <date>», the question)
// and each rune's heading with its place's number and how it lies.
std::string ReportText(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values,
                       const TReportTitle& title);
void SaveReport(const TRuneDesk& desk, const std::filesystem::path& file, const TRuneDeskTpl& tpl,
                const TRuneValues& values, const TReportTitle& title);
