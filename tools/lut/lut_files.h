#pragma once
// A sampled grade as LUT file text: the .cube forms that OpenColorIO, ffmpeg, compositors and editing suites read,
// the Academy's Common LUT Format (CLF, XML), and the Hald picture that ImageMagick and image editors apply.

#include <string>

#include "tools/lut/lut_lattice.h"
#include "tools/images/rgba_image.h"

// cube: one file, with a shaper in the form that carries the 1D table before the 3D one (LUT_1D_SIZE,
// LUT_1D_INPUT_RANGE, LUT_3D_INPUT_RANGE); cube3d: the 3D table alone; cubePair: the 3D table in the named file
// and the shaper as a 1D .cube beside it, for readers that take one table a file; clf; hald: a 16-bit PNG.
enum class LutFormat { cube, cube3d, cubePair, clf, hald };

// The one-file form: the shaper's 1D table before the 3D table, as OpenColorIO reads it.
std::string CubeWithShaperText(const SampledLut& lut);
// One table a file: the 3D table over the domain (or over 0..1 when a shaper in another file leads to it).
std::string CubeText(const SampledLut& lut);
// The shaper alone, as a 1D .cube over the domain (LUT_1D_SIZE, DOMAIN_MIN, DOMAIN_MAX).
std::string CubeShaperText(const SampledLut& lut);
// Where the shaper file of a pair lies: "grade.cube" gives "grade.shaper.cube".
std::string ShaperPathFor(const std::string& lutPath);
// A process list of a Range (the domain onto 0..1), the shaper as a LUT1D when there is one, and the LUT3D with
// tetrahedral interpolation.
std::string ClfText(const SampledLut& lut);
// The lattice as a Hald picture: size must be a square n² (level n), domain 0..1, no shaper; pixel i of the
// n³ × n³ picture holds lattice point i, red varying fastest.
RgbaImage HaldPicture(const SampledLut& lut);
// The Hald level (points a side is its square) of a lattice size, or 0 when the size is no square.
int HaldLevel(int size);
