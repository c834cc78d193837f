/*
 * Describes a plugin module, or hands the request to the image library when a picture or the
 * colour spaces are asked for. For the module, a PluginSession supplies both the module and its
 * class descriptor, and the strings are copied out of them before anything is printed. The same
 * values then go out either as one JSON document or as labelled lines, so a new field usually
 * needs adding in both branches.
 */
#include <cstdio>
#include <string>

#include "sdk/class_desc.h"
#include "sdk/module_loader.h"
#include "tools/cli/info_command.h"
#include "tools/images/image_library.h"
#include "tools/common/json_writer.h"
#include "tools/common/tool_error.h"
#include "tools/session/plugin_session.h"

namespace {

// The module's strings share one buffer: each is copied before the next is asked for.
std::string Copied(const char* text) { return text != nullptr ? std::string(text) : std::string("(none)"); }

// Pads to at least eight digits, so 0x210 gives "0x00000210". A wider value is printed in full,
// and the buffer has room for the 16 digits of a 64-bit one.
std::string Hex(unsigned long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%08lX", value);
  return buffer;
}

}  // namespace

int RunInfo(const InfoOptions& options, std::FILE* output) {
  // Decided before the session is opened, so describing a picture or listing colour spaces needs
  // no plugin module.
  if (!options.picturePath.empty() || options.colorSpaces) return ImageLibrary().runInfoPictures(options, output);
  PluginSession session(options.modulePath.empty() ? PluginSession::DefaultModulePath() : options.modulePath);
  PluginModule& module = session.Module();
  ClassDesc& descriptor = session.Descriptor();

  const std::string description = Copied(module.LibDescription());
  const std::string className = Copied(descriptor.ClassName());
  const std::string category = Copied(descriptor.Category());
  const std::string internalName = Copied(descriptor.InternalName());
  const Class_ID classId = descriptor.ClassID();
  const SClass_ID superClassId = descriptor.SuperClassID();
  const ULONG version = module.LibVersion();

  if (options.json) {
    JsonWriter json;
    json.BeginObject();
    json.Key("module").String(module.Path());
    json.Key("description").String(description);
    json.Key("classes").Integer(module.LibNumberClasses());
    json.Key("className").String(className);
    json.Key("category").String(category);
    json.Key("internalName").String(internalName);
    // The ID's two halves stay separate hex strings in an array, in the order PartA, PartB.
    json.Key("classId").BeginArray().String(Hex(classId.PartA())).String(Hex(classId.PartB())).EndArray();
    json.Key("superClassId").Integer(static_cast<long long>(superClassId));
    json.Key("texmap").Bool(superClassId == TEXMAP_CLASS_ID);
    json.Key("public").Bool(descriptor.IsPublic() != 0);
    json.Key("libraryVersion").String(Hex(version));
    json.EndObject();
    const std::string& text = json.Text();
    // fwrite may only fill the stream's buffer, so the flush is what brings out an error such as a
    // full disk while it can still be reported.
    if (std::fwrite(text.data(), 1, text.size(), output) != text.size() || std::fflush(output) != 0) {
      throw OutputFailed("cannot write the description", "check where standard output goes");
    }
    return 0;
  }
  std::fprintf(output, "module:          %s\n", module.Path().c_str());
  std::fprintf(output, "description:     %s\n", description.c_str());
  std::fprintf(output, "classes:         %d\n", module.LibNumberClasses());
  std::fprintf(output, "class name:      %s\n", className.c_str());
  std::fprintf(output, "category:        %s\n", category.c_str());
  std::fprintf(output, "internal name:   %s\n", internalName.c_str());
  std::fprintf(output, "class ID:        (%s, %s)\n", Hex(classId.PartA()).c_str(), Hex(classId.PartB()).c_str());
  std::fprintf(output, "super class ID:  0x%lX (%lu%s)\n", superClassId, superClassId,
               superClassId == TEXMAP_CLASS_ID ? ", texture map" : "");
  std::fprintf(output, "public:          %s\n", descriptor.IsPublic() ? "yes" : "no");
  // The version packs three numbers: the release above bit 16, the API in bits 8 to 15 and the
  // revision in the low byte. 0x00020304 prints as release 2, API 3, revision 4.
  std::fprintf(output, "library version: %s (host release %lu, SDK API %lu, revision %lu)\n", Hex(version).c_str(),
               (version >> 16) & 0xFFFFUL, (version >> 8) & 0xFFUL, version & 0xFFUL);
  return 0;
}
