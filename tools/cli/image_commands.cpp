// The image library's commands as a table, for the tool's loader and for programs that link them in.

#include "tools/cli/image_commands_linked.h"
#include "tools/images/lut_image_services.h"

#include "tools/cli/info_command.h"
#include "tools/cli/render_command.h"
#include "tools/images/image_files.h"

namespace {

RgbaImage ReadImage(const std::string& path, const std::string& role) { return ReadImageFile(path, role); }

}  // namespace

ImageCommands PictureCommands() {
  return {
      .runRender = RunRender,
      .runEdit = nullptr,
      .runInfoPictures = RunInfoPictures,
      .readImageFile = ReadImage,
      .formatsHelp = ImageFileWriter::FormatsHelp,
      .lutColorConversions = MakeLutColorConversions,
      .writeSixteenBitPicture = WriteSixteenBitPicture,
  };
}
