#include "host/prismel_class_desc.h"

#include "host/module_strings.h"
#include "host/prismel.h"
#include "params/prismel_resource_ids.h"

int PrismelClassDesc::IsPublic() { return 1; }

void* PrismelClassDesc::Create(BOOL /*loading*/) {
  Prismel* map = Prismel::ConstructOrNull();
  return map != nullptr ? static_cast<Animatable*>(map) : nullptr;
}

const MCHAR* PrismelClassDesc::ClassName() { return huewright::LoadModuleString(huewright::kStrClassName); }

SClass_ID PrismelClassDesc::SuperClassID() { return TEXMAP_CLASS_ID; }

Class_ID PrismelClassDesc::ClassID() { return huewright::kPrismelClassId; }

const MCHAR* PrismelClassDesc::Category() { return huewright::LoadModuleString(huewright::kStrCategory); }

const MCHAR* PrismelClassDesc::InternalName() { return huewright::kPrismelInternalName; }

HINSTANCE PrismelClassDesc::HInstance() { return huewright::ModuleInstance(); }
