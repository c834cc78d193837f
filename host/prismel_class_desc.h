#pragma once
// The descriptor through which the host finds and creates the module's one class, the Prismel texture map.

#include "sdk/class_desc.h"

namespace huewright {

inline const Class_ID kPrismelClassId(0x9365CA45, 0x85475575);
inline constexpr const char* kPrismelInternalName = "Huewright";

}  // namespace huewright

class PrismelClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override;
  void* Create(BOOL loading = FALSE) override;
  const MCHAR* ClassName() override;
  SClass_ID SuperClassID() override;
  Class_ID ClassID() override;
  const MCHAR* Category() override;
  const MCHAR* InternalName() override;
  HINSTANCE HInstance() override;
};
