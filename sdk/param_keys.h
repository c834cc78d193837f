#pragma once
// Animation keys of a parameter (never an empty list here): linear between keys, held beyond the ends, and the span of times around t over
// which the keyed value cannot change.

#include <vector>

#include "sdk/param_block.h"

void EvaluateKeys(const std::vector<IParamBlock2::Key>& keys, TimeValue t, float out[3]);
Interval KeysValidity(const std::vector<IParamBlock2::Key>& keys, TimeValue t);
// A key at t, replacing one already at t; the keys stay sorted by time.
void InsertKey(std::vector<IParamBlock2::Key>& keys, TimeValue t, const float v[3]);
