/*
 * Evaluates a parameter's key list at a time, finds the span over which that value holds, and
 * inserts keys. EvaluateKeys and KeysValidity read the first and last key unchecked and search by
 * halving, so the list must be non-empty and sorted by time, an order that InsertKey keeps.
 */
#include "sdk/param_keys.h"

#include <algorithm>
#include <cstdint>

namespace {

using Key = IParamBlock2::Key;

bool SameValue(const Key& a, const Key& b) { return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2]; }

}  // namespace

void EvaluateKeys(const std::vector<Key>& keys, TimeValue t, float out[3]) {
  auto copy = [out](const Key& k) { std::copy(k.v, k.v + 3, out); };
  if (t <= keys.front().time) return copy(keys.front());
  if (t >= keys.back().time) return copy(keys.back());
  auto after = std::upper_bound(keys.begin(), keys.end(), t, [](TimeValue time, const Key& k) { return time < k.time; });
  // Here t lies strictly between the first and last key, so both i and i + 1 are valid indices.
  const std::size_t i = static_cast<std::size_t>(after - keys.begin()) - 1;
  if (keys[i].time == t || SameValue(keys[i], keys[i + 1])) return copy(keys[i]);
  // The subtraction is done in 64 bits, because two keys far apart could overflow a TimeValue.
  const float span = static_cast<float>(static_cast<std::int64_t>(keys[i + 1].time) - keys[i].time);
  const float fraction = static_cast<float>(static_cast<std::int64_t>(t) - keys[i].time) / span;
  // Value 10 at time 0 and 20 at time 100 give a fraction of 0.25 at time 25, hence 12.5.
  for (int c = 0; c < 3; ++c) out[c] = keys[i].v[c] + (keys[i + 1].v[c] - keys[i].v[c]) * fraction;
}

// The span around t over which the keyed value cannot change: a run of equal keys holds between its first and
// last key, and beyond the ends of the animation when the run reaches them.
Interval KeysValidity(const std::vector<Key>& keys, TimeValue t) {
  const std::size_t n = keys.size();
  auto runFirst = [&keys](std::size_t i) {
    while (i > 0 && SameValue(keys[i - 1], keys[i])) --i;
    return i;
  };
  auto runLast = [&keys, n](std::size_t i) {
    while (i + 1 < n && SameValue(keys[i + 1], keys[i])) ++i;
    return i;
  };
  auto runInterval = [&](std::size_t first, std::size_t last) {
    const TimeValue start = first == 0 ? TIME_NegInfinity : keys[first].time;
    const TimeValue end = last == n - 1 ? TIME_PosInfinity : keys[last].time;
    return Interval(start, end);
  };
  if (t <= keys.front().time) return runInterval(0, runLast(0));
  if (t >= keys.back().time) return runInterval(runFirst(n - 1), n - 1);
  auto after = std::upper_bound(keys.begin(), keys.end(), t, [](TimeValue time, const Key& k) { return time < k.time; });
  const std::size_t i = static_cast<std::size_t>(after - keys.begin()) - 1;
  if (keys[i].time == t) return runInterval(runFirst(i), runLast(i));
  // With A at 0, A at 10 and B at 20, time 5 gives i = 0 and a run over keys 0 to 1, so the result
  // reaches from TIME_NegInfinity to 10.
  if (SameValue(keys[i], keys[i + 1])) return runInterval(runFirst(i), runLast(i + 1));
  // Between two differing keys the value is moving, so it holds for t alone.
  return Interval(t, t);
}

void InsertKey(std::vector<Key>& keys, TimeValue t, const float v[3]) {
  // Finds the key at t or, failing that, the place where a new key keeps the order.
  auto at = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, TimeValue time) { return k.time < time; });
  Key key{t, {v[0], v[1], v[2]}};
  if (at != keys.end() && at->time == t) {
    *at = key;
  } else {
    keys.insert(at, key);
  }
}
