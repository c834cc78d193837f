#pragma once
// The tool's one error type: what went wrong, how to fix it, and the exit status it ends the process with. The
// status says what kind of thing failed, so a script or a render farm can tell a missing plate from a full disk.

#include <stdexcept>
#include <string>

enum class ExitStatus : int {
  success = 0,
  failure = 1,       // anything not named below
  usage = 2,         // arguments or values on the command line
  inputMissing = 3,  // an input file or folder is not there
  inputDamaged = 4,  // an input is there but damaged or unreadable
  outputFailed = 5,  // an output could not be written
};

// Of two statuses, the one a batch that skipped frames ends with: an unexplained failure outranks a usage error,
// a failed output, a damaged input and a missing one, in that order; success ranks lowest.
inline ExitStatus MoreSerious(ExitStatus a, ExitStatus b) {
  auto rank = [](ExitStatus status) {
    switch (status) {
      case ExitStatus::success: return 0;
      case ExitStatus::inputMissing: return 1;
      case ExitStatus::inputDamaged: return 2;
      case ExitStatus::outputFailed: return 3;
      case ExitStatus::usage: return 4;
      case ExitStatus::failure: return 5;
    }
    return 5;
  };
  return rank(a) >= rank(b) ? a : b;
}

class ToolError : public std::runtime_error {
 public:
  ToolError(ExitStatus status, const std::string& whatWentWrong, const std::string& howToFix)
      : std::runtime_error(howToFix.empty() ? whatWentWrong : whatWentWrong + "; " + howToFix), status_(status) {}
  ExitStatus Status() const { return status_; }

 private:
  ExitStatus status_;
};

// Bad arguments or values on the command line: exit status 2.
inline ToolError UsageError(const std::string& whatWentWrong, const std::string& howToFix) {
  return ToolError(ExitStatus::usage, whatWentWrong, howToFix);
}

// An input file (picture, scene, grade file, folder) that is not there: exit status 3.
inline ToolError InputMissing(const std::string& whatWentWrong, const std::string& howToFix) {
  return ToolError(ExitStatus::inputMissing, whatWentWrong, howToFix);
}

// An input that is there but cannot be read or is damaged: exit status 4.
inline ToolError InputDamaged(const std::string& whatWentWrong, const std::string& howToFix) {
  return ToolError(ExitStatus::inputDamaged, whatWentWrong, howToFix);
}

// An output (picture, scene, grade file, LUT, standard output) that could not be written: exit status 5.
inline ToolError OutputFailed(const std::string& whatWentWrong, const std::string& howToFix) {
  return ToolError(ExitStatus::outputFailed, whatWentWrong, howToFix);
}

// Anything else (the module, the host, memory): exit status 1.
inline ToolError Failure(const std::string& whatWentWrong, const std::string& howToFix) {
  return ToolError(ExitStatus::failure, whatWentWrong, howToFix);
}

// The single line the tool prints on stderr for an error.
inline std::string ErrorLine(const std::string& message) { return "huewright: error: " + message; }
