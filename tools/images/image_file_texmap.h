#pragma once
// An image sub-map that a scene stores by its file's name instead of its pixels, so a grade saved over a 4K plate
// is a few kilobytes. The tool registers the class with the host, so scenes that hold it load; after loading,
// LoadImageFiles reads the named pictures (a name relative to the scene is found beside it).

#include <string>

#include "sdk/stand_in_texmaps.h"

class ImageFileTexmap : public ImageTexmap {
 public:
  static Class_ID ToolClassID() { return Class_ID(0x48776c01UL, 0x6966e001UL); }
  // Adds the class to the host's class directory (once), before any scene is loaded.
  static void RegisterClass();

  ImageFileTexmap() = default;
  // A sub-map for the picture in `path`; the pixels are set apart (SetImage).
  explicit ImageFileTexmap(const std::string& path);

  Class_ID ClassID() override { return ToolClassID(); }
  void GetClassName(MSTR& className) override { className = "Image file"; }

  // The picture's file, kept as an absolute path.
  void SetFile(const std::string& path);
  const std::string& File() const { return file_; }
  // The name Save writes: the file relative to the scene's folder when it lies below it, else absolute.
  void NameRelativeTo(const std::string& sceneFolder);

  IOResult Save(ISave* isave) override;  // the map header and the name, no pixels
  IOResult Load(ILoad* iload) override;  // the name only: the pixels come from LoadImageFiles
  ReferenceTarget* Clone(RemapDir& remap) override;

  const std::string& StoredName() const { return storedName_; }

 private:
  std::string file_;
  std::string storedName_;
};

class Texmap;

// The map's image-file sub-maps (at any depth): each name is resolved against the scene's folder and its picture
// read. Throws ToolError (failure) naming the scene and the file when one cannot be read.
void LoadImageFiles(Texmap& map, const std::string& scenePath);
// Before saving the map as a scene at scenePath: each image-file sub-map names its file relative to the scene.
void NameImageFilesFor(Texmap& map, const std::string& scenePath);
