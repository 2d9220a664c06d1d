// The learner's progress, kept in the reader's journal file beside the readings: each card's
// schedule and every answer. Standard C++ and the SQLite C library; errors are TJournalError.
#pragma once

#include <cstdint>
#include <filesystem>

#include "learning/Cards.h"
#include "learning/Session.h"

struct sqlite3;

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

  // Records an answer and the card's new schedule in one transaction; returns the answer's id.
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
