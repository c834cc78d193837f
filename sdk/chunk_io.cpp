// ISave and ILoad: nested chunks of a 16-bit ID, a 64-bit payload length and the payload, little-endian.
#include <algorithm>
#include <cstring>

#include "sdk/scene_io.h"

namespace {

// The stored length counts the payload alone: a chunk with 4 bytes of payload takes 14 bytes and
// stores 4.
constexpr std::size_t kChunkHeaderSize = 2 + 8;
// Deeper nesting than any object writes means a corrupt file.
constexpr std::size_t kMaxChunkDepth = 64;

// Shifting instead of copying memory makes the bytes the same on every host: 0x1234 in 2 bytes
// becomes 34 12.
void PutLittleEndian(unsigned char* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xffu);
}

std::uint64_t GetLittleEndian(const unsigned char* in, int bytes) {
  std::uint64_t v = 0;
  // Widened to 64 bits before the shift, since shifting a 32-bit value by 32 or more is undefined.
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return v;
}

}  // namespace

ISave::ISave() = default;
ISave::~ISave() = default;

void ISave::BeginChunk(USHORT id) {
  // An offset and not a pointer, because the buffer may move as it grows. The length stays zero
  // until EndChunk fills it in.
  openChunks.push_back(bytes.size());
  unsigned char header[kChunkHeaderSize] = {};
  PutLittleEndian(header, id, 2);
  bytes.insert(bytes.end(), header, header + kChunkHeaderSize);
}

void ISave::EndChunk() {
  if (openChunks.empty()) return;
  const std::size_t start = openChunks.back();
  openChunks.pop_back();
  // Inner chunks count with their headers. An outer chunk at offset 0 around an inner one with 4
  // payload bytes ends at 24, so its length is 24 - 0 - 10 = 14.
  const std::uint64_t length = bytes.size() - start - kChunkHeaderSize;
  PutLittleEndian(bytes.data() + start + 2, length, 8);
}

IOResult ISave::Write(const void* buf, ULONG nbytes, ULONG* nwrit) {
  if (nbytes > 0 && buf == nullptr) {
    if (nwrit != nullptr) *nwrit = 0;
    return IO_ERROR;
  }
  const auto* begin = static_cast<const unsigned char*>(buf);
  if (nbytes > 0) bytes.insert(bytes.end(), begin, begin + nbytes);
  if (nwrit != nullptr) *nwrit = nbytes;
  return IO_OK;
}

IOResult ISave::WriteUInt32(std::uint32_t v) {
  unsigned char buffer[4];
  PutLittleEndian(buffer, v, 4);
  ULONG written = 0;
  return Write(buffer, 4, &written);
}

IOResult ISave::WriteInt32(std::int32_t v) { return WriteUInt32(static_cast<std::uint32_t>(v)); }

IOResult ISave::WriteFloat(float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return WriteUInt32(bits);
}

// A 32-bit byte count, then the bytes without a terminator, so "abc" takes 7 bytes and embedded
// zeros survive.
IOResult ISave::WriteString(const std::string& s) {
  if (s.size() > 0xffffffffu) return IO_ERROR;
  if (WriteUInt32(static_cast<std::uint32_t>(s.size())) != IO_OK) return IO_ERROR;
  ULONG written = 0;
  return Write(s.data(), static_cast<ULONG>(s.size()), &written);
}

// Null data counts as zero bytes, so reads stop at the end of the data and never reach the
// pointer.
ILoad::ILoad(const unsigned char* bytes, std::size_t byteCount) : data(bytes), size(bytes != nullptr ? byteCount : 0) {}

// Reads are bounded by the innermost open chunk, or by the whole data when none is open, so a
// reader cannot run on into the next chunk.
std::size_t ILoad::LevelEnd() const { return open.empty() ? size : open.back().end; }

std::size_t ILoad::Remaining() const {
  const std::size_t end = LevelEnd();
  return position < end ? end - position : 0;
}

// The callback must return at the depth it was called at. It may leave payload unread, and so
// ignore an unknown ID by returning IO_OK, because CloseChunk skips to the chunk's end. The chunk
// is closed even when the callback fails.
IOResult ILoad::ReadChunks(const std::function<IOResult(USHORT id)>& readChunk) {
  for (;;) {
    const IOResult opened = OpenChunk();
    if (opened == IO_END) return IO_OK;
    if (opened != IO_OK) return IO_ERROR;
    const IOResult result = readChunk(CurChunkID());
    if (CloseChunk() != IO_OK || result != IO_OK) return IO_ERROR;
  }
}

IOResult ILoad::OpenChunk() {
  if (failed) return IO_ERROR;
  const std::size_t end = LevelEnd();
  if (position == end) return IO_END;
  // One to nine leftover bytes cannot hold a header, so they are an error and not a normal end.
  // The position never passes the level's end, which keeps the subtraction from wrapping.
  if (end - position < kChunkHeaderSize || open.size() >= kMaxChunkDepth) {
    failed = true;
    return IO_ERROR;
  }
  const auto id = static_cast<USHORT>(GetLittleEndian(data + position, 2));
  const std::uint64_t length = GetLittleEndian(data + position + 2, 8);
  const std::size_t room = end - position - kChunkHeaderSize;
  // Compared before anything is added, so a huge length cannot wrap the position, and a chunk
  // never reaches past the one around it.
  if (length > room) {
    failed = true;
    return IO_ERROR;
  }
  position += kChunkHeaderSize;
  open.push_back(Open{id, position + static_cast<std::size_t>(length)});
  return IO_OK;
}

USHORT ILoad::CurChunkID() const { return open.empty() ? 0 : open.back().id; }

IOResult ILoad::CloseChunk() {
  if (open.empty()) {
    failed = true;
    return IO_ERROR;
  }
  position = open.back().end;
  open.pop_back();
  return failed ? IO_ERROR : IO_OK;
}

// Unwinds chunks that a reader left open; a negative depth counts as 0. Closing does not clear an
// earlier failure.
IOResult ILoad::CloseToDepth(int depth) {
  while (static_cast<int>(open.size()) > std::max(depth, 0)) CloseChunk();
  return failed ? IO_ERROR : IO_OK;
}

IOResult ILoad::Read(void* buf, ULONG nbytes, ULONG* nread) {
  if (nread != nullptr) *nread = 0;
  if (failed || (nbytes > 0 && buf == nullptr)) {
    failed = true;
    return IO_ERROR;
  }
  const std::size_t available = Remaining();
  const std::size_t count = std::min<std::size_t>(nbytes, available);
  if (count > 0) std::memcpy(buf, data + position, count);
  position += count;
  if (nread != nullptr) *nread = static_cast<ULONG>(count);
  // A short read still delivers what was there: 4 bytes asked with 3 left copies 3 and reports 3.
  // It then fails, and so does each later read or OpenChunk, since nothing resets the flag here.
  if (count < nbytes) {
    failed = true;
    return IO_ERROR;
  }
  return IO_OK;
}

IOResult ILoad::ReadUInt32(std::uint32_t& v) {
  unsigned char buffer[4] = {};
  ULONG got = 0;
  if (Read(buffer, 4, &got) != IO_OK) return IO_ERROR;
  v = static_cast<std::uint32_t>(GetLittleEndian(buffer, 4));
  return IO_OK;
}

IOResult ILoad::ReadInt32(std::int32_t& v) {
  std::uint32_t bits = 0;
  if (ReadUInt32(bits) != IO_OK) return IO_ERROR;
  v = static_cast<std::int32_t>(bits);
  return IO_OK;
}

IOResult ILoad::ReadFloat(float& v) {
  std::uint32_t bits = 0;
  if (ReadUInt32(bits) != IO_OK) return IO_ERROR;
  // Copies the bit pattern, so the float comes back exactly as WriteFloat stored it, NaN payloads
  // included.
  std::memcpy(&v, &bits, sizeof v);
  return IO_OK;
}

IOResult ILoad::ReadString(std::string& s) {
  std::uint32_t length = 0;
  if (ReadUInt32(length) != IO_OK) return IO_ERROR;
  // The length is checked against the bytes that are there before anything is allocated.
  if (length > Remaining()) {
    failed = true;
    return IO_ERROR;
  }
  s.assign(reinterpret_cast<const char*>(data + position), length);
  position += length;
  return IO_OK;
}
