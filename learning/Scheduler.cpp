/*
 * Works out a card's next schedule from its last one and a grade, in whole numbers only.
 */
#include "learning/Scheduler.h"

#include <algorithm>

TCardSchedule Review(const TCardSchedule& card, TGrade grade, int64_t nowUtcMs) {
  const int32_t q = static_cast<int32_t>(grade);
  TCardSchedule next = card;
  if (Passed(grade)) {
    next.repetitions = card.repetitions + 1;
    // From the third pass the span grows: 15 days at easiness 2500 is 37.5, giving 38. The 64-bit
    // product avoids overflow.
    if (next.repetitions == 1) next.intervalDays = 1;
    else if (next.repetitions == 2) next.intervalDays = 6;
    else next.intervalDays = static_cast<int32_t>((int64_t{card.intervalDays} * card.easiness + 500) / 1000);
  } else {
    next.repetitions = 0;
    next.intervalDays = 1;
    ++next.lapses;
  }
  // In thousandths: 100 − (5 − q)(80 + (5 − q)·20).
  const int32_t miss = 5 - q;
  // Easy adds 100, Good 0, Hard takes 140, Wrong 540, Blackout 800.
  next.easiness = std::max(LeastEasiness, card.easiness + 100 - miss * (80 + miss * 20));
  next.lastUtcMs = nowUtcMs;
  next.dueUtcMs = nowUtcMs + int64_t{next.intervalDays} * DayMs;
  return next;
}
