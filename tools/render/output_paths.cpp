/*
 * Compares the paths a command will write with each other and with those it reads, and throws on
 * the first clash. CheckOutputPaths picks the pairs and SameFile decides each one, looking at the
 * disk but changing nothing.
 */
#include "tools/render/output_paths.h"

#include <filesystem>

#include "tools/common/tool_error.h"

bool SameFile(const std::string& first, const std::string& second) {
  std::error_code error;
  // Works for files that exist, hard links included. A file not yet written cannot be matched this
  // way, so the resolved paths are compared next.
  if (std::filesystem::equivalent(first, second, error) && !error) return true;
  const auto resolvedFirst = std::filesystem::weakly_canonical(std::filesystem::absolute(first, error), error);
  const auto resolvedSecond = std::filesystem::weakly_canonical(std::filesystem::absolute(second, error), error);
  return !error && resolvedFirst == resolvedSecond;
}

void CheckOutputPaths(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs, bool force) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].path.empty()) continue;
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (!outputs[j].path.empty() && SameFile(outputs[i].path, outputs[j].path)) {
        throw UsageError(outputs[i].role + " \"" + outputs[i].path + "\" and " + outputs[j].role + " \"" +
                             outputs[j].path + "\" are one file, so one output would replace the other",
                         "give each output its own path");
      }
    }
    // Placed after the comparison of outputs, so `force` lifts only the check against inputs.
    if (force) continue;
    for (const NamedPath& input : inputs) {
      if (!input.path.empty() && SameFile(outputs[i].path, input.path)) {
        throw UsageError(
            outputs[i].role + " \"" + outputs[i].path + "\" would replace " + input.role + " \"" + input.path + "\"",
            "write to another path, or add --force to replace it");
      }
    }
  }
}
