// For programs that link the picture code in (tests, benchmarks, the Python module): no library to open. They run
// no `edit` command, so runEdit stays empty.

#include "tools/cli/image_commands_linked.h"

const ImageCommands& ImageLibrary() {
  static const ImageCommands commands = PictureCommands();
  return commands;
}
