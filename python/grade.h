#pragma once
// One grade for scripts: a map of the plug-in module, set up, edited and shaded through the tool's own session
// code (the host stand-in, the map's panel for every edit, the parallel shading loop). Free of Python, so the
// bindings only translate arrays and exceptions.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sdk/max_types.h"
#include "tools/session/map_setup.h"
#include "tools/session/parameter_assignment.h"
#include "tools/render/render_views.h"

// A picture in caller memory: float32 samples, 3 or 4 channels, strides in bytes (any sign, any layout).
struct StridedPicture {
  const char* data = nullptr;
  int height = 0;
  int width = 0;
  int channels = 4;
  std::ptrdiff_t rowStride = 0, pixelStride = 0, channelStride = 0;
  bool Packed() const;  // rows of RGBA floats one after the other
};

// A writable picture of the same kind.
struct StridedOutput {
  char* data = nullptr;
  int height = 0;
  int width = 0;
  int channels = 4;
  std::ptrdiff_t rowStride = 0, pixelStride = 0, channelStride = 0;
};

enum class AlphaMode { straight, premultiplied };

// A parameter's value as a script sees it: numbers, truth values, list items by text, colours as (r, g, b); maps
// and references by the tool's description of them.
using ParameterValue = std::variant<double, long long, bool, std::string, std::vector<double>>;

struct ParameterRow {
  int id = 0;
  std::string name, displayName, type, value, defaultValue, range;
  bool animatable = false;
  std::vector<std::string> items;
};

class Grade {
 public:
  // Presets, grade files and assignments in the tool's order (MapSetupOptions); throws ToolError.
  explicit Grade(const MapSetupOptions& setup);
  ~Grade();
  Grade(const Grade&) = delete;
  Grade& operator=(const Grade&) = delete;

  // Everything is checked before anything is written, then each is made as the user's edit in the map's panel, in
  // order; throws ToolError (usage).
  void Assign(const std::vector<ParameterAssignment>& assignments);
  // The lines of a grade file's text, as --settings applies them; `label` names the text in messages.
  void ApplySettingsText(const std::string& text, const std::string& label);
  ParameterValue Value(const std::string& name) const;
  std::vector<ParameterRow> Parameters() const;
  std::vector<std::string> Names() const;
  // The map's panel as the editor draws it (JSON: every dialog item, its place, kind, text and bound parameter).
  std::string PanelLayout() const;
  TimeValue Time() const { return prepared_.time; }

  // The settings that differ from a new map's, as a grade file holds them.
  std::string SettingsText() const;
  void SaveSettings(const std::string& path) const;
  void SaveScene(const std::string& path);

  // The grade (or its view) over the pictures: background required, foregrounds optional (a slot not given keeps
  // what the map holds). The pictures are the map's inputs for this call only: its own sub-maps are back after. Straight
  // colour is what the map sees: premultiplied pictures are divided by alpha first and the result multiplied
  // again. Callers hold no interpreter lock; the grade's own lock keeps edits out while it shades.
  void Shade(const StridedPicture& background, const StridedPicture* foreground, const StridedPicture* foregroundB,
             AlphaMode alpha, const StridedOutput& out, int threads, const RenderViewSettings& view);

  // N colours each (rows of 3 or 4 floats); the results as N rows of RGBA, as `huewright eval` answers.
  void Evaluate(const StridedPicture& background, const StridedPicture* foreground, const StridedPicture* foregroundB,
                float* rgbaOut, int threads);

  // The grade as a 3D LUT file, written by the tool's lut command from a copy of this grade's map.
  void WriteLut(const std::string& path, const std::string& sizeText, const std::string& domainText,
                const std::string& shaperText, const std::string& formatText, int threads);

  std::mutex& Lock() const { return mutex_; }

 private:
  PreparedMap prepared_;
  mutable std::mutex mutex_;
};

// Where the plug-in module is for a grade made without one named: $HUEWRIGHT_MODULE, else huewright.dlt beside
// the Python module, else in the bin folder of the tree it is installed in (lib/python3/dist-packages/../../../bin).
std::string GradeModulePath();
