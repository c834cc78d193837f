#pragma once
// The subcommands, each given its already-parsed command line.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/render/render_views.h"

struct MapSetupOptions {
  std::string modulePath;              // empty: PluginSession::DefaultModulePath()
  std::string scenePath;               // --scene
  std::vector<std::string> presets;    // --preset, applied before --settings
  std::vector<std::string> settingsPaths;  // --settings FILE, grade files applied before --set
  std::vector<std::string> sets;       // --set NAME=VALUE
  std::string timeText = "0";          // --time, host ticks
};

struct RenderOptions {
  MapSetupOptions setup;
  std::string backgroundPath, foregroundPath, foregroundBPath;
  std::vector<std::string> backgroundPaths;  // every --background value; one of them is backgroundPath too
  std::string framesText;                    // --frames: 1001-1100, 1001-1100x2, 1,5,10-20
  std::string ticksPerFrameText;             // --ticks-per-frame: host time of frame n is n times it
  bool keepGoing = false;                    // --keep-going: skip frames that cannot be read
  std::string colourSpaceIn, colourSpaceOut, colourConfigPath;  // --colorspace-in, --colorspace-out, --colorconfig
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

struct EvalOptions {
  MapSetupOptions setup;
  std::string threadsText;
  bool rgb = false;  // --rgb: a line is the background's r g b [a]; the foregrounds come from the options below
  std::string foregroundText, foregroundBText;  // --foreground, --foreground-b: "r,g,b" or "r,g,b,a"
};

struct ParamsOptions {
  MapSetupOptions setup;
  std::string writeSettingsPath;  // --write-settings FILE
  bool json = false;              // --json: the listing as one JSON document
};

struct LutOptions {
  MapSetupOptions setup;
  std::string sizeText;     // points a side; empty: 65
  std::string domainText;   // "MIN,MAX"; empty: 0,1
  std::string shaperText;   // "auto", "curve", "log", "none"; empty: auto
  std::string formatText;   // "cube", "cube3d", "cube-pair", "clf", "hald"; empty: from the output's extension
  std::string threadsText;  // empty: all cores
  std::string colourSpaceIn, colourSpaceOut, colourConfigPath;  // --colorspace-in, --colorspace-out, --colorconfig
  std::string sourceSpace;  // --source-space: the space of the pictures the LUT is for
  std::string latticeText;  // "fitted", "exact"; empty: fitted
  std::string ocioLook;     // --ocio-look NAME: also write a config offering the LUT as this look
  std::string outputPath;
  std::vector<std::string> commandLine;  // the arguments, for the file's notes
  std::string madeFrom;  // --made-from: what the notes name as the grade's source instead of the command line
  bool quiet = false;
  bool json = false;  // --json: one JSON object on stdout at the end instead of the summary line
};

struct EditOptions {
  MapSetupOptions setup;
  std::string backgroundPath, foregroundPath, foregroundBPath;
  std::string portText;                 // empty: a free port
  std::string previewText = "4096x4096";  // the largest preview the page may ask for
  std::string threadsText;              // empty: all cores
  std::string maxMegapixelsText;        // empty: the editor's default limit
  std::string colourSpaceIn, colourSpaceOut, colourConfigPath;  // as render takes them
  bool open = false;                    // start the desktop's browser
};

struct InfoOptions {
  std::string modulePath;
  bool colourSpaces = false;     // --colorspaces: list the colour config's spaces instead of the module
  bool json = false;             // --json: one JSON document instead of the lines
  std::string colourConfigPath;  // --colorconfig FILE
  std::string picturePath;       // FILE: how that picture was made instead of the module
};

// Each returns the exit status or throws ToolError.
int RunRender(const RenderOptions& options);
int RunEval(const EvalOptions& options, int inputDescriptor, std::FILE* output);
int RunParams(const ParamsOptions& options, std::FILE* output);
int RunLut(const LutOptions& options);
int RunInfo(const InfoOptions& options, std::FILE* output);
// info FILE and info --colorspaces, which need the image library.
int RunInfoPictures(const InfoOptions& options, std::FILE* output);
// Serves the editor until Ctrl-C or SIGTERM.
int RunEdit(const EditOptions& options);
