#pragma once
// The four subcommands, each given its already-parsed command line.

#include <cstdio>
#include <string>
#include <vector>

struct MapSetupOptions {
  std::string modulePath;              // empty: PluginSession::DefaultModulePath()
  std::string scenePath;               // --scene
  std::vector<std::string> presets;    // --preset, applied before --set
  std::vector<std::string> sets;       // --set NAME=VALUE
  std::string timeText = "0";          // --time, host ticks
};

struct RenderOptions {
  MapSetupOptions setup;
  std::string backgroundPath, foregroundPath, foregroundBPath;
  std::string backgroundLayer, foregroundLayer, foregroundBLayer;  // empty: the unnamed layer
  std::string saveScenePath;
  std::string sizeText;     // "WxH"
  std::string threadsText;  // empty: all cores
  std::string depthText;    // empty: the source's data format where the output holds it
  bool alpha = false;       // --alpha: write the map's alpha even when the source has none
  bool noAlpha = false;     // --no-alpha
  std::string compressionText;  // empty: the source's when the formats match, else the format's default
  bool force = false;       // --force: an output may replace an input
  std::string outputPath;
  bool quiet = false;
};

struct EvalOptions {
  MapSetupOptions setup;
  std::string threadsText;
};

struct ParamsOptions {
  MapSetupOptions setup;
};

struct InfoOptions {
  std::string modulePath;
};

// Each returns the exit status or throws ToolError.
int RunRender(const RenderOptions& options);
int RunEval(const EvalOptions& options, int inputDescriptor, std::FILE* output);
int RunParams(const ParamsOptions& options, std::FILE* output);
int RunInfo(const InfoOptions& options, std::FILE* output);
