/*
 * Turns a sampled lattice, with its optional shaper, into .cube or CLF text or into the pixels of
 * a Hald picture. Nothing goes to disk here: the results are returned as a string or an image. The
 * text forms share their row and number writers, so a value prints alike in all of them. lut.rgb
 * holds its points red fastest, an order the .cube forms and the Hald picture keep and CLF turns
 * round.
 */
#include "tools/lut/lut_files.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tools/common/value_text.h"

namespace {

// Note lines come from the command line; anything that would end a line or break out of a comment becomes a space.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there,
    // count as below 0x20 and turn into spaces.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return line;
}

std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : OneLine(text)) {
    // Each character is escaped once, into a new string, so the ampersand that an escape adds is
    // not escaped in turn.
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// Nine significant digits: every float reads back as itself.
void AppendTriple(std::string& text, const std::string& indent, float r, float g, float b) {
  text += indent + FormatFloat9g(r) + ' ' + FormatFloat9g(g) + ' ' + FormatFloat9g(b) + '\n';
}

void AppendShaperRows(std::string& text, const std::string& indent, const ShaperTables& tables) {
  // The red table's length sets the row count, so green and blue must be at least as long.
  for (std::size_t i = 0; i < tables[0].size(); ++i) AppendTriple(text, indent, tables[0][i], tables[1][i], tables[2][i]);
}

void AppendLatticeRows(std::string& text, const SampledLut& lut) {
  for (std::size_t i = 0; i + 2 < lut.rgb.size(); i += 3) AppendTriple(text, "", lut.rgb[i], lut.rgb[i + 1], lut.rgb[i + 2]);
}

std::string CubeHeader(const SampledLut& lut, bool titleLine) {
  std::string text;
  for (const std::string& note : lut.notes) text += "# " + OneLine(note) + '\n';
  std::string title = OneLine(lut.title);
  // The TITLE line puts the title between double quotes, so one inside it would end it early.
  std::replace(title.begin(), title.end(), '"', '\'');
  // OpenColorIO refuses a TITLE in the form with a shaper, so there the title is a comment.
  text += titleLine ? "TITLE \"" + title + "\"\n" : "# " + title + '\n';
  return text;
}

std::string DomainLines(float low, float high) {
  const std::string l = FormatFloat9g(low), h = FormatFloat9g(high);
  return "DOMAIN_MIN " + l + ' ' + l + ' ' + l + "\nDOMAIN_MAX " + h + ' ' + h + ' ' + h + '\n';
}

}  // namespace

std::string CubeText(const SampledLut& lut) {
  const LatticeSpec& spec = lut.spec;
  const bool shaper = HasShaper(lut.shaper);
  std::string text = CubeHeader(lut, true);
  text += "LUT_3D_SIZE " + std::to_string(spec.size) + '\n';
  // With a shaper, its output of 0..1 is what reaches this table; the domain then belongs to the
  // shaper's file.
  text += shaper ? DomainLines(0.0f, 1.0f) : DomainLines(spec.domainMin, spec.domainMax);
  AppendLatticeRows(text, lut);
  return text;
}

std::string CubeWithShaperText(const SampledLut& lut) {
  const LatticeSpec& spec = lut.spec;
  std::string text = CubeHeader(lut, false);
  text += "LUT_1D_SIZE " + std::to_string(lut.shaper[0].size()) + '\n';
  text += "LUT_1D_INPUT_RANGE " + FormatFloat9g(spec.domainMin) + ' ' + FormatFloat9g(spec.domainMax) + '\n';
  text += "LUT_3D_SIZE " + std::to_string(spec.size) + '\n';
  text += "LUT_3D_INPUT_RANGE 0 1\n";
  // Rows carry no mark of their table: a reader takes the first LUT_1D_SIZE of them as the shaper,
  // so these must come before the lattice.
  AppendShaperRows(text, "", lut.shaper);
  AppendLatticeRows(text, lut);
  return text;
}

std::string CubeShaperText(const SampledLut& lut) {
  std::string text = CubeHeader(lut, true);
  text += "LUT_1D_SIZE " + std::to_string(lut.shaper[0].size()) + '\n';
  text += DomainLines(lut.spec.domainMin, lut.spec.domainMax);
  AppendShaperRows(text, "", lut.shaper);
  return text;
}

std::string ShaperPathFor(const std::string& lutPath) {
  const std::size_t slash = lutPath.find_last_of('/');
  const std::size_t dot = lutPath.find_last_of('.');
  // A dot counts as an extension only after the last slash: "v1.2/grade" gives
  // "v1.2/grade.shaper.cube", not "v1.shaper.cube".
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (extension ? lutPath.substr(0, dot) : lutPath) + ".shaper.cube";
}

std::string ClfText(const SampledLut& lut) {
  const LatticeSpec& spec = lut.spec;
  const std::size_t size = static_cast<std::size_t>(spec.size);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += "<ProcessList id=\"huewright-grade\" name=\"" + XmlEscaped(lut.title) + "\" compCLFversion=\"3.0\">\n";
  for (const std::string& note : lut.notes) text += "    <Description>" + XmlEscaped(note) + "</Description>\n";
  text += "    <Range inBitDepth=\"32f\" outBitDepth=\"32f\">\n";
  text += "        <minInValue>" + FormatFloat9g(spec.domainMin) + "</minInValue>\n";
  text += "        <maxInValue>" + FormatFloat9g(spec.domainMax) + "</maxInValue>\n";
  text += "        <minOutValue>0</minOutValue>\n";
  text += "        <maxOutValue>1</maxOutValue>\n";
  text += "    </Range>\n";
  // Red's exponent alone decides, and it wins over the tables, so a lattice shaped by exponents
  // must have red's above 0.
  if (lut.exponents[0] > 0.0f) {
    // The Range above gives the value's fraction of the domain, which starts at 0 here.
    text += "    <Exponent inBitDepth=\"32f\" outBitDepth=\"32f\" style=\"basicFwd\">\n";
    // Equal exponents need a single line without a channel, which then applies to all three.
    const bool one = lut.exponents[1] == lut.exponents[0] && lut.exponents[2] == lut.exponents[0];
    const char* const channels[3] = {"R", "G", "B"};
    for (std::size_t c = 0; c < (one ? 1 : 3); ++c) {
      text += std::string("        <ExponentParams ") + (one ? "" : std::string("channel=\"") + channels[c] + "\" ") +
              "exponent=\"" + FormatFloat9g(lut.exponents[c]) + "\"/>\n";
    }
    text += "    </Exponent>\n";
  } else if (HasShaper(lut.shaper)) {
    text += "    <LUT1D inBitDepth=\"32f\" outBitDepth=\"32f\">\n";
    text += "        <Array dim=\"" + std::to_string(lut.shaper[0].size()) + " 3\">\n";
    AppendShaperRows(text, "            ", lut.shaper);
    text += "        </Array>\n    </LUT1D>\n";
  }
  text += "    <LUT3D inBitDepth=\"32f\" outBitDepth=\"32f\" interpolation=\"tetrahedral\">\n";
  const std::string n = std::to_string(size);
  text += "        <Array dim=\"" + n + ' ' + n + ' ' + n + " 3\">\n";
  // This format runs blue fastest and red slowest.
  for (std::size_t r = 0; r < size; ++r) {
    for (std::size_t g = 0; g < size; ++g) {
      for (std::size_t b = 0; b < size; ++b) {
        // Finds the point in the red-fastest lut.rgb: with 2 points a side, the second row written
        // (r 0, g 0, b 1) reads from ((1 * 2 + 0) * 2 + 0) * 3 = 12.
        const std::size_t i = ((b * size + g) * size + r) * 3;
        AppendTriple(text, "            ", lut.rgb[i], lut.rgb[i + 1], lut.rgb[i + 2]);
      }
    }
  }
  text += "        </Array>\n    </LUT3D>\n</ProcessList>\n";
  return text;
}

int HaldLevel(int size) {
  // Starting at 2 makes a lattice of one point give 0 as well; 64 gives 8, and 33 gives 0.
  for (int level = 2; level * level <= size; ++level) {
    if (level * level == size) return level;
  }
  return 0;
}

RgbaImage HaldPicture(const SampledLut& lut) {
  const int level = HaldLevel(lut.spec.size);
  RgbaImage picture;
  // At level 4 the lattice has 16 points a side, and its 4096 points fill 64 × 64 pixels. A size
  // that is no square would give a picture of 0 × 0, so HaldLevel has to be checked beforehand.
  picture.width = picture.height = level * level * level;
  const std::size_t points = lut.rgb.size() / 3;
  picture.pixels.resize(points * 4);
  for (std::size_t i = 0; i < points; ++i) {
    // The picture is meant for a 16-bit PNG, which holds nothing outside 0..1.
    for (std::size_t c = 0; c < 3; ++c) picture.pixels[i * 4 + c] = std::clamp(lut.rgb[i * 3 + c], 0.0f, 1.0f);
    picture.pixels[i * 4 + 3] = 1.0f;
  }
  return picture;
}
