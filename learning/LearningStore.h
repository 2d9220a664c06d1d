// The learner's progress, kept in the reader's journal file beside the readings: each card's
// schedule and every answer. Standard C++ and the SQLite C library; errors are TJournalError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "learning/Cards.h"
#include "learning/Session.h"

struct sqlite3;

// One answer as stored, with the schedule the card had before it.
struct TLearningAnswer {
  TCardKey key;
  int64_t atUtcMs = 0;
  TGrade grade = TGrade::Good;
  int32_t chosen = -1;     // whose answer was taken; -1: «Не знаю»
  bool scheduled = true;   // whether it moved the card's schedule
  TCardSchedule before;
  // The card's schedule after it.
  TCardSchedule After() const { return scheduled ? Review(before, grade, atUtcMs) : before; }
};

// Every answer as CSV (RFC 4180, UTF-8), oldest first: when, the rune and the card, how it was
// answered, and the card's schedule after it. Rune names come from `values`.
std::string LearningCsv(const std::vector<TLearningAnswer>& answers, const TRuneValues& values);

class TLearningStore {
public:
  // Opens the journal at `path` (it must be there; the journal's keeper makes it), bringing its
  // schema up to date. A file that is not a journal, or is newer, is left as it is (TJournalError).
  explicit TLearningStore(const std::filesystem::path& path);
  ~TLearningStore();
  TLearningStore(const TLearningStore&) = delete;
  TLearningStore& operator=(const TLearningStore&) = delete;

  TCardStates States() const;
  // Which rune the learner took each rune's answer for, and how often.
  TConfusions Confusions() const;
  // New cards first answered since `sinceUtcMs`.
  int32_t NewAnsweredSince(int64_t sinceUtcMs) const;

  // Every answer, oldest first.
  std::vector<TLearningAnswer> Answers() const;
  // Writes LearningCsv of every answer to `target` (a temporary file, then a rename).
  void ExportCsv(const std::filesystem::path& target, const TRuneValues& values) const;

  // Records an answer and the card's new schedule in one transaction; returns the answer's id.
  // A file busy for more than a moment is a TJournalError (WriteFailed): the caller keeps the
  // answer and tries again.
  // `chosen`: the rune whose answer was taken, -1 for «Не знаю». `scheduled`: false for an
  // answer that leaves the schedule as it was (a repeat within the session of a card already
  // moved, a right answer to a card not yet due).
  int64_t Answer(const TCardKey& key, TGrade grade, int32_t chosen, int64_t nowUtcMs, bool scheduled);
  // Gives an answer another grade («Легко», «Трудно»), the schedule worked out again from the
  // one before it.
  void Regrade(int64_t answerId, TGrade grade);

private:
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};
