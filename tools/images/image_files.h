#pragma once
// Reading and writing pictures through OpenImageIO: PNG, JPEG, TIFF and OpenEXR out, whatever OpenImageIO reads
// in. Pixels travel as float RGBA with straight (unassociated) colour; what the file held besides (data format,
// channels, alpha association, windows, colour space, compression, metadata) travels beside them as PictureTraits,
// so that an output can keep it. No colour-space conversion happens here.

#include <OpenImageIO/imageio.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/images/rgba_image.h"

enum class SampleDepth { formatDefault, uint8, uint16, half, float32 };

// "8", "16", "half", "float"; throws ToolError (usage) otherwise.
SampleDepth ParseSampleDepth(const std::string& text);

// What a picture file held besides its pixels. A default-made one describes the built-in chart: RGBA, no file
// format, values meant for a display.
struct PictureTraits {
  std::string formatName;                          // OpenImageIO's name ("png", "openexr"); empty: no file
  SampleDepth depth = SampleDepth::formatDefault;  // data format of the colour channels as stored
  bool hasAlpha = true;
  bool associatedAlpha = false;     // the file stored colour premultiplied by alpha
  std::string colorSpace = "sRGB";  // what the values are; empty when unknown
  // The data window's origin and the display window (OpenEXR's terms); a zero display size means "the data window".
  int x = 0, y = 0;
  int displayX = 0, displayY = 0, displayWidth = 0, displayHeight = 0;
  std::string compression;        // as OpenImageIO names it ("piz", "zip"); empty: the writer's default
  OIIO::ParamValueList metadata;  // descriptive attributes (Exif, IPTC, DateTime, ...), carried over
  int channelsLeftOut = 0;        // channels of the file besides the ones read as colour and alpha

  // Says the values are now in another space: what the file stated about its own (its chromaticities) no longer
  // holds.
  void ChangeColorSpace(const std::string& space) {
    if (space == colorSpace) return;
    metadata.remove("chromaticities");
    colorSpace = space;
  }
};

// The header attribute that carries the colour space in OpenEXR files, whose reader in OpenImageIO 2.4 ignores
// its own tag.
inline constexpr const char* kColorSpaceName = "colorSpace";
// What an OpenEXR file holds under OpenImageIO's own colour-space tag is written under this name first (same
// length), since OpenImageIO's writer leaves out attributes named "oiio:".
inline constexpr const char* kColorSpaceTagStandIn = "hwrt:ColorSpace";
// The grade an output was made with, as `huewright params --write-settings` writes it: an OpenEXR attribute or a
// PNG text chunk of this name; TIFF and JPEG hold it as their description.
inline constexpr const char* kGradeAttribute = "huewright:grade";

// Every channel of an OpenEXR picture, for an output that grades some of them and carries the rest through as
// stored (render passes beside the graded layer).
struct OtherChannels {
  std::vector<std::string> names;      // every channel of the file, in its order
  std::vector<OIIO::TypeDesc> types;   // their data formats
  std::vector<int> graded;             // for each: 0 to 3 where it takes the graded red, green, blue or alpha; -1 carried
  std::vector<unsigned char> samples;  // the carried channels pixel by pixel, in the file's order and data formats
  std::size_t pixelBytes = 0;          // of `samples`, a pixel
};

struct InputPicture {
  RgbaImage image;  // the chosen channels of the data window; grey becomes r = g = b, missing alpha 1
  PictureTraits traits;
  // Set when asked for and the file is OpenEXR with channels besides the chosen ones (not for grey).
  std::shared_ptr<const OtherChannels> others;
};

// Reads the first picture of the file. Channels are found by name: R, G, B and A (or Y and A for grey) of the
// unnamed layer, or of `layer` ("diffuse" for diffuse.R, ...). Premultiplied colour is divided by alpha. `role`
// names the input in messages ("background image"). Throws ToolError (failure) when the file cannot be read whole,
// a reader's warning about damaged data included, or holds no such channels (the message lists its layers and
// names `layerOption`, the option that picks one).
// With `keepOthers`, the file's other channels come as well (InputPicture::others).
InputPicture ReadPictureFile(const std::string& path, const std::string& role, const std::string& layer = "",
                             const std::string& layerOption = "--layer", bool keepOthers = false);

// Gives the image libraries as many threads as the process has cores, once; reading and writing call it.
void LimitImageLibraryThreads();
// The threads that decode or compress an OpenEXR file.
int ImageLibraryThreads();

// What the file holds besides its pixels (R, G, B, A outside any layer), without reading them.
PictureTraits ReadPictureTraits(const std::string& path, const std::string& role);

// How a picture file says it was made, for `huewright info FILE`.
struct PictureRecord {
  std::string formatName;  // OpenImageIO's
  int width = 0, height = 0;
  std::string channels;     // "R, G, B, A (half)", types named per channel where they differ
  std::string colorSpace;  // empty when the file states none
  std::string chromaticities;  // "0.64 0.33 ..." when the file states them
  std::string software;
  std::string grade;  // the grade's settings text; empty when the file holds none
};

// Throws ToolError (failure) when the file cannot be opened as a picture.
PictureRecord ReadPictureRecord(const std::string& path);

// The pixels alone (straight colour), for callers that keep nothing else of the file.
inline RgbaImage ReadImageFile(const std::string& path, const std::string& role) {
  return ReadPictureFile(path, role).image;
}

// How the user asked the output to differ from its source.
struct OutputSettings {
  SampleDepth depth = SampleDepth::formatDefault;  // formatDefault: the source's where the format holds it
  enum class Alpha { asSource, add, drop } alpha = Alpha::asSource;
  std::string compression;  // empty: the source's when formats match, else the format's default
};

class AtomicOutputFile;

// An output picture file: checks the format and settings and claims a temporary file beside the target when made,
// so a bad output fails before any rendering. Rows are written as they come (Begin, WriteRows in order, Finish),
// so a render need not hold the whole picture; Finish renames the file over the target. Every write and close is
// checked: a failure throws, and the temporary file is gone once the writer is.
class ImageFileWriter {
 public:
  ImageFileWriter(const std::string& path, const OutputSettings& settings);  // throws ToolError
  ImageFileWriter(const std::string& path, SampleDepth depth) : ImageFileWriter(path, OutputSettings{depth, {}, {}}) {}
  ~ImageFileWriter();
  ImageFileWriter(const ImageFileWriter&) = delete;
  ImageFileWriter& operator=(const ImageFileWriter&) = delete;

  // Decides the file's layout from the settings and the source's traits and opens it: the source's windows are
  // kept as given (clear them for a picture of another size). Each throws ToolError (failure).
  // With `others` (of a picture of this size) an OpenEXR output holds every channel of the source in its order:
  // the graded colour and alpha where the source had the chosen ones, the rest as stored.
  void Begin(int width, int height, const PictureTraits& source = {},
             std::shared_ptr<const OtherChannels> others = nullptr);
  // Whether Begin keeps others (OpenEXR outputs).
  bool HoldsOtherChannels() const;
  static bool HoldsOtherChannels(const std::string& path);
  // rowCount rows of float RGBA with straight colour, width * 4 floats each, starting where the last call stopped.
  void WriteRows(int firstRow, int rowCount, const float* rgba);
  // The same, but the rows are the writer's to change: a float output premultiplies them where they are and writes
  // them from there, with no copy.
  void WriteRowsInPlace(int firstRow, int rowCount, float* rgba);
  void Finish();
  // After Begin: the rows the file compresses as one block (1 for a file that takes rows one by one), and how
  // many blocks it compresses at once. A write of whole blocks, that many of them, keeps every compressing thread
  // busy.
  int BlockRows() const;
  int BlocksAtOnce() const;
  // Begin, all rows, Finish.
  void Write(const RgbaImage& image, const PictureTraits& source = {});
  // The grade's settings text the file records (see kGradeAttribute); before Begin.
  void SetGradeText(std::string text) { grade_ = std::move(text); }
  const std::string& Path() const { return path_; }
  // "png 8-bit RGBA", for the summary line; complete after Begin.
  std::string Description() const;

  // One section of help a format: its data formats, the default, and how it stores alpha.
  static std::string FormatsHelp();

 private:
  void Check(bool ok);
  void CheckReadsBack();
  void WriteBatch();
  void WriteWithOthers(int firstRow, int rowCount, const float* rgba);

  std::string path_;
  OutputSettings settings_;
  const struct OutputFormat* format_ = nullptr;
  SampleDepth depth_ = SampleDepth::formatDefault;
  int channels_ = 4;
  bool associated_ = false;
  std::string grade_;
  bool renameColorSpaceTag_ = false;
  // An output holding the source's other channels: what each of its channels takes.
  struct OutputChannel {
    int graded;               // 0 to 3: the graded red, green, blue or alpha; -1: carried
    std::size_t offset;       // of a carried one, in a pixel of OtherChannels::samples
    OIIO::TypeDesc type;
  };
  std::vector<OutputChannel> layout_;
  std::shared_ptr<const OtherChannels> others_;
  std::unique_ptr<AtomicOutputFile> file_;
  struct OpenOutput;
  std::unique_ptr<OpenOutput> open_;
};
