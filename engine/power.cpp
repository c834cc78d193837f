#include "engine/power.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/power_exponent.h"
#include "engine/power_paths.h"
#include "engine/power_steps.h"
#include "engine/power_tables.h"

namespace huewright {
namespace {

using power_tables::DoublePair;
namespace steps = power_steps;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// ---- Double-double arithmetic for the precise path (no fused multiply-add: Dekker's product) ----

DoublePair TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DoublePair FastTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

DoublePair Split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

DoublePair TwoProduct(double a, double b) {
  const double p = a * b;
  const DoublePair as = Split(a);
  const DoublePair bs = Split(b);
  const double err = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, err};
}

DoublePair Add(DoublePair a, DoublePair b) {
  const DoublePair s = TwoSum(a.hi, b.hi);
  const DoublePair t = TwoSum(a.lo, b.lo);
  DoublePair r = FastTwoSum(s.hi, s.lo + t.hi);
  return FastTwoSum(r.hi, r.lo + t.lo);
}

DoublePair Multiply(DoublePair a, DoublePair b) {
  const DoublePair p = TwoProduct(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DoublePair Multiply(DoublePair a, double b) {
  const DoublePair p = TwoProduct(a.hi, b);
  return FastTwoSum(p.hi, p.lo + a.lo * b);
}

DoublePair Divide(double a, DoublePair b) {
  const double q1 = a / b.hi;
  const DoublePair r = Add({a, 0.0}, Multiply(b, -q1));
  const double q2 = r.hi / b.hi;
  const DoublePair r2 = Add(r, Multiply(b, -q2));
  const double q3 = r2.hi / b.hi;
  return Add(FastTwoSum(q1, q2), {q3, 0.0});
}

// ---- The precise path: log2 and exp2 to about 2^-100, then the rounding decided against the nearest midpoint ----

// log2 x for a positive finite float, as a pair.
DoublePair PreciseLog2(std::uint32_t bits) {
  const steps::Reduced reduced = steps::Reduce(bits);
  const power_tables::LogEntry& entry = power_tables::kLog[reduced.index];
  const double r = static_cast<double>(reduced.z) * entry.inverse - 1.0;  // exact
  // log(1 + r) = 2 atanh(s) with s = r / (2 + r): 2s (1 + s^2/3 + s^4/5 + ...), |s| < 2^-8.
  const DoublePair s = Divide(r, TwoSum(2.0, r));
  const DoublePair s2 = Multiply(s, s);
  DoublePair series = power_tables::kOddReciprocals[7];
  for (int n = 6; n >= 0; --n) series = Add(Multiply(series, s2), power_tables::kOddReciprocals[n]);
  series = Add(Multiply(series, s2), {1.0, 0.0});
  const DoublePair log2OnePlus = Multiply(Multiply(series, s), power_tables::kTwoOverLn2);
  const DoublePair tableLog = Add({static_cast<double>(reduced.exponent), 0.0}, {entry.log_hi, entry.log_lo});
  return Add(tableLog, log2OnePlus);
}

// 2^t for a pair t within the exponent bounds, as a pair.
DoublePair PreciseExp2(DoublePair t) {
  const double steps128 = (t.hi * 128.0 + steps::kRoundShift) - steps::kRoundShift;
  const int j = static_cast<int>(steps128);
  const DoublePair f = FastTwoSum(t.hi - steps128 * (1.0 / 128.0), t.lo);  // the subtraction is exact
  const DoublePair u = Multiply(f, power_tables::kLn2);
  // e^u = 1 + u + u^2/2! + ... + u^12/12!, |u| < 2^-8.5.
  DoublePair series = power_tables::kInverseFactorials[10];
  for (int n = 9; n >= 0; --n) series = Add(Multiply(series, u), power_tables::kInverseFactorials[n]);
  series = Add(Multiply(series, u), {1.0, 0.0});
  series = Add(Multiply(series, u), {1.0, 0.0});
  const DoublePair scaled = Multiply(power_tables::kExp2[j & (power_tables::kExp2Size - 1)], series);
  const double twoTo = steps::PowerOfTwo(j >> 7);
  return {scaled.hi * twoTo, scaled.lo * twoTo};
}

// A positive value split as odd * 2^exponent.
struct OddTimesPowerOfTwo {
  std::uint64_t odd;
  int exponent;
};

OddTimesPowerOfTwo Decompose(double value) {  // positive, finite, normal
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  int exponent = static_cast<int>(bits >> 52) - 1075;
  const int zeros = std::countr_zero(mantissa);
  return {mantissa >> zeros, exponent + zeros};
}

// odd^count if it is at most limit, else 0 (odd >= 1, count >= 1).
std::uint64_t CappedPower(std::uint64_t odd, std::int64_t count, std::uint64_t limit) {
  if (odd == 1) return 1;
  std::uint64_t result = 1;
  for (std::int64_t i = 0; i < count; ++i) {
    result *= odd;
    if (result > limit) return 0;
  }
  return result;
}

// Whether x^y equals the midpoint exactly (x positive finite, y finite and not zero). With x = m 2^E, m odd, and
// y = n / 2^k, n odd (or y an integer), x^y can be m'^n 2^(E' n) only if m = m'^(2^k) and E = E' 2^k; the
// midpoint is M 2^e, M odd, so M = m'^n and e = E' n.
bool IsExactly(float x, float y, double midpoint) {
  const OddTimesPowerOfTwo base = Decompose(static_cast<double>(x));
  const OddTimesPowerOfTwo exponent = Decompose(static_cast<double>(std::fabs(y)));
  const OddTimesPowerOfTwo target = Decompose(midpoint);
  const bool negative = y < 0.0f;
  std::uint64_t root = base.odd;
  std::int64_t rootExponent = base.exponent;
  std::int64_t numerator;
  if (exponent.exponent >= 0) {
    // An integer exponent; a large one leaves no exact result within the float range but for x = 1.
    if (exponent.exponent > 20) return false;
    numerator = static_cast<std::int64_t>(exponent.odd << exponent.exponent);
  } else {
    const int rootCount = -exponent.exponent;
    if (rootCount > 16) return false;  // m' >= 3 has no 2^16-th power below 2^25, and |E| < 2^16
    for (int i = 0; i < rootCount; ++i) {
      const auto s = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(root)));  // exact for a square
      if (s * s != root) return false;
      root = s;
    }
    if (rootExponent % (std::int64_t{1} << rootCount) != 0) return false;
    rootExponent /= std::int64_t{1} << rootCount;
    numerator = static_cast<std::int64_t>(exponent.odd);
  }
  if (numerator > 400 && (root != 1 || rootExponent != 0)) return false;  // beyond any float's exponent
  if (negative) {
    if (root != 1 || target.odd != 1) return false;
    return -rootExponent * numerator == target.exponent;
  }
  return CappedPower(root, numerator, target.odd) == target.odd && rootExponent * numerator == target.exponent;
}

// The float grid's spacing at a positive double below 2^128.
double FloatSpacing(double value) {
  if (value < 0x1p-126) return 0x1p-149;
  const int exponent = static_cast<int>(std::bit_cast<std::uint64_t>(value) >> 52) - 1023;
  return steps::PowerOfTwo(exponent - 23);
}

float FloatOf(double exactFloat) { return exactFloat >= 0x1p128 ? kInfinity : static_cast<float>(exactFloat); }

[[gnu::noinline, gnu::cold]] float PrecisePositivePower(float x, float y) {
  const DoublePair log2x = PreciseLog2(std::bit_cast<std::uint32_t>(x));
  const DoublePair p = TwoProduct(static_cast<double>(y), log2x.hi);
  const DoublePair t = FastTwoSum(p.hi, p.lo + static_cast<double>(y) * log2x.lo);
  if (t.hi > steps::kOverflowExponent) return kInfinity;
  if (t.hi < steps::kUnderflowExponent) return 0.0f;
  const DoublePair value = PreciseExp2(t);
  const double spacing = FloatSpacing(value.hi);
  const double midpoint = (std::floor(value.hi / spacing) + 0.5) * spacing;
  const double distance = (value.hi - midpoint) + value.lo;  // the subtraction is exact
  const double below = midpoint - 0.5 * spacing;
  const double above = midpoint + 0.5 * spacing;
  if (std::fabs(distance) > value.hi * 0x1p-90) return FloatOf(distance > 0.0 ? above : below);
  // Within 2^-90 of a midpoint: only an exact midpoint is expected this close; it rounds to even.
  if (IsExactly(x, y, midpoint)) return static_cast<float>(midpoint);
  return FloatOf(distance > 0.0 ? above : below);
}

// x^y for x positive and finite, y finite and not zero, where the fast path can tell its rounding; false where
// the result lies too near a rounding boundary.
[[gnu::always_inline]] inline bool FastPositivePower(float x, float y, float& result) {
  const steps::Reduced reduced = steps::Reduce(std::bit_cast<std::uint32_t>(x));
  const power_tables::LogEntry& entry = power_tables::kLog[reduced.index];
  const double r = static_cast<double>(reduced.z) * entry.inverse - 1.0;  // exact
  const double tableLog = static_cast<double>(reduced.exponent) + entry.log_hi;
  const double t = static_cast<double>(y) * (tableLog + steps::Log2OfOnePlus(r));
  if (t > steps::kOverflowExponent) {
    result = kInfinity;
    return true;
  }
  if (t < steps::kUnderflowExponent) {
    result = 0.0f;
    return true;
  }
  // The chain of dependent operations from x to the result is the call's latency; what does not feed the
  // result (the index, the scale, the rounding test) runs beside it.
  const double shifted = t + steps::kStepShift;
  const double f = t - (shifted - steps::kStepShift);  // both exact
  const auto j = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted)));
  // 2^k times the table's entry is exact, so one rounding after the series gives the same value as two.
  const double scaledEntry = steps::PowerOfTwo(j >> 7) * power_tables::kExp2[j & (power_tables::kExp2Size - 1)].hi;
  const double value = scaledEntry * steps::Exp2OfFraction(f);
  const double error = value * ((std::fabs(t) + 1.0) * steps::kErrorPerUnitExponent);
  result = static_cast<float>(value);
  return static_cast<float>(value - error) == static_cast<float>(value + error);
}

float PositivePower(float x, float y) {
  float result;
  if (FastPositivePower(x, y, result)) return result;
  return PrecisePositivePower(x, y);
}

[[gnu::noinline]] float SpecialPower(float x, float y) {
  if (y == 0.0f || x == 1.0f) return 1.0f;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const float magnitude = std::fabs(x);
  if (std::isinf(y)) {
    if (magnitude == 1.0f) return 1.0f;
    return (magnitude < 1.0f) == (y < 0.0f) ? kInfinity : 0.0f;
  }
  const int kind = IntegerKind(y);
  const bool oddNegative = std::signbit(x) && kind == 1;
  if (magnitude == 0.0f || std::isinf(x)) {
    // For a zero base the sign of the result is that of x for an odd integer y; positive y gives 0 for zero,
    // infinity for an infinite base.
    const bool large = (magnitude == 0.0f) == (y < 0.0f);
    const float result = large ? kInfinity : 0.0f;
    return oddNegative ? -result : result;
  }
  // A negative finite base.
  if (kind == 0) return std::numeric_limits<float>::quiet_NaN();
  const float result = PositivePower(magnitude, y);
  return oddNegative ? -result : result;
}

}  // namespace

float Power(float x, float y) {
  // The exponents whose power is one correctly rounded operation: a test on the setting, off the base's chain.
  if (y == 2.0f) return x * x;
  if (y == 0.5f) return SquareRootPower(x, [](bool pick, float a, float b) { return pick ? a : b; });
  if (y == -1.0f) return 1.0f / x;
  const std::uint32_t xBits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t yMagnitude = std::bit_cast<std::uint32_t>(y) & 0x7fffffffu;
  // x positive and finite, y finite and not zero: the common case.
  if (xBits - 1u < 0x7f7fffffu && yMagnitude - 1u < 0x7f7fffffu) return PositivePower(x, y);
  return SpecialPower(x, y);
}

float Power(float x, const PowerExponent& exponent) {
  switch (exponent.kind) {
    case PowerExponent::Kind::kSquare: return x * x;
    case PowerExponent::Kind::kSquareRoot:
      return SquareRootPower(x, [](bool pick, float a, float b) { return pick ? a : b; });
    case PowerExponent::Kind::kReciprocal: return 1.0f / x;
    case PowerExponent::Kind::kSetting: return SpecialPower(x, exponent.y);
    case PowerExponent::Kind::kGeneral: break;
  }
  // y is finite and not zero here; x positive and finite is the common case.
  if (std::bit_cast<std::uint32_t>(x) - 1u < 0x7f7fffffu) return PositivePower(x, exponent.y);
  return SpecialPower(x, exponent.y);
}

namespace power_paths {

bool FastPathDecides(float x, float y) {
  float result;
  return FastPositivePower(x, y, result);
}

float PrecisePath(float x, float y) { return PrecisePositivePower(x, y); }

}  // namespace power_paths

}  // namespace huewright
