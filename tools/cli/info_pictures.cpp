// huewright info FILE (what a picture says of itself and of how it was made) and info --colorspaces.

#include <cstdio>
#include <string>

#include "tools/images/color_spaces.h"
#include "tools/cli/info_command.h"
#include "tools/images/image_files.h"
#include "tools/common/json_writer.h"
#include "tools/common/tool_error.h"

namespace {

// Returns the exit status 0, or throws when the text is written short or the flush fails, so a
// cut-off document does not pass for success.
int WriteDocument(const JsonWriter& document, std::FILE* output) {
  const std::string& text = document.Text();
  if (std::fwrite(text.data(), 1, text.size(), output) != text.size() || std::fflush(output) != 0) {
    throw OutputFailed("cannot write the description", "check where standard output goes");
  }
  return 0;
}

// The whole record is read before the first output, and both forms are made from it.
int DescribePicture(const std::string& path, bool json, std::FILE* output) {
  const PictureRecord record = ReadPictureRecord(path);
  if (json) {
    JsonWriter document;
    document.BeginObject();
    document.Key("file").String(path);
    document.Key("format").String(record.formatName);
    document.Key("width").Integer(record.width);
    document.Key("height").Integer(record.height);
    // An empty value becomes null but its key stays, so a reader finds the same keys for every
    // picture.
    const auto text = [&](const char* key, const std::string& value) {
      document.Key(key);
      if (value.empty()) {
        document.Null();
      } else {
        document.String(value);
      }
    };
    text("channels", record.channels);
    text("colourSpace", record.colorSpace);
    text("chromaticities", record.chromaticities);
    text("software", record.software);
    text("grade", record.grade);
    document.EndObject();
    return WriteDocument(document, output);
  }
  // Labels are padded to 17 columns so the values line up: "file:" gets 12 spaces after it and
  // "chromaticities:" gets 2. Where JSON has null, this prints "(none)".
  const auto line = [&](const char* label, const std::string& value) {
    std::fprintf(output, "%-17s%s\n", label, value.empty() ? "(none)" : value.c_str());
  };
  line("file:", path);
  line("format:", record.formatName + " " + std::to_string(record.width) + "x" + std::to_string(record.height));
  line("channels:", record.channels);
  line("colour space:", record.colorSpace);
  line("chromaticities:", record.chromaticities);
  line("software:", record.software);
  // Returns here because the block below puts the grade on lines of its own, which would leave a
  // bare heading for an empty one.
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
  // The picture comes first, so the colour config is opened only for the listing.
  if (!options.picturePath.empty()) return DescribePicture(options.picturePath, options.json, output);
  const ColorSpaces spaces(options.colorConfigPath);
  if (options.json) {
    JsonWriter document;
    // The document has the form {"colourSpaces": [...]}, with one string for each line the text
    // form prints.
    document.BeginObject().Key("colourSpaces").BeginArray();
    for (const std::string& line : spaces.Listing()) document.String(line);
    document.EndArray().EndObject();
    return WriteDocument(document, output);
  }
  for (const std::string& line : spaces.Listing()) std::fprintf(output, "%s\n", line.c_str());
  return 0;
}
