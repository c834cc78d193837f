#pragma once
// Writes the C++ source that defines a module's HostStandInResources() from a parsed script.

#include <string>

#include "sdk/rc/rc_model.h"

std::string GenerateResourceSource(const RcScript& script, const std::string& scriptName);
