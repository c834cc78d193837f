#pragma once
// Reads a Windows resource script into its string table and dialog templates.

#include <string>

#include "sdk/rc/rc_model.h"

// Throws RcError ("file:line: message") for a fault in the script, std::runtime_error when it cannot be read.
RcScript ParseResourceScript(const std::string& path);
