/*
 * Turns a sampled grade into the text of a .cube file or a CLF document. Both writers build one
 * string from the same SampledLut: notes and title, then the domain, the log shaper's rows when
 * the spec asks for one, and the 3D table. They differ in table order, since .cube rows follow the
 * stored order and CLF rows need the axes turned round.
 */
#include "tools/lut_files.h"

#include <cstddef>

#include "tools/value_text.h"

namespace {

// Note lines come from the command line; anything that would end a line or break out of a comment becomes a space.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    // The cast keeps UTF-8 text whole: where char is signed, a byte such as 0xC3 is negative and
    // would otherwise count as a control character.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return line;
}

// Each character is looked at once, so the & of an inserted entity is not escaped again. The quote
// is covered because the title goes into an attribute.
std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : OneLine(text)) {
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

void AppendShaperRows(std::string& text, const std::string& indent) {
  for (const float value : LogShaperTable()) AppendTriple(text, indent, value, value, value);
}

}  // namespace

std::string CubeText(const SampledLut& lut) {
  const LatticeSpec& spec = lut.spec;
  std::string text;
  for (const std::string& note : lut.notes) text += "# " + OneLine(note) + '\n';
  std::string title = OneLine(lut.title);
  // A double quote inside the title would end the quoted TITLE string early.
  for (char& c : title) {
    if (c == '"') c = '\'';
  }
  // OpenColorIO refuses a TITLE in the form with a shaper, so there the title is a comment.
  text += spec.logShaper ? "# " + title + '\n' : "TITLE \"" + title + "\"\n";
  const std::string low = FormatFloat9g(spec.domainMin), high = FormatFloat9g(spec.domainMax);
  if (spec.logShaper) {
    text += "LUT_1D_SIZE " + std::to_string(kShaperSize) + '\n';
    text += "LUT_1D_INPUT_RANGE " + low + ' ' + high + '\n';
    text += "LUT_3D_SIZE " + std::to_string(spec.size) + '\n';
    // The shaper has already brought the domain to 0..1, so the 3D table's range is fixed and the
    // domain stands only on the 1D line.
    text += "LUT_3D_INPUT_RANGE 0 1\n";
    AppendShaperRows(text, "");
  } else {
    text += "LUT_3D_SIZE " + std::to_string(spec.size) + '\n';
    text += "DOMAIN_MIN " + low + ' ' + low + ' ' + low + '\n';
    text += "DOMAIN_MAX " + high + ' ' + high + ' ' + high + '\n';
  }
  for (std::size_t i = 0; i + 2 < lut.rgb.size(); i += 3) AppendTriple(text, "", lut.rgb[i], lut.rgb[i + 1], lut.rgb[i + 2]);
  return text;
}

std::string ClfText(const SampledLut& lut) {
  const LatticeSpec& spec = lut.spec;
  const std::size_t size = static_cast<std::size_t>(spec.size);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += "<ProcessList id=\"huewright-grade\" name=\"" + XmlEscaped(lut.title) + "\" compCLFversion=\"3.0\">\n";
  for (const std::string& note : lut.notes) text += "    <Description>" + XmlEscaped(note) + "</Description>\n";
  // Later steps see values of 0..1: with a domain of 0 to 4, an input of 1 leaves as 0.25.
  text += "    <Range inBitDepth=\"32f\" outBitDepth=\"32f\">\n";
  text += "        <minInValue>" + FormatFloat9g(spec.domainMin) + "</minInValue>\n";
  text += "        <maxInValue>" + FormatFloat9g(spec.domainMax) + "</maxInValue>\n";
  text += "        <minOutValue>0</minOutValue>\n";
  text += "        <maxOutValue>1</maxOutValue>\n";
  text += "    </Range>\n";
  if (spec.logShaper) {
    text += "    <LUT1D inBitDepth=\"32f\" outBitDepth=\"32f\">\n";
    text += "        <Array dim=\"" + std::to_string(kShaperSize) + " 3\">\n";
    AppendShaperRows(text, "            ");
    text += "        </Array>\n    </LUT1D>\n";
  }
  text += "    <LUT3D inBitDepth=\"32f\" outBitDepth=\"32f\" interpolation=\"trilinear\">\n";
  const std::string n = std::to_string(size);
  text += "        <Array dim=\"" + n + ' ' + n + ' ' + n + " 3\">\n";
  // This format runs blue fastest and red slowest.
  for (std::size_t r = 0; r < size; ++r) {
    for (std::size_t g = 0; g < size; ++g) {
      for (std::size_t b = 0; b < size; ++b) {
        // Steps back to the stored order, where red varies fastest: at size 65, point r 1, g 2, b
        // 3 starts at ((3 × 65 + 2) × 65 + 1) × 3 = 38418. The table must hold size³ × 3 floats,
        // as the loops count by spec.size and not by its length.
        const std::size_t i = ((b * size + g) * size + r) * 3;
        AppendTriple(text, "            ", lut.rgb[i], lut.rgb[i + 1], lut.rgb[i + 2]);
      }
    }
  }
  text += "        </Array>\n    </LUT3D>\n</ProcessList>\n";
  return text;
}
