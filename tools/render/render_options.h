#pragma once
// The render command's options as given, for the command and the batch render that read them.

#include <string>
#include <vector>

#include "tools/render/render_views.h"
#include "tools/session/map_setup.h"

struct RenderOptions {
  MapSetupOptions setup;
  std::string backgroundPath, foregroundPath, foregroundBPath;
  std::vector<std::string> backgroundPaths;  // every --background value; one of them is backgroundPath too
  std::string framesText;                    // --frames: 1001-1100, 1001-1100x2, 1,5,10-20
  std::string ticksPerFrameText;             // --ticks-per-frame: host time of frame n is n times it
  bool keepGoing = false;                    // --keep-going: skip frames that cannot be read
  std::string colorSpaceIn, colorSpaceOut, colorConfigPath;  // --colorspace-in, --colorspace-out, --colorconfig
  std::string backgroundLayer, foregroundLayer, foregroundBLayer;  // empty: the unnamed layer
  bool onlyLayer = false;  // --only-layer: an OpenEXR output holds the graded layer alone, not the other channels
  std::string saveScenePath;
  bool sceneNamesImages = false;  // --scene-names-images: the saved scene names the image files, holds no pixels
  std::string sizeText;     // "WxH"
  std::string threadsText;  // empty: all cores
  std::string depthText;    // empty: the source's data format where the output holds it
  bool alpha = false;       // --alpha: write the map's alpha even when the source has none
  bool noAlpha = false;     // --no-alpha
  std::string compressionText;  // empty: the source's when the formats match, else the format's default
  bool force = false;       // --force: an output may replace an input
  RenderViewOptions view;
  std::string outputPath;
  bool quiet = false;
  bool json = false;  // --json: one JSON object on stdout at the end instead of the summary line
};
