#pragma once
// huewright params --json: every parameter with its typed value, default, range and items, as one JSON document.

#include <string>

#include "sdk/max_types.h"

class IParamBlock2;
class ParameterCatalog;

std::string ParametersJson(IParamBlock2& block, const ParameterCatalog& catalog, TimeValue t);
