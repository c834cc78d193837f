#pragma once
// The host's own sub-maps: a constant colour and an image sampled by UV.

#include <memory>
#include <vector>

#include "sdk/texmap.h"

constexpr USHORT CONSTANT_TEXMAP_COLOR_CHUNK = 0x2200;
constexpr USHORT IMAGE_TEXMAP_SIZE_CHUNK = 0x2300;
constexpr USHORT IMAGE_TEXMAP_PIXELS_CHUNK = 0x2301;

class ConstantTexmap : public Texmap {
 public:
  static Class_ID StandInClassID() { return Class_ID(0x7e0a1002UL, 0x5d2c0002UL); }

  ConstantTexmap() = default;
  explicit ConstantTexmap(const AColor& c) : color(c) {}

  Class_ID ClassID() override { return StandInClassID(); }
  void GetClassName(MSTR& className) override { className = "Constant"; }

  void SetColor(const AColor& c) { color = c; }
  AColor GetColor() const { return color; }
  // The colour as it was set, unclamped.
  AColor EvalColor(ShadeContext&) override { return color; }

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

 private:
  AColor color{0.0f, 0.0f, 0.0f, 1.0f};
};

// The pixel (x, y) of a width × height picture, rows top to bottom, that an image sub-map shows at uv: the nearest,
// v = 1 at the top row, UV outside 0..1 wrapped. The one rule for every sub-map over a picture.
void NearestPixel(const Point3& uv, int width, int height, int& x, int& y);

class ImageTexmap : public Texmap {
 public:
  static Class_ID StandInClassID() { return Class_ID(0x7e0a1003UL, 0x5d2c0003UL); }
  // Larger images are refused, so a stored size can never ask for an absurd buffer.
  static constexpr int kMaxSide = 1 << 15;

  Class_ID ClassID() override { return StandInClassID(); }
  void GetClassName(MSTR& className) override { className = "Image"; }

  // rgba holds width × height × 4 floats, rows top to bottom. Returns false (and keeps the old image) when the
  // sizes disagree or are out of range.
  bool SetImage(int width, int height, std::vector<float> rgba);
  // The same with pixels shared with others (maps, an editor's history) instead of copied; they never change.
  bool SetSharedImage(int width, int height, std::shared_ptr<const std::vector<float>> rgba);
  int Width() const { return width; }
  int Height() const { return height; }
  const std::vector<float>& Pixels() const;
  const std::shared_ptr<const std::vector<float>>& SharedPixels() const { return pixels; }

  // The nearest pixel at the context's UV, v = 1 at the top row; UV outside 0..1 wraps. An empty image gives
  // transparent black.
  AColor EvalColor(ShadeContext& sc) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

 private:
  int width = 0;
  int height = 0;
  std::shared_ptr<const std::vector<float>> pixels;
};
