#pragma once
// One frame of a render, in the steps a command puts together: the input images into the map, then the map shaded
// and streamed into an output picture file.

#include <memory>
#include <optional>
#include <string>

#include "sdk/max_types.h"
#include "tools/images/image_files.h"
#include "tools/render/parallel_shading.h"

class Texmap;
class ColorChoice;
class ColorConversion;

struct FrameInput {
  std::string path;                     // empty: the input keeps what the map has
  std::string layer;                    // empty: the unnamed layer
  std::string layerOption = "--layer";  // named in messages about a missing layer
  bool keepOthers = false;              // the file's other channels come too, for the output (OpenEXR)
};

struct FrameInputs {
  FrameInput background, foreground, foregroundB;
  bool namedInScene = false;  // the sub-maps are ones a saved scene stores by file name, without pixels
};

// What the frame's output is made from: the background image's traits and size when there is one.
struct FrameSource {
  PictureTraits traits;       // the chart's when no background image was read
  int width = 0, height = 0;  // 0: no background image was read
  std::shared_ptr<const OtherChannels> others;  // the background's channels besides the graded ones, when kept
};

// A frame's pictures as read, before they go into the map: what a batch reads of the next frame while it shades
// the current one.
struct FramePictures {
  std::optional<InputPicture> pictures[3];  // background, foreground, foreground B; empty: not read
  FrameSource source;
};

// Reads the given images, converted into the grading space on `threads` when `colour` asks for it. Touches no map,
// so it may run beside a render. Throws ToolError.
FramePictures ReadFramePictures(const FrameInputs& inputs, const ColorChoice* color = nullptr, int threads = 1);

// Makes the pictures read the map's sub-maps 0, 1 and 2. Throws ToolError.
FrameSource InstallFramePictures(Texmap& map, FramePictures&& pictures, const FrameInputs& inputs);

// ReadFramePictures, then InstallFramePictures.
FrameSource InstallInputImages(Texmap& map, const FrameInputs& inputs, const ColorChoice* color = nullptr,
                               int threads = 1);

struct FrameRequest {
  int width = 0, height = 0;
  TimeValue time = 0;
  int threads = 1;
  bool showProgress = false;
  Texmap* shaded = nullptr;  // shaded instead of the map when set: a view of it (render --view)
  ShadingProgress progress;  // told the fraction done instead of the progress bar, when set
  // The shaded colours converted on their way to the file, and the output tagged with this space (empty: as the
  // source), when set.
  const ColorConversion* outputConversion = nullptr;
  std::string outputColorSpace;
};

// Puts the test chart in as the background when the map has none, updates the map for request.time, shades it (or
// request.shaded) on request.threads and streams the rows into `writer` (Begin to Finish). A picture of another size
// than the source's drops the source's windows. Throws ToolError; the output is then not written.
ShadingResult RenderFrame(Texmap& map, const FrameRequest& request, const FrameSource& source, ImageFileWriter& writer);

// The note a render prints when the background holds channels the output cannot (passes of an OpenEXR file
// written to another format); empty when there is nothing to say.
std::string ChannelsLeftOutNote(const FrameSource& source, const FrameInputs& inputs, bool onlyLayer);
