#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "tools/common/atomic_output_file.h"
#include "tools/images/checked_file_proxy.h"
#include "tools/images/color_primaries.h"
#include "tools/images/exr_header_attribute.h"
#include "tools/images/image_files.h"
#include "tools/images/image_library_text.h"
#include "tools/common/tool_error.h"
#include "tools/common/tool_version.h"
#include "tools/common/value_text.h"

enum class AlphaStore { none, straight, associated, asSource };

// The output formats and what each holds: the one table behind the checks, the defaults and the help.
struct OutputFormat {
  const char* extensions[2];
  const char* name;                   // OpenImageIO's
  std::array<SampleDepth, 4> depths;  // what it holds; the first for a source without a data format (the chart)
  AlphaStore alpha;
  std::array<const char*, 10> compressions;  // what --compression takes (before any ":level"); the first is ours
  const char* keeps;                         // for the help: what else carries over
  // Written through CheckedFileProxy. OpenImageIO 2.4's TIFF writer breaks the file's directory when it writes an
  // Exif colour space through any proxy, so TIFF is written by name: libtiff checks its own writes, and the
  // finished file is read back.
  bool throughProxy;
  // Rows gathered before a write. OpenImageIO compresses TIFF strips in parallel only when a call holds many whole
  // strips, so TIFF goes in batches of whole strips; the others take each run of rows as it comes (1).
  int batchRows;
  // Holds text under a name of the tool's own (OpenEXR attributes, PNG text chunks).
  bool namedText;
};

namespace {

using enum SampleDepth;

// clang-format off
constexpr OutputFormat kOutputFormats[] = {
    {{"png", nullptr}, "png", {uint8, uint16}, AlphaStore::straight, {"zip"},
     "the data origin, colour-space tag and metadata", true, 1, true},
    {{"jpg", "jpeg"}, "jpeg", {uint8}, AlphaStore::none, {"jpeg"},
     "the colour-space tag and metadata", true, 1, false},
    {{"tif", "tiff"}, "tiff", {uint16, uint8, half, float32}, AlphaStore::asSource, {"zip", "none", "lzw", "packbits"},
     "data and display windows, the colour-space tag, compression and metadata", false, 512, false},
    {{"exr", nullptr}, "openexr", {float32, half}, AlphaStore::associated,
     {"zip", "none", "rle", "zips", "piz", "pxr24", "b44", "b44a", "dwaa", "dwab"},
     "data and display windows, the colour-space tag, compression and metadata", true, 1, true},
};
// clang-format on

const char* DepthName(SampleDepth depth) {
  switch (depth) {
    case uint8:
      return "8";
    case uint16:
      return "16";
    case half:
      return "half";
    case float32:
      return "float";
    case formatDefault:
      break;
  }
  return "default";
}

OIIO::TypeDesc DepthType(SampleDepth depth) {
  switch (depth) {
    case uint8:
      return OIIO::TypeDesc::UINT8;
    case uint16:
      return OIIO::TypeDesc::UINT16;
    case half:
      return OIIO::TypeDesc::HALF;
    default:
      return OIIO::TypeDesc::FLOAT;
  }
}

// How much of a sample's precision a data format keeps: half keeps as much as 16-bit for the tool's purposes.
int Precision(SampleDepth depth) {
  switch (depth) {
    case uint8:
      return 1;
    case uint16:
    case half:
      return 2;
    default:
      return 3;
  }
}

bool Holds(const OutputFormat& format, SampleDepth depth) {
  return depth != formatDefault && std::find(format.depths.begin(), format.depths.end(), depth) != format.depths.end();
}

// The source's data format where the output holds it; else the format's default, or its deepest when the source
// is deeper than that.
SampleDepth KeptDepth(const OutputFormat& format, SampleDepth source) {
  if (source == formatDefault) return format.depths[0];
  if (Holds(format, source)) return source;
  if (Precision(format.depths[0]) >= Precision(source)) return format.depths[0];
  SampleDepth deepest = format.depths[0];
  for (SampleDepth depth : format.depths) {
    if (depth != formatDefault && Precision(depth) > Precision(deepest)) deepest = depth;
  }
  return deepest;
}

const OutputFormat* FindOutputFormat(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const std::string extension = ToLower(path.substr(dot + 1));
  for (const OutputFormat& format : kOutputFormats) {
    for (const char* candidate : format.extensions) {
      if (candidate != nullptr && extension == candidate) return &format;
    }
  }
  return nullptr;
}

const char* AlphaHelp(AlphaStore alpha) {
  switch (alpha) {
    case AlphaStore::none: return "no alpha";
    case AlphaStore::straight: return "straight alpha";
    case AlphaStore::associated: return "premultiplied alpha";
    case AlphaStore::asSource: return "alpha straight or premultiplied as the source stored it, tagged so";
  }
  return "";
}

std::string DepthList(const OutputFormat& format) {
  std::string list;
  for (SampleDepth depth : format.depths) {
    if (depth != formatDefault) list += std::string(list.empty() ? "" : ", ") + DepthName(depth);
  }
  return list;
}

std::string CompressionList(const OutputFormat& format) {
  std::string list;
  for (const char* name : format.compressions) {
    if (name != nullptr) list += std::string(list.empty() ? "" : ", ") + name;
  }
  return list;
}

bool TakesCompression(const OutputFormat& format, const std::string& compression) {
  const std::string name = ToLower(compression.substr(0, compression.find(':')));
  for (const char* candidate : format.compressions) {
    if (candidate != nullptr && name == candidate) return true;
  }
  return false;
}

// Integer samples: NaN and values at or below 0 give 0, values at or above 1 the top code, the rest round to
// nearest. Guarded, because converting NaN or an out-of-range float to an integer is undefined.
template <typename Sample>
Sample QuantiseSample(float value, float top) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return static_cast<Sample>(top);
  return static_cast<Sample>(value * top + 0.5f);
}

// Pixels of float RGBA appended to `out` as `channels` samples a pixel of the output's data format (floats stay
// floats: OpenImageIO converts them to half itself, NaN and infinities included).
template <typename Sample>
void AppendPixels(const float* rgba, std::size_t pixels, int channels, std::vector<Sample>& out) {
  const std::size_t start = out.size();
  out.resize(start + pixels * static_cast<std::size_t>(channels));
  Sample* destination = out.data() + start;
  for (std::size_t i = 0; i < pixels; ++i, rgba += 4) {
    for (int c = 0; c < channels; ++c) {
      if constexpr (std::is_same_v<Sample, float>) {
        *destination++ = rgba[c];
      } else {
        *destination++ = QuantiseSample<Sample>(rgba[c], sizeof(Sample) == 1 ? 255.0f : 65535.0f);
      }
    }
  }
}

// Rows of float RGBA multiplied by their alpha, in place; repremult keeps the colour of alpha-0 pixels, as the
// reader's unpremult left it.
void Premultiply(float* rgba, int width, int rows) {
  OIIO::ImageSpec wrapped(width, rows, 4, OIIO::TypeDesc::FLOAT);
  wrapped.alpha_channel = 3;
  OIIO::ImageBuf buffer(wrapped, rgba);
  OIIO::ImageBufAlgo::repremult(buffer, buffer);
}

const char* const kWriteFix = "check the output path, free space and permissions";

}  // namespace

struct ImageFileWriter::OpenOutput {
  std::unique_ptr<CheckedFileProxy> proxy;  // outlives the output that writes through it
  std::unique_ptr<OIIO::ImageOutput> output;
  int width = 0;
  int height = 0;
  int nextRow = 0;
  std::vector<float> premultiplied;
  // The batch of rows waiting to be written, in the output's data format (one of the three in use).
  int batchFirstRow = 0;
  int batchRows = 0;
  std::vector<std::uint8_t> samples8;
  std::vector<std::uint16_t> samples16;
  std::vector<float> samplesFloat;
};

ImageFileWriter::ImageFileWriter(const std::string& path, const OutputSettings& settings)
    : path_(path), settings_(settings), format_(FindOutputFormat(path)) {
  if (format_ == nullptr) {
    throw UsageError("cannot tell the image format of output " + QuotedPath(path),
                     "end the name in .png, .jpg, .tif or .exr");
  }
  if (settings_.depth != formatDefault && !Holds(*format_, settings_.depth)) {
    throw UsageError(std::string(format_->name) + " output cannot hold " + DepthName(settings_.depth) + " samples",
                     "use --depth " + DepthList(*format_));
  }
  if (format_->alpha == AlphaStore::none && settings_.alpha == OutputSettings::Alpha::add) {
    throw UsageError(std::string(format_->name) + " output cannot hold alpha", "write .png, .tif or .exr for --alpha");
  }
  if (!settings_.compression.empty() && !TakesCompression(*format_, settings_.compression)) {
    throw UsageError(std::string(format_->name) + " output has no compression \"" + settings_.compression + "\"",
                     "use --compression " + CompressionList(*format_));
  }
  file_ = std::make_unique<AtomicOutputFile>(path);
}

ImageFileWriter::~ImageFileWriter() = default;

std::string ImageFileWriter::Description() const {
  const bool integer = depth_ == uint8 || depth_ == uint16;
  return std::string(format_->name) + " " + DepthName(depth_) + (integer ? "-bit " : " ") +
         (channels_ == 4 ? (associated_ ? "RGBA premultiplied" : "RGBA") : "RGB") +
         (layout_.empty() ? "" : ", with " + std::to_string(layout_.size() - static_cast<std::size_t>(channels_)) +
                                     " other channels kept");
}

int ImageFileWriter::BlockRows() const {
  if (!open_ || std::string(format_->name) != "openexr") return 1;
  // OpenEXR compresses scanlines in blocks whose height each compression fixes.
  std::string compression = ToLower(open_->output->spec().get_string_attribute("compression", "zip"));
  compression = compression.substr(0, compression.find(':'));
  if (compression == "none" || compression == "rle" || compression == "zips") return 1;
  if (compression == "zip" || compression == "pxr24") return 16;
  if (compression == "dwab") return 256;
  return 32;  // piz, b44, b44a, dwaa
}

int ImageFileWriter::BlocksAtOnce() const {
  return open_ && std::string(format_->name) == "openexr" ? ImageLibraryThreads() : 1;
}

std::string ImageFileWriter::FormatsHelp() {
  std::string help =
      "Output formats: the output keeps the source's data format, channels (RGB stays RGB; grey becomes RGB, since a "
      "grade may colour it), alpha and what the format holds besides; --depth, --alpha, --no-alpha and --compression "
      "change that. The source is the background image, else the chart (RGBA).\n";
  for (const OutputFormat& format : kOutputFormats) {
    std::string line = std::string("  .") + format.extensions[0];
    if (format.extensions[1] != nullptr) line += std::string(" .") + format.extensions[1];
    line.resize(std::max<std::size_t>(line.size() + 1, 14), ' ');
    line += format.name;
    line += ": data format " + DepthList(format);
    if (format.depths[1] != formatDefault) {
      line += " (default: the source's";
      for (SampleDepth source : {uint8, uint16, half, float32}) {
        if (!Holds(format, source)) {
          line += std::string(", ") + DepthName(source) + " becomes " + DepthName(KeptDepth(format, source));
        }
      }
      line += std::string(", the chart ") + DepthName(format.depths[0]) + ")";
    }
    line += std::string("; ") + AlphaHelp(format.alpha);
    line += std::string("; keeps ") + format.keeps + "; --compression " + CompressionList(format) + "\n";
    help += line;
  }
  return help;
}

bool ImageFileWriter::HoldsOtherChannels() const { return std::string(format_->name) == "openexr"; }

bool ImageFileWriter::HoldsOtherChannels(const std::string& path) {
  const OutputFormat* format = FindOutputFormat(path);
  return format != nullptr && std::string(format->name) == "openexr";
}

void ImageFileWriter::Begin(int width, int height, const PictureTraits& source,
                            std::shared_ptr<const OtherChannels> others) {
  depth_ = settings_.depth != formatDefault ? settings_.depth : KeptDepth(*format_, source.depth);
  bool withAlpha = settings_.alpha == OutputSettings::Alpha::asSource ? source.hasAlpha
                                                                      : settings_.alpha == OutputSettings::Alpha::add;
  if (format_->alpha == AlphaStore::none) withAlpha = false;
  channels_ = withAlpha ? 4 : 3;
  associated_ = withAlpha && (format_->alpha == AlphaStore::associated ||
                              (format_->alpha == AlphaStore::asSource && (!source.hasAlpha || source.associatedAlpha)));

  OIIO::ImageSpec spec(width, height, channels_, DepthType(depth_));
  spec.x = source.x;
  spec.y = source.y;
  if (source.displayWidth > 0 && source.displayHeight > 0) {
    spec.full_x = source.displayX;
    spec.full_y = source.displayY;
    spec.full_width = source.displayWidth;
    spec.full_height = source.displayHeight;
  } else {
    spec.full_x = source.x;
    spec.full_y = source.y;
  }
  for (const OIIO::ParamValue& attribute : source.metadata) spec.extra_attribs.add_or_replace(attribute);
  const bool exr = std::string(format_->name) == "openexr";
  renameColorSpaceTag_ = false;
  if (!source.colorSpace.empty()) {
    spec.attribute("oiio:ColorSpace", source.colorSpace);
    if (exr) {
      // OpenImageIO's OpenEXR writer drops its own tag: the file says it in an attribute of its own, and in the
      // stand-in that Finish renames to the tag OpenImageIO's reader reports.
      spec.attribute(kColorSpaceName, source.colorSpace);
      spec.attribute(kColorSpaceTagStandIn, source.colorSpace);
      renameColorSpaceTag_ = true;
    }
  }
  if (exr) {
    if (const auto primaries = KnownChromaticities(source.colorSpace)) {
      spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), primaries->data());
    }
  }
  spec.attribute("Software", ToolNameAndVersion());
  if (!grade_.empty()) {
    // TIFF and JPEG keep no text of their own naming; their description holds the grade there.
    spec.attribute(format_->namedText ? kGradeAttribute : "ImageDescription", grade_);
  }
  if (withAlpha) spec.alpha_channel = 3;
  layout_.clear();
  others_.reset();
  if (others != nullptr && HoldsOtherChannels()) {
    // Every channel of the source in its order; the chosen alpha goes when the output holds none, and one is added
    // after the colour when it holds one the source lacked.
    std::vector<std::string> names;
    std::size_t carriedOffset = 0;
    std::string layer;
    bool alphaPlaced = false;
    for (std::size_t c = 0; c < others->names.size(); ++c) {
      const int graded = others->graded[c];
      if (graded == 0) layer = others->names[c].substr(0, others->names[c].rfind('.') + 1);
      if (graded < 0) {
        layout_.push_back({graded, carriedOffset, others->types[c]});
        carriedOffset += others->types[c].size();
      } else if (graded < 3 || withAlpha) {
        layout_.push_back({graded, 0, DepthType(depth_)});
        alphaPlaced = alphaPlaced || graded == 3;
      } else {
        continue;
      }
      names.push_back(others->names[c]);
    }
    if (withAlpha && !alphaPlaced) {
      layout_.push_back({3, 0, DepthType(depth_)});
      names.push_back(layer + "A");
    }
    spec.nchannels = static_cast<int>(layout_.size());
    spec.channelnames = names;
    spec.channelformats.clear();
    spec.alpha_channel = -1;
    for (std::size_t c = 0; c < layout_.size(); ++c) {
      spec.channelformats.push_back(layout_[c].type);
      if (layout_[c].graded == 3) spec.alpha_channel = static_cast<int>(c);
    }
    others_ = std::move(others);
  }
  // Straight colour is written as it is; said so, the writer neither divides nor multiplies by alpha.
  if (!associated_) spec.attribute("oiio:UnassociatedAlpha", 1);
  if (!settings_.compression.empty()) {
    spec.attribute("compression", ToLower(settings_.compression));
  } else if (source.formatName == format_->name && !source.compression.empty()) {
    spec.attribute("compression", source.compression);
  } else if (format_->alpha == AlphaStore::none) {
    spec.attribute("compression", "jpeg:95");
  } else if (format_->alpha == AlphaStore::straight) {
    // zlib level 3 writes several times faster than the default 6 for a few percent more bytes.
    spec.attribute("png:compressionLevel", 3);
  }

  LimitImageLibraryThreads();
  QuietStderr quiet;
  auto open = std::make_unique<OpenOutput>();
  open->proxy = std::make_unique<CheckedFileProxy>(file_->Descriptor(), path_);
  open->output = OIIO::ImageOutput::create(format_->name);
  if (!open->output) throw OutputFailed("cannot write " + QuotedPath(path_) + ": " + FirstLine(OIIO::geterror()), kWriteFix);
  void* proxy = open->proxy.get();
  if (format_->throughProxy) spec.attribute("oiio:ioproxy", OIIO::TypeDesc::PTR, &proxy);
  open->width = width;
  open->height = height;
  open_ = std::move(open);
  Check(open_->output->open(format_->throughProxy ? path_ : file_->TemporaryPath(), spec));
}

// Throws, with the operating system's reason and the library's, when the last call into the writer failed or any
// write through the proxy did; the open output is dropped, so nothing writes after a failure. A complaint of the
// library's after a call that succeeded is no failure of the file (OpenImageIO's TIFF writer reports that it
// could not add an Exif colour space for "Linear", and writes the picture whole).
void ImageFileWriter::Check(bool ok) {
  const std::string system = open_->proxy->Failure();
  if (ok && system.empty()) return;
  std::string library = FirstLine(open_->output->geterror());
  for (auto at = library.find(file_->TemporaryPath()); at != std::string::npos;
       at = library.find(file_->TemporaryPath())) {
    library.replace(at, file_->TemporaryPath().size(), path_);
  }
  std::string reason = system.empty() ? library : (library.empty() ? system : system + " (" + library + ")");
  if (reason.empty()) reason = "unknown reason";
  open_.reset();
  throw OutputFailed("cannot write " + QuotedPath(path_) + ": " + reason, kWriteFix);
}

// A file written without the proxy is opened again: a directory cut short by a failed last write does not read.
void ImageFileWriter::CheckReadsBack() {
  auto input = OIIO::ImageInput::open(file_->TemporaryPath());
  const bool whole = input && input->spec().nchannels == channels_;
  if (!whole) {
    const std::string reason = input ? "its channels read back wrong" : FirstLine(OIIO::geterror());
    throw OutputFailed("cannot write " + QuotedPath(path_) + ": the written file does not read back (" + reason + ")",
                  kWriteFix);
  }
}

void ImageFileWriter::WriteRows(int firstRow, int rowCount, const float* rgba) {
  if (!open_ || firstRow != open_->nextRow || rowCount < 0 || firstRow + rowCount > open_->height) {
    throw Failure("rows of " + QuotedPath(path_) + " arrived out of order", "please report this");
  }
  if (rowCount == 0) return;
  if (!layout_.empty()) return WriteWithOthers(firstRow, rowCount, rgba);
  OpenOutput& open = *open_;
  const bool floats = depth_ == half || depth_ == float32;
  // Float samples are premultiplied where they wait in the batch; integer ones before they are quantised.
  if (associated_ && !floats) {
    open.premultiplied.assign(rgba,
                              rgba + static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(open.width) * 4);
    Premultiply(open.premultiplied.data(), open.width, rowCount);
    rgba = open.premultiplied.data();
  }
  // A batch is filled to exactly its size, so that every batch starts on a strip boundary.
  const std::size_t rowFloats = static_cast<std::size_t>(open.width) * 4;
  for (int done = 0; done < rowCount;) {
    const int rows = std::min(rowCount - done, format_->batchRows > 1 ? format_->batchRows - open.batchRows : rowCount);
    const float* source = rgba + static_cast<std::size_t>(done) * rowFloats;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(open.width);
    if (depth_ == uint8) {
      AppendPixels(source, count, channels_, open.samples8);
    } else if (depth_ == uint16) {
      AppendPixels(source, count, channels_, open.samples16);
    } else {
      AppendPixels(source, count, channels_, open.samplesFloat);
      if (associated_) Premultiply(open.samplesFloat.data() + open.samplesFloat.size() - count * 4, open.width, rows);
    }
    open.batchRows += rows;
    done += rows;
    open.nextRow = firstRow + done;
    if (open.batchRows >= format_->batchRows || open.nextRow == open.height) WriteBatch();
  }
}

void ImageFileWriter::WriteRowsInPlace(int firstRow, int rowCount, float* rgba) {
  const bool floats = depth_ == half || depth_ == float32;
  // Integer samples are quantised into a batch anyway, and TIFF gathers whole strips.
  if (!open_ || !layout_.empty() || !floats || format_->batchRows != 1 || open_->batchRows != 0) {
    return WriteRows(firstRow, rowCount, rgba);
  }
  OpenOutput& open = *open_;
  if (firstRow != open.nextRow || rowCount < 0 || firstRow + rowCount > open.height) {
    throw Failure("rows of " + QuotedPath(path_) + " arrived out of order", "please report this");
  }
  if (rowCount == 0) return;
  if (associated_) Premultiply(rgba, open.width, rowCount);
  QuietStderr quiet;
  const int y = open.output->spec().y + firstRow;
  // RGBA in memory, three or four channels in the file: the pixel stride says how far apart the pixels are.
  const auto pixelBytes = static_cast<OIIO::stride_t>(4 * sizeof(float));
  Check(open.output->write_scanlines(y, y + rowCount, 0, OIIO::TypeDesc::FLOAT, rgba, pixelBytes,
                                     pixelBytes * static_cast<OIIO::stride_t>(open.width)));
  open.nextRow = firstRow + rowCount;
  open.batchFirstRow = open.nextRow;
}

// Rows in the file's own data formats, channel by channel: the graded samples (premultiplied as the format
// stores them) beside the carried ones, copied as they were read.
void ImageFileWriter::WriteWithOthers(int firstRow, int rowCount, const float* rgba) {
  OpenOutput& open = *open_;
  const std::size_t width = static_cast<std::size_t>(open.width);
  if (associated_) {
    open.premultiplied.assign(rgba, rgba + static_cast<std::size_t>(rowCount) * width * 4);
    Premultiply(open.premultiplied.data(), open.width, rowCount);
    rgba = open.premultiplied.data();
  }
  std::size_t pixelBytes = 0;
  for (const OutputChannel& channel : layout_) pixelBytes += channel.type.size();
  const std::size_t pixels = static_cast<std::size_t>(rowCount) * width;
  open.samples8.resize(pixels * pixelBytes);
  const unsigned char* carried = others_->samples.data() + static_cast<std::size_t>(firstRow) * width * others_->pixelBytes;
  const auto rowBytes = static_cast<OIIO::stride_t>(pixels * pixelBytes);
  const auto rgbaBytes = static_cast<OIIO::stride_t>(pixels * 4 * sizeof(float));
  std::size_t offset = 0;
  for (const OutputChannel& channel : layout_) {
    unsigned char* out = open.samples8.data() + offset;
    if (channel.graded >= 0) {
      // One channel of RGBA into its strided place, the rows as one long row.
      OIIO::convert_image(1, static_cast<int>(pixels), 1, 1, rgba + channel.graded, OIIO::TypeDesc::FLOAT,
                          4 * sizeof(float), rgbaBytes, rgbaBytes, out, channel.type,
                          static_cast<OIIO::stride_t>(pixelBytes), rowBytes, rowBytes);
    } else {
      const unsigned char* from = carried + channel.offset;
      for (std::size_t i = 0; i < pixels; ++i, out += pixelBytes, from += others_->pixelBytes) {
        std::memcpy(out, from, channel.type.size());
      }
    }
    offset += channel.type.size();
  }
  QuietStderr quiet;
  const int y = open.output->spec().y + firstRow;
  Check(open.output->write_scanlines(y, y + rowCount, 0, OIIO::TypeDesc::UNKNOWN, open.samples8.data()));
  open.nextRow = firstRow + rowCount;
}

// All rows of the batch in one call, so that compressing writers (OpenEXR, TIFF's zip) work on several blocks of
// them in parallel.
void ImageFileWriter::WriteBatch() {
  OpenOutput& open = *open_;
  QuietStderr quiet;
  const int y = open.output->spec().y + open.batchFirstRow;
  const int end = y + open.batchRows;
  bool ok = false;
  if (depth_ == uint8) {
    ok = open.output->write_scanlines(y, end, 0, OIIO::TypeDesc::UINT8, open.samples8.data());
  } else if (depth_ == uint16) {
    ok = open.output->write_scanlines(y, end, 0, OIIO::TypeDesc::UINT16, open.samples16.data());
  } else {
    ok = open.output->write_scanlines(y, end, 0, OIIO::TypeDesc::FLOAT, open.samplesFloat.data());
  }
  Check(ok);
  open.batchFirstRow += open.batchRows;
  open.batchRows = 0;
  open.samples8.clear();
  open.samples16.clear();
  open.samplesFloat.clear();
}

void ImageFileWriter::Finish() {
  if (!open_ || open_->nextRow != open_->height) {
    throw Failure("the picture for " + QuotedPath(path_) + " is incomplete", "please report this");
  }
  {
    QuietStderr quiet;
    Check(open_->output->close());
    open_.reset();
    if (renameColorSpaceTag_ && !RenameExrHeaderAttribute(file_->Descriptor(), kColorSpaceTagStandIn, "oiio:ColorSpace")) {
      throw OutputFailed("cannot write " + QuotedPath(path_) + ": its colour-space tag could not be set", kWriteFix);
    }
    if (!format_->throughProxy) CheckReadsBack();
  }
  file_->Commit();
}

void ImageFileWriter::Write(const RgbaImage& image, const PictureTraits& source) {
  Begin(image.width, image.height, source);
  WriteRows(0, image.height, image.pixels.data());
  Finish();
}

SampleDepth ParseSampleDepth(const std::string& text) {
  const std::string lower = ToLower(text);
  if (lower == "8") return uint8;
  if (lower == "16") return uint16;
  if (lower == "half") return half;
  if (lower == "float") return float32;
  throw UsageError("unknown sample depth \"" + text + "\"", "use 8, 16, half or float");
}
