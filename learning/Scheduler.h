// The schedule of a learning card: SM-2, the spaced-repetition algorithm of P. A. Woźniak
// ("Optimization of learning", 1990; published as "Algorithm SM-2", super-memory.com/english/ol/sm2.htm).
#pragma once

#include <cstdint>

// How well a card was answered, on SM-2's 0–5 scale.
enum class TGrade : int32_t {
  Blackout = 0,  // «Не знаю»
  Wrong = 1,     // another answer chosen
  Hard = 3,      // right, with «Трудно»
  Good = 4,      // right
  Easy = 5,      // right, with «Легко»
};

inline constexpr int64_t DayMs = 24 * 60 * 60 * 1000;
inline constexpr int32_t StartEasiness = 2500;  // E-Factor 2.5, in thousandths
inline constexpr int32_t LeastEasiness = 1300;  // E-Factor 1.3
// A card whose span has reached this many days counts as learned.
inline constexpr int32_t LearnedDays = 21;

// A card's place in the schedule. Never answered: repetitions 0, dueUtcMs 0.
struct TCardSchedule {
  int32_t repetitions = 0;            // right answers in a row (SM-2's n)
  int32_t easiness = StartEasiness;   // E-Factor in thousandths
  int32_t intervalDays = 0;           // the span last given
  int64_t dueUtcMs = 0;               // when it is next due
  int64_t lastUtcMs = 0;              // when it was last answered; 0: never
  int32_t lapses = 0;                 // times missed

  bool New() const { return lastUtcMs == 0; }
  bool Due(int64_t nowUtcMs) const { return !New() && dueUtcMs <= nowUtcMs; }
  bool Learned() const { return intervalDays >= LearnedDays; }
  bool operator==(const TCardSchedule&) const = default;
};

// SM-2's step for one graded answer at `nowUtcMs`. A grade below 3 starts the repetitions again
// (the next span is a day); a pass gives 1 day, then 6, then the last span times the E-Factor,
// in whole days rounded half up. The E-Factor changes after every answer,
// EF' = EF + (0.1 − (5 − q)(0.08 + (5 − q)·0.02)), never below 1.3; the span uses the E-Factor
// the card had before the answer.
TCardSchedule Review(const TCardSchedule& card, TGrade grade, int64_t nowUtcMs);

// SM-2 repeats within the day's session every card graded below 4, until it scores 4 or more.
inline bool RepeatInSession(TGrade grade) { return static_cast<int32_t>(grade) < 4; }
inline bool Passed(TGrade grade) { return static_cast<int32_t>(grade) >= 3; }
