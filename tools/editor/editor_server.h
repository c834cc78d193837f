#pragma once
// The limits the editor's server reads requests under: the request gate's sizes, applied while reading, and
// deadlines that free a connection that sends too slowly.

#include "tools/editor/loopback_server.h"

ServerLimits EditorServerLimits();
