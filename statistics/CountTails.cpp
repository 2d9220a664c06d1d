#include "statistics/CountTails.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// ln(e^a + e^b) without overflow or underflow.
double LogAdd(double a, double b) {
  if (a < b) std::swap(a, b);
  if (b == kMinusInfinity) return a;
  return a + std::log1p(std::exp(b - a));
}

// ln(1 - e^a) for a <= 0.
double LogOneMinusExp(double a) {
  if (a >= 0) return kMinusInfinity;
  return a > -std::numbers::ln2 ? std::log(-std::expm1(a)) : std::log1p(-std::exp(a));
}

double AtMostZero(double logProbability) { return std::min(0.0, logProbability); }

// ln n!, from a table for small n and Stirling's series beyond (its error there is below 1e-17
// relative). Used instead of std::lgamma, which may write a global and so is not safe to call
// from two threads at once.
double LogFactorial(std::int64_t n) {
  static const std::vector<double> table = [] {
    std::vector<double> t(1024, 0.0);
    for (std::size_t i = 2; i < t.size(); ++i) t[i] = t[i - 1] + std::log(static_cast<double>(i));
    return t;
  }();
  if (n < static_cast<std::int64_t>(table.size())) return table[static_cast<std::size_t>(n)];
  const double x = static_cast<double>(n) + 1, inverse = 1 / x, inverse2 = inverse * inverse;
  return (x - 0.5) * std::log(x) - x + 0.5 * std::log(2 * std::numbers::pi) +
         inverse * (1.0 / 12 - inverse2 * (1.0 / 360 - inverse2 / 1260));
}

// ---- exact: the distribution as a convolution of one binomial per class ----------------------

std::vector<double> LogBinomialMasses(std::int64_t n, double p) {
  std::vector<double> masses(static_cast<std::size_t>(n) + 1);
  const double logOdds = std::log(p) - std::log1p(-p);
  masses[0] = static_cast<double>(n) * std::log1p(-p);
  for (std::int64_t j = 0; j < n; ++j) {
    masses[static_cast<std::size_t>(j) + 1] =
        masses[static_cast<std::size_t>(j)] + std::log(static_cast<double>(n - j) / static_cast<double>(j + 1)) + logOdds;
  }
  return masses;
}

// Both sequences are concave (a binomial's log-masses are, and so are those of a convolution of
// such), so for each count m the terms a[j] + b[m - j] rise to one peak and fall away on either
// side, and the peak moves right as m grows. Only the terms within kNegligible of the peak are
// summed: each of the others adds less than e^-50 of it, far below a double's last digit. The
// sum over every term, with an exp each, made the exact tails of a few thousand trials cost
// more than the approximation of a hundred thousand.
constexpr double kNegligible = 50;

std::vector<double> LogConvolve(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out(a.size() + b.size() - 1, kMinusInfinity);
  std::size_t peak = 0;
  for (std::size_t m = 0; m < out.size(); ++m) {
    const std::size_t first = m + 1 > b.size() ? m + 1 - b.size() : 0;
    const std::size_t last = std::min(m, a.size() - 1);
    const auto term = [&](std::size_t j) { return a[j] + b[m - j]; };
    peak = std::clamp(peak, first, last);
    while (peak < last && term(peak + 1) >= term(peak)) ++peak;
    while (peak > first && term(peak - 1) > term(peak)) --peak;
    const double top = term(peak);
    if (top == kMinusInfinity) continue;
    double sum = 1;
    for (std::size_t j = peak + 1; j <= last; ++j) {
      const double d = term(j) - top;
      if (d < -kNegligible) break;
      sum += std::exp(d);
    }
    for (std::size_t j = peak; j-- > first;) {
      const double d = term(j) - top;
      if (d < -kNegligible) break;
      sum += std::exp(d);
    }
    out[m] = top + std::log(sum);
  }
  return out;
}

// ---- the saddlepoint approximation ----------------------------------------------------------

// ln(1 - p + p e^s) - p s, which is about p (1 - p) s^2 / 2: by its series where the difference
// would cancel, so that s x - K(s) keeps its digits for a count near the mean.
double BernoulliCgfBeyondMean(double s, double p) {
  if (std::abs(s) < 1e-3) {
    const double q = 1 - p, k2 = p * q, k3 = k2 * (q - p), k4 = k2 * (1 - 6 * k2);
    return s * s * (k2 / 2 + s * (k3 / 6 + s * k4 / 24));
  }
  return BernoulliCgf(s, p) - p * s;
}

// The tilted chance of success p e^s / (1 - p + p e^s).
double TiltedP(double s, double p) { return 1 / (1 + std::exp(std::log1p(-p) - std::log(p) - s)); }

struct Cumulants {
  double k1 = 0, k2 = 0;  // K'(s), K''(s)
};

Cumulants CumulantsAt(const std::vector<TrialClass>& classes, double s) {
  Cumulants c;
  for (const TrialClass& t : classes) {
    const double n = static_cast<double>(t.trials);
    const double q = TiltedP(s, t.p);
    c.k1 += n * q;
    c.k2 += n * q * (1 - q);
  }
  return c;
}

// Solves K'(s) = x by Newton's method kept inside a shrinking bracket, to the last digits of s:
// near the mean s is small, and the tail's terms 1/w and 1/u there need it to full precision.
double SolveSaddlepoint(const std::vector<TrialClass>& classes, double x) {
  double lo = -60, hi = 60, s = 0;
  for (int i = 0; i < 200; ++i) {
    const Cumulants c = CumulantsAt(classes, s);
    const double gap = c.k1 - x;
    if (std::abs(gap) <= 4 * std::numeric_limits<double>::epsilon() * std::max(1.0, x)) break;
    (gap > 0 ? hi : lo) = s;
    double next = c.k2 > 0 ? s - gap / c.k2 : (lo + hi) / 2;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    if (std::abs(next - s) <= 1e-15 * std::abs(s)) break;
    s = next;
  }
  return s;
}

// ln of the upper tail of the standard normal, 1 - Phi(w), for w >= 3, through Mills' ratio
// (its continued fraction) so that it holds for any w.
double LogMillsRatio(double w) {
  double t = w;
  for (int k = 300; k >= 1; --k) t = w + k / t;
  return -std::log(t);
}

double LogNormalDensity(double w) { return -0.5 * w * w - 0.5 * std::log(2 * std::numbers::pi); }

}  // namespace

double BernoulliCgf(double s, double p) {
  return s <= 1 ? std::log1p(p * std::expm1(s)) : s + std::log1p((1 - p) * std::expm1(-s));
}

double SaddlepointLogAtLeast(const std::vector<TrialClass>& classes, std::int64_t c) {
  const double x = static_cast<double>(c) - 0.5;
  const double s = SolveSaddlepoint(classes, x);
  // s x - K(s) = s (x - mean) - sum of n (K_1(s) - p s): both parts keep their digits near the mean.
  double mean = 0, beyond = 0, k2 = 0, k3 = 0;
  for (const TrialClass& t : classes) {
    const double n = static_cast<double>(t.trials);
    mean += n * t.p;
    beyond += n * BernoulliCgfBeyondMean(s, t.p);
    k2 += n * t.p * (1 - t.p);
    k3 += n * t.p * (1 - t.p) * (1 - 2 * t.p);
  }
  const double w = std::copysign(std::sqrt(std::max(0.0, 2 * (s * (x - mean) - beyond))), s);
  const double u = 2 * std::sinh(s / 2) * std::sqrt(CumulantsAt(classes, s).k2);
  if (w >= 3) {
    // 1 - Phi(w) - phi(w) (1/w - 1/u) = phi(w) (R(w) - 1/w + 1/u), R being Mills' ratio.
    const double bracket = std::exp(LogMillsRatio(w)) - 1 / w + 1 / u;
    return LogNormalDensity(w) + std::log(std::max(bracket, std::numeric_limits<double>::min()));
  }
  // Near the mean 1/w - 1/u is the difference of two large numbers; below |w| = 1e-3 its limit,
  // K'''(0) / (6 K''(0)^(3/2)), is closer than the difference.
  const double correction = std::abs(w) < 1e-3 ? k3 / (6 * std::pow(k2, 1.5)) : 1 / w - 1 / u;
  const double tail = 0.5 * std::erfc(w / std::numbers::sqrt2) - std::exp(LogNormalDensity(w)) * correction;
  if (tail > 0) return AtMostZero(std::log(tail));
  // Not reached for the spreads the program casts; should the formula ever fail, the normal
  // tail with a continuity correction is a sound value where the smallest double was not.
  return std::log(0.5 * std::erfc((x - mean) / std::sqrt(2 * k2)));
}

double BinomialLogAtLeast(std::int64_t n, double p, std::int64_t c) {
  if (c <= 0) return 0;
  if (c > n || p <= 0) return kMinusInfinity;
  if (p >= 1) return 0;
  const double nd = static_cast<double>(n);
  auto logMass = [&](std::int64_t j) {
    const double jd = static_cast<double>(j);
    return LogFactorial(n) - LogFactorial(j) - LogFactorial(n - j) + jd * std::log(p) + (nd - jd) * std::log1p(-p);
  };
  const double odds = p / (1 - p);
  if (static_cast<double>(c) > nd * p) {
    // Above the mean the masses fall from c onwards: add them up relative to the first.
    double term = 1, sum = 1;
    for (std::int64_t j = c; j < n && term > 1e-17 * sum; ++j) {
      term *= static_cast<double>(n - j) / static_cast<double>(j + 1) * odds;
      sum += term;
    }
    return AtMostZero(logMass(c) + std::log(sum));
  }
  // At or below the mean: one minus the lower tail up to c - 1, whose masses fall going down.
  double term = 1, sum = 1;
  for (std::int64_t j = c - 1; j > 0 && term > 1e-17 * sum; --j) {
    term *= static_cast<double>(j) / static_cast<double>(n - j + 1) / odds;
    sum += term;
  }
  return AtMostZero(LogOneMinusExp(logMass(c - 1) + std::log(sum)));
}

double BinomialLogAtMost(std::int64_t n, double p, std::int64_t c) {
  return BinomialLogAtLeast(n, 1 - p, n - c);
}

CountTails::CountTails(const std::vector<TrialClass>& classes, Method method) {
  for (const TrialClass& t : classes) {
    if (t.trials <= 0 || !(t.p > 0)) continue;
    if (t.p >= 1) {
      fixed_ += t.trials;
      mean_ += static_cast<double>(t.trials);
      continue;
    }
    uncertain_classes_.push_back(t);
    flipped_classes_.push_back({t.trials, 1 - t.p});
    uncertain_ += t.trials;
    mean_ += static_cast<double>(t.trials) * t.p;
    variance_ += static_cast<double>(t.trials) * t.p * (1 - t.p);
  }
  exact_ = method == Method::Exact || (method == Method::Automatic && uncertain_ <= kExactLimit);
  if (!exact_) return;
  std::vector<double> masses{0.0};
  for (const TrialClass& t : uncertain_classes_) masses = LogConvolve(masses, LogBinomialMasses(t.trials, t.p));
  log_at_least_.assign(masses.size(), kMinusInfinity);
  log_at_most_.assign(masses.size(), kMinusInfinity);
  double sum = kMinusInfinity;
  for (std::size_t c = masses.size(); c-- > 0;) log_at_least_[c] = AtMostZero(sum = LogAdd(sum, masses[c]));
  sum = kMinusInfinity;
  for (std::size_t c = 0; c < masses.size(); ++c) log_at_most_[c] = AtMostZero(sum = LogAdd(sum, masses[c]));
  log_at_least_[0] = 0;
  log_at_most_.back() = 0;
}

double CountTails::UpperBySaddlepoint(std::int64_t y) const {
  if (y == uncertain_) {
    double all = 0;
    for (const TrialClass& t : uncertain_classes_) all += static_cast<double>(t.trials) * std::log(t.p);
    return all;
  }
  return SaddlepointLogAtLeast(uncertain_classes_, y);
}

double CountTails::LowerBySaddlepoint(std::int64_t y) const {
  // P(Y <= y) is P(U - Y >= U - y), U - Y counting the failures: the flipped classes.
  if (y == 0) {
    double none = 0;
    for (const TrialClass& t : flipped_classes_) none += static_cast<double>(t.trials) * std::log(t.p);
    return none;
  }
  return SaddlepointLogAtLeast(flipped_classes_, uncertain_ - y);
}

// The saddlepoint method gives the tail on the far side of y -/+ 1/2 from the mean, and the other
// as its complement: the two tails then add up to one and meet without a step at the mean.
double CountTails::UncertainLogAtLeast(std::int64_t y) const {
  if (y <= 0) return 0;
  if (y > uncertain_) return kMinusInfinity;
  if (exact_) return log_at_least_[static_cast<std::size_t>(y)];
  if (uncertain_classes_.size() == 1) {
    return BinomialLogAtLeast(uncertain_classes_[0].trials, uncertain_classes_[0].p, y);
  }
  if (static_cast<double>(y) - 0.5 >= mean_ - static_cast<double>(fixed_)) return UpperBySaddlepoint(y);
  return LogOneMinusExp(LowerBySaddlepoint(y - 1));
}

double CountTails::UncertainLogAtMost(std::int64_t y) const {
  if (y < 0) return kMinusInfinity;
  if (y >= uncertain_) return 0;
  if (exact_) return log_at_most_[static_cast<std::size_t>(y)];
  if (flipped_classes_.size() == 1) {
    return BinomialLogAtLeast(flipped_classes_[0].trials, flipped_classes_[0].p, uncertain_ - y);
  }
  if (static_cast<double>(y) + 0.5 >= mean_ - static_cast<double>(fixed_)) return LogOneMinusExp(UpperBySaddlepoint(y + 1));
  return LowerBySaddlepoint(y);
}

double CountTails::LogAtLeast(std::int64_t c) const {
  if (c <= 0) return 0;
  return UncertainLogAtLeast(c - fixed_);
}

double CountTails::LogAtMost(std::int64_t c) const { return UncertainLogAtMost(c - fixed_); }

std::int64_t CountTails::LowQuantile(double q) const {
  const double logQ = std::log(q);
  std::int64_t lo = 0, hi = MaxCount();
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (LogAtMost(mid) >= logQ) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

std::int64_t CountTails::HighQuantile(double q) const {
  const double logQ = std::log(q);
  std::int64_t lo = 0, hi = MaxCount();
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo + 1) / 2;
    if (LogAtLeast(mid) >= logQ) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}
