/*
 * Expands a batch command line into a list of frames with their paths, before a picture is opened.
 * PlanBatch first gathers the backgrounds from folders, patterns, wildcards and plain files, then
 * settles one number per frame, then fills in foregrounds and outputs from that number or from the
 * background's file name. The last pass compares canonical paths and refuses two frames that write
 * one file, or an output that is also an input. IsBatchRequest reads paths in the same way to
 * decide whether a plan is needed at all.
 */
#include "tools/render/batch_plan.h"

#include <OpenImageIO/imageio.h>
#include <glob.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "tools/render/frame_pattern.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace fs = std::filesystem;

namespace {

bool HasWildcard(const std::string& path) { return path.find_first_of("*?[") != std::string::npos; }

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// The file name extensions OpenImageIO reads, lower case.
const std::set<std::string>& PictureExtensions() {
  // Built once, on the first call, and shared by the later ones.
  static const std::set<std::string> extensions = [] {
    std::set<std::string> found;
    // "tiff:tif,tiff;png:png;..."
    const std::string list = OIIO::get_string_attribute("extension_list");
    std::size_t at = 0;
    while (at < list.size()) {
      // A missing separator gives npos, which min turns into the end of the list, so the last
      // entry needs no case of its own.
      const std::size_t end = std::min(list.find(';', at), list.size());
      const std::string entry = list.substr(at, end - at);
      const std::size_t colon = entry.find(':');
      std::string names = colon == std::string::npos ? entry : entry.substr(colon + 1);
      std::size_t from = 0;
      // For "tiff:tif,tiff" the names are "tif,tiff": the first pass adds tif and moves to 4, the
      // second adds tiff and moves to 9, past the length of 8. Empty names between commas are
      // skipped.
      while (from <= names.size()) {
        const std::size_t comma = std::min(names.find(',', from), names.size());
        if (comma > from) found.insert(ToLower(names.substr(from, comma - from)));
        from = comma + 1;
      }
      at = end + 1;
    }
    return found;
  }();
  return extensions;
}

bool IsPictureFile(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || name[0] == '.') return false;  // hidden files, and the temporary files of unfinished writes
  const std::string extension = ToLower(path.extension().string());
  // The extension comes with its dot: "shot.EXR" gives ".exr", looked up as "exr". A name without
  // an extension, or ending in a bare dot, is no picture.
  return extension.size() > 1 && PictureExtensions().count(extension.substr(1)) > 0;
}

std::vector<std::string> PicturesInFolder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    // increment reports a failure through error instead of throwing, so a listing that breaks off
    // halfway is reported and not taken as complete.
    if (entry->is_regular_file() && IsPictureFile(entry->path())) files.push_back(entry->path().string());
  }
  if (error) throw InputDamaged("cannot list folder \"" + folder + "\" (" + error.message() + ")", "check the folder");
  // Folders list in no set order. The sort compares characters, so shot.10.exr comes before
  // shot.2.exr unless the numbers are padded.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    throw InputMissing("folder \"" + folder + "\" holds no pictures", "give a folder of .exr, .png, .tif or .jpg files");
  }
  return files;
}

std::vector<std::string> WildcardMatches(const std::string& pattern) {
  glob_t matches{};
  const int result = glob(pattern.c_str(), 0, nullptr, &matches);
  std::vector<std::string> files;
  // A failed glob and a glob without matches both leave the list empty and end in the same
  // message. Folders that match are dropped.
  if (result == 0) {
    for (std::size_t i = 0; i < matches.gl_pathc; ++i) {
      if (fs::is_regular_file(matches.gl_pathv[i])) files.emplace_back(matches.gl_pathv[i]);
    }
  }
  globfree(&matches);
  if (files.empty()) throw InputMissing("no file matches \"" + pattern + "\"", "check the folder and the wildcard");
  return files;  // glob sorts them
}

// The last run of digits in the file name, as a frame number.
std::optional<int> NumberInName(const std::string& path) {
  // The stem leaves out the extension, so the 2 of .jp2 is not taken as a frame. In
  // "shot_v2.0101.exr" the run found is 0101, not the 2 before it.
  const std::string name = fs::path(path).stem().string();
  std::size_t end = name.find_last_of("0123456789");
  if (end == std::string::npos) return std::nullopt;
  std::size_t start = end;
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  const auto value = ParseInt(std::string_view(name).substr(start, end + 1 - start));
  if (!value || *value > kMaxFrameNumber) return std::nullopt;
  return value;
}

// Outputs need not exist yet, so weakly_canonical resolves the part of the path that does and
// tidies the rest. Two spellings of one path through links or ".." then compare equal.
std::string Canonical(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::weakly_canonical(fs::absolute(path), error);
  return error ? fs::absolute(path).lexically_normal().string() : absolute.string();
}

}  // namespace

bool IsFolderPath(const std::string& path) {
  return !path.empty() && (path.back() == '/' || fs::is_directory(path));
}

bool IsBatchRequest(const BatchRequest& request) {
  if (request.backgrounds.size() > 1 || !request.framesText.empty()) return true;
  for (const std::string* path : {&request.foreground, &request.foregroundB, &request.output}) {
    if (!path->empty() && FindFramePattern(*path)) return true;
  }
  if (IsFolderPath(request.output)) return true;
  if (request.backgrounds.size() == 1) {
    const std::string& background = request.backgrounds.front();
    // An existing path is taken literally, so a file named "a[1].png" is one picture and not a
    // wildcard. PlanBatch decides in the same way.
    if (fs::exists(background)) return fs::is_directory(background);
    return FindFramePattern(background).has_value() || HasWildcard(background);
  }
  return false;
}

std::vector<BatchFrame> PlanBatch(const BatchRequest& request) {
  const std::optional<int> noFrame;
  std::optional<std::vector<int>> requestedFrames;
  if (!request.framesText.empty()) requestedFrames = ParseFrameList(request.framesText);

  // Each frame's background, and its number where one is known.
  std::vector<std::pair<std::optional<int>, std::string>> backgrounds;
  std::optional<FramePattern> backgroundPattern;
  for (const std::string& entry : request.backgrounds) {
    if (fs::is_directory(entry)) {
      for (std::string& file : PicturesInFolder(entry)) backgrounds.emplace_back(noFrame, std::move(file));
    } else if (auto pattern = fs::exists(entry) ? std::nullopt : FindFramePattern(entry)) {
      // The pattern's own numbers become the frame numbers, which files listed beside it would not
      // have.
      if (request.backgrounds.size() > 1) {
        throw UsageError("a frame pattern \"" + entry + "\" comes with other backgrounds",
                         "give one background pattern, or a list of files");
      }
      backgroundPattern = pattern;
      // Frames asked for are taken as given, whether or not their files exist; without --frames
      // the files on disk decide.
      const std::vector<int> frames =
          requestedFrames ? *requestedFrames : FramesAcrossGaps(ExistingFrames(*pattern), entry);
      if (frames.empty()) {
        throw InputMissing("no file matches the frame pattern \"" + entry + "\"",
                         "check the folder and the pattern, or give --frames");
      }
      for (int frame : frames) backgrounds.emplace_back(frame, FramePath(*pattern, frame));
    } else if (!fs::exists(entry) && HasWildcard(entry)) {
      for (std::string& file : WildcardMatches(entry)) backgrounds.emplace_back(noFrame, std::move(file));
    } else {
      // A missing file is still planned here; CheckInputsExist or the read reports it later.
      backgrounds.emplace_back(noFrame, entry);
    }
  }

  const std::optional<FramePattern> foregroundPattern =
      request.foreground.empty() ? std::nullopt : FindFramePattern(request.foreground);
  const std::optional<FramePattern> foregroundBPattern =
      request.foregroundB.empty() ? std::nullopt : FindFramePattern(request.foregroundB);
  const std::optional<FramePattern> outputPattern = FindFramePattern(request.output);
  const bool outputFolder = !outputPattern && IsFolderPath(request.output);

  std::vector<BatchFrame> frames;
  if (backgrounds.empty()) {
    // No background files: the frames come from --frames or the foregrounds' patterns.
    std::optional<FramePattern> source = foregroundPattern ? foregroundPattern : foregroundBPattern;
    std::vector<int> numbers;
    if (requestedFrames) {
      numbers = *requestedFrames;
    } else if (source) {
      numbers = FramesAcrossGaps(ExistingFrames(*source), foregroundPattern ? request.foreground : request.foregroundB);
    }
    if (numbers.empty()) {
      throw UsageError("the batch has no frames", "give --frames, a background pattern, several backgrounds or a folder");
    }
    for (int number : numbers) frames.push_back({number, "", "", "", ""});
  } else {
    // Files named one by one take --frames as their numbers, else the numbers in their names when those tell them
    // apart, else their places in the list.
    std::vector<int> numbers;
    if (backgroundPattern) {
      // Every entry has a number here, because a pattern stands alone in the request.
      for (const auto& [number, path] : backgrounds) numbers.push_back(*number);
    } else if (requestedFrames) {
      // Files and frames are paired by position, so the counts must match.
      if (requestedFrames->size() != backgrounds.size()) {
        throw UsageError("--frames names " + std::to_string(requestedFrames->size()) + " frames for " +
                             std::to_string(backgrounds.size()) + " background files",
                         "give as many frames as files, or leave --frames out");
      }
      numbers = *requestedFrames;
    } else {
      std::set<int> seen;
      for (const auto& [number, path] : backgrounds) {
        const auto inName = NumberInName(path);
        // The first name without a number, or with one already seen, ends the search; the counts
        // then differ and all files are numbered by place. shot.0010.exr and shot.0012.exr become
        // 10 and 12, but a.1.png and b.1.png become 1 and 2.
        if (!inName || !seen.insert(*inName).second) break;
        numbers.push_back(*inName);
      }
      if (numbers.size() != backgrounds.size()) {
        numbers.clear();
        for (std::size_t i = 0; i < backgrounds.size(); ++i) numbers.push_back(static_cast<int>(i) + 1);
      }
    }
    for (std::size_t i = 0; i < backgrounds.size(); ++i) frames.push_back({numbers[i], backgrounds[i].second, "", "", ""});
  }

  if (!outputPattern && !outputFolder) {
    if (frames.size() > 1 || request.output.empty()) {
      throw UsageError("-o \"" + request.output + "\" is one file for " + std::to_string(frames.size()) + " frames",
                       "give an output pattern such as out/shot.####.exr, or an output folder such as out/");
    }
  }
  if (outputFolder && backgrounds.empty()) {
    throw UsageError("an output folder takes its file names from the backgrounds, and there are none",
                     "give an output pattern such as out/shot.####.exr");
  }

  std::map<std::string, int> outputs;
  // Inputs of all frames are gathered before an output is checked, because an early frame could
  // overwrite a picture that a later one still has to read.
  std::set<std::string> inputs;
  for (BatchFrame& frame : frames) {
    if (foregroundPattern) frame.foreground = FramePath(*foregroundPattern, frame.number);
    else frame.foreground = request.foreground;
    if (foregroundBPattern) frame.foregroundB = FramePath(*foregroundBPattern, frame.number);
    else frame.foregroundB = request.foregroundB;
    if (outputPattern) {
      frame.output = FramePath(*outputPattern, frame.number);
    } else if (outputFolder) {
      // Keeps the background's name and extension: in/a.png goes to a.png in the output folder.
      frame.output = (fs::path(request.output) / FileName(frame.background)).string();
    } else {
      frame.output = request.output;
    }
    for (const std::string* input : {&frame.background, &frame.foreground, &frame.foregroundB}) {
      if (!input->empty()) inputs.insert(Canonical(*input));
    }
  }
  for (const BatchFrame& frame : frames) {
    // emplace leaves an earlier entry in place, so on a clash at->second is the frame that claimed
    // the path first.
    const auto [at, added] = outputs.emplace(Canonical(frame.output), frame.number);
    if (!added) {
      throw UsageError("frames " + std::to_string(at->second) + " and " + std::to_string(frame.number) +
                           " would both write \"" + frame.output + "\"",
                       "give an output pattern with the frame number, e.g. out/shot.####.exr");
    }
    if (inputs.count(at->first) > 0) {
      throw UsageError("\"" + frame.output + "\" is both an input and an output of the batch",
                       "write the frames to another folder or name");
    }
  }
  return frames;
}
