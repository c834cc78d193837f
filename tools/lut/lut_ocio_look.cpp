/*
 * Builds the text of an OpenColorIO config as YAML, line by line, and derives the config's path
 * from the LUT's. Names and file paths go through one quoting helper, which escapes characters but
 * refuses none. The name check is a separate call that the text builder does not make, so callers
 * run it first.
 */
#include "tools/lut/lut_ocio_look.h"

#include <cstddef>

#include "tools/common/tool_error.h"

namespace {

// Only quotes and backslashes are escaped, as a YAML double-quoted string needs: a"b becomes
// "a\"b". Control characters pass through unchanged.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

std::string FileTransform(const std::string& file, const std::string& interpolation) {
  std::string text = "!<FileTransform> {src: " + Quoted(file);
  if (!interpolation.empty()) text += ", interpolation: " + interpolation;
  return text + "}";
}

}  // namespace

void CheckOcioName(const std::string& name, const std::string& option) {
  bool plain = !name.empty();
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The unsigned copy matters where char is signed: bytes of UTF-8 letters would be negative
    // there and fail the test against 0x20.
    plain = plain && u >= 0x20 && u != 0x7f && c != '"' && c != '\\' && c != ':' && c != ',';
  }
  if (!plain) {
    throw UsageError(option + " \"" + name + "\" is not a name a colour config can carry",
                     "use letters, digits, spaces, '_' or '-', e.g. " + option + " huewright_grade");
  }
}

std::string OcioConfigPathFor(const std::string& lutPath) {
  const std::size_t slash = lutPath.find_last_of('/');
  const std::size_t dot = lutPath.find_last_of('.');
  // A dot counts only after the last slash, so "out.v2/grade" gives "out.v2/grade.ocio" and not
  // "out.ocio".
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (extension ? lutPath.substr(0, dot) : lutPath) + ".ocio";
}

std::string OcioLookConfigText(const OcioLookConfig& config) {
  std::string text = "ocio_profile_version: 2\n";
  for (const std::string& note : config.notes) text += "# " + note + '\n';
  text += "# Paste the look into another config as it is, with a colour space named " + Quoted(config.processSpace) +
          " there or\n# the look's process_space changed to the config's name for that space.\n\n";
  text += "search_path: \".\"\nstrictparsing: true\n\n";
  text += "roles:\n  default: " + Quoted(config.processSpace) + "\n  scene_linear: " + Quoted(config.processSpace) + "\n\n";
  text += "displays:\n  " + Quoted("LUT") + ":\n    - !<View> {name: " + Quoted("Graded") + ", colorspace: " +
          Quoted(config.processSpace) + ", looks: " + Quoted(config.lookName) + "}\n\n";
  text += "looks:\n  - !<Look>\n    name: " + Quoted(config.lookName) + "\n    process_space: " +
          Quoted(config.processSpace) + "\n    transform: ";
  // A single file is the look's transform itself; several become children of a group, kept in list
  // order because a shaper has to run before its lattice.
  if (config.lutFiles.size() == 1) {
    text += FileTransform(config.lutFiles[0], config.interpolation) + "\n\n";
  } else {
    text += "!<GroupTransform>\n      children:\n";
    for (const std::string& file : config.lutFiles) text += "        - " + FileTransform(file, config.interpolation) + '\n';
    text += '\n';
  }
  text += "colorspaces:\n  - !<ColorSpace>\n    name: " + Quoted(config.processSpace) +
          "\n    description: the space the LUT takes its input in\n    isdata: false\n";
  return text;
}
