#!/usr/bin/python3
"""Writes engine/power_tables.h: the power's tables and polynomial coefficients, each a double or a pair of
doubles (high part, then the rest), from 60-digit decimal arithmetic. Run from the project root:
    /usr/bin/python3 engine/power_tables.py > engine/power_tables.h
"""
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


def hexd(v):
    return float.hex(v)


def log2(d):
    return d.ln() / LN2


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
    out("}  // namespace huewright::power_tables")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
