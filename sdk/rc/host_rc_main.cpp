// host_rc: compiles a Windows resource script into the C++ source of a module's resource section.
//   host_rc <script.rc> -o <out.cpp> [--depfile <out.d>]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "sdk/rc/rc_codegen.h"
#include "sdk/rc/rc_parser.h"

namespace {

// Exit code 2 marks a bad command line, while a failed compilation returns 1.
int Usage(const std::string& problem) {
  std::cerr << "host_rc: error: " << problem << "; usage: host_rc <script.rc> -o <out.cpp> [--depfile <out.d>]\n";
  return 2;
}

// Writes beside the target and renames, so a failed run never leaves a half-written file that looks up to date.
void WriteFileAtomically(const std::string& path, const std::string& content) {
  // The temporary file sits in the target's directory because a rename cannot cross file systems.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffer, so a write error such as a full disk shows in the stream state
    // tested next.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw std::runtime_error("cannot write '" + path + "'");
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write '" + path + "': " + error.message());
  }
}

std::string EscapeForMake(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, depfile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" || arg == "--depfile") {
      // The option's value is consumed here even when it begins with a dash.
      if (i + 1 >= argc) return Usage(arg + " needs a file name");
      (arg == "-o" ? output : depfile) = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option '" + arg + "'");
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage("more than one script given");
    }
  }
  if (input.empty()) return Usage("no resource script given");
  if (output.empty()) return Usage("no output file given");

  try {
    const RcScript script = ParseResourceScript(input);
    // Only the script's file name is passed on, so the generated source does not depend on the
    // directory it was given with.
    WriteFileAtomically(output, GenerateResourceSource(script, std::filesystem::path(input).filename().string()));
    if (!depfile.empty()) {
      std::string rule = EscapeForMake(output) + ":";
      for (const std::string& source : script.sourceFiles) {
        // Absolute paths let make find the prerequisites from whatever directory it runs in. The
        // list covers the script and each file it included.
        rule += " " + EscapeForMake(std::filesystem::absolute(source).lexically_normal().string());
      }
      WriteFileAtomically(depfile, rule + "\n");
    }
  } catch (const std::exception& error) {
    std::cerr << "host_rc: error: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
