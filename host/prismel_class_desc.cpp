/*
 * Answers the host's queries about the map class with fixed identity constants and module strings,
 * and creates a map on demand.
 */
#include "host/prismel_class_desc.h"

#include "host/module_strings.h"
#include "host/prismel.h"
#include "resources/huewright_resource_ids.h"

int PrismelClassDesc::IsPublic() { return 1; }

void* PrismelClassDesc::Create(BOOL /*loading*/) {
  Prismel* map = Prismel::ConstructOrNull();
  // Through void* the compiler can no longer adjust base addresses, so the pointer is first
  // converted to its Animatable part.
  return map != nullptr ? static_cast<Animatable*>(map) : nullptr;
}

const MCHAR* PrismelClassDesc::ClassName() { return huewright::LoadModuleString(IDS_CLASS_NAME); }

SClass_ID PrismelClassDesc::SuperClassID() { return TEXMAP_CLASS_ID; }

Class_ID PrismelClassDesc::ClassID() { return huewright::kPrismelClassId; }

const MCHAR* PrismelClassDesc::Category() { return huewright::LoadModuleString(IDS_CATEGORY); }

const MCHAR* PrismelClassDesc::InternalName() { return huewright::kPrismelInternalName; }

HINSTANCE PrismelClassDesc::HInstance() { return huewright::ModuleInstance(); }
