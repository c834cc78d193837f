/*
 * Computes the CRC-32 of a scene's payload and rewrites the length and checksum fields of a scene
 * held in memory.
 */
#include "sdk/scene_format.h"

#include "sdk/scene_io.h"

namespace scene_format {

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  // Built once, on first use: each entry holds eight bit steps worked out in advance, so the loop
  // below needs one lookup per byte.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

}  // namespace scene_format

using namespace scene_format;

void RestampSceneChecksum(std::vector<unsigned char>& bytes) {
  if (bytes.size() < kHeaderSize) return;
  const std::size_t payloadSize = bytes.size() - kHeaderSize;
  PutLittleEndian(bytes.data() + kLengthOffset, payloadSize, 8);
  PutLittleEndian(bytes.data() + kChecksumOffset, Crc32(bytes.data() + kHeaderSize, payloadSize), 4);
}
