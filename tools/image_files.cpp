/*
 * Reads pictures into float RGBA and writes float RGBA rows back out through OpenImageIO. A writer
 * settles format and depth in its constructor and makes its AtomicOutputFile there; Begin opens
 * the encoder on that file's temporary path, WriteRows takes consecutive rows, and Finish closes
 * the encoder before it commits the file. open_ is set between Begin and Finish and cleared when a
 * write fails, so later calls for rows or Finish are refused. Both directions hold a QuietStderr
 * while the library works and pass its messages through FirstLine.
 */
#include "tools/image_files.h"

#include <OpenImageIO/imageio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <new>

#include "tools/atomic_output_file.h"
#include "tools/tool_error.h"
#include "tools/value_text.h"

namespace OIIO = OIIO_NAMESPACE;

namespace {

// OpenImageIO's messages can run over several lines; the tool prints one.
std::string FirstLine(std::string text) {
  const auto newline = text.find('\n');
  if (newline != std::string::npos) text.resize(newline);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '.')) text.pop_back();
  // A message that shrinks to nothing still gives the error line something after its colon. "bad
  // file. \r\nmore" comes out as "bad file".
  return text.empty() ? "unknown reason" : text;
}

std::string QuotedPath(const std::string& path) { return "\"" + path + "\""; }

// Some image libraries print their own complaints on stderr; the tool reports failures in its one line instead.
// Only the main thread reads and writes pictures, while no other thread prints.
class QuietStderr {
 public:
  QuietStderr() {
    // Text already buffered belongs to the tool; flushed later, it would end up in /dev/null.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    // Without a saved copy there would be no way back to the real stderr, so the redirection is
    // then left out and the library may print.
    if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
    if (sink >= 0) close(sink);
  }
  // An exception thrown while the object lives passes through here too, so stderr is back before a
  // handler further out prints the error.
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

struct OutputFormat {
  const char* extensions[2];
  const char* name;
  // Shorter lists are filled up with zero values, so formatDefault has to stay the first
  // enumerator of SampleDepth to act as the padding.
  std::array<SampleDepth, 4> depths;  // allowed, first is the default; formatDefault pads
  bool alpha;
};

// Extensions are in lower case because FindOutputFormat lowers the path's before comparing. The
// order of depths matters: a .tif without a stated depth becomes 16-bit, an .exr float.
constexpr OutputFormat kOutputFormats[] = {
    {{"png", nullptr}, "png", {SampleDepth::uint8, SampleDepth::uint16}, true},
    {{"jpg", "jpeg"}, "jpeg", {SampleDepth::uint8}, false},
    {{"tif", "tiff"}, "tiff", {SampleDepth::uint16, SampleDepth::uint8, SampleDepth::half, SampleDepth::float32}, true},
    {{"exr", nullptr}, "openexr", {SampleDepth::float32, SampleDepth::half}, true},
};

const char* DepthName(SampleDepth depth) {
  switch (depth) {
    case SampleDepth::uint8: return "8";
    case SampleDepth::uint16: return "16";
    case SampleDepth::half: return "half";
    case SampleDepth::float32: return "float";
    case SampleDepth::formatDefault: break;
  }
  return "default";
}

// The writer's constructor has replaced formatDefault by a real depth before Begin asks, so the
// default branch stands for float32 there.
OIIO::TypeDesc DepthType(SampleDepth depth) {
  switch (depth) {
    case SampleDepth::uint8: return OIIO::TypeDesc::UINT8;
    case SampleDepth::uint16: return OIIO::TypeDesc::UINT16;
    case SampleDepth::half: return OIIO::TypeDesc::HALF;
    default: return OIIO::TypeDesc::FLOAT;
  }
}

const OutputFormat* FindOutputFormat(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: "out.d/frame" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const std::string extension = ToLower(path.substr(dot + 1));
  for (const OutputFormat& format : kOutputFormats) {
    for (const char* candidate : format.extensions) {
      if (candidate != nullptr && extension == candidate) return &format;
    }
  }
  return nullptr;
}

// Integer samples: NaN and values at or below 0 give 0, values at or above 1 the top code, the rest round to
// nearest. Guarded, because converting NaN or an out-of-range float to an integer is undefined.
template <typename Sample>
Sample QuantiseSample(float value, float top) {
  // Negated on purpose: every ordered comparison with NaN is false, so value <= 0.0f would let NaN
  // through to the cast.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return static_cast<Sample>(top);
  // Adding a half makes the truncating cast round: 0.5 at 8 bits is 127.5 + 0.5, code 128. The
  // largest float below 1 gives about 65535.496 at 16 bits, which still fits.
  return static_cast<Sample>(value * top + 0.5f);
}

// Rows of float RGBA to `channels` integer samples a pixel.
template <typename Sample>
void QuantiseRows(const float* rgba, int width, int rowCount, int channels, std::vector<Sample>& out) {
  const float top = static_cast<float>(sizeof(Sample) == 1 ? 255 : 65535);
  const std::size_t pixels = static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(width);
  out.resize(pixels * static_cast<std::size_t>(channels));
  Sample* destination = out.data();
  // The source moves on by four floats whatever the channel count, so with three channels alpha is
  // dropped, without being blended into the colour.
  for (std::size_t i = 0; i < pixels; ++i, rgba += 4) {
    for (int c = 0; c < channels; ++c) *destination++ = QuantiseSample<Sample>(rgba[c], top);
  }
}

const char* const kWriteFix = "check the output path, free space and permissions";

}  // namespace

SampleDepth ParseSampleDepth(const std::string& text) {
  const std::string lower = ToLower(text);
  if (lower == "8") return SampleDepth::uint8;
  if (lower == "16") return SampleDepth::uint16;
  if (lower == "half") return SampleDepth::half;
  if (lower == "float") return SampleDepth::float32;
  throw UsageError("unknown sample depth \"" + text + "\"", "use 8, 16, half or float");
}

RgbaImage ReadImageFile(const std::string& path, const std::string& role) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    throw Failure("cannot read " + role + " " + QuotedPath(path) + ": no such file", "check the path");
  }
  if (S_ISDIR(info.st_mode)) {
    throw Failure("cannot read " + role + " " + QuotedPath(path) + ": it is a folder", "give an image file");
  }
  const std::string fix = "give a readable PNG, JPEG, TIFF or OpenEXR image";
  // Keep unassociated alpha as stored instead of premultiplying it on read.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  QuietStderr quiet;
  auto input = OIIO::ImageInput::open(path, &config);
  if (!input) {
    throw Failure("cannot read " + role + " " + QuotedPath(path) + ": " + FirstLine(OIIO::geterror()), fix);
  }
  const OIIO::ImageSpec& spec = input->spec();
  // Widened before multiplying: 70000 x 70000 is 4.9 billion, more than an int holds.
  const long long pixelCount = static_cast<long long>(spec.width) * static_cast<long long>(spec.height);
  if (spec.width <= 0 || spec.height <= 0 || spec.depth > 1 || spec.nchannels <= 0) {
    throw Failure("cannot read " + role + " " + QuotedPath(path) + ": not a flat 2D picture", fix);
  }
  // Tested before the buffer is allocated, since each pixel takes 16 bytes as four floats.
  if (pixelCount > kMaxImagePixels) {
    throw Failure(role + " " + QuotedPath(path) + " is too large (" + std::to_string(spec.width) + "x" +
                      std::to_string(spec.height) + ")",
                  "use a picture of at most 268 million pixels");
  }

  RgbaImage image;
  image.width = spec.width;
  image.height = spec.height;
  try {
    // Filling with 1 supplies the missing alpha: the colour read steps over every fourth float, so
    // it stays 1 unless an alpha channel is read into it.
    image.pixels.assign(static_cast<std::size_t>(pixelCount) * 4, 1.0f);
  } catch (const std::bad_alloc&) {
    throw Failure("not enough memory for " + role + " " + QuotedPath(path), "use a smaller picture");
  }
  const OIIO::stride_t pixelStride = 4 * sizeof(float);
  const int channels = spec.nchannels;
  const bool greyAlpha = channels == 2;
  // Two channels are taken as grey and alpha and land in the first two floats of each pixel, to be
  // spread out below. From three channels on, the first three are the colour.
  const int colourChannels = channels >= 3 ? 3 : (greyAlpha ? 2 : 1);
  bool ok = input->read_image(0, 0, 0, colourChannels, OIIO::TypeDesc::FLOAT, image.pixels.data(), pixelStride);
  int alphaChannel = spec.alpha_channel;
  // An alpha channel below index 3 has already been read among the colours. Further channels that
  // are not alpha are ignored.
  if (ok && channels >= 4 && alphaChannel >= 3) {
    ok = input->read_image(0, 0, alphaChannel, alphaChannel + 1, OIIO::TypeDesc::FLOAT, image.pixels.data() + 3,
                           pixelStride);
  }
  if (!ok) {
    std::string reason = input->geterror();
    if (reason.empty()) reason = OIIO::geterror();
    throw Failure("cannot read " + role + " " + QuotedPath(path) + ": " + FirstLine(reason), fix);
  }
  if (colourChannels < 3) {
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      float* pixel = image.pixels.data() + i;
      // Alpha has to be saved before grey overwrites its place: a stored (0.2, 0.5) becomes (0.2,
      // 0.2, 0.2, 0.5).
      const float alpha = greyAlpha ? pixel[1] : 1.0f;
      pixel[1] = pixel[0];
      pixel[2] = pixel[0];
      pixel[3] = alpha;
    }
  }
  input->close();
  return image;
}

ImageFileWriter::ImageFileWriter(const std::string& path, SampleDepth depth) : path_(path), depth_(depth) {
  const OutputFormat* format = FindOutputFormat(path);
  if (format == nullptr) {
    throw UsageError("cannot tell the image format of output " + QuotedPath(path),
                     "end the name in .png, .jpg, .tif or .exr");
  }
  formatName_ = format->name;
  withAlpha_ = format->alpha;
  // Settled before the search below, which would otherwise find formatDefault among the padding
  // and accept it as a depth.
  if (depth_ == SampleDepth::formatDefault) {
    depth_ = format->depths[0];
  } else if (std::find(format->depths.begin(), format->depths.end(), depth_) == format->depths.end()) {
    std::string allowed;
    for (SampleDepth candidate : format->depths) {
      if (candidate == SampleDepth::formatDefault) continue;
      if (!allowed.empty()) allowed += ", ";
      allowed += DepthName(candidate);
    }
    throw UsageError(std::string(format->name) + " output cannot hold " + DepthName(depth_) + " samples",
                     std::string("use --depth ") + allowed);
  }
  // Made last, so that a wrong extension or depth is refused before a temporary file exists.
  file_ = std::make_unique<AtomicOutputFile>(path);
}

std::string ImageFileWriter::Description() const {
  // Only integer depths get "-bit": "tiff 16-bit RGBA", but "openexr float RGBA".
  return formatName_ + " " + DepthName(depth_) + (depth_ == SampleDepth::uint8 || depth_ == SampleDepth::uint16 ? "-bit " : " ") +
         (withAlpha_ ? "RGBA" : "RGB");
}

struct ImageFileWriter::OpenOutput {
  std::unique_ptr<OIIO::ImageOutput> output;
  int width = 0;
  int height = 0;
  int channels = 4;
  // The one row WriteRows accepts next; it equals height once the picture is complete.
  int nextRow = 0;
  std::vector<std::uint8_t> strip8;
  std::vector<std::uint16_t> strip16;
};

// Defined here because destroying the unique_ptr members needs OpenOutput and AtomicOutputFile as
// complete types, and the header only declares them.
ImageFileWriter::~ImageFileWriter() = default;

void ImageFileWriter::Begin(int width, int height) {
  QuietStderr quiet;
  auto open = std::make_unique<OpenOutput>();
  // The target's name picks the encoder, while the bytes go to the temporary path given to open
  // below.
  open->output = OIIO::ImageOutput::create(path_);
  if (!open->output) throw Failure("cannot write " + QuotedPath(path_) + ": " + FirstLine(OIIO::geterror()), kWriteFix);
  open->width = width;
  open->height = height;
  open->channels = withAlpha_ ? 4 : 3;
  OIIO::ImageSpec spec(width, height, open->channels, DepthType(depth_));
  if (withAlpha_) spec.alpha_channel = 3;
  // The pixels are straight (unassociated) colour; say so, so that the writer does not divide by alpha.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  if (formatName_ == "jpeg") spec.attribute("Compression", "jpeg:95");
  // zlib level 3 writes several times faster than the default 6 for a few percent more bytes.
  if (formatName_ == "png") spec.attribute("png:compressionLevel", 3);
  if (!open->output->open(file_->TemporaryPath(), spec)) {
    throw Failure("cannot write " + QuotedPath(path_) + ": " + FirstLine(open->output->geterror()), kWriteFix);
  }
  // Handed over only once the encoder is open, so a Begin that throws leaves no half-open output
  // in open_.
  open_ = std::move(open);
}

void ImageFileWriter::WriteRows(int firstRow, int rowCount, const float* rgba) {
  // A call with zero rows at the right position passes and changes nothing.
  if (!open_ || firstRow != open_->nextRow || rowCount < 0 || firstRow + rowCount > open_->height) {
    throw Failure("rows of " + QuotedPath(path_) + " arrived out of order", "please report this");
  }
  QuietStderr quiet;
  OpenOutput& open = *open_;
  const OIIO::stride_t pixelStride = 4 * sizeof(float);
  const std::size_t rowFloats = static_cast<std::size_t>(open.width) * 4;
  // Integer samples go through a small strip that stays in cache; floats go straight from the rows, all at once,
  // so that a compressing writer (OpenEXR) can work on several blocks of them in parallel.
  constexpr int kStripRows = 8;
  bool ok = true;
  if (depth_ == SampleDepth::uint8 || depth_ == SampleDepth::uint16) {
    // Twenty rows go out as strips of 8, 8 and 4; the first failed strip ends the loop.
    for (int done = 0; ok && done < rowCount; done += kStripRows) {
      const int rows = std::min(kStripRows, rowCount - done);
      // y counts rows of the picture, whereas source is counted from the start of this call's
      // buffer.
      const int y = firstRow + done;
      const float* source = rgba + static_cast<std::size_t>(done) * rowFloats;
      if (depth_ == SampleDepth::uint8) {
        QuantiseRows(source, open.width, rows, open.channels, open.strip8);
        ok = open.output->write_scanlines(y, y + rows, 0, OIIO::TypeDesc::UINT8, open.strip8.data());
      } else {
        QuantiseRows(source, open.width, rows, open.channels, open.strip16);
        ok = open.output->write_scanlines(y, y + rows, 0, OIIO::TypeDesc::UINT16, open.strip16.data());
      }
    }
  } else if (rowCount > 0) {
    // OpenImageIO converts float to float or half itself, NaN and infinities included.
    ok = open.output->write_scanlines(firstRow, firstRow + rowCount, 0, OIIO::TypeDesc::FLOAT, rgba, pixelStride,
                                      pixelStride * open.width);
  }
  if (!ok) {
    // Copied out first, because the reset below destroys the output that holds the message.
    const std::string reason = FirstLine(open.output->geterror());
    open.output->close();
    open_.reset();
    throw Failure("cannot write " + QuotedPath(path_) + ": " + reason, kWriteFix);
  }
  open.nextRow = firstRow + rowCount;
}

void ImageFileWriter::Finish() {
  if (!open_ || open_->nextRow != open_->height) {
    throw Failure("the picture for " + QuotedPath(path_) + " is incomplete", "please report this");
  }
  {
    QuietStderr quiet;
    // An encoder may write its remaining data only on closing, so a failure here counts as a
    // failed write and must keep the file from being committed.
    const bool closed = open_->output->close();
    const std::string reason = closed ? std::string() : FirstLine(open_->output->geterror());
    open_.reset();
    if (!closed) throw Failure("cannot write " + QuotedPath(path_) + ": " + reason, kWriteFix);
  }
  // Reached only with all rows written and the encoder closed; committing earlier could put an
  // unfinished picture in the target's place.
  file_->Commit();
}

// The image must hold width * height * 4 floats, as those from ReadImageFile do.
void ImageFileWriter::Write(const RgbaImage& image) {
  Begin(image.width, image.height);
  WriteRows(0, image.height, image.pixels.data());
  Finish();
}
