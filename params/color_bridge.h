#pragma once
// The host's colour types and the engine's meet here: the same components, copied one by one.

#include "engine/color.h"
#include "sdk/max_types.h"

namespace huewright {

inline AColor ToEngineColor(const ::AColor& c) { return AColor(c.r, c.g, c.b, c.a); }
inline ::AColor ToHostColor(const AColor& c) { return ::AColor(c.r, c.g, c.b, c.a); }
inline Color ToEngineColor(const ::Color& c) { return Color{c.r, c.g, c.b}; }
inline ::Color ToHostColor(const Color& c) { return ::Color(c.r, c.g, c.b); }

}  // namespace huewright
