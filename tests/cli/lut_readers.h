#pragma once
// The outside readers of the LUT files, as the LUT tests drive them: OpenColorIO in process, the map through
// `huewright eval` and `render`, and figures of the differences in 8-bit codes.

#include <OpenColorIO/OpenColorIO.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/tool_process.h"
#include "tools/images/image_files.h"
#include "tools/lut/lut_lattice.h"
#include "tools/common/value_text.h"

namespace lut_test {

namespace OCIO = OCIO_NAMESPACE;

// OpenColorIO's file transforms, as a compositor sets them up (each file in turn, the reader's best
// interpolation: tetrahedral for a lattice, as ocioconvert --lut asks), applied to packed RGB floats in place.
inline void ApplyWithOpenColorIO(const std::vector<std::string>& lutPaths, std::vector<float>& rgb,
                                 OCIO::Interpolation interpolation = OCIO::INTERP_BEST) {
  OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
  OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
  for (const std::string& path : lutPaths) {
    OCIO::FileTransformRcPtr transform = OCIO::FileTransform::Create();
    transform->setSrc(path.c_str());
    transform->setInterpolation(interpolation);
    group->appendTransform(transform);
  }
  OCIO::ConstCPUProcessorRcPtr processor = config->getProcessor(group)->getDefaultCPUProcessor();
  OCIO::PackedImageDesc image(rgb.data(), static_cast<long>(rgb.size() / 3), 1, 3);
  processor->apply(image);
}

// The map's colours for these backgrounds, from `eval` with the foregrounds at their constant colours.
inline std::vector<float> EvalBackgrounds(const std::vector<std::string>& grade, const std::vector<float>& rgb) {
  std::string input;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    input += FormatFloat9g(rgb[i]) + ' ' + FormatFloat9g(rgb[i + 1]) + ' ' + FormatFloat9g(rgb[i + 2]) +
             " 1  0 1 0 1  0 0 1 1\n";
  }
  std::vector<std::string> arguments = {"eval"};
  arguments.insert(arguments.end(), grade.begin(), grade.end());
  const ToolRun run = RunTool(arguments, input);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::vector<float> result;
  std::istringstream lines(run.out);
  float r, g, b, a;
  while (lines >> r >> g >> b >> a) result.insert(result.end(), {r, g, b});
  EXPECT_EQ(result.size(), rgb.size());
  return result;
}

// The shaper tables a file holds (empty when it holds none): the 1D rows of a .cube (before the 3D rows in
// the one-file form) or the LUT1D array of a CLF.
inline ShaperTables ReadShaperTables(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::size_t rows = 0;
  bool inArray = false, clf = false;
  ShaperTables tables;
  while (std::getline(in, line)) {
    if (line.rfind("LUT_1D_SIZE ", 0) == 0) rows = std::stoul(line.substr(12));
    if (line.find("<LUT1D") != std::string::npos) clf = true;
    if (clf && line.find("<Array") != std::string::npos) { inArray = true; continue; }
    if (clf && line.find("</Array>") != std::string::npos) break;
    const std::size_t first = line.find_first_not_of(' ');
    const bool number = first != std::string::npos &&
                        (std::isdigit(static_cast<unsigned char>(line[first])) || line[first] == '-' || line[first] == '.');
    if (!number || (clf ? !inArray : rows == 0)) continue;
    std::istringstream values(line);
    float r, g, b;
    values >> r >> g >> b;
    tables[0].push_back(r), tables[1].push_back(g), tables[2].push_back(b);
    if (!clf && tables[0].size() == rows) break;
  }
  return tables;
}

// The powers of a CLF's Exponent node, red, green and blue (one ExponentParams without a channel is all three);
// zeros when it has none.
inline ShaperExponents ReadClfExponents(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  ShaperExponents exponents = {};
  while (std::getline(in, line)) {
    const std::size_t at = line.find("<ExponentParams ");
    if (at == std::string::npos) continue;
    const std::size_t value = line.find("exponent=\"", at);
    if (value == std::string::npos) continue;
    const float exponent = std::stof(line.substr(value + 10));
    const std::size_t channel = line.find("channel=\"", at);
    if (channel == std::string::npos) {
      exponents = {exponent, exponent, exponent};
    } else {
      const char name = line[channel + 9];
      exponents[name == 'R' ? 0 : name == 'G' ? 1 : 2] = exponent;
    }
  }
  return exponents;
}

inline std::vector<float> LatticePoints(const LatticeSpec& spec, const ShaperTables& tables,
                                        const ShaperExponents& exponents = {}) {
  const RgbaImage picture = LatticePicture(LatticeAxesOf(spec, tables, exponents));
  std::vector<float> rgb;
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
    rgb.insert(rgb.end(), {picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]});
  }
  return rgb;
}

struct CodeDifferences {
  double mean = 0.0;
  double p999 = 0.0;
  double max = 0.0;
};

// Differences of red, green and blue in 8-bit codes (255 a unit) over two lists of RGB triples.
inline CodeDifferences DifferenceInCodes(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<double> codes(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < codes.size(); ++i) {
    codes[i] = std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])) * 255.0;
  }
  CodeDifferences result;
  if (codes.empty()) return result;
  for (const double code : codes) result.mean += code;
  result.mean /= static_cast<double>(codes.size());
  std::sort(codes.begin(), codes.end());
  result.p999 = codes[static_cast<std::size_t>(std::ceil(0.999 * static_cast<double>(codes.size()))) - 1];
  result.max = codes.back();
  return result;
}

inline std::vector<float> RgbOf(const std::vector<float>& rgba) {
  std::vector<float> rgb;
  rgb.reserve(rgba.size() / 4 * 3);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return rgb;
}

inline std::vector<std::string> Concatenated(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const std::vector<std::string> kDemoGrade = {"--preset", "demo"};
// The strong grade a colourist took elsewhere: steep shadows (input gamma 0.6), strong saturation, a hue turn.
const std::vector<std::string> kStrongGrade = {"--preset", "demo", "--set", "inputGamma=0.6", "--set",
                                               "satMultMaster=1.6", "--set", "highlightTintStrength=0.6", "--set",
                                               "hueOffsetMaster=0.05", "--set", "outputLow=0.03"};

}  // namespace lut_test
