#include "tools/images/color_primaries.h"

#include <cctype>

namespace {

constexpr Chromaticities kRec709 = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
constexpr Chromaticities kAcesAp0 = {0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.0770f, 0.32168f, 0.33767f};
constexpr Chromaticities kAcesAp1 = {0.713f, 0.293f, 0.165f, 0.830f, 0.128f, 0.044f, 0.32168f, 0.33767f};
constexpr Chromaticities kRec2020 = {0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f};
constexpr Chromaticities kP3D65 = {0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f, 0.3127f, 0.3290f};

// A name word that gives the primaries away, looked for in the name's letters and digits alone ("ACES - ACEScg"
// becomes "acesacescg"). The first match wins, so the more particular words come first: "sRGB Encoded AP1" is
// AP1, not sRGB.
struct PrimariesWord {
  const char* word;
  const Chromaticities* primaries;
};

constexpr PrimariesWord kPrimariesWords[] = {
    {"aces2065", &kAcesAp0}, {"ap0", &kAcesAp0},        {"acescg", &kAcesAp1},  {"acescct", &kAcesAp1},
    {"acescc", &kAcesAp1},   {"ap1", &kAcesAp1},        {"2020", &kRec2020},    {"p3d65", &kP3D65},
    {"displayp3", &kP3D65},  {"srgb", &kRec709},        {"rec709", &kRec709},   {"bt709", &kRec709},
};

// The name OpenImageIO itself gives linear Rec.709.
constexpr const char* kLinearRec709Names[] = {"linear"};

std::string LettersAndDigits(const std::string& name) {
  std::string kept;
  for (const char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) kept += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return kept;
}

}  // namespace

std::optional<Chromaticities> KnownChromaticities(const std::string& colorSpace) {
  const std::string name = LettersAndDigits(colorSpace);
  if (name.empty() || name.find("raw") != std::string::npos) return std::nullopt;
  for (const PrimariesWord& entry : kPrimariesWords) {
    if (name.find(entry.word) != std::string::npos) return *entry.primaries;
  }
  for (const char* linear : kLinearRec709Names) {
    if (name == linear) return kRec709;
  }
  return std::nullopt;
}
