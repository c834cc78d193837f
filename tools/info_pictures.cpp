// huewright info FILE (what a picture says of itself and of how it was made) and info --colorspaces.

#include <cstdio>
#include <string>

#include "tools/colour_spaces.h"
#include "tools/commands.h"
#include "tools/image_files.h"

namespace {

int DescribePicture(const std::string& path, std::FILE* output) {
  const PictureRecord record = ReadPictureRecord(path);
  const auto line = [&](const char* label, const std::string& value) {
    std::fprintf(output, "%-17s%s\n", label, value.empty() ? "(none)" : value.c_str());
  };
  line("file:", path);
  line("format:", record.formatName + " " + std::to_string(record.width) + "x" + std::to_string(record.height));
  line("channels:", record.channels);
  line("colour space:", record.colourSpace);
  line("chromaticities:", record.chromaticities);
  line("software:", record.software);
  if (record.grade.empty()) {
    line("grade:", "");
    return 0;
  }
  // The grade as a grade file holds it, so that it can be cut out and given to --settings.
  std::fprintf(output, "grade:\n%s%s", record.grade.c_str(), record.grade.ends_with('\n') ? "" : "\n");
  return 0;
}

}  // namespace

int RunInfoPictures(const InfoOptions& options, std::FILE* output) {
  if (!options.picturePath.empty()) return DescribePicture(options.picturePath, output);
  const ColourSpaces spaces(options.colourConfigPath);
  for (const std::string& line : spaces.Listing()) std::fprintf(output, "%s\n", line.c_str());
  return 0;
}
