#pragma once
// Small picture files made for a test with OpenImageIO, and pictures read back as the file stores them, so that
// tests check the tool's files without going through the tool's own reader.

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Writes `values` (floats, spec.nchannels a pixel) in the file's data format; the ImageSpec gives size, channels and attributes.
inline void WriteFixture(const std::string& path, const OIIO::ImageSpec& spec, const std::vector<float>& values) {
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(output) << path;
  ASSERT_TRUE(output->open(path, spec)) << output->geterror();
  ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, values.data())) << output->geterror();
  ASSERT_TRUE(output->close()) << output->geterror();
}

// A picture as its file stores it: integer samples as their codes (0..255, 0..65535), half and float as floats,
// colour as stored (premultiplied or not).
struct StoredPicture {
  OIIO::ImageSpec spec;
  std::vector<float> values;
  bool straightAlpha = false;  // the file says its colour is not premultiplied
};

// asFloat: every format as OpenImageIO converts it to float, as the tool reads it.
inline StoredPicture ReadStored(const std::string& path, bool asFloat = false) {
  StoredPicture picture;
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  if (!input) {
    ADD_FAILURE() << "cannot open " << path << ": " << OIIO::geterror();
    return picture;
  }
  picture.spec = input->spec();
  picture.straightAlpha = picture.spec.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0;
  const std::size_t count = static_cast<std::size_t>(picture.spec.width) *
                            static_cast<std::size_t>(picture.spec.height) *
                            static_cast<std::size_t>(picture.spec.nchannels);
  bool ok = false;
  if (asFloat) {
    picture.values.resize(count);
    ok = input->read_image(0, 0, 0, -1, OIIO::TypeDesc::FLOAT, picture.values.data());
  } else if (picture.spec.format == OIIO::TypeDesc::UINT8) {
    std::vector<std::uint8_t> codes(count);
    ok = input->read_image(0, 0, 0, -1, OIIO::TypeDesc::UINT8, codes.data());
    picture.values.assign(codes.begin(), codes.end());
  } else if (picture.spec.format == OIIO::TypeDesc::UINT16) {
    std::vector<std::uint16_t> codes(count);
    ok = input->read_image(0, 0, 0, -1, OIIO::TypeDesc::UINT16, codes.data());
    picture.values.assign(codes.begin(), codes.end());
  } else {
    picture.values.resize(count);
    ok = input->read_image(0, 0, 0, -1, OIIO::TypeDesc::FLOAT, picture.values.data());
  }
  EXPECT_TRUE(ok) << path << ": " << input->geterror();
  return picture;
}
