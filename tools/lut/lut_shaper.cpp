#include "tools/lut/lut_shaper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "interfaces/channel_curves.h"
#include "sdk/texmap.h"

namespace {

const char* const kChannelNames[3] = {"red", "green", "blue"};

std::vector<float> DomainSamples(const LatticeSpec& spec) {
  std::vector<float> samples(kShaperSize);
  const double low = static_cast<double>(spec.domainMin);
  const double span = static_cast<double>(spec.domainMax) - low;
  for (int i = 0; i < kShaperSize; ++i) {
    samples[static_cast<std::size_t>(i)] =
        static_cast<float>(low + span * static_cast<double>(i) / (kShaperSize - 1));
  }
  samples.back() = spec.domainMax;
  return samples;
}

// Whether the conversion changes each channel by its own value alone: then a grey of a channel's value carries
// that channel as the whole colour would.
bool ConvertsPerChannel(const RgbaConversion& conversion, const LatticeSpec& spec) {
  if (!conversion) return true;
  constexpr int kColors = 64;
  std::vector<float> colors, greys;
  const double low = static_cast<double>(spec.domainMin);
  const double span = static_cast<double>(spec.domainMax) - low;
  for (int i = 0; i < kColors; ++i) {
    const float channel[3] = {static_cast<float>(low + span * ((i * 37) % kColors) / (kColors - 1)),
                              static_cast<float>(low + span * ((i * 11) % kColors) / (kColors - 1)),
                              static_cast<float>(low + span * i / (kColors - 1))};
    colors.insert(colors.end(), {channel[0], channel[1], channel[2], 1.0f});
    for (const float value : channel) greys.insert(greys.end(), {value, value, value, 1.0f});
  }
  conversion(colors.data(), kColors, 1);
  conversion(greys.data(), static_cast<std::size_t>(kColors) * 3, 1);
  for (std::size_t i = 0; i < kColors; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      const float whole = colors[i * 4 + c], alone = greys[(i * 3 + c) * 4 + c];
      if (!(std::fabs(whole - alone) <= 1e-5f * std::max(1.0f, std::fabs(whole)))) return false;
    }
  }
  return true;
}

// The curve normalised to 0..1 when it rises or falls strictly over the whole domain, else empty.
std::vector<float> NormalisedTable(const std::vector<float>& curve) {
  const double first = static_cast<double>(curve.front()), last = static_cast<double>(curve.back());
  if (!std::isfinite(first) || !std::isfinite(last) || !(first != last)) return {};
  std::vector<float> table(curve.size());
  for (std::size_t i = 0; i < curve.size(); ++i) {
    table[i] = static_cast<float>((static_cast<double>(curve[i]) - first) / (last - first));
    if (!std::isfinite(table[i]) || (i > 0 && !(table[i] > table[i - 1]))) return {};
  }
  table.front() = 0.0f;
  table.back() = 1.0f;
  return table;
}

// The exponent g for which every entry of the table is its input's fraction of the domain raised to g, else 0.
// The map's levels take the power of the value itself, so only over a domain from 0 is that a power of the
// fraction.
float ExactPowerOf(const std::vector<float>& table, const LatticeSpec& spec) {
  if (spec.domainMin != 0.0f || table.size() != static_cast<std::size_t>(kShaperSize)) return 0.0f;
  const std::vector<float> inputs = DomainSamples(spec);
  const auto fractionAt = [&](std::size_t i) {
    return static_cast<double>(inputs[i]) / static_cast<double>(spec.domainMax);
  };
  // Least squares of the logarithms over the upper part, where they are well away from 0.
  double both = 0.0, inputsSquared = 0.0;
  for (std::size_t i = table.size() / 64; i + 1 < table.size(); ++i) {
    const double x = std::log(fractionAt(i)), y = std::log(static_cast<double>(table[i]));
    both += x * y;
    inputsSquared += x * x;
  }
  const float exponent = static_cast<float>(both / inputsSquared);
  if (!(exponent > 0.0f) || !std::isfinite(exponent)) return 0.0f;
  // Within a few roundings of a float at every entry: the table was sampled from the grade's own power.
  constexpr double kTolerance = 1e-6;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double power = std::pow(fractionAt(i), static_cast<double>(exponent));
    if (!(std::fabs(power - static_cast<double>(table[i])) <= kTolerance)) return 0.0f;
  }
  return exponent;
}

}  // namespace

ShaperCandidate NoShaper() { return {"none", {}, {}}; }

ShaperCandidate LogShaper() {
  const std::vector<float> table = LogShaperTable();
  return {"log", {table, table, table}, {}};
}

std::vector<ShaperCandidate> CurveShapers(Texmap& map, const LatticeSpec& spec, const RgbaConversion& toGrading) {
  auto* curves = static_cast<huewright::IChannelCurves*>(map.GetInterface(huewright::kChannelCurvesInterfaceId));
  if (curves == nullptr) return {};
  // A conversion into the grading space that mixes the channels leaves no curve per channel before the lattice.
  if (!ConvertsPerChannel(toGrading, spec)) return {};
  ShaperCandidate candidate{"curve", {}, {}};
  const std::vector<float> inputs = DomainSamples(spec);
  std::vector<float> converted;  // the samples as greys in the grading space
  for (const float value : inputs) converted.insert(converted.end(), {value, value, value, 1.0f});
  if (toGrading) toGrading(converted.data(), inputs.size(), 1);
  bool any = false;
  for (int channel = 0; channel < 3; ++channel) {
    const int source = curves->CurveSource(channel);
    if (source < 0 || source > 2) {
      candidate.notes.push_back(std::string("the ") + kChannelNames[channel] +
                                " channel reads more than one channel, so its curve is left to the lattice");
      continue;
    }
    auto& table = candidate.tables[static_cast<std::size_t>(source)];
    if (!table.empty()) continue;  // another output channel already shapes this input channel
    std::vector<float> curve(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      curve[i] = curves->CurveValue(channel, converted[i * 4 + static_cast<std::size_t>(source)]);
    }
    table = NormalisedTable(curve);
    if (table.empty()) {
      candidate.notes.push_back(std::string("the ") + kChannelNames[channel] +
                                " channel's curve is flat or turns back somewhere over the domain (a clamp or a "
                                "threshold), so it is left to the lattice");
    } else {
      any = true;
    }
  }
  if (!any) return {};
  // Curves that are straight lines change nothing a lattice does not already do.
  bool straight = true;
  for (const auto& table : candidate.tables) {
    for (std::size_t i = 0; i < table.size() && straight; ++i) {
      straight = std::fabs(static_cast<double>(table[i]) - static_cast<double>(i) / (kShaperSize - 1)) <= 1e-6;
    }
  }
  if (straight) return {};
  // A channel without a curve of its own keeps the even lattice.
  for (auto& table : candidate.tables) {
    if (table.empty()) table = StraightShaperTable();
  }
  ShaperExponents exponents;
  for (std::size_t c = 0; c < 3; ++c) exponents[c] = ExactPowerOf(candidate.tables[c], spec);
  if (std::all_of(exponents.begin(), exponents.end(), [](float exponent) { return exponent > 0.0f; })) {
    candidate.exponents = exponents;
  }
  std::vector<ShaperCandidate> result = {candidate};
  return result;
}
