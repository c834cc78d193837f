#pragma once
// Reading and writing pictures through OpenImageIO: PNG, JPEG, TIFF and OpenEXR (reading takes whatever
// OpenImageIO reads). Values are taken as stored: 8- and 16-bit samples map to 0..1, floats stay unclamped, no
// colour-space conversion, unassociated alpha stays unassociated.

#include <memory>
#include <string>

#include "tools/rgba_image.h"

// Reads the first picture of the file as float RGBA: grey becomes r = g = b, missing alpha becomes 1.
// `role` names the input in messages ("background image"). Throws ToolError (failure) when it cannot.
RgbaImage ReadImageFile(const std::string& path, const std::string& role);

enum class SampleDepth { formatDefault, uint8, uint16, half, float32 };

// "8", "16", "half", "float"; throws ToolError (usage) otherwise.
SampleDepth ParseSampleDepth(const std::string& text);

class AtomicOutputFile;

// An output picture file: checks the format and depth and claims a temporary file beside the target when made,
// so a bad output path fails before any rendering. Rows are written as they come (Begin, WriteRows in order,
// Finish), so a render need not hold the whole picture; Finish renames the file over the target.
class ImageFileWriter {
 public:
  ImageFileWriter(const std::string& path, SampleDepth depth);  // throws ToolError
  ~ImageFileWriter();
  ImageFileWriter(const ImageFileWriter&) = delete;
  ImageFileWriter& operator=(const ImageFileWriter&) = delete;

  // Each throws ToolError (failure); on failure the target is untouched and no temporary file is left once the
  // writer is gone.
  void Begin(int width, int height);
  // rowCount rows of float RGBA, width * 4 floats each, starting where the last call stopped.
  void WriteRows(int firstRow, int rowCount, const float* rgba);
  void Finish();
  // Begin, all rows, Finish.
  void Write(const RgbaImage& image);
  const std::string& Path() const { return path_; }
  // "png 8-bit RGBA", for the summary line.
  std::string Description() const;

 private:
  std::string path_;
  std::string formatName_;
  SampleDepth depth_;
  bool withAlpha_ = true;
  std::unique_ptr<AtomicOutputFile> file_;
  struct OpenOutput;
  std::unique_ptr<OpenOutput> open_;
};
