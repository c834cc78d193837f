#pragma once
// Scene files: a magic header, then nested chunks (ID, length, payload). Each object is stored once with its class
// IDs, its references (by object index) and its own Save data; parameter blocks are stored by the host with their
// values and keys and rebuilt from the owner class's description.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/max_types.h"

class ReferenceTarget;
class HeldFolder;

class ISave {
 public:
  ISave();
  ~ISave();
  ISave(const ISave&) = delete;
  ISave& operator=(const ISave&) = delete;

  void BeginChunk(USHORT id);
  void EndChunk();
  IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit);

  IOResult WriteUInt32(std::uint32_t v);
  IOResult WriteInt32(std::int32_t v);
  IOResult WriteFloat(float v);
  // A 32-bit length, then the bytes.
  IOResult WriteString(const std::string& s);

  // The bytes written so far; valid once every chunk is closed.
  const std::vector<unsigned char>& Bytes() const { return bytes; }
  int OpenChunkDepth() const { return static_cast<int>(openChunks.size()); }

 private:
  std::vector<unsigned char> bytes;
  std::vector<std::size_t> openChunks;  // offsets of the open chunks' headers
};

class ILoad {
 public:
  // Reads from bytes [data, data + size), which must outlive the ILoad.
  ILoad(const unsigned char* data, std::size_t size);

  // IO_OK with a chunk opened; IO_END when no further chunk opens at this level; IO_ERROR for a chunk that does
  // not fit its parent, or after an earlier error.
  IOResult OpenChunk();
  USHORT CurChunkID() const;
  // Skips what is left of the current chunk.
  IOResult CloseChunk();
  // IO_ERROR (nread = what was there) when the current chunk holds fewer than nbytes.
  IOResult Read(void* buf, ULONG nbytes, ULONG* nread);

  IOResult ReadUInt32(std::uint32_t& v);
  IOResult ReadInt32(std::int32_t& v);
  IOResult ReadFloat(float& v);
  IOResult ReadString(std::string& s);

  // Bytes left in the current chunk (or the whole input at the top level).
  std::size_t Remaining() const;
  int Depth() const { return static_cast<int>(open.size()); }
  // Offset of the next byte to read from the start of the input.
  std::size_t Position() const { return position; }
  // Closes chunks until `depth` remain open.
  IOResult CloseToDepth(int depth);
  bool Failed() const { return failed; }

  // Opens each chunk left at this level in turn, lets `readChunk` read it (by its ID), and closes it. IO_OK once
  // no chunk is left; IO_ERROR as soon as a chunk does not open, read or close.
  IOResult ReadChunks(const std::function<IOResult(USHORT id)>& readChunk);

 private:
  struct Open {
    USHORT id;
    std::size_t end;
  };
  std::size_t LevelEnd() const;
  const unsigned char* data;
  std::size_t size;
  std::size_t position = 0;
  std::vector<Open> open;
  bool failed = false;
};

// Writes to a temporary file beside the target, then renames it. IO_ERROR (with a one-line message) when an
// object's Save fails or the file cannot be written.
IOResult SaveScene(const std::string& path, ReferenceTarget* root);
IOResult SaveScene(const std::string& path, ReferenceTarget* root, std::string* error);
// The same into the file `name` of a folder held open, written exclusively and renamed into place (never over an
// existing file when `replace` is false: that fails with EEXIST in *errorNumber). `shownName` names the file in
// messages ("" for `name`).
IOResult SaveSceneAt(const HeldFolder& folder, const std::string& name, ReferenceTarget* root, std::string* error,
                     const std::string& shownName = "", bool replace = true, int* errorNumber = nullptr);
// On success root is the loaded root (the caller deletes it through DeleteThis). A truncated, corrupt or foreign
// file gives IO_ERROR with a one-line message; everything made is deleted and root is nullptr.
IOResult LoadScene(const std::string& path, ReferenceTarget*& root, std::string* error = nullptr);
// The same over bytes in memory.
IOResult LoadSceneFromBytes(const unsigned char* data, std::size_t size, ReferenceTarget*& root,
                            std::string* error = nullptr);
IOResult SaveSceneToBytes(ReferenceTarget* root, std::vector<unsigned char>& bytes, std::string* error = nullptr);
// Test hook: makes the header's length and checksum match the bytes after it, so tests can reach the chunk reader
// with damaged content.
void RestampSceneChecksum(std::vector<unsigned char>& bytes);
