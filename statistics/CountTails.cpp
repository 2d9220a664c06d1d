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

std::vector<double> LogConvolve(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out(a.size() + b.size() - 1, kMinusInfinity);
  for (std::size_t m = 0; m < out.size(); ++m) {
    const std::size_t first = m + 1 > b.size() ? m + 1 - b.size() : 0;
    const std::size_t last = std::min(m, a.size() - 1);
    double top = kMinusInfinity;
    for (std::size_t j = first; j <= last; ++j) top = std::max(top, a[j] + b[m - j]);
    if (top == kMinusInfinity) continue;
    double sum = 0;
    for (std::size_t j = first; j <= last; ++j) sum += std::exp(a[j] + b[m - j] - top);
    out[m] = top + std::log(sum);
  }
  return out;
}

// ---- the saddlepoint approximation ----------------------------------------------------------

// ln(1 - p + p e^s), one trial's cumulant generating function.
double TrialCgf(double s, double p) {
  return s > 0 ? s + std::log(p + (1 - p) * std::exp(-s)) : std::log1p(p * std::expm1(s));
}

// The tilted chance of success p e^s / (1 - p + p e^s).
double TiltedP(double s, double p) { return 1 / (1 + std::exp(std::log1p(-p) - std::log(p) - s)); }

struct Cumulants {
  double k0 = 0, k1 = 0, k2 = 0;  // K(s), K'(s), K''(s)
};

Cumulants CumulantsAt(const std::vector<TrialClass>& classes, double s) {
  Cumulants c;
  for (const TrialClass& t : classes) {
    const double n = static_cast<double>(t.trials);
    const double q = TiltedP(s, t.p);
    c.k0 += n * TrialCgf(s, t.p);
    c.k1 += n * q;
    c.k2 += n * q * (1 - q);
  }
  return c;
}

// Solves K'(s) = x by Newton's method kept inside a shrinking bracket.
double SolveSaddlepoint(const std::vector<TrialClass>& classes, double x) {
  double lo = -60, hi = 60, s = 0;
  for (int i = 0; i < 200; ++i) {
    const Cumulants c = CumulantsAt(classes, s);
    const double gap = c.k1 - x;
    if (std::abs(gap) <= 1e-12 * std::max(1.0, x)) break;
    (gap > 0 ? hi : lo) = s;
    double next = c.k2 > 0 ? s - gap / c.k2 : (lo + hi) / 2;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    if (next == s) break;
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

double SaddlepointLogAtLeast(const std::vector<TrialClass>& classes, std::int64_t c) {
  const double x = static_cast<double>(c) - 0.5;
  const double s = SolveSaddlepoint(classes, x);
  const Cumulants at = CumulantsAt(classes, s);
  const double w = std::copysign(std::sqrt(std::max(0.0, 2 * (s * x - at.k0))), s);
  const double u = 2 * std::sinh(s / 2) * std::sqrt(at.k2);
  if (std::abs(w) < 1e-4) {
    // At the mean the formula's two terms cancel; its limit there is
    // 1/2 - K'''(0) / (6 sqrt(2 pi) K''(0)^(3/2)).
    double k2 = 0, k3 = 0;
    for (const TrialClass& t : classes) {
      const double n = static_cast<double>(t.trials);
      k2 += n * t.p * (1 - t.p);
      k3 += n * t.p * (1 - t.p) * (1 - 2 * t.p);
    }
    return std::log(0.5 - k3 / (6 * std::sqrt(2 * std::numbers::pi) * std::pow(k2, 1.5)));
  }
  if (w < 3) {
    const double tail = 0.5 * std::erfc(w / std::numbers::sqrt2) - std::exp(LogNormalDensity(w)) * (1 / w - 1 / u);
    return tail > 0 ? AtMostZero(std::log(tail)) : std::log(std::numeric_limits<double>::min());
  }
  // 1 - Phi(w) - phi(w) (1/w - 1/u) = phi(w) (R(w) - 1/w + 1/u), R being Mills' ratio.
  const double bracket = std::exp(LogMillsRatio(w)) - 1 / w + 1 / u;
  return LogNormalDensity(w) + std::log(std::max(bracket, std::numeric_limits<double>::min()));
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

double CountTails::UncertainLogAtLeast(std::int64_t y) const {
  if (y <= 0) return 0;
  if (y > uncertain_) return kMinusInfinity;
  if (exact_) return log_at_least_[static_cast<std::size_t>(y)];
  if (uncertain_classes_.size() == 1) {
    return BinomialLogAtLeast(uncertain_classes_[0].trials, uncertain_classes_[0].p, y);
  }
  if (y == uncertain_) {
    double all = 0;
    for (const TrialClass& t : uncertain_classes_) all += static_cast<double>(t.trials) * std::log(t.p);
    return all;
  }
  return SaddlepointLogAtLeast(uncertain_classes_, y);
}

double CountTails::LogAtLeast(std::int64_t c) const {
  if (c <= 0) return 0;
  return UncertainLogAtLeast(c - fixed_);
}

double CountTails::LogAtMost(std::int64_t c) const {
  const std::int64_t y = c - fixed_;
  if (y < 0) return kMinusInfinity;
  if (y >= uncertain_) return 0;
  if (exact_) return log_at_most_[static_cast<std::size_t>(y)];
  // P(Y <= y) is P(U - Y >= U - y), U - Y counting the failures: the flipped classes.
  const std::int64_t failures = uncertain_ - y;
  if (flipped_classes_.size() == 1) return BinomialLogAtLeast(flipped_classes_[0].trials, flipped_classes_[0].p, failures);
  if (y == 0) {
    double none = 0;
    for (const TrialClass& t : flipped_classes_) none += static_cast<double>(t.trials) * std::log(t.p);
    return none;
  }
  return SaddlepointLogAtLeast(flipped_classes_, failures);
}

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
