/*
 * Collects a run's inputs, frames and figures in memory and turns them into one JSON object at the
 * end. Done and failed frames go into the same list in the order they are reported, and the totals
 * are counted from it when the object is built. The overall seconds are the time from the report's
 * construction to that moment, not a sum over frames. Whatever should appear in the printed object
 * must be added before Finish.
 */
#include "tools/render/run_report.h"

#include "tools/images/image_library_text.h"
#include "tools/common/json_writer.h"

RunReport::RunReport(std::string command, int frames, bool statusLines, bool json)
    : command_(std::move(command)), plannedFrames_(frames), statusLines_(statusLines), json_(json) {}

void RunReport::AddInput(const std::string& role, const std::string& path) {
  if (!path.empty()) inputs_.emplace_back(role, path);
}

void RunReport::FrameDone(int number, const std::string& output, double seconds) {
  Frame frame;
  frame.number = number;
  frame.output = output;
  frame.seconds = seconds;
  frame.done = true;
  frames_.push_back(std::move(frame));
  if (statusLines_) {
    char line[128];
    // The size counts failed frames as well: if one failed before this one, the line says 2 of the
    // planned number. The path is appended outside the buffer, so a long one is not cut.
    std::snprintf(line, sizeof line, "huewright: frame %d done (%zu of %d) in %.3f s, wrote ", number, frames_.size(),
                  plannedFrames_, seconds);
    ToolStderr(line + output + "\n");  // reaches stderr even while a picture is read meanwhile
  }
}

void RunReport::FrameFailed(int number, const std::string& output, const ToolError& error,
                            const std::string& staleOutput) {
  Frame frame;
  frame.number = number;
  frame.output = output;
  frame.status = static_cast<int>(error.Status());
  frame.reason = error.what();
  frame.staleOutput = staleOutput;
  frames_.push_back(std::move(frame));
}

std::string RunReport::Json(ExitStatus status, const std::string& error) const {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  JsonWriter json;
  json.BeginObject();
  json.Key("command").String(command_);
  json.Key("status").Integer(static_cast<int>(status));
  if (!error.empty()) json.Key("error").String(error);
  json.Key("inputs").BeginArray();
  for (const auto& [role, path] : inputs_) json.BeginObject().Key("role").String(role).Key("path").String(path).EndObject();
  json.EndArray();
  json.Key("outputs").BeginArray();
  for (const Frame& frame : frames_) {
    if (frame.done) json.String(frame.output);
  }
  json.EndArray();
  int done = 0;
  for (const Frame& frame : frames_) done += frame.done ? 1 : 0;
  json.Key("frames").BeginObject();
  json.Key("planned").Integer(plannedFrames_);
  json.Key("done").Integer(done);
  // Frames not reported are in neither count: 10 planned with 6 done and 1 failed leaves 3
  // unaccounted for.
  json.Key("failed").Integer(static_cast<long long>(frames_.size()) - done);
  json.Key("list").BeginArray();
  for (const Frame& frame : frames_) {
    json.BeginObject();
    json.Key("frame").Integer(frame.number);
    json.Key("output").String(frame.output);
    json.Key("done").Bool(frame.done);
    if (frame.done) {
      json.Key("seconds").Number(frame.seconds);
    } else {
      json.Key("status").Integer(frame.status);
      json.Key("reason").String(frame.reason);
      // The key is written for each failed frame, with null when no stale file was named, so a
      // reader need not test for its presence.
      json.Key("staleOutput");
      if (frame.staleOutput.empty()) {
        json.Null();
      } else {
        json.String(frame.staleOutput);
      }
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Key("figures").BeginObject();
  for (const auto& [name, value] : figures_) json.Key(name).Number(value);
  json.EndObject();
  if (!details_.empty()) {
    json.Key("details").BeginObject();
    for (const auto& [name, value] : details_) json.Key(name).String(value);
    json.EndObject();
  }
  json.Key("threads").Integer(threads_);
  json.Key("seconds").Number(seconds);
  json.EndObject();
  return json.Text();
}

void RunReport::Finish(ExitStatus status, const std::string& error) {
  if (finished_) return;
  // Set before the json_ test, so Finished() turns true without --json as well, and a second call
  // cannot print another object.
  finished_ = true;
  if (!json_) return;
  const std::string text = Json(status, error);
  // Flushed first so that messages still buffered for stderr come before the object when both
  // streams share a destination.
  std::fflush(stderr);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
