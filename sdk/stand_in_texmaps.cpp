/*
 * Evaluates, saves, loads and clones two simple maps: one colour, and an image read at its nearest
 * pixel. Each map writes its base-class state in a header chunk and then its own chunks; loading
 * picks the reader by chunk ID and passes over IDs it does not know. Image pixels sit in a
 * constant buffer that clones share. SetSharedImage keeps width, height and buffer in agreement,
 * and EvalColor relies on that when it indexes the buffer.
 */
#include "sdk/stand_in_texmaps.h"

#include <cmath>

#include "sdk/scene_io.h"

namespace {

IOResult SaveHeader(MtlBase* map, ISave* isave) {
  isave->BeginChunk(STAND_IN_MAP_HEADER_CHUNK);
  // The qualified call bypasses virtual dispatch. A plain Save would run the derived map's Save,
  // which calls this function again without end.
  const IOResult result = map->MtlBase::Save(isave);
  isave->EndChunk();
  return result;
}

// Texture coordinates outside 0..1 wrap; 0 and 1 themselves stay, so v = 1 is the top row. Not-a-number and
// infinite coordinates sample the origin.
float WrapCoordinate(float c) {
  if (!std::isfinite(c)) return 0.0f;
  // For example, 1.25 becomes 0.25 and -0.25 becomes 0.75.
  if (c < 0.0f || c > 1.0f) c = c - std::floor(c);
  return c;
}

// Maps 0..1 to 0..count - 1. With count 4, 0.5 gives 2, while 1.0 scales to 4 and is held at 3.
int PixelIndex(float unit, int count) {
  const float scaled = unit * static_cast<float>(count);
  // Written as a negation so that not-a-number also lands on 0.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= static_cast<float>(count)) return count - 1;
  return static_cast<int>(scaled);
}

}  // namespace

IOResult ConstantTexmap::Save(ISave* isave) {
  const IOResult header = SaveHeader(this, isave);
  if (header != IO_OK) return header;
  isave->BeginChunk(CONSTANT_TEXMAP_COLOR_CHUNK);
  IOResult result = isave->WriteFloat(color.r);
  if (result == IO_OK) result = isave->WriteFloat(color.g);
  if (result == IO_OK) result = isave->WriteFloat(color.b);
  if (result == IO_OK) result = isave->WriteFloat(color.a);
  isave->EndChunk();
  return result;
}

IOResult ConstantTexmap::Load(ILoad* iload) {
  return iload->ReadChunks([&](USHORT id) {
    if (id == STAND_IN_MAP_HEADER_CHUNK) return MtlBase::Load(iload);
    if (id != CONSTANT_TEXMAP_COLOR_CHUNK) return IO_OK;
    AColor c;
    IOResult result = iload->ReadFloat(c.r);
    if (result == IO_OK) result = iload->ReadFloat(c.g);
    if (result == IO_OK) result = iload->ReadFloat(c.b);
    if (result == IO_OK) result = iload->ReadFloat(c.a);
    // Assigned only once all four channels are read, so a short chunk leaves the old colour in
    // place.
    if (result == IO_OK) color = c;
    return result;
  });
}

ReferenceTarget* ConstantTexmap::Clone(RemapDir& remap) {
  auto* copy = new ConstantTexmap(color);
  BaseClone(this, copy, remap);
  return copy;
}

bool ImageTexmap::SetImage(int newWidth, int newHeight, std::vector<float> rgba) {
  return SetSharedImage(newWidth, newHeight, std::make_shared<const std::vector<float>>(std::move(rgba)));
}

bool ImageTexmap::SetSharedImage(int newWidth, int newHeight, std::shared_ptr<const std::vector<float>> rgba) {
  if (newWidth < 0 || newHeight < 0 || newWidth > kMaxSide || newHeight > kMaxSide) return false;
  // A null buffer counts as an empty one, which the size check accepts only when a side is 0.
  if (rgba == nullptr) rgba = std::make_shared<const std::vector<float>>();
  // Widened before multiplying: at the largest side, 32768 × 32768 × 4 is 2^32, too big for a
  // 32-bit int.
  const std::size_t expected = static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight) * 4;
  if (rgba->size() != expected) return false;
  // A 0 × 5 image is stored as 0 × 0, so an empty image has one form.
  if (expected == 0) newWidth = newHeight = 0;
  width = newWidth;
  height = newHeight;
  pixels = std::move(rgba);
  return true;
}

const std::vector<float>& ImageTexmap::Pixels() const {
  // Gives callers a valid reference to an empty list while no image has been set.
  static const std::vector<float> none;
  return pixels != nullptr ? *pixels : none;
}

void NearestPixel(const Point3& uv, int width, int height, int& x, int& y) {
  x = PixelIndex(WrapCoordinate(uv.x), width);
  // Rows run downwards while v runs upwards: v = 1 gives row 0, and v = 0 scales to height and is
  // held at the last row.
  y = PixelIndex(1.0f - WrapCoordinate(uv.y), height);
}

AColor ImageTexmap::EvalColor(ShadeContext& sc) {
  if (width == 0 || height == 0) return AColor(0.0f, 0.0f, 0.0f, 0.0f);
  int x = 0, y = 0;
  NearestPixel(sc.UVW(1), width, height, x, y);
  // Four floats per pixel, row by row: pixel (2, 1) of an image 4 wide starts at (1 × 4 + 2) × 4 =
  // 24.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  const std::vector<float>& rgba = *pixels;
  return AColor(rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]);
}

IOResult ImageTexmap::Save(ISave* isave) {
  const IOResult header = SaveHeader(this, isave);
  if (header != IO_OK) return header;
  // The size must come before the pixels, because Load refuses a pixel chunk when no size has been
  // read.
  isave->BeginChunk(IMAGE_TEXMAP_SIZE_CHUNK);
  IOResult result = isave->WriteInt32(width);
  if (result == IO_OK) result = isave->WriteInt32(height);
  isave->EndChunk();
  if (result != IO_OK) return result;
  isave->BeginChunk(IMAGE_TEXMAP_PIXELS_CHUNK);
  // An empty image still gets a pixel chunk, with nothing in it, because Load demands one after a
  // size.
  for (float v : Pixels()) {
    if (isave->WriteFloat(v) != IO_OK) {
      result = IO_ERROR;
      break;
    }
  }
  isave->EndChunk();
  return result;
}

IOResult ImageTexmap::Load(ILoad* iload) {
  // -1 means no size chunk has been read, which 0 could not express because it is a valid side.
  int loadedWidth = -1, loadedHeight = -1;
  bool havePixels = false;
  const IOResult result = iload->ReadChunks([&](USHORT id) {
    switch (id) {
      case STAND_IN_MAP_HEADER_CHUNK:
        return MtlBase::Load(iload);
      case IMAGE_TEXMAP_SIZE_CHUNK: {
        std::int32_t w = 0, h = 0;
        IOResult read = iload->ReadInt32(w);
        if (read == IO_OK) read = iload->ReadInt32(h);
        if (read == IO_OK && (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide)) read = IO_ERROR;
        loadedWidth = w;
        loadedHeight = h;
        return read;
      }
      case IMAGE_TEXMAP_PIXELS_CHUNK: {
        if (loadedWidth < 0) return IO_ERROR;
        const std::size_t count =
            static_cast<std::size_t>(loadedWidth) * static_cast<std::size_t>(loadedHeight) * 4;
        // The stored size must match the bytes that are there before the buffer is made.
        if (iload->Remaining() != count * sizeof(float)) return IO_ERROR;
        std::vector<float> rgba(count);
        IOResult read = IO_OK;
        for (std::size_t i = 0; i < count && read == IO_OK; ++i) read = iload->ReadFloat(rgba[i]);
        if (read == IO_OK && !SetImage(loadedWidth, loadedHeight, std::move(rgba))) read = IO_ERROR;
        havePixels = read == IO_OK;
        return read;
      }
      default:
        return IO_OK;
    }
  });
  if (result != IO_OK) return result;
  // A size without pixels is an error. With neither chunk present, the load succeeds and the
  // current image stays.
  if (loadedWidth >= 0 && !havePixels) return IO_ERROR;
  return IO_OK;
}

ReferenceTarget* ImageTexmap::Clone(RemapDir& remap) {
  auto* copy = new ImageTexmap();
  copy->width = width;
  copy->height = height;
  // Shares the buffer instead of copying it; this is sound because the pixels are constant.
  copy->pixels = pixels;
  BaseClone(this, copy, remap);
  return copy;
}
