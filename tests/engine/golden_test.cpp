// The same bits everywhere: fixed grades over fixed colours and the test photograph, each result set hashed and
// compared with the hash committed here, on the per-sample path and on every batch kernel this processor runs
// (the baseline one always among them). A change of machine, compiler, library or code that moves one bit of
// one result fails here; where a change is meant to move bits, the new hashes are committed with the reason.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <OpenImageIO/imageio.h>

#include "engine/batch_kernels.h"
#include "engine/eval_batch.h"
#include "engine/eval_channels.h"
#include "engine/tone_enums.h"
#include "params/prismel_param_table.h"
#include "tests/shared/every_stage_active.h"
#include "tools/grade/presets.h"

namespace huewright {
namespace {

struct Inputs {
  std::vector<AColor> background, foreground, foregroundB;
};

// The other two inputs are the background's channels rearranged, so the channel stages read distinct values.
void AddSample(Inputs& in, const AColor& c) {
  in.background.push_back(c);
  in.foreground.push_back({c.g, c.b, c.r, 1.0f - c.a});
  in.foregroundB.push_back({1.0f - c.r, 0.5f * c.g, c.b * c.b, c.a});
}

// A grid over and beyond [0, 1], the colours of HLS lightness exactly 1/2 with non-dyadic extremes, and values
// a shading sample may carry: HDR, negative, denormal, infinite and not-a-number components.
Inputs FixedColors() {
  constexpr float kLevels[] = {-0.25f, 0.0f, 0.05f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 0.95f, 1.0f, 1.5f};
  Inputs in;
  int n = 0;
  for (float r : kLevels) {
    for (float g : kLevels) {
      for (float b : kLevels) AddSample(in, {r, g, b, static_cast<float>(n++ % 4) / 3.0f});
    }
  }
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const AColor special[] = {{0.3f, 0.7f, 0.5f, 1.0f}, {0.7f, 0.3f, 0.45f, 1.0f}, {0.1f, 0.9f, 0.6f, 0.5f},
                            {0.35f, 0.65f, 0.4f, 1.0f}, {kNaN, 0.5f, 0.2f, 1.0f}, {0.5f, kNaN, 0.2f, 1.0f},
                            {0.5f, 0.2f, kNaN, kNaN}, {kInf, 0.5f, 0.2f, 1.0f}, {0.1f, -kInf, 0.3f, 1.0f},
                            {1e30f, 0.2f, 0.1f, 1.0f}, {1e-40f, 1e-40f, 0.0f, 1.0f}, {-1e-40f, 0.2f, 0.3f, 1.0f},
                            {2.0f, 0.0f, 0.0f, 1.0f}, {-0.01f, -0.02f, 0.0f, 1.0f}, {4.0f, 3.0f, 2.5f, 1.0f}};
  for (const AColor& c : special) AddSample(in, c);
  return in;
}

// The test photograph, its 8-bit values divided by 255 here so no image library's conversion takes part.
Inputs Photograph() {
  const std::string path = std::string(HUEWRIGHT_TEST_DATA) + "/astronaut.png";
  auto file = OIIO::ImageInput::open(path);
  if (!file) return {};
  const OIIO::ImageSpec& spec = file->spec();
  const auto width = static_cast<std::size_t>(spec.width);
  const auto height = static_cast<std::size_t>(spec.height);
  const auto channels = static_cast<std::size_t>(spec.nchannels);
  std::vector<unsigned char> pixels(width * height * channels);
  if (!file->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, pixels.data())) return {};
  Inputs in;
  for (std::size_t i = 0; i < width * height; ++i) {
    const unsigned char* p = &pixels[i * channels];
    const auto value = [&](std::size_t c) { return c < channels ? static_cast<float>(p[c]) / 255.0f : 1.0f; };
    AddSample(in, {value(0), value(channels >= 3 ? 1 : 0), value(channels >= 3 ? 2 : 0),
                   channels == 4 ? value(3) : 1.0f});
  }
  return in;
}

ShadingParams DemoGrade() {
  ShadingParams p;
  for (const std::string& assignment : FindGradePreset("demo").assignments) {
    const std::size_t equals = assignment.find('=');
    const std::string_view name = std::string_view(assignment).substr(0, equals);
    for (const ParamRow& row : kPrismelParams) {
      if (row.floatField != nullptr && name == row.internalName) {
        p.*row.floatField = std::strtof(assignment.c_str() + equals + 1, nullptr);
      }
    }
  }
  return p;
}

// Channel sources and operations of every kind, a global operation and a working mode, with levels and a
// master hue turn at saturation multiplier exactly 1 (which still takes the trip through HLS).
ShadingParams ChannelsAndGlobal() {
  ShadingParams p;
  p.redOperation = static_cast<std::int32_t>(ChannelOp::Hue);
  p.redSource = static_cast<std::int32_t>(ChannelSource::Foreground);
  p.greenOperation = static_cast<std::int32_t>(ChannelOp::Luminance);
  p.greenSource = static_cast<std::int32_t>(ChannelSource::ForegroundB);
  p.blueOperation = static_cast<std::int32_t>(ChannelOp::Green);
  p.blueSource = static_cast<std::int32_t>(ChannelSource::Foreground);
  p.alphaOperation = static_cast<std::int32_t>(ChannelOp::Saturation);
  p.alphaSource = static_cast<std::int32_t>(ChannelSource::Background);
  p.globalOperation = static_cast<std::int32_t>(GlobalOp::Screen);
  p.inputGamma = 0.9f;
  p.outputHigh = 0.9f;
  p.hueOffsetMaster = 0.3f;
  p.blend = 0.8f;
  return p;
}

ShadingParams HsvWorkingMode() {
  ShadingParams p = ChannelsAndGlobal();
  p.globalOperation = static_cast<std::int32_t>(GlobalOp::HsvWorkingMode);
  p.blueOperation = static_cast<std::int32_t>(ChannelOp::Value);
  p.midHueValue = -0.25f;
  p.lowSatValue = 0.0f;
  return p;
}

// FNV-1a over the bits of every component; all not-a-numbers count as one, as their sign and payload carry no
// meaning and depend on the operand order a compiler picks.
std::uint64_t Hash(const std::vector<AColor>& colors) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const AColor& c : colors) {
    for (float x : {c.r, c.g, c.b, c.a}) {
      const std::uint32_t bits = std::isnan(x) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(x);
      for (int shift = 0; shift < 32; shift += 8) {
        hash = (hash ^ ((bits >> shift) & 0xffu)) * 0x100000001b3u;
      }
    }
  }
  return hash;
}

struct Golden {
  const char* grade;
  ShadingParams (*params)();
  const char* inputs;
  std::uint64_t hash;
};

// Derived from the engine with its own correctly rounded power. The photograph hashes moved from 0xd3daf5a251c594bc,
// 0xbe7209bdf7f4283b and 0xaab8d9e9c78d5900 (glibc 2.36's powf) where that power was off by one unit; the
// colours' hashes did not move.
const Golden kGolden[] = {
    {"every stage", [] { return testing::EveryStageActive(); }, "colours", 0x87cb18e8c171f654u},
    {"every stage", [] { return testing::EveryStageActive(); }, "photograph", 0x38b3f1bd0c425ecau},
    {"demo", DemoGrade, "colours", 0x829c2655ef44c2d2u},
    {"demo", DemoGrade, "photograph", 0xf5b2e744a6c954d7u},
    {"channels and global", ChannelsAndGlobal, "colours", 0x9513085aa7797279u},
    {"channels and global", ChannelsAndGlobal, "photograph", 0x111792b8948ee0a9u},
    {"hsv working mode", HsvWorkingMode, "colours", 0xc63d26f49c9ae357u},
    {"hsv working mode", HsvWorkingMode, "photograph", 0xac405aeada48b58au},
};

const Inputs& InputsNamed(std::string_view name) {
  static const Inputs colors = FixedColors();
  static const Inputs photograph = Photograph();
  return name == "colours" ? colors : photograph;
}

class GoldenResults : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenResults, MatchOnThePerSamplePathAndEveryKernel) {
  const Golden& golden = GetParam();
  const Inputs& in = InputsNamed(golden.inputs);
  ASSERT_GT(in.background.size(), 1000u) << "the " << golden.inputs << " did not load";
  const PreparedGrade grade = PrepareGrade(golden.params());
  const std::size_t count = in.background.size();

  std::vector<AColor> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = EvalChannels(in.background[i], in.foreground[i], in.foregroundB[i], grade);
  }
  EXPECT_EQ(Hash(out), golden.hash) << "per sample: 0x" << std::hex << Hash(out);

  std::vector<BatchKernel> kernels = RunnableBatchKernels();
  ASSERT_EQ(std::string_view(kernels.front().name), "baseline");
  for (const BatchKernel& kernel : kernels) {
    std::vector<AColor> batch(count);
    EvalChannelsBatch(kernel, in.background.data(), in.foreground.data(), in.foregroundB.data(), count, grade,
                      batch.data());
    EXPECT_EQ(Hash(batch), golden.hash) << kernel.name << ": 0x" << std::hex << Hash(batch);
  }
  std::vector<AColor> chosen(count);
  EvalChannelsBatch(in.background.data(), in.foreground.data(), in.foregroundB.data(), count, grade, chosen.data());
  EXPECT_EQ(Hash(chosen), golden.hash) << ChosenBatchKernel().name << " as chosen";
}

INSTANTIATE_TEST_SUITE_P(FixedGrades, GoldenResults, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<Golden>& info) {
                           std::string name = std::string(info.param.grade) + "_" + info.param.inputs;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

// The batch entry takes the kernel HUEWRIGHT_BATCH_KERNEL names when the processor runs it, otherwise the
// widest; ctest runs this program once more with the baseline kernel named.
TEST(BatchKernelChoice, FollowsTheEnvironment) {
  const std::vector<BatchKernel> kernels = RunnableBatchKernels();
  const char* wanted = std::getenv("HUEWRIGHT_BATCH_KERNEL");
  std::string_view expected = kernels.back().name;
  for (const BatchKernel& kernel : kernels) {
    if (wanted != nullptr && std::string_view(kernel.name) == wanted) expected = kernel.name;
  }
  EXPECT_EQ(std::string_view(ChosenBatchKernel().name), expected);
}

}  // namespace
}  // namespace huewright
