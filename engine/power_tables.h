/*
 * Holds the constants for raising a float x to a power y as 2^(y * log2 x). The logarithm splits x
 * into 2^k * z, takes a rounded inverse of the centre of z's interval from a table, and adds a
 * short series in r = z * inverse - 1; the exponential splits its argument into a whole number, a
 * table step and a small rest f. One set uses 128-entry tables and double pairs, the other 8-entry
 * float tables with longer series for the vector kernels. An offset, its table and its series
 * belong together: the series suffice only because the tables bound r.
 */
#pragma once

// Written by engine/power_tables.py; edit that script, not this file.

#include <cstdint>

namespace huewright::power_tables {

// An unevaluated sum hi + lo, giving roughly twice the precision of one double. Adding the two in
// plain double returns hi again, because lo is below half a unit in hi's last place, so code that
// needs the extra bits must carry both members through its arithmetic. For 1/3, hi is
// 0x1.5555555555555p-2 and lo is 0x1.5555555555555p-56, which continues the binary digits where hi
// stops.
struct DoublePair {
  // The double nearest to the exact value, so it can stand alone where ordinary double precision
  // is enough: kLn2.hi is the same number as the f^1 coefficient of kExp2Series.
  double hi;
  // What hi's rounding left over, with its own sign. It is negative where hi was rounded up: for
  // 1/5, hi ends in 9a in place of the endless 99, and lo is -0x1.999999999999ap-57. It is 0 where
  // hi is exact, as for 2^0 and 1/2!. Losing the sign would double the error of hi instead of
  // removing it.
  double lo;
};

// One interval's step from z to its logarithm: log2(z) = log_hi + log_lo + log2(1 + r), with r = z
// * inverse - 1. For x = 3 the split is 2^2 * 0.75, and 0.75 falls in interval 13, whose inverse
// is about 1.329870 and log_hi about -0.411285. Then r is about -0.002597 and log2(1 + r) about
// -0.003752, and 2 - 0.411285 - 0.003752 gives 1.584963, which is log2(3).
struct LogEntry {
  // A float z has 24 significant bits and this has at most 29, so the product needs at most 53 and
  // fits a double without rounding. Subtracting 1 from it is exact too, since the product lies
  // close to 1. An inverse with more bits would be nearer to 1/c but would put a rounding error
  // into r, which weighs most where r is tiny.
  double inverse;  // 1/c, a multiple of 2^-28
  // The logarithm is that of the rounded inverse, not of the exact centre, so rounding the inverse
  // to 2^-28 costs no accuracy; inverse and logarithm must change together. It is negative for
  // inverses above 1. Intervals 76 and 77, which meet at z = 1, both hold inverse 1 and logarithm
  // 0: there r = z - 1 carries the whole logarithm of z, so x = 1 gives exactly 0 and no table
  // value has to cancel against the series for x just beside 1.
  double log_hi;   // -log2(inverse), high part
  double log_lo;   // and the rest
};

// The reduced argument z lies in [o, 2o) for the float o of bits 0x3f330000 (about 0.699); interval i
// holds the z whose bits minus those of o have i in bits 16..22.
inline constexpr std::uint32_t kReducedOffset = 0x3f330000;
// Seven index bits, 16 to 22, make 128 intervals. Subtracting the offset from the bits of x yields
// interval and exponent at once: for x = 8, 0x41000000 - 0x3f330000 = 0x01cd0000, whose bits from
// 23 up are 3 and whose bits 16 to 22 are 77, so k = 3 and z = 1. For x = 0.5 the difference is
// 0xffcd0000, again interval 77, and k = -1 only if the shift keeps the sign. With these intervals
// |r| stays below 2^-7.
inline constexpr int kLogSize = 128;
// Table steps per unit of exponent: t = n + j/128 + f, where t * 128 is rounded to a whole number
// whose low seven bits are j and whose higher bits are n. For t = 1.585, 202.88 rounds to 203 = 1
// * 128 + 75, so f is -0.0009375 and 2 * kExp2[75] * 2^f is about 3.0001. A negative t works
// alike: -0.25 gives -32 = -1 * 128 + 96. Rounding to nearest keeps |f| within 1/256, where the
// first term that kExp2Series leaves out is about 1.2e-15.
inline constexpr int kExp2Size = 128;

// 1/c for the centre c of each interval (a multiple of 2^-28, so z * (1/c) is exact), and -log2(1/c).
inline constexpr LogEntry kLog[kLogSize] = {
    {0x1.6d1a627000000p+0, -0x1.0639d4d20f8c5p-1, -0x1.8fc011afd1971p-55},
    {0x1.6b1490b000000p+0, -0x1.021f4a43bca33p-1, -0x1.e3f3ed6145176p-55},
    {0x1.691473b000000p+0, -0x1.fc151b302d7c4p-2, -0x1.3f2826fbdcdadp-56},
    {0x1.6719f36000000p+0, -0x1.f3f71cc159d4ap-2, 0x1.59f534a21e9f4p-56},
    {0x1.6524f85000000p+0, -0x1.ebe479518f9f2p-2, 0x1.44f266b30986bp-58},
    {0x1.63356b9000000p+0, -0x1.e3dd1174ca962p-2, -0x1.9a46244a0d16ep-59},
    {0x1.614b368000000p+0, -0x1.dbe0c57f4106fp-2, -0x1.5f90addbf6bfap-58},
    {0x1.5f66434000000p+0, -0x1.d3ef77627205cp-2, -0x1.e60700a15428cp-56},
    {0x1.5d867c4000000p+0, -0x1.cc0908e6a8237p-2, 0x1.9d298b023ab27p-63},
    {0x1.5babcc6000000p+0, -0x1.c42d5c394aec2p-2, 0x1.7b7d8d689e186p-57},
    {0x1.59d61f1000000p+0, -0x1.bc5c547f967d3p-2, 0x1.858341ae8f5b3p-56},
    {0x1.5805601000000p+0, -0x1.b495d4d178986p-2, -0x1.ba25a22c3ef7dp-57},
    {0x1.56397ba000000p+0, -0x1.acd9c10f52683p-2, -0x1.9733ab7f96575p-56},
    {0x1.54725e7000000p+0, -0x1.a527fda890af6p-2, -0x1.ad7d373076c39p-56},
    {0x1.52aff57000000p+0, -0x1.9d806ed4953dep-2, -0x1.ebc5ba54b5b9ep-56},
    {0x1.50f22e1000000p+0, -0x1.95e2f9b04087dp-2, -0x1.cc95a79483304p-57},
    {0x1.4f38f63000000p+0, -0x1.8e4f8403a32e7p-2, 0x1.49d88fc29675bp-56},
    {0x1.4d843bf000000p+0, -0x1.86c5f377d5627p-2, 0x1.ba55a02a446e7p-56},
    {0x1.4bd3ede000000p+0, -0x1.7f462e71c4598p-2, 0x1.281984f81fab2p-56},
    {0x1.4a27fad000000p+0, -0x1.77d01b45fb675p-2, -0x1.d1cdf2981b313p-56},
    {0x1.4880522000000p+0, -0x1.7063a1a59efa0p-2, -0x1.80b73d10b03a8p-56},
    {0x1.46dce34000000p+0, -0x1.6900a86a2dc74p-2, 0x1.9a77943a07ce9p-56},
    {0x1.453d9e3000000p+0, -0x1.61a717dace63dp-2, -0x1.55f7da02f3d88p-56},
    {0x1.43a2731000000p+0, -0x1.5a56d7bb6cfb0p-2, -0x1.43b2b0389a9eap-56},
    {0x1.420b526000000p+0, -0x1.530fd0741d0acp-2, -0x1.73a9d5233d0f9p-56},
    {0x1.40782d1000000p+0, -0x1.4bd1eb63e881ap-2, -0x1.95f82010f8f17p-56},
    {0x1.3ee8f43000000p+0, -0x1.449d11791df35p-2, -0x1.c9f0c661427d2p-56},
    {0x1.3d5d992000000p+0, -0x1.3d712c12accfep-2, -0x1.68d8d52043d9fp-56},
    {0x1.3bd60d9000000p+0, -0x1.364e250785084p-2, -0x1.d9f9e25167096p-58},
    {0x1.3a52438000000p+0, -0x1.2f33e6ae00cf9p-2, 0x1.5d8a65d48603bp-56},
    {0x1.38d22d3000000p+0, -0x1.28225b97c8872p-2, 0x1.efabe130cc626p-56},
    {0x1.3755bd2000000p+0, -0x1.21196e9782334p-2, 0x1.c538edf3b0233p-58},
    {0x1.35dce60000000p+0, -0x1.1a190a7a41e34p-2, -0x1.2ea79c2d8d167p-56},
    {0x1.34679ad000000p+0, -0x1.13211aa4c711dp-2, -0x1.87f0cb1a4a2fcp-56},
    {0x1.32f5ced000000p+0, -0x1.0c318ace13cf5p-2, 0x1.6c025bbc793b9p-57},
    {0x1.3187759000000p+0, -0x1.054a47529d122p-2, 0x1.3363c7cdb7a9ep-56},
    {0x1.301c82b000000p+0, -0x1.fcd6780a1a168p-3, 0x1.b54eb2273c6e4p-57},
    {0x1.2eb4ea2000000p+0, -0x1.ef28aace2acd5p-3, 0x1.65239836bfa85p-58},
    {0x1.2d50a01000000p+0, -0x1.e18b00c56b89fp-3, 0x1.5cb15fc6a6ea4p-57},
    {0x1.2bef98e000000p+0, -0x1.d3fd5402bfa20p-3, 0x1.145f658f3f4c6p-57},
    {0x1.2a91c93000000p+0, -0x1.c67f7f7e9d635p-3, 0x1.32b952c9480c4p-57},
    {0x1.293725c000000p+0, -0x1.b9115de4f3782p-3, -0x1.a03e6a7c2b804p-57},
    {0x1.27dfa39000000p+0, -0x1.abb2cad991790p-3, 0x1.2f81f1a7594b2p-57},
    {0x1.268b37d000000p+0, -0x1.9e63a263c639dp-3, 0x1.05dffb4f4ab6ep-58},
    {0x1.2539d7f000000p+0, -0x1.9123c19828983p-3, 0x1.3176c79b1575fp-57},
    {0x1.23eb797000000p+0, -0x1.83f304befc08bp-3, 0x1.4c8d4e8606914p-59},
    {0x1.22a0123000000p+0, -0x1.76d14a82f552ep-3, 0x1.0ce43b71d74acp-57},
    {0x1.2157980000000p+0, -0x1.69be6f8d10183p-3, 0x1.0b3eabe9b0c5bp-57},
    {0x1.2012012000000p+0, -0x1.5cba539fbd84ap-3, 0x1.f5e51d48f62acp-57},
    {0x1.1ecf43c000000p+0, -0x1.4fc4d4877f62ep-3, 0x1.cfa3794492f92p-58},
    {0x1.1d8f567000000p+0, -0x1.42ddd29c2bb20p-3, 0x1.1c52209762a19p-58},
    {0x1.1c522fc000000p+0, -0x1.36052cef02937p-3, 0x1.fc22041612bacp-58},
    {0x1.1b17c68000000p+0, -0x1.293ac3e4c2615p-3, 0x1.da4abb6457b70p-58},
    {0x1.19e011a000000p+0, -0x1.1c7e77f2ce867p-3, 0x1.d90aa684dea39p-58},
    {0x1.18ab084000000p+0, -0x1.0fd02a4d06523p-3, 0x1.7291ab1fe6d58p-58},
    {0x1.1778a19000000p+0, -0x1.032fbb9c81e17p-3, 0x1.f29361c9ef739p-58},
    {0x1.1648d51000000p+0, -0x1.ed3a1d51e8935p-4, 0x1.e779fed0f9660p-58},
    {0x1.151b9a4000000p+0, -0x1.d4300a28077d0p-4, -0x1.041dbc242b31fp-58},
    {0x1.13f0e8d000000p+0, -0x1.bb4102b32cb8dp-4, -0x1.505d1c91c2829p-60},
    {0x1.12c8b8a000000p+0, -0x1.a26ccdb208210p-4, -0x1.029d8a409d10dp-58},
    {0x1.11a301a000000p+0, -0x1.89b331099560ep-4, 0x1.8b1d007087382p-59},
    {0x1.107fbbe000000p+0, -0x1.7113f3242cb32p-4, -0x1.466ab28e98137p-58},
    {0x1.0f5edfb000000p+0, -0x1.588eddb5b5563p-4, 0x1.fb6a2bb7bbd85p-58},
    {0x1.0e40656000000p+0, -0x1.4023b85e190cep-4, 0x1.74b97202ee6e0p-58},
    {0x1.0d24456000000p+0, -0x1.27d24b64ee7a2p-4, 0x1.b3fac0d9a308ap-58},
    {0x1.0c0a787000000p+0, -0x1.0f9a63e73ff75p-4, -0x1.ca0d2ef8bcdd6p-59},
    {0x1.0af2f72000000p+0, -0x1.eef791ceb3b84p-5, 0x1.dbf280a575d1fp-60},
    {0x1.09ddba7000000p+0, -0x1.beec923148e68p-5, -0x1.c4bd92ed9a078p-59},
    {0x1.08cabb3000000p+0, -0x1.8f135a3989ac3p-5, 0x1.83b7326fdf480p-59},
    {0x1.07b9f2a000000p+0, -0x1.5f6b8ad8db4dep-5, 0x1.d3f5af72cdb95p-59},
    {0x1.06ab59c000000p+0, -0x1.2ff4b61f99ff9p-5, 0x1.c8a6d181b422fp-64},
    {0x1.059eea0000000p+0, -0x1.00ae7e0d0234bp-5, 0x1.8db8223016fb8p-60},
    {0x1.04949cc000000p+0, -0x1.a330fc839a6d4p-6, 0x1.257b4f87990ddp-61},
    {0x1.038c6b8000000p+0, -0x1.4564a8ed26288p-6, 0x1.2aef7057c9265p-60},
    {0x1.02864fc000000p+0, -0x1.cfee6b73e6e96p-7, -0x1.09f526dffbf6fp-62},
    {0x1.0182436000000p+0, -0x1.15cfe5440eb77p-7, -0x1.a9315a248d075p-61},
    {0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.fa11caa000000p-1, 0x1.136311805d02ap-6, -0x1.f9af6f22469e5p-62},
    {0x1.f6310ac000000p-1, 0x1.c9363d8185300p-6, 0x1.47decdb754725p-60},
    {0x1.f25f644000000p-1, 0x1.3ed3097a75830p-5, 0x1.7064984539c8fp-59},
    {0x1.ee9c7f8000000p-1, 0x1.985bfc9c74da9p-5, -0x1.1ea449ea48d0ep-60},
    {0x1.eae807a000000p-1, 0x1.f138994b073bbp-5, -0x1.f8cd8d934c2dep-59},
    {0x1.e741aa6000000p-1, 0x1.24b5b791dc7e6p-4, -0x1.51820ee7a4b77p-59},
    {0x1.e3a917a000000p-1, 0x1.507b8344ca76ap-4, 0x1.4ef20ab4610c2p-58},
    {0x1.e01e01e000000p-1, 0x1.7beee96cfb7c9p-4, -0x1.7a485895e06b6p-58},
    {0x1.dca01dc000000p-1, 0x1.a7111e6f5aa90p-4, -0x1.a348383033772p-63},
    {0x1.d92f224000000p-1, 0x1.d1e34d85b5ed4p-4, 0x1.00fd54cb40bd2p-58},
    {0x1.d5cac80000000p-1, 0x1.fc66a14d0527ep-4, -0x1.9476863d87a59p-60},
    {0x1.d272ca4000000p-1, 0x1.134e1b471f0e7p-3, -0x1.97d1b66646481p-57},
    {0x1.cf26e5c000000p-1, 0x1.284294cbe3a8cp-3, 0x1.1ba13a33fe50ap-59},
    {0x1.cbe6d96000000p-1, 0x1.3d1146da61508p-3, -0x1.757aac70ae2f4p-57},
    {0x1.c8b265a000000p-1, 0x1.51bab96d5b8b4p-3, -0x1.f68eb2ba4bcbap-58},
    {0x1.c5894d2000000p-1, 0x1.663f6f49be17cp-3, 0x1.4650b8911bbadp-61},
    {0x1.c26b53a000000p-1, 0x1.7a9fec272ebc7p-3, 0x1.d4dbdb6435a5ap-63},
    {0x1.bf583ee000000p-1, 0x1.8edcaebaddea8p-3, 0x1.d4cb92693d79ap-57},
    {0x1.bc4fd66000000p-1, 0x1.a2f6320045a4cp-3, -0x1.45bddc8fd56e2p-57},
    {0x1.b951e2c000000p-1, 0x1.b6ecf1155043ap-3, 0x1.5ad0cb89d32dap-60},
    {0x1.b65e2e4000000p-1, 0x1.cac163ac0797cp-3, 0x1.692e197caa6d3p-59},
    {0x1.b37484a000000p-1, 0x1.de73fe96b0f45p-3, -0x1.bcf5c3a0d0022p-57},
    {0x1.b094b32000000p-1, 0x1.f205338171a72p-3, 0x1.e5fc9efa197eap-58},
    {0x1.adbe880000000p-1, 0x1.02baba0dbb1edp-2, 0x1.ad0869df3855cp-56},
    {0x1.aaf1d30000000p-1, 0x1.0c62973b4ab8ap-2, -0x1.d1b4e1b85f444p-56},
    {0x1.a82e652000000p-1, 0x1.15fa673e9b008p-2, 0x1.2bc0f91785071p-56},
    {0x1.a574108000000p-1, 0x1.1f825f4c5a4a9p-2, 0x1.af60310c70c2bp-58},
    {0x1.a2c2a88000000p-1, 0x1.28fab34e36701p-2, -0x1.54d2108d90664p-57},
    {0x1.a01a01a000000p-1, 0x1.326396370ed87p-2, 0x1.d0bbcaac07f8fp-56},
    {0x1.9d79f18000000p-1, 0x1.3bbd39e8ef391p-2, -0x1.edbd5fc959798p-56},
    {0x1.9ae24ea000000p-1, 0x1.4507d000f29b6p-2, -0x1.b2bd1b01f6c80p-56},
    {0x1.9852f0e000000p-1, 0x1.4e4387f4f41b7p-2, -0x1.11e73d569be77p-56},
    {0x1.95cbb0c000000p-1, 0x1.577091acb9909p-2, 0x1.a7f88848e98adp-56},
    {0x1.934c680000000p-1, 0x1.608f1b2b7f437p-2, 0x1.1c6a1e011a9d3p-56},
    {0x1.90d4f12000000p-1, 0x1.699f524929a0ap-2, 0x1.08415cf9257d2p-56},
    {0x1.8e6527a000000p-1, 0x1.72a163b4a3a11p-2, 0x1.abbc2bed43898p-57},
    {0x1.8bfce80000000p-1, 0x1.7b957adc2ff3bp-2, -0x1.4c06dd77b651ap-56},
    {0x1.899c0f6000000p-1, 0x1.847bc33de26e0p-2, -0x1.7bd1709c19214p-56},
    {0x1.87427bc000000p-1, 0x1.8d546768ce1bbp-2, -0x1.5ae5455be0687p-56},
    {0x1.84f00c2000000p-1, 0x1.961f906ef24dep-2, -0x1.82262f9ecb422p-56},
    {0x1.82a4a02000000p-1, 0x1.9edd673bc2c56p-2, 0x1.a6e961dd1effdp-58},
    {0x1.8060180000000p-1, 0x1.a78e14869136bp-2, -0x1.5f8c8621ab322p-56},
    {0x1.7e22552000000p-1, 0x1.b031bed5fd5b7p-2, 0x1.bcb48fcf009f7p-57},
    {0x1.7beb392000000p-1, 0x1.b8c88dcab6b63p-2, -0x1.80b9dac0b1ad6p-58},
    {0x1.79baa6c000000p-1, 0x1.c152a6b0440e9p-2, 0x1.4522f1f64874ap-56},
    {0x1.7790812000000p-1, 0x1.c9d02f53c18a4p-2, 0x1.16af25f86c453p-56},
    {0x1.756cac2000000p-1, 0x1.d2414c811b7cfp-2, 0x1.5b066df5efbcbp-57},
    {0x1.734f0c6000000p-1, 0x1.daa621f1256d7p-2, -0x1.2097a6659a5bfp-57},
    {0x1.713786e000000p-1, 0x1.e2fed3b7b4389p-2, -0x1.ff8763394d260p-56},
    {0x1.6f26016000000p-1, 0x1.eb4b84ba09ed7p-2, -0x1.2c69ed2b94f2dp-57},
};

// 2^(j/128), as a pair.
inline constexpr DoublePair kExp2[kExp2Size] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54},
    {0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.2b87fd0dad990p+0, -0x1.10adcd6381aa4p-59},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56},
    {0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6434634ccc320p+0, -0x1.c483c759d8933p-55},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cd0p-55},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dd321f301b460p+0, 0x1.2da5778f018c3p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54},
    {0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
    {0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
    {0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57},
};

// log2(1 + r) = sum over n >= 1 of (-1)^(n+1) r^n / (n ln 2): the coefficients of r^1..r^6.
inline constexpr double kLog2Series[6] = {
    0x1.71547652b82fep+0,
    -0x1.71547652b82fep-1,
    0x1.ec709dc3a03fdp-2,
    -0x1.71547652b82fep-2,
    0x1.2776c50ef9bfep-2,
    -0x1.ec709dc3a03fdp-3,
};

// 2^f = sum over n >= 0 of (f ln 2)^n / n!: the coefficients of f^0..f^4.
inline constexpr double kExp2Series[5] = {
    0x1.0000000000000p+0,
    0x1.62e42fefa39efp-1,
    0x1.ebfbdff82c58fp-3,
    0x1.c6b08d704a0c0p-5,
    0x1.3b2ab6fba4e77p-7,
};

// 2/ln 2, ln 2, 1/(2n+1) for n = 1..8 and 1/n! for n = 2..12, as pairs, for the precise path.
inline constexpr DoublePair kTwoOverLn2 = {0x1.71547652b82fep+1, 0x1.777d0ffda0d24p-55};
// Turns a base-2 exponent into a natural one: 2^f = e^u with u = f * ln 2, and the inverse
// factorials below are the coefficients for the powers of u. With hi alone, ln 2 would be off by
// about 2.3e-17, a relative error near 2^-54.7 in u that no later pair arithmetic could take out
// again.
inline constexpr DoublePair kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
inline constexpr DoublePair kOddReciprocals[8] = {
    {0x1.5555555555555p-2, 0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},
};
// Element k holds 1/(k+2)!, so the series e^u = 1 + u + u^2/2! + ... takes its first two terms
// from elsewhere, and an index without that shift by two would pair powers with the wrong
// coefficients. The first term left out is u^13/13!: about 2e-16 at u = 0.35, but below 1e-43 at u
// = 0.0027, so the list reaches the precision of a pair only for a u that has been made small
// first.
inline constexpr DoublePair kInverseFactorials[11] = {
    {0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
};

// ---- The vector kernels' power (256-bit vectors with fused multiply-add) ----
//
// The reduced argument z lies in [o, 2o) for the float o of bits 0x3f372000 (about 0.7153);
// interval i holds the z whose bits minus those of o have i in bits 20..22; |z / c - 1| <= 0.05590.
inline constexpr std::uint32_t kLaneReducedOffset = 0x3f372000;
// Three index bits, 20 to 22. Eight floats are exactly one 256-bit vector, so a whole table fits
// one register, and the tables' 32-byte alignment matches it. Interval and exponent come from one
// subtraction: for x = 3, 0x40400000 - 0x3f372000 = 0x0108e000, so k = 2, z = 0.75 and the
// interval is 0. For x = 1 the difference is 0x0048e000, interval 4. That interval runs from about
// 0.9653 to 1.0557, so 1 lies inside it, not on an edge as with the larger table.
inline constexpr int kLaneLogSize = 8;
// The float inverse of each interval's centre (1 for the one holding 1) and -log2 of it as two floats.
// z times a float inverse has at most 48 bits, so r = z * inverse - 1 is exact in double.
// The pair's error is below 2^-51.2.
alignas(32) inline constexpr float kLaneInverse[kLaneLogSize] = {
    0x1.56e5600000000p+0f, 0x1.3c68700000000p+0f, 0x1.25b8020000000p+0f, 0x1.1210dc0000000p+0f,
    0x1.0000000000000p+0f, 0x1.c9e4ba0000000p-1f, 0x1.9bda320000000p-1f, 0x1.7639600000000p-1f,
};
alignas(32) inline constexpr float kLaneLogHigh[kLaneLogSize] = {
    -0x1.afbf0e0000000p-2f, -0x1.38fa3c0000000p-2f, -0x1.9619f60000000p-3f, -0x1.92f5a60000000p-4f,
    0x0.0p+0f, 0x1.49ff7e0000000p-3f, 0x1.418d960000000p-2f, 0x1.cf18560000000p-2f,
};
// What the high float's rounding left over. Added in float it would vanish, since it is below half
// a unit in the high part's last place; widened to double first, the sum of the two is exact. The
// widest case is entry 2, whose bits span 2^-3 down to 2^-54, 52 bits in all. Keeping two floats
// lets each part load as one vector, where eight doubles would fill two.
alignas(32) inline constexpr float kLaneLogLow[kLaneLogSize] = {
    0x1.5fab180000000p-28f, -0x1.8a3da20000000p-27f, -0x1.ff93920000000p-31f, 0x1.7754100000000p-30f,
    0x0.0p+0f, -0x1.9dfc5e0000000p-29f, 0x1.81b63e0000000p-28f, -0x1.db6a8a0000000p-27f,
};
// log2(1 + r) / r for |r| <= 0.05590, near-minimax, coefficients of r^0..r^7;
// relative error below 2^-43.4.
inline constexpr double kLaneLog2Series[8] = {
    0x1.71547652b80e2p+0,
    -0x1.71547652b7f31p-1,
    0x1.ec709dd8bdaabp-2,
    -0x1.71547665b9844p-2,
    0x1.27764124a1257p-2,
    -0x1.ec6fb04bd0c86p-3,
    0x1.a8267d86e22adp-3,
    -0x1.732ee33a8e682p-3,
};
// 2^f for |f| <= 1/2, near-minimax, coefficients of f^0..f^8; relative error below 2^-39.8.
inline constexpr double kLaneExp2Series[9] = {
    0x1.0000000000000p+0,
    0x1.62e42fef84cf0p-1,
    0x1.ebfbdff823cedp-3,
    0x1.c6b08dd6fd234p-5,
    0x1.3b2ab7181b755p-7,
    0x1.5d8745a728441p-10,
    0x1.4308ac85aa947p-13,
    0x1.00dc4a532fb8ep-16,
    0x1.63d136366db24p-20,
};
// The kernels' relative error in 2^t is below |t| * 2^-43.1 + 2^-39.8 (|log2 x| >= 0.0509
// outside the interval holding 1); their rounding test allows four times that and more:
inline constexpr double kLaneErrorPerUnitExponent = 0x1.0000000000000p-41;
// The part of the allowance that does not depend on t; it covers the error of the 2^f series,
// which remains when t is near 0 and the other part vanishes. For t = 8 the allowance is 8 * 2^-41
// + 2^-37, about 1.1e-11, against a kernel error below about 1.9e-12. Too small a value would let
// a wrongly rounded float pass the test, while a larger one only makes more results fail it.
// Anyone who changes the lane tables or series must work out both constants again.
inline constexpr double kLaneErrorFloor = 0x1.0000000000000p-37;

}  // namespace huewright::power_tables
