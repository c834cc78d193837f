#pragma once
// The primaries and white point of the colour spaces whose names say which they are, as OpenEXR's standard
// `chromaticities` attribute holds them: red x y, green x y, blue x y, white x y (CIE 1931).

#include <array>
#include <optional>
#include <string>

using Chromaticities = std::array<float, 8>;

// The chromaticities of a colour space named for its primaries (sRGB, Rec.709, ACEScg, ACES2065-1, Rec.2020,
// P3-D65, in the spellings of OpenImageIO's and the usual OpenColorIO configs); none for other names, a data
// space among them.
std::optional<Chromaticities> KnownChromaticities(const std::string& colorSpace);
