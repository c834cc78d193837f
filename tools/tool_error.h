#pragma once
// The tool's one error type: what went wrong, how to fix it, and the exit status it ends the process with.

#include <stdexcept>
#include <string>

enum class ExitStatus : int { success = 0, failure = 1, usage = 2 };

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

// Input, output or files that cannot be used: exit status 1.
inline ToolError Failure(const std::string& whatWentWrong, const std::string& howToFix) {
  return ToolError(ExitStatus::failure, whatWentWrong, howToFix);
}

// The single line the tool prints on stderr for an error.
inline std::string ErrorLine(const std::string& message) { return "huewright: error: " + message; }
