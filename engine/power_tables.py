#!/usr/bin/python3
"""Writes engine/power_tables.h: the power's tables and polynomial coefficients, each a double or a pair of
doubles (high part, then the rest), from 60-digit decimal arithmetic. Run from the project root:
    /usr/bin/python3 engine/power_tables.py > engine/power_tables.h
"""
import math
import struct
from decimal import Decimal, getcontext

getcontext().prec = 60

LOG_SIZE = 128  # intervals of the reduced argument
EXP_SIZE = 128  # steps of 1/128 in the exponent
REDUCED_OFFSET = 0x3F330000  # float bits of the reduced argument's lower end, about 0.699
LN2 = Decimal(2).ln()


def float_from_bits(bits):
    return Decimal(struct.unpack("<f", struct.pack("<I", bits))[0])


def nearest_double(d):
    return float(d)  # Decimal to float rounds to nearest


def split(d):
    hi = nearest_double(d)
    lo = nearest_double(d - Decimal(hi))
    return hi, lo


def float_nearest(d):
    """The float nearest to d, as a Python float (exact)."""
    return struct.unpack("<f", struct.pack("<f", float(d)))[0]


def solve(matrix, vector):
    """Gaussian elimination in decimal arithmetic."""
    n = len(vector)
    rows = [list(matrix[i]) + [vector[i]] for i in range(n)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda i: abs(rows[i][col]))
        rows[col], rows[pivot] = rows[pivot], rows[col]
        for i in range(n):
            if i != col and rows[i][col] != 0:
                factor = rows[i][col] / rows[col][col]
                rows[i] = [a - factor * b for a, b in zip(rows[i], rows[col])]
    return [rows[i][n] / rows[i][i] for i in range(n)]


def near_minimax(f, a, b, degree):
    """The polynomial interpolating f at the Chebyshev nodes of [a, b] (within a small factor of the best
    approximation), its coefficients rounded to doubles, lowest degree first."""
    nodes = [(a + b) / 2 + (b - a) / 2 * Decimal(math.cos(math.pi * (k + 0.5) / (degree + 1))) for k in range(degree + 1)]
    coefficients = solve([[x**n for n in range(degree + 1)] for x in nodes], [f(x) for x in nodes])
    return [nearest_double(c) for c in coefficients]


def worst_relative_error(coefficients, f, a, b, points=4000):
    worst = Decimal(0)
    for k in range(points + 1):
        x = a + (b - a) * k / points
        value = Decimal(0)
        for c in reversed(coefficients):
            value = value * x + Decimal(c)
        worst = max(worst, abs(value / f(x) - 1))
    return worst


def hexd(v):
    return float.hex(v)


def log2(d):
    return d.ln() / LN2


LANE_LOG_SIZE = 8  # intervals for the vector kernels' log, one register of floats each table
LANE_LOG_DEGREE = 7  # of log2(1 + r) / r
LANE_EXP_DEGREE = 8  # of 2^f on [-1/2, 1/2]


def lane_intervals(offset):
    """Each interval's ends and its float inverse (1 for the interval holding 1, so that log2 keeps its relative
    precision there)."""
    intervals = []
    for i in range(LANE_LOG_SIZE):
        start = float_from_bits(offset + (i << 20))
        end = float_from_bits(offset + ((i + 1) << 20))
        inverse = Decimal(1) if start <= 1 < end else Decimal(float_nearest(2 / (start + end)))
        intervals.append((start, end, inverse))
    return intervals


def widest_reduced(intervals):
    return max(max(abs(start * inverse - 1), abs(end * inverse - 1)) for start, end, inverse in intervals)


def float_rows(out, literals):
    for i in range(0, len(literals), 4):
        out("    " + ", ".join(literals[i : i + 4]) + ",")


def lane_tables(out):
    # The offset (in steps of 2^12 ulps) whose intervals leave the smallest largest |r|.
    offset = min(range(0x3F300000, 0x3F400000, 0x1000), key=lambda o: widest_reduced(lane_intervals(o)))
    intervals = lane_intervals(offset)
    widest = widest_reduced(intervals)
    logs = []
    for start, end, inverse in intervals:
        exact = -log2(inverse)
        high = float_nearest(exact)
        low = float_nearest(exact - Decimal(high))
        logs.append((exact, high, low))
    table_error = max(abs(exact - Decimal(high) - Decimal(low)) for exact, high, low in logs)
    # Outside the interval holding 1 (e = 0), |log2 x| is at least that interval's distance from 1 in log2.
    central = next(i for i, (start, end, inverse) in enumerate(intervals) if inverse == 1)
    nearest_log = min(abs(log2(intervals[central][0])), abs(log2(intervals[central][1])))
    largest_log = max(abs(exact) for exact, high, low in logs)

    def log_ratio(r):  # log2(1 + r) / r
        return (1 + r).ln() / (r * LN2) if r != 0 else 1 / LN2

    def exp2(f):
        return (f * LN2).exp()

    bound = widest * Decimal("1.0001")
    log_series = near_minimax(log_ratio, -bound, bound, LANE_LOG_DEGREE)
    log_error = worst_relative_error(log_series, log_ratio, -bound, bound)
    half = Decimal(1) / 2
    exp_series = near_minimax(exp2, -half, half, LANE_EXP_DEGREE)
    exp_error = worst_relative_error(exp_series, exp2, -half, half)

    # The relative error of 2^t, t = y log2 x, is below ln 2 |t| (error of log2 x relative to log2 x) plus the
    # exp's own. Relative to log2 x the log's error is its series' error times |r q(r)| / |log2 x| (1 next to 1,
    # at most `spread` elsewhere), the table's error over the smallest |log2 x| outside the central interval,
    # and a few roundings, each at most 2^-53 times a term no larger than 20 |t|.
    ulp = Decimal(2) ** -53
    spread = max(Decimal(1), widest / (1 - widest) / LN2 / nearest_log)
    per_unit = LN2 * (log_error * spread + table_error / nearest_log + 20 * ulp)
    floor = exp_error + 12 * ulp

    def allowance(needed):  # four times the bound, to a power of two
        return Decimal(2) ** math.ceil(math.log2(float(4 * needed)))

    out("// ---- The vector kernels' power (256-bit vectors with fused multiply-add) ----")
    out("//")
    out(f"// The reduced argument z lies in [o, 2o) for the float o of bits {offset:#x} (about {float_from_bits(offset):.4f});")
    out(f"// interval i holds the z whose bits minus those of o have i in bits 20..22; |z / c - 1| <= {float(widest):.5f}.")
    out(f"inline constexpr std::uint32_t kLaneReducedOffset = {offset:#x};")
    out(f"inline constexpr int kLaneLogSize = {LANE_LOG_SIZE};")
    out("// The float inverse of each interval's centre (1 for the one holding 1) and -log2 of it as two floats.")
    out("// z times a float inverse has at most 48 bits, so r = z * inverse - 1 is exact in double.")
    out(f"// The pair's error is below 2^{math.log2(float(table_error)):.1f}.")
    out("alignas(32) inline constexpr float kLaneInverse[kLaneLogSize] = {")
    float_rows(out, [f"{hexd(float(inverse))}f" for start, end, inverse in intervals])
    out("};")
    out("alignas(32) inline constexpr float kLaneLogHigh[kLaneLogSize] = {")
    float_rows(out, [f"{hexd(high)}f" for exact, high, low in logs])
    out("};")
    out("alignas(32) inline constexpr float kLaneLogLow[kLaneLogSize] = {")
    float_rows(out, [f"{hexd(low)}f" for exact, high, low in logs])
    out("};")
    out(f"// log2(1 + r) / r for |r| <= {float(bound):.5f}, near-minimax, coefficients of r^0..r^{LANE_LOG_DEGREE};")
    out(f"// relative error below 2^{math.log2(float(log_error)):.1f}.")
    out(f"inline constexpr double kLaneLog2Series[{LANE_LOG_DEGREE + 1}] = {{")
    for c in log_series:
        out(f"    {hexd(c)},")
    out("};")
    out(f"// 2^f for |f| <= 1/2, near-minimax, coefficients of f^0..f^{LANE_EXP_DEGREE}; relative error below 2^{math.log2(float(exp_error)):.1f}.")
    out(f"inline constexpr double kLaneExp2Series[{LANE_EXP_DEGREE + 1}] = {{")
    for c in exp_series:
        out(f"    {hexd(c)},")
    out("};")
    out(f"// The kernels' relative error in 2^t is below |t| * 2^{math.log2(float(per_unit)):.1f} + 2^{math.log2(float(floor)):.1f} (|log2 x| >= {float(nearest_log):.4f}")
    out("// outside the interval holding 1); their rounding test allows four times that and more:")
    out(f"inline constexpr double kLaneErrorPerUnitExponent = {hexd(float(allowance(per_unit)))};")
    out(f"inline constexpr double kLaneErrorFloor = {hexd(float(allowance(floor)))};")


def main():
    lines = []
    out = lines.append
    out("#pragma once")
    out("")
    out("// Written by engine/power_tables.py; edit that script, not this file.")
    out("")
    out("#include <cstdint>")
    out("")
    out("namespace huewright::power_tables {")
    out("")
    out("struct DoublePair {")
    out("  double hi;")
    out("  double lo;")
    out("};")
    out("")
    out("struct LogEntry {")
    out("  double inverse;  // 1/c, a multiple of 2^-28")
    out("  double log_hi;   // -log2(inverse), high part")
    out("  double log_lo;   // and the rest")
    out("};")
    out("")
    out(f"// The reduced argument z lies in [o, 2o) for the float o of bits {REDUCED_OFFSET:#x} (about 0.699); interval i")
    out("// holds the z whose bits minus those of o have i in bits 16..22.")
    out(f"inline constexpr std::uint32_t kReducedOffset = {REDUCED_OFFSET:#x};")
    out(f"inline constexpr int kLogSize = {LOG_SIZE};")
    out(f"inline constexpr int kExp2Size = {EXP_SIZE};")
    out("")
    out("// 1/c for the centre c of each interval (a multiple of 2^-28, so z * (1/c) is exact), and -log2(1/c).")
    out("inline constexpr LogEntry kLog[kLogSize] = {")
    for i in range(LOG_SIZE):
        start = float_from_bits(REDUCED_OFFSET + (i << 16))
        end = float_from_bits(REDUCED_OFFSET + ((i + 1) << 16))
        if start <= 1 < end or end == 1:
            inverse = Decimal(1)  # around 1 the reduction is the identity, so log2 near 1 keeps its precision
        else:
            centre = (start + end) / 2
            inverse = (Decimal(1) / centre * (1 << 28)).to_integral_value() / (1 << 28)
        hi, lo = split(-log2(inverse))
        out(f"    {{{hexd(float(inverse))}, {hexd(hi)}, {hexd(lo)}}},")
    out("};")
    out("")
    out("// 2^(j/128), as a pair.")
    out("inline constexpr DoublePair kExp2[kExp2Size] = {")
    for j in range(EXP_SIZE):
        hi, lo = split(Decimal(2) ** (Decimal(j) / EXP_SIZE))
        out(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    out("};")
    out("")
    out("// log2(1 + r) = sum over n >= 1 of (-1)^(n+1) r^n / (n ln 2): the coefficients of r^1..r^6.")
    out("inline constexpr double kLog2Series[6] = {")
    for n in range(1, 7):
        out(f"    {hexd(nearest_double((-1) ** (n + 1) / (n * LN2)))},")
    out("};")
    out("")
    out("// 2^f = sum over n >= 0 of (f ln 2)^n / n!: the coefficients of f^0..f^4.")
    out("inline constexpr double kExp2Series[5] = {")
    factorial = Decimal(1)
    for n in range(0, 5):
        if n:
            factorial *= n
        out(f"    {hexd(nearest_double(LN2 ** n / factorial))},")
    out("};")
    out("")
    out("// 2/ln 2, ln 2, 1/(2n+1) for n = 1..8 and 1/n! for n = 2..12, as pairs, for the precise path.")
    hi, lo = split(2 / LN2)
    out(f"inline constexpr DoublePair kTwoOverLn2 = {{{hexd(hi)}, {hexd(lo)}}};")
    hi, lo = split(LN2)
    out(f"inline constexpr DoublePair kLn2 = {{{hexd(hi)}, {hexd(lo)}}};")
    out("inline constexpr DoublePair kOddReciprocals[8] = {")
    for n in range(1, 9):
        hi, lo = split(Decimal(1) / (2 * n + 1))
        out(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    out("};")
    out("inline constexpr DoublePair kInverseFactorials[11] = {")
    factorial = Decimal(1)
    for n in range(2, 13):
        factorial *= n
        hi, lo = split(Decimal(1) / factorial)
        out(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    out("};")
    out("")
    lane_tables(out)
    out("")
    out("}  // namespace huewright::power_tables")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
