// Resource scripts through host_rc's lexer, preprocessor, parser and code generator. Each input is written as
// script.rc into a private folder that also holds ids.h, a header of #defines the seeds include, so the include
// and header paths are reached too.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "sdk/rc/rc_codegen.h"
#include "sdk/rc/rc_parser.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char kHeader[] =
    "#ifndef IDS_H\n#define IDS_H\n#define IDD_PANEL 101\n#define IDC_NAME 1001\n"
    "#define IDS_TITLE 7\n#define PANEL_STYLE WS_CHILD | WS_VISIBLE\n#endif\n";

// Made on first use, with the header beside where the script goes.
const std::filesystem::path& Folder() {
  static const fuzz::ScratchFolder folder("fuzz_resource_script");
  static const bool withHeader = static_cast<bool>(std::ofstream(folder.Path() / "ids.h", std::ios::binary) << kHeader);
  if (!withHeader) fuzz::Fail("cannot write the header beside the script");
  return folder.Path();
}

bool OneLine(const std::string& message) {
  for (const char c : message) {
    if (c == '\n' || c == '\r') return false;
  }
  return !message.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script = (Folder() / "script.rc").string();
  {
    std::ofstream out(script, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fuzz::Fail("cannot write the script");
  }
  try {
    const RcScript parsed = ParseResourceScript(script);
    fuzz::Check(!parsed.sourceFiles.empty() && parsed.sourceFiles.front() == script,
                "the script is missing from its own source files");
    fuzz::Check(!GenerateResourceSource(parsed, "script.rc").empty(), "no source generated");
  } catch (const RcError& error) {
    const std::string message = error.what();
    fuzz::Check(message.rfind(Folder().string(), 0) == 0, "a script error names no file");
    if (!OneLine(message)) fuzz::Fail("a script error is not one line: " + message);
  } catch (const std::runtime_error& error) {
    // host_rc reports these too (an include it cannot open or read, a path the system refuses).
    if (!OneLine(error.what())) fuzz::Fail(std::string("an error is not one line: ") + error.what());
  }
  return 0;
}
