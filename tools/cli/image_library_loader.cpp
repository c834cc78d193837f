// For the tool itself: the image library is opened the first time a command needs it, from beside the tool or
// from the installed tree's library folder.

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "tools/images/image_library.h"
#include "tools/session/plugin_session.h"
#include "tools/common/tool_error.h"

namespace {

const ImageCommands* OpenImageLibrary() {
  const std::string folder = RunningProgramFolder();
  const std::string candidates[] = {folder + "/" + kImageLibraryFile,
                                    folder + "/" HUEWRIGHT_IMAGE_LIBRARY_FOLDER "/" + kImageLibraryFile};
  std::string problems;
  for (const std::string& path : candidates) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* reason = dlerror();
      problems += (problems.empty() ? "" : "; ") + std::string(reason != nullptr ? reason : path + ": cannot open");
      continue;
    }
    using Entry = const ImageCommands* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, kImageLibraryEntry));
    if (entry == nullptr) {
      problems += (problems.empty() ? "" : "; ") + path + " has no " + kImageLibraryEntry;
      dlclose(library);
      continue;
    }
    return entry();  // the library stays open for the rest of the process
  }
  throw Failure("cannot open the tool's image library (" + problems + ")",
                "reinstall the tool with " + std::string(kImageLibraryFile) + " beside it or in its lib folder");
}

}  // namespace

const ImageCommands& ImageLibrary() {
  static std::mutex mutex;
  static const ImageCommands* commands = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (commands == nullptr) commands = OpenImageLibrary();  // a failure is tried again at the next call
  return *commands;
}
