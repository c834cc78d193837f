/*
 * Walks the attribute list of an OpenEXR header and overwrites one attribute's name where it
 * stands. An entry is a name, a type name, a four-byte size and a value of that size, so the walk
 * reads the first three and skips the value. Reads and writes give their own offsets, so the
 * descriptor's file position does not move.
 */
#include "tools/images/exr_header_attribute.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char kMagic[4] = {0x76, 0x2f, 0x31, 0x01};
constexpr std::uint32_t kLongNamesFlag = 0x400;
constexpr std::uint32_t kMultipartFlag = 0x1000;
constexpr std::uint32_t kDeepFlag = 0x800;
// Far more attributes than any header holds; a damaged file stops the walk here.
constexpr int kMaxAttributes = 4096;

// pread may return less than asked for, so it is repeated until the buffer is full. End of file
// and errors both give false.
bool ReadAt(int descriptor, void* buffer, std::size_t size, off_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(descriptor, bytes, size, offset);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

// A null-terminated name of at most `longest` characters at `offset`; moves `offset` past its terminator.
bool ReadName(int descriptor, off_t& offset, std::size_t longest, std::string& name) {
  name.clear();
  for (;;) {
    char c = 0;
    if (!ReadAt(descriptor, &c, 1, offset++)) return false;
    if (c == '\0') return true;
    // Checked after the terminator, so a name of exactly `longest` characters is accepted.
    if (name.size() == longest) return false;
    name += c;
  }
}

}  // namespace

bool RenameExrHeaderAttribute(int descriptor, const std::string& from, const std::string& to) {
  // The new name goes over the old one byte for byte; another length would shift everything behind
  // it.
  if (from.empty() || from.size() != to.size()) return false;
  unsigned char start[8];
  if (!ReadAt(descriptor, start, sizeof start, 0) || std::memcmp(start, kMagic, sizeof kMagic) != 0) return false;
  // Put together byte by byte, since the file is little-endian whatever the host is.
  const std::uint32_t version = static_cast<std::uint32_t>(start[4]) | static_cast<std::uint32_t>(start[5]) << 8 |
                                static_cast<std::uint32_t>(start[6]) << 16 | static_cast<std::uint32_t>(start[7]) << 24;
  if ((version & (kMultipartFlag | kDeepFlag)) != 0) return false;
  const std::size_t longest = (version & kLongNamesFlag) != 0 ? 255 : 31;
  off_t offset = sizeof start;
  std::string name, type;
  for (int i = 0; i < kMaxAttributes; ++i) {
    const off_t nameOffset = offset;
    if (!ReadName(descriptor, offset, longest, name) || name.empty()) return false;  // the header ended
    if (!ReadName(descriptor, offset, longest, type)) return false;
    unsigned char sizeBytes[4];
    if (!ReadAt(descriptor, sizeBytes, sizeof sizeBytes, offset)) return false;
    const std::uint32_t size = static_cast<std::uint32_t>(sizeBytes[0]) | static_cast<std::uint32_t>(sizeBytes[1]) << 8 |
                               static_cast<std::uint32_t>(sizeBytes[2]) << 16 |
                               static_cast<std::uint32_t>(sizeBytes[3]) << 24;
    if (size > (1u << 30)) return false;
    offset += static_cast<off_t>(sizeof sizeBytes) + static_cast<off_t>(size);
    if (name != from) continue;
    // Only the characters are written; the old terminator stays in place and ends the new name.
    return pwrite(descriptor, to.data(), to.size(), nameOffset) == static_cast<ssize_t>(to.size());
  }
  return false;
}
