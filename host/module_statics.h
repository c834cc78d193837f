#pragma once
// The module's service objects, one of each per process, built at load and destroyed at unload.

class PrismelClassDesc;
class ParamBlockDesc2;

namespace huewright {

PrismelClassDesc& ThePrismelClassDesc();
ParamBlockDesc2& ThePrismelParamBlockDesc();

}  // namespace huewright
