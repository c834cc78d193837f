#pragma once
// A scene with keys, made the way a host would: blend goes from 0 at time 0 to 1 at time 4800, so a render's
// result shows which time it was evaluated at.

#include <gtest/gtest.h>

#include <string>

#include "sdk/param_block.h"
#include "tools/session/plugin_session.h"

// Call through ASSERT_NO_FATAL_FAILURE: it stops when the module has no blend parameter.
inline void SaveBlendFadeScene(const std::string& path) {
  PluginSession session(PluginSession::DefaultModulePath());
  IParamBlock2& block = session.Block();
  const ParamID blend = block.FindParamByName("blend");
  ASSERT_GE(blend, 0);
  block.SetKey(blend, 0, 0.0f);
  block.SetKey(blend, 4800, 1.0f);
  session.SaveSceneFile(path);
}
