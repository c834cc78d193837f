// The image library's one exported entry point: its commands, the editor's included.

#include "tools/editor/edit_command.h"
#include "tools/cli/image_commands_linked.h"

extern "C" __attribute__((visibility("default"))) const ImageCommands* HuewrightImageCommands() {
  static const ImageCommands commands = [] {
    ImageCommands all = PictureCommands();
    all.runEdit = RunEdit;
    return all;
  }();
  return &commands;
}
