#pragma once
// The tool's name and version, as --version prints it and output files record it (Software).

#include <string>

#ifndef HUEWRIGHT_VERSION
#error "the build defines HUEWRIGHT_VERSION (the project's version)"
#endif

inline std::string ToolNameAndVersion() { return std::string("huewright ") + HUEWRIGHT_VERSION; }
