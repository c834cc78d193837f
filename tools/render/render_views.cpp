/*
 * Turns the view options into checked settings, then wraps the map in a second map that a renderer
 * can shade in its place. The settings and the optional range weights are fixed when the wrapper
 * is built, and each shading call picks its result from them. Depending on the view, a point is
 * answered by the graded map, by its background sub-map, by both or by the weights. The graded
 * view needs no wrapper, so a null result stands for it.
 */
#include "tools/render/render_views.h"

#include <cmath>

#include "interfaces/range_weights.h"
#include "sdk/texmap.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

// Shades the view: reads the map and its background sub-map, as the host's shading threads do, and writes
// nothing, so many threads may shade it at once.
class ViewTexmap : public Texmap {
 public:
  ViewTexmap(Texmap& map, const RenderViewSettings& settings, huewright::IRangeWeights* weights)
      : map_(map), settings_(settings), weights_(weights) {}

  Class_ID ClassID() override { return Class_ID(0x48571e01UL, 0x0000a1e4UL); }
  void GetClassName(MSTR& className) override { className = "View"; }

  AColor EvalColor(ShadeContext& sc) override {
    switch (settings_.view) {
      case RenderView::ranges: {
        // Highlights red, midtones green, shadows blue, each as strong as its weight.
        const huewright::RangeWeightValues w = weights_->WeightsAt(sc);
        return AColor(w.highlights, w.midtones, w.shadows, 1.0f);
      }
      // The line itself belongs to the graded side: with split 0.3, a point at x 0.29 shows the
      // background and one at 0.3 the grade.
      case RenderView::split: return sc.UVW().x < settings_.split ? Ungraded(sc) : map_.EvalColor(sc);
      case RenderView::difference: {
        const AColor graded = map_.EvalColor(sc);
        const AColor ungraded = Ungraded(sc);
        // The gap is absolute and not clamped: graded 0.50 against ungraded 0.45 at scale 4 gives
        // 0.20, and a large gap can pass 1. Alpha is fixed at 1, so a change in alpha alone does
        // not show.
        const float k = settings_.differenceScale;
        return AColor(std::fabs(graded.r - ungraded.r) * k, std::fabs(graded.g - ungraded.g) * k,
                      std::fabs(graded.b - ungraded.b) * k, 1.0f);
      }
      default: return map_.EvalColor(sc);
    }
  }

 private:
  // The picture before the grade: the map's background sub-map as it is.
  AColor Ungraded(ShadeContext& sc) {
    Texmap* background = map_.GetSubTexmap(0);
    return background != nullptr ? background->EvalColor(sc) : AColor(0.0f, 0.0f, 0.0f, 1.0f);
  }

  Texmap& map_;
  RenderViewSettings settings_;
  // May be null in the split and difference views. The ranges case reads it without a check
  // because MakeRenderView refuses that view when it is null.
  huewright::IRangeWeights* weights_;
};

float ParseFraction(const std::string& option, const std::string& text, float low, float high, const char* example) {
  const auto value = ParseFloat(TrimSpaces(text));
  // Negated so that NaN, which fails both comparisons, is refused along with text that does not
  // parse; both limits themselves are accepted.
  if (!value || !(*value >= low && *value <= high)) {
    throw UsageError(option + " \"" + text + "\" is out of range",
                     "give a number from " + FormatFloatShort(low) + " to " + FormatFloatShort(high) + ", e.g. " +
                         option + " " + example);
  }
  return *value;
}

}  // namespace

RenderViewSettings ParseRenderView(const RenderViewOptions& options) {
  RenderViewSettings settings;
  const std::string view = ToLower(options.viewText);
  if (view.empty() || view == "graded") {
    settings.view = RenderView::graded;
  } else if (view == "ranges") {
    settings.view = RenderView::ranges;
  } else if (view == "split") {
    settings.view = RenderView::split;
  } else if (view == "difference") {
    settings.view = RenderView::difference;
  } else {
    throw UsageError("unknown view \"" + options.viewText + "\"", "use --view graded, ranges, split or difference");
  }
  // Empty text leaves the default of RenderViewSettings in place, here 0.5.
  if (!options.splitText.empty()) {
    if (settings.view != RenderView::split) throw UsageError("--split moves the split view's line", "add --view split");
    settings.split = ParseFraction("--split", options.splitText, 0.0f, 1.0f, "0.3");
  }
  if (!options.differenceScaleText.empty()) {
    if (settings.view != RenderView::difference) {
      throw UsageError("--difference-scale scales the difference view", "add --view difference");
    }
    settings.differenceScale = ParseFraction("--difference-scale", options.differenceScaleText, 0.0f, 1e6f, "10");
  }
  return settings;
}

std::unique_ptr<Texmap, HostObjectDeleter> MakeRenderView(Texmap& map, const RenderViewSettings& settings) {
  if (settings.view == RenderView::graded) return nullptr;
  auto* weights = static_cast<huewright::IRangeWeights*>(map.GetInterface(huewright::kRangeWeightsInterfaceId));
  if (settings.view == RenderView::ranges && weights == nullptr) {
    throw Failure("the module's map offers no range weights", "use the Huewright module for --view ranges");
  }
  return std::unique_ptr<Texmap, HostObjectDeleter>(new ViewTexmap(map, settings, weights));
}
