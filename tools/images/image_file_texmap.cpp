/*
 * Keeps a picture in a scene as a file name and brings its pixels back after loading.
 * RegisterClass comes first, so the host can create the class while it loads a scene; Load then
 * restores only the stored name, and LoadImageFiles finds the file, reads it and sets the pixels.
 * Before a save, NameImageFilesFor works out the name that Save writes.
 */
#include "tools/images/image_file_texmap.h"

#include <filesystem>
#include <mutex>
#include <new>

#include "sdk/class_directory.h"
#include "sdk/scene_io.h"
#include "tools/images/image_library.h"
#include "tools/common/tool_error.h"

namespace {

constexpr USHORT kFileNameChunk = 0x2310;

class ImageFileTexmapClassDesc : public ClassDesc {
 public:
  int IsPublic() override { return 0; }
  // Null when memory runs out. The cast matters because the result travels as a void pointer,
  // which must hold the address of the Animatable base.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) ImageFileTexmap()); }
  const MCHAR* ClassName() override { return "Image file"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return ImageFileTexmap::ToolClassID(); }
  const MCHAR* Category() override { return "huewright"; }
  const MCHAR* InternalName() override { return "ImageFile"; }
};

std::filesystem::path FolderOf(const std::string& scenePath) {
  // Made absolute first, because a bare "shot.max" has an empty parent path.
  return std::filesystem::absolute(std::filesystem::path(scenePath)).parent_path();
}

// Depth first, each map before its own sub-maps. The index passed on is the slot in the direct
// parent, and a map reachable by two routes is visited twice.
template <typename Visit>
void ForEachImageFile(Texmap& map, const Visit& visit, int depth = 0) {
  if (depth > 16) return;  // sub-map graphs of a scene are shallow; a cycle must not recurse forever
  for (int i = 0; i < map.NumSubTexmaps(); ++i) {
    Texmap* sub = map.GetSubTexmap(i);
    if (sub == nullptr) continue;
    if (auto* imageFile = dynamic_cast<ImageFileTexmap*>(sub)) visit(*imageFile, i);
    ForEachImageFile(*sub, visit, depth + 1);
  }
}

}  // namespace

void ImageFileTexmap::RegisterClass() {
  static ImageFileTexmapClassDesc descriptor;
  static std::once_flag once;
  // The directory is given a pointer, so the descriptor is static and outlives this call.
  std::call_once(once, [] { ClassDirectory::Instance().AddClass(&descriptor); });
}

ImageFileTexmap::ImageFileTexmap(const std::string& path) { SetFile(path); }

void ImageFileTexmap::SetFile(const std::string& path) {
  // Normalised as text, without asking the disk: "/a/b/../c.png" becomes "/a/c.png".
  file_ = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

void ImageFileTexmap::NameRelativeTo(const std::string& sceneFolder) {
  const std::filesystem::path file(file_);
  const std::filesystem::path relative = file.lexically_relative(std::filesystem::path(sceneFolder));
  // For scene folder /shots/a, /shots/a/tex/p.exr is stored as "tex/p.exr", while /shots/b/p.exr
  // would be "../b/p.exr" and so stays absolute. An empty result means that no relative path
  // exists.
  const bool below = !relative.empty() && relative.native().rfind("..", 0) != 0;
  storedName_ = below ? relative.generic_string() : file.generic_string();
}

IOResult ImageFileTexmap::Save(ISave* isave) {
  isave->BeginChunk(STAND_IN_MAP_HEADER_CHUNK);
  IOResult result = MtlBase::Save(isave);
  // Closed before the result is looked at, so a failed write still leaves the chunks paired.
  isave->EndChunk();
  if (result != IO_OK) return result;
  isave->BeginChunk(kFileNameChunk);
  // A map that was never named relative to a scene is stored under its absolute path.
  result = isave->WriteString(storedName_.empty() ? file_ : storedName_);
  isave->EndChunk();
  return result;
}

IOResult ImageFileTexmap::Load(ILoad* iload) {
  bool named = false;
  const IOResult result = iload->ReadChunks([&](USHORT id) {
    if (id == STAND_IN_MAP_HEADER_CHUNK) return MtlBase::Load(iload);
    // Unknown chunks are passed over without an error.
    if (id != kFileNameChunk) return IO_OK;
    const IOResult read = iload->ReadString(storedName_);
    named = read == IO_OK && !storedName_.empty();
    return read;
  });
  if (result != IO_OK) return result;
  // A map without a name could never find its picture, so a missing or empty name fails the load.
  return named ? IO_OK : IO_ERROR;
}

ReferenceTarget* ImageFileTexmap::Clone(RemapDir& remap) {
  auto* copy = new ImageFileTexmap();
  copy->SetSharedImage(Width(), Height(), SharedPixels());
  copy->file_ = file_;
  copy->storedName_ = storedName_;
  BaseClone(this, copy, remap);
  return copy;
}

void LoadImageFiles(Texmap& map, const std::string& scenePath) {
  const std::filesystem::path folder = FolderOf(scenePath);
  ForEachImageFile(map, [&](ImageFileTexmap& imageFile, int slot) {
    const std::filesystem::path stored(imageFile.StoredName());
    // A relative name is taken from the scene's folder, not the working directory, so a scene and
    // its pictures can move together.
    const std::filesystem::path file = stored.is_absolute() ? stored : folder / stored;
    const std::string role = "image \"" + imageFile.StoredName() + "\" that scene \"" + scenePath + "\" names";
    if (!std::filesystem::is_regular_file(file)) {
      throw InputMissing("cannot find the " + role + " (looked for " + file.string() + ")",
                    "put the picture back, or save the scene again with the picture's new place");
    }
    RgbaImage image = ImageLibrary().readImageFile(file.string(), role);
    if (!imageFile.SetImage(image.width, image.height, std::move(image.pixels))) {
      throw Failure("the host refused the " + role + " for sub-map " + std::to_string(slot + 1),
                    "use a picture of at most " + std::to_string(ImageTexmap::kMaxSide) + " pixels a side");
    }
    // Set only once the pixels are in, and needed by a later save, which derives the stored name
    // from it. A failure on one picture leaves those before it loaded.
    imageFile.SetFile(file.string());
  });
}

void NameImageFilesFor(Texmap& map, const std::string& scenePath) {
  // Normalised like the paths SetFile keeps, because the relative name is found by comparing the
  // two paths part by part.
  const std::string folder = FolderOf(scenePath).lexically_normal().string();
  ForEachImageFile(map, [&](ImageFileTexmap& imageFile, int) { imageFile.NameRelativeTo(folder); });
}
