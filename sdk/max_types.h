#pragma once
// The host's value types: time and intervals, colours, points, matrices, class identities and result codes.

#include <climits>
#include <string>

#include "sdk/windows_stand_in.h"

using MSTR = std::string;
using TSTR = MSTR;
using MCHAR = char;

using TimeValue = int;
// The ends of the int range stand for infinity, so adding to TIME_PosInfinity or subtracting from
// TIME_NegInfinity overflows a signed int, which is undefined.
constexpr TimeValue TIME_NegInfinity = INT_MIN;
constexpr TimeValue TIME_PosInfinity = INT_MAX;

// A closed span of host times. The empty interval has both ends at TIME_NegInfinity; a start after the end is
// empty too.
class Interval {
 public:
  constexpr Interval() : start(TIME_NegInfinity), end(TIME_NegInfinity) {}
  // The ends are stored as given, neither swapped nor checked; a start after the end simply makes
  // the interval empty.
  constexpr Interval(TimeValue s, TimeValue e) : start(s), end(e) {}

  constexpr TimeValue Start() const { return start; }
  constexpr TimeValue End() const { return end; }
  void Set(TimeValue s, TimeValue e) {
    start = s;
    end = e;
  }
  void SetInfinite() { Set(TIME_NegInfinity, TIME_PosInfinity); }
  void SetEmpty() { Set(TIME_NegInfinity, TIME_NegInfinity); }
  // Both ends are included, so the interval holds exactly the one time t. With t at
  // TIME_NegInfinity the result counts as empty.
  void SetInstant(TimeValue t) { Set(t, t); }
  // The second test is needed because NEVER has equal ends and would otherwise pass for an instant
  // at TIME_NegInfinity.
  constexpr bool Empty() const { return start > end || (start == TIME_NegInfinity && end == TIME_NegInfinity); }
  // Asks Empty first, so that NEVER does not claim to contain TIME_NegInfinity. For [0, 10], both
  // 0 and 10 are inside and 11 is not.
  int InInterval(TimeValue t) const { return (!Empty() && start <= t && t <= end) ? 1 : 0; }

  Interval operator&(const Interval& other) const;
  // Can only narrow this interval, which suits gathering a validity from several sources: start at
  // FOREVER and intersect with each one. Once empty, it stays empty.
  Interval& operator&=(const Interval& other) { return *this = *this & other; }
  // Compares the stored ends, not the times covered: Interval(5, 3) and NEVER are both empty yet
  // unequal. Use Empty to test for emptiness.
  bool operator==(const Interval& other) const { return start == other.start && end == other.end; }
  bool operator!=(const Interval& other) const { return !(*this == other); }

 private:
  TimeValue start;
  TimeValue end;
};

// The neutral value for operator&: intersecting with it returns the other interval unchanged, or
// NEVER when that one is empty.
inline constexpr Interval FOREVER{TIME_NegInfinity, TIME_PosInfinity};
inline constexpr Interval NEVER{TIME_NegInfinity, TIME_NegInfinity};

class Color {
 public:
  float r = 0.0f, g = 0.0f, b = 0.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue) : r(red), g(green), b(blue) {}

  // Each component into [0, 1]; a not-a-number component stays as it is.
  void ClampMinMax();

  Color operator+(const Color& c) const { return {r + c.r, g + c.g, b + c.b}; }
  Color operator-(const Color& c) const { return {r - c.r, g - c.g, b - c.b}; }
  Color operator*(const Color& c) const { return {r * c.r, g * c.g, b * c.b}; }
  Color operator*(float f) const { return {r * f, g * f, b * f}; }
  // There is no check for zero: dividing by it follows float rules and yields infinities or
  // not-a-number.
  Color operator/(float f) const { return {r / f, g / f, b / f}; }
  Color& operator+=(const Color& c) { return *this = *this + c; }
  Color& operator-=(const Color& c) { return *this = *this - c; }
  Color& operator*=(float f) { return *this = *this * f; }
  // Exact float comparison, so a colour with a not-a-number component is unequal even to itself.
  bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b; }
  bool operator!=(const Color& c) const { return !(*this == c); }
};

class AColor {
 public:
  // A default AColor has alpha 0, whereas one built from three components or from a Color gets
  // alpha 1 unless told otherwise.
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  constexpr AColor() = default;
  constexpr AColor(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
  // Not explicit, so a Color converts silently to an AColor with alpha 1 wherever one is expected.
  constexpr AColor(const Color& c, float alpha = 1.0f) : r(c.r), g(c.g), b(c.b), a(alpha) {}

  // Drops alpha without multiplying it into the colour.
  Color ToColor() const { return {r, g, b}; }
  void ClampMinMax();

  // Alpha takes part in the arithmetic like the other components: adding two colours of alpha 1
  // gives alpha 2 until ClampMinMax is called.
  AColor operator+(const AColor& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
  AColor operator-(const AColor& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
  AColor operator*(const AColor& c) const { return {r * c.r, g * c.g, b * c.b, a * c.a}; }
  // Scales alpha too; to change brightness alone, alpha has to be restored afterwards.
  AColor operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
  AColor& operator+=(const AColor& c) { return *this = *this + c; }
  AColor& operator*=(float f) { return *this = *this * f; }
  bool operator==(const AColor& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const AColor& c) const { return !(*this == c); }
};

class Point3 {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Point3() = default;
  constexpr Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}

  Point3 operator+(const Point3& p) const { return {x + p.x, y + p.y, z + p.z}; }
  Point3 operator-(const Point3& p) const { return {x - p.x, y - p.y, z - p.z}; }
  Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
  bool operator==(const Point3& p) const { return x == p.x && y == p.y && z == p.z; }
  bool operator!=(const Point3& p) const { return !(*this == p); }
};

class Point2 {
 public:
  float x = 0.0f, y = 0.0f;

  constexpr Point2() = default;
  constexpr Point2(float px, float py) : x(px), y(py) {}
  bool operator==(const Point2& p) const { return x == p.x && y == p.y; }
};

// A 4×3 affine matrix (three rows of axes, then the translation row). Starts as all zeros.
class Matrix3 {
 public:
  float m[4][3] = {};

  void Zero();
  void IdentityMatrix();
  bool IsIdentity() const;
};

using SClass_ID = ULONG;

// An identity made of two numbers that count only as a pair: equality needs both parts to match.
class Class_ID {
 public:
  constexpr Class_ID() = default;
  constexpr Class_ID(ULONG a, ULONG b) : partA(a), partB(b) {}
  constexpr ULONG PartA() const { return partA; }
  constexpr ULONG PartB() const { return partB; }
  constexpr bool operator==(const Class_ID& c) const { return partA == c.partA && partB == c.partB; }
  constexpr bool operator!=(const Class_ID& c) const { return !(*this == c); }
  // Orders by partA and looks at partB only on a tie, so (1, 9) comes before (2, 0). This is a
  // strict ordering consistent with operator==, as sorted containers require.
  constexpr bool operator<(const Class_ID& c) const {
    return partA < c.partA || (partA == c.partA && partB < c.partB);
  }

 private:
  ULONG partA = 0;
  ULONG partB = 0;
};

// Super classes of the host's class tree that the stand-in knows.
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x82;
constexpr SClass_ID REF_MAKER_CLASS_ID = 0x100;
constexpr SClass_ID REF_TARGET_CLASS_ID = 0x900;
constexpr SClass_ID TEXOUTPUT_CLASS_ID = 0xC80;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;

using BlockID = short;
using ParamID = short;

using RefResult = int;
// Zero means failure here but success for IOResult below, so the two kinds of result must not be
// tested alike.
constexpr RefResult REF_FAIL = 0;
constexpr RefResult REF_SUCCEED = 1;

using IOResult = int;
constexpr IOResult IO_OK = 0;
constexpr IOResult IO_END = 1;
constexpr IOResult IO_ERROR = 2;

using RefMessage = unsigned int;
constexpr RefMessage REFMSG_CHANGE = 0x50;
constexpr RefMessage REFMSG_TARGET_DELETED = 0x10;

using PartID = ULONG;
// The low 31 bits are set, so masking with it keeps those bits of a PartID.
constexpr PartID PART_ALL = 0x7fffffffUL;
