#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "tools/common/shading_pool.h"
#include "tools/images/faulted_in_pixels.h"
#include "tools/images/image_files.h"
#include "tools/images/image_library_text.h"
#include "tools/grade/settings_text.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

const char* const kReadFix = "give a readable PNG, JPEG, TIFF or OpenEXR image";
const char* const kDamageFix = "give a complete, undamaged copy of the file";

std::string LayerOf(const std::string& channel) {
  const auto dot = channel.rfind('.');
  return dot == std::string::npos ? std::string() : channel.substr(0, dot);
}

std::string BaseNameOf(const std::string& channel) {
  const auto dot = channel.rfind('.');
  return dot == std::string::npos ? channel : channel.substr(dot + 1);
}

// The channel of `layer` ("" for the unnamed one) whose own name is `name`, in any case; -1 when there is none.
int FindChannel(const OIIO::ImageSpec& spec, const std::string& layer, const std::string& name) {
  for (int c = 0; c < spec.nchannels; ++c) {
    const std::string& channel = spec.channel_name(c);
    if (LayerOf(channel) == layer && ToLower(BaseNameOf(channel)) == ToLower(name)) return c;
  }
  return -1;
}

std::vector<std::string> LayerNames(const OIIO::ImageSpec& spec) {
  std::vector<std::string> layers;
  for (int c = 0; c < spec.nchannels; ++c) {
    const std::string layer = LayerOf(spec.channel_name(c));
    if (!layer.empty() && std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
  }
  return layers;
}

std::string JoinedNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// Which channels of the file become red, green, blue and alpha (-1: none, alpha then 1).
struct ChosenChannels {
  int red = -1, green = -1, blue = -1, alpha = -1;
  bool grey = false;
};

ChosenChannels ChooseChannels(const OIIO::ImageSpec& spec, const std::string& layer, const std::string& described,
                              const std::string& layerOption) {
  ChosenChannels chosen;
  chosen.red = FindChannel(spec, layer, "R");
  chosen.green = FindChannel(spec, layer, "G");
  chosen.blue = FindChannel(spec, layer, "B");
  const std::vector<std::string> layers = LayerNames(spec);
  if (chosen.red < 0 || chosen.green < 0 || chosen.blue < 0) {
    const int grey = FindChannel(spec, layer, "Y");
    if (grey >= 0) {
      chosen = {grey, grey, grey, -1, true};
    } else if (layer.empty() && layers.empty()) {
      // Channels named otherwise (some writers leave them unnamed): taken as the file orders them.
      const bool greyFile = spec.nchannels <= 2;
      chosen =
          greyFile ? ChosenChannels{0, 0, 0, spec.nchannels == 2 ? 1 : -1, true} : ChosenChannels{0, 1, 2, -1, false};
      if (!greyFile && spec.alpha_channel >= 3) chosen.alpha = spec.alpha_channel;
      return chosen;
    } else {
      std::vector<std::string> channels;
      for (int c = 0; c < spec.nchannels; ++c) channels.push_back(spec.channel_name(c));
      const std::string what = layer.empty() ? "has no R, G, B or Y channels outside a layer"
                                             : "has no layer \"" + layer + "\" with R, G, B or Y channels";
      if (layers.empty()) {
        throw InputDamaged(described + " " + what + " (its channels: " + JoinedNames(channels) + ")",
                      "give a picture with R, G and B or Y channels");
      }
      throw InputDamaged(described + " " + what + " (its layers: " + JoinedNames(layers) + ")",
                    "pick one with " + layerOption + " NAME, e.g. " + layerOption + " " + layers.front());
    }
  }
  chosen.alpha = FindChannel(spec, layer, "A");
  // A layer without its own alpha takes the picture's (renderers write one A beside their colour layers).
  if (chosen.alpha < 0 && !layer.empty()) chosen.alpha = FindChannel(spec, "", "A");
  if (chosen.alpha < 0 && layer.empty() && spec.alpha_channel >= 0 &&
      LayerOf(spec.channel_name(spec.alpha_channel)).empty() && spec.alpha_channel != chosen.red &&
      spec.alpha_channel != chosen.green && spec.alpha_channel != chosen.blue) {
    chosen.alpha = spec.alpha_channel;
  }
  return chosen;
}

SampleDepth DepthOf(OIIO::TypeDesc type) {
  if (type == OIIO::TypeDesc::UINT8) return SampleDepth::uint8;
  if (type == OIIO::TypeDesc::UINT16) return SampleDepth::uint16;
  if (type == OIIO::TypeDesc::HALF) return SampleDepth::half;
  return SampleDepth::float32;  // wider integers and doubles: float holds them best of what outputs take
}

// Attributes that describe the picture rather than how one file format stored it.
bool IsDescriptive(const std::string& name) {
  const auto colon = name.find(':');
  if (colon != std::string::npos) {
    const std::string prefix = ToLower(name.substr(0, colon));
    return prefix != "oiio" && !OIIO::is_imageio_format_name(prefix);
  }
  const std::string lower = ToLower(name);
  return name != kColorSpaceName && lower != "compression" && lower != "compressionquality" && lower != "planarconfig";
}

PictureTraits TraitsOf(const OIIO::ImageSpec& spec, const std::string& formatName, const ChosenChannels& chosen) {
  PictureTraits traits;
  traits.formatName = formatName;
  traits.depth = DepthOf(spec.channelformat(chosen.red));
  traits.hasAlpha = chosen.alpha >= 0;
  traits.associatedAlpha = traits.hasAlpha && spec.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0;
  // OpenImageIO 2.4 takes every OpenEXR file for "Linear"; the tool's own files say otherwise in kColorSpaceName.
  traits.colorSpace = spec.get_string_attribute(kColorSpaceName, spec.get_string_attribute("oiio:ColorSpace"));
  traits.x = spec.x;
  traits.y = spec.y;
  traits.displayX = spec.full_x;
  traits.displayY = spec.full_y;
  traits.displayWidth = spec.full_width;
  traits.displayHeight = spec.full_height;
  traits.compression = spec.get_string_attribute("compression");
  for (int c = 0; c < spec.nchannels; ++c) {
    if (c != chosen.red && c != chosen.green && c != chosen.blue && c != chosen.alpha) ++traits.channelsLeftOut;
  }
  for (const OIIO::ParamValue& attribute : spec.extra_attribs) {
    if (IsDescriptive(attribute.name().string())) traits.metadata.push_back(attribute);
  }
  return traits;
}

// A reader's complaint, after a read that may even have "succeeded": damaged data is never passed on as pixels.
std::string DamageReason(const std::string& message) {
  const std::string lower = ToLower(message);
  for (const char* sign : {"premature end", "end of file", "unexpected end", "truncated", "short read", "eof"}) {
    if (lower.find(sign) != std::string::npos) return "the file ends early (" + FirstLine(message) + ")";
  }
  return "the file is damaged (" + FirstLine(message) + ")";
}

// Rows [firstRow, endRow) (file coordinates) of channels [firstChannel, endChannel) as floats, scanline or tiled.
// As floats, or (UNKNOWN) each channel in its own data format; OpenEXR's are at most 4 bytes, so a band sized in
// floats holds either.
bool ReadBand(OIIO::ImageInput& input, const OIIO::ImageSpec& spec, int firstRow, int endRow, int firstChannel,
              int endChannel, OIIO::TypeDesc format, float* band) {
  if (spec.tile_width > 0) {
    return input.read_tiles(0, 0, spec.x, spec.x + spec.width, firstRow, endRow, spec.z, spec.z + 1, firstChannel,
                            endChannel, format, band);
  }
  return input.read_scanlines(0, 0, firstRow, endRow, spec.z, firstChannel, endChannel, format, band);
}

// The layout of every channel for a file whose other channels are kept; nullptr when it has none besides the
// chosen ones.
std::shared_ptr<OtherChannels> OthersOf(const OIIO::ImageSpec& spec, const std::array<int, 4>& chosen) {
  auto others = std::make_shared<OtherChannels>();
  bool carried = false;
  for (int c = 0; c < spec.nchannels; ++c) {
    const OIIO::TypeDesc type = spec.channelformat(c);
    if (type.size() > sizeof(float)) return nullptr;  // no OpenEXR data format
    others->names.emplace_back(spec.channel_name(c));
    others->types.push_back(type);
    const auto slot = std::find(chosen.begin(), chosen.end(), c);
    others->graded.push_back(slot == chosen.end() ? -1 : static_cast<int>(slot - chosen.begin()));
    if (slot == chosen.end()) {
      carried = true;
      others->pixelBytes += type.size();
    }
  }
  return carried ? others : nullptr;
}

// A band of pixels read with every channel in its own data format, parted into the chosen channels as float RGBA
// (alpha 1 when none is chosen) and the carried ones as stored.
void SplitNativeBand(const OIIO::ImageSpec& spec, const std::array<int, 4>& chosen, const OtherChannels& others,
                     const float* band, std::size_t pixels, float* rgba, unsigned char* carried) {
  std::vector<std::size_t> offsets(static_cast<std::size_t>(spec.nchannels));
  std::size_t pixelBytes = 0;
  for (int c = 0; c < spec.nchannels; ++c) {
    offsets[static_cast<std::size_t>(c)] = pixelBytes;
    pixelBytes += others.types[static_cast<std::size_t>(c)].size();
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(band);
  const auto rowBytes = static_cast<OIIO::stride_t>(pixels * pixelBytes);
  for (int slot = 0; slot < 4; ++slot) {
    const int c = chosen[static_cast<std::size_t>(slot)];
    if (c < 0) {
      for (std::size_t i = 0; i < pixels; ++i) rgba[i * 4 + static_cast<std::size_t>(slot)] = 1.0f;
      continue;
    }
    // One strided channel into one of RGBA; the pixels of a band as a single row.
    OIIO::convert_image(1, static_cast<int>(pixels), 1, 1, bytes + offsets[static_cast<std::size_t>(c)],
                        others.types[static_cast<std::size_t>(c)], static_cast<OIIO::stride_t>(pixelBytes), rowBytes,
                        rowBytes, rgba + slot, OIIO::TypeDesc::FLOAT, 4 * sizeof(float),
                        static_cast<OIIO::stride_t>(pixels * 4 * sizeof(float)),
                        static_cast<OIIO::stride_t>(pixels * 4 * sizeof(float)));
  }
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned char* pixel = bytes + i * pixelBytes;
    for (int c = 0; c < spec.nchannels; ++c) {
      if (others.graded[static_cast<std::size_t>(c)] >= 0) continue;
      const std::size_t size = others.types[static_cast<std::size_t>(c)].size();
      std::memcpy(carried, pixel + offsets[static_cast<std::size_t>(c)], size);
      carried += size;
    }
  }
}

}  // namespace

int ImageLibraryThreads() {
  // OpenEXR keeps two blocks of rows with their compressor for each of its threads in every open file, read or
  // written: some 6 MB a thread for a 3840-pixel-wide float zip file. Eight keep a reader's or a writer's near a
  // third of such a picture, which the tool's peak memory of 2.5 pictures needs beside the libraries' own; more
  // would decode and compress faster on a machine of many cores, and threads beyond the cores this process may
  // run on only hold memory.
  return std::min(AvailableCores(), 8);
}

void LimitImageLibraryThreads() {
  static std::once_flag once;
  std::call_once(once, [] {
    OIIO::attribute("exr_threads", ImageLibraryThreads());
    // OpenImageIO's own pool (its image algorithms, TIFF's compression) gets the cores this process may run on,
    // not every core of the machine.
    OIIO::attribute("threads", AvailableCores());
  });
}

namespace {

struct OpenPicture {
  std::unique_ptr<OIIO::ImageInput> input;
  OIIO::ImageSpec spec;
  ChosenChannels chosen;
  PictureTraits traits;
};

// The file opened, checked and its channels chosen; no pixels read yet.
OpenPicture Open(const std::string& path, const std::string& described, const std::string& layer,
                 const std::string& layerOption) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw InputMissing("cannot read " + described + ": no such file", "check the path");
  if (S_ISDIR(info.st_mode)) throw InputMissing("cannot read " + described + ": it is a folder", "give an image file");

  // Keep unassociated alpha as stored instead of premultiplying it on read; associated colour is divided later.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  LimitImageLibraryThreads();
  OpenPicture open;
  open.input = OIIO::ImageInput::open(path, &config);
  if (!open.input) {
    const std::string reason = OIIO::geterror();
    throw InputDamaged("cannot read " + described + ": " + (reason.empty() ? "unknown reason" : FirstLine(reason)),
                  kReadFix);
  }
  open.spec = open.input->spec();
  const OIIO::ImageSpec& spec = open.spec;
  if (spec.width <= 0 || spec.height <= 0 || spec.depth > 1 || spec.nchannels <= 0 || spec.deep) {
    throw InputDamaged("cannot read " + described + ": not a flat 2D picture", kReadFix);
  }
  const long long pixelCount = static_cast<long long>(spec.width) * static_cast<long long>(spec.height);
  if (pixelCount > kMaxImagePixels) {
    throw InputDamaged(described + " is too large (" + std::to_string(spec.width) + "x" + std::to_string(spec.height) + ")",
                  "use a picture of at most 268 million pixels");
  }
  open.chosen = ChooseChannels(spec, layer, described, layerOption);
  open.traits = TraitsOf(spec, open.input->format_name(), open.chosen);
  return open;
}

}  // namespace

PictureTraits ReadPictureTraits(const std::string& path, const std::string& role) {
  QuietStderr quiet;
  return Open(path, role + " " + QuotedPath(path), "", "--layer").traits;
}

InputPicture ReadPictureFile(const std::string& path, const std::string& role, const std::string& layer,
                             const std::string& layerOption, bool keepOthers) {
  const std::string described = role + " " + QuotedPath(path);
  QuietStderr quiet;
  OpenPicture open = Open(path, described, layer, layerOption);
  const auto& input = open.input;
  const OIIO::ImageSpec& spec = open.spec;
  const ChosenChannels& chosen = open.chosen;
  const long long pixelCount = static_cast<long long>(spec.width) * static_cast<long long>(spec.height);
  InputPicture picture;
  picture.traits = open.traits;
  RgbaImage& image = picture.image;
  image.width = spec.width;
  image.height = spec.height;
  const std::array<int, 4> chosenChannels = {chosen.red, chosen.green, chosen.blue, chosen.alpha};
  std::shared_ptr<OtherChannels> others;
  if (keepOthers && !chosen.grey && open.traits.formatName == "openexr") others = OthersOf(spec, chosenChannels);
  if (others != nullptr) {
    try {
      others->samples.resize(static_cast<std::size_t>(pixelCount) * others->pixelBytes);
    } catch (const std::bad_alloc&) {
      throw Failure("not enough memory for " + described, "use a smaller picture, or give --only-layer");
    }
  }
  // All channels as stored when the others come too; else only the span of the chosen ones, as floats.
  const int firstChannel = others != nullptr ? 0 : std::min({chosen.red, chosen.green, chosen.blue,
                                                            chosen.alpha < 0 ? chosen.red : chosen.alpha});
  const int endChannel =
      others != nullptr ? spec.nchannels : std::max({chosen.red, chosen.green, chosen.blue, chosen.alpha}) + 1;
  const int bandChannels = endChannel - firstChannel;
  // Bands of rows keep the scratch memory small whatever other channels the file holds; whole tiles for tiled files.
  const std::size_t rowFloats = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(bandChannels);
  int bandRows = static_cast<int>(std::clamp<std::size_t>((8u << 20) / (rowFloats * sizeof(float)), 16, 1024));
  if (spec.tile_height > 0) bandRows = std::max(1, bandRows / spec.tile_height) * spec.tile_height;
  // Float R, G, B and A in that order, as most float OpenEXR files hold them, go straight into the picture in the
  // file's own format: no band, and no conversion buffer of OpenImageIO's (which takes 64 MB whatever is asked).
  bool direct = others == nullptr && chosen.red == 0 && chosen.green == 1 && chosen.blue == 2 && chosen.alpha == 3;
  for (int c = 0; direct && c < 4; ++c) direct = spec.channelformat(c) == OIIO::TypeDesc::FLOAT;
  std::vector<float> band;
  try {
    ResizeFaultedIn(image.pixels, static_cast<std::size_t>(pixelCount) * 4, AvailableCores());
    if (!direct) band.resize(rowFloats * static_cast<std::size_t>(std::min(bandRows, spec.height)));
  } catch (const std::bad_alloc&) {
    throw Failure("not enough memory for " + described, "use a smaller picture");
  }
  // Straight into the picture there is no band to keep small: one call lets the decoder take every block at once.
  if (direct) bandRows = spec.height;
  for (int row = 0; row < spec.height; row += bandRows) {
    const int rows = std::min(bandRows, spec.height - row);
    const bool ok =
        ReadBand(*input, spec, spec.y + row, spec.y + row + rows, firstChannel, endChannel,
                 others != nullptr || direct ? OIIO::TypeDesc::UNKNOWN : OIIO::TypeDesc::FLOAT,
                 direct ? image.Pixel(0, row) : band.data());
    const std::string message = input->geterror();
    if (!ok || !message.empty()) {
      throw InputDamaged("cannot read " + described + ": " + (message.empty() ? "unknown reason" : DamageReason(message)),
                    kDamageFix);
    }
    if (direct) continue;
    if (others != nullptr) {
      SplitNativeBand(spec, chosenChannels, *others, band.data(), static_cast<std::size_t>(rows) * spec.width,
                      image.Pixel(0, row),
                      others->samples.data() + static_cast<std::size_t>(row) * spec.width * others->pixelBytes);
      continue;
    }
    float* pixel = image.Pixel(0, row);
    const float* source = band.data();
    for (std::size_t i = 0, count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(spec.width); i < count;
         ++i, pixel += 4, source += bandChannels) {
      pixel[0] = source[chosen.red - firstChannel];
      pixel[1] = source[chosen.green - firstChannel];
      pixel[2] = source[chosen.blue - firstChannel];
      pixel[3] = chosen.alpha < 0 ? 1.0f : source[chosen.alpha - firstChannel];
    }
  }
  if (!input->close()) {
    throw InputDamaged("cannot read " + described + ": " + DamageReason(input->geterror()), kDamageFix);
  }
  // The map works on straight colour, so premultiplied files are divided by alpha (alpha 0 keeps its colour).
  if (picture.traits.associatedAlpha) {
    OIIO::ImageSpec wrapped(image.width, image.height, 4, OIIO::TypeDesc::FLOAT);
    wrapped.alpha_channel = 3;
    OIIO::ImageBuf buffer(wrapped, image.pixels.data());
    if (!OIIO::ImageBufAlgo::unpremult(buffer, buffer)) {
      throw InputDamaged("cannot read " + described + ": " + FirstLine(buffer.geterror()), kReadFix);
    }
  }
  picture.others = std::move(others);
  return picture;
}

PictureRecord ReadPictureRecord(const std::string& path) {
  QuietStderr quiet;
  const OpenPicture open = Open(path, "picture " + QuotedPath(path), "", "--layer");
  const OIIO::ImageSpec& spec = open.spec;
  PictureRecord record;
  record.formatName = open.input->format_name();
  record.width = spec.width;
  record.height = spec.height;
  bool oneType = true;
  for (int c = 0; c < spec.nchannels; ++c) oneType = oneType && spec.channelformat(c) == spec.channelformat(0);
  for (int c = 0; c < spec.nchannels; ++c) {
    record.channels += std::string(c == 0 ? "" : ", ") + std::string(spec.channel_name(c));
    if (!oneType) record.channels += std::string(" (") + spec.channelformat(c).c_str() + ")";
  }
  if (oneType) record.channels += std::string(" (") + spec.channelformat(0).c_str() + ")";
  record.colorSpace = open.traits.colorSpace;
  if (const OIIO::ParamValue* primaries = spec.find_attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8))) {
    const float* values = static_cast<const float*>(primaries->data());
    for (int i = 0; i < 8; ++i) record.chromaticities += (i == 0 ? "" : " ") + FormatFloatShort(values[i]);
  }
  record.software = spec.get_string_attribute("Software");
  record.grade = spec.get_string_attribute(kGradeAttribute);
  const std::string description = spec.get_string_attribute("ImageDescription");
  if (record.grade.empty() && description.starts_with(kGradeTextStart)) record.grade = description;
  return record;
}
