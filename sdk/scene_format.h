#pragma once
// The scene file's layout, shared by the writer and the reader: an 8-byte magic, a version, the payload's length
// and CRC-32, then the payload of nested chunks (see scene_io.h).

#include <array>
#include <cstdint>
#include <string>

#include "sdk/max_types.h"
#include "sdk/param_block.h"

namespace scene_format {

constexpr std::array<unsigned char, 8> kMagic = {'H', 'W', 'S', 'C', 'E', 'N', 'E', 0x1a};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 8 + 4 + 8 + 4;
constexpr std::size_t kVersionOffset = 8;
constexpr std::size_t kLengthOffset = 12;
constexpr std::size_t kChecksumOffset = 20;
// Scenes hold a few maps and images; anything larger is refused before it is read.
constexpr std::uint64_t kMaxFileSize = std::uint64_t{2} << 30;

// One object chunk per object of the graph, by index, then the root's index.
constexpr USHORT kObjectChunk = 0x0110;
constexpr USHORT kClassChunk = 0x0111;       // super class, class ID parts A and B
constexpr USHORT kReferencesChunk = 0x0112;  // count, then each reference's object index (-1: none)
constexpr USHORT kBlockChunk = 0x0113;       // parameter blocks: the description's class and block ID, the owner
constexpr USHORT kParamChunk = 0x0114;       // one value parameter: ID, type, value, keys
constexpr USHORT kDataChunk = 0x0115;        // what the object's own Save wrote
constexpr USHORT kRootChunk = 0x0120;

std::uint32_t Crc32(const unsigned char* data, std::size_t size);

inline void PutLittleEndian(unsigned char* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xffu);
}

inline std::uint64_t GetLittleEndian(const unsigned char* in, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return v;
}

inline void SetError(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
}

// Reference parameters live in the host's record of references, not among the stored values.
inline bool IsReferenceType(ParamType2 type) { return type == TYPE_TEXMAP || type == TYPE_REFTARG; }

}  // namespace scene_format
