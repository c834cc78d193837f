#pragma once
// The image commands as a program holds them: the picture commands, and `edit` where the editor is linked too.

#include "tools/images/image_library.h"

// Every command but runEdit, which the image library adds (it holds the editor).
ImageCommands PictureCommands();
