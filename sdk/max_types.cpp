/*
 * Intersects time intervals, clamps colour components to the range 0 to 1, and sets or tests
 * matrices.
 */
#include "sdk/max_types.h"

#include <algorithm>

Interval Interval::operator&(const Interval& other) const {
  if (Empty() || other.Empty()) return NEVER;
  const TimeValue s = std::max(start, other.start);
  const TimeValue e = std::min(end, other.end);
  // [0, 4] and [5, 9] give s = 5 and e = 4: they share no time, so the result is NEVER rather than
  // a reversed interval.
  if (s > e) return NEVER;
  return Interval(s, e);
}

namespace {
void ClampComponent(float& c) {
  if (c < 0.0f) {
    c = 0.0f;
  } else if (c > 1.0f) {
    c = 1.0f;
  }
}
}  // namespace

void Color::ClampMinMax() {
  ClampComponent(r);
  ClampComponent(g);
  ClampComponent(b);
}

void AColor::ClampMinMax() {
  ClampComponent(r);
  ClampComponent(g);
  ClampComponent(b);
  ClampComponent(a);
}

void Matrix3::Zero() {
  for (auto& row : m) {
    for (float& v : row) v = 0.0f;
  }
}

void Matrix3::IdentityMatrix() {
  Zero();
  m[0][0] = 1.0f;
  m[1][1] = 1.0f;
  m[2][2] = 1.0f;
}

bool Matrix3::IsIdentity() const {
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Compared exactly, without tolerance; row 3, the translation, matches no column index and
      // so must be all zero.
      if (m[row][col] != (row == col ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}
