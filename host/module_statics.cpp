// The module's static service objects, all in this one file: the language builds them in the order they
// stand here and destroys them in the reverse order. The block description names the other three, so it
// comes after them. (The opaque white of the colour engine is a compile-time constant: nothing to build.)

#include "host/module_statics.h"

#include "host/prismel_class_desc.h"
#include "params/prismel_dlg_proc.h"
#include "params/prismel_param_ids.h"
#include "params/prismel_param_table.h"
#include "params/vcol_accessor.h"
#include "resources/huewright_resource_ids.h"

namespace {

PrismelClassDesc prismelClassDesc;
VColPBAccessor vcolAccessor;
PrismelDlgProc prismelDlgProc;
ParamBlockDesc2 prismelParamBlockDesc(huewright::kPrismelBlockId, huewright::kPrismelBlockInternalName,
                                      /*localNameStringId=*/0, &prismelClassDesc, huewright::kPrismelBlockFlags,
                                      huewright::kParamBlockRef, IDD_PRISMEL_PANEL, IDS_ROLLOUT_TITLE,
                                      /*filterMask=*/0, /*rollupFlags=*/0, &prismelDlgProc,
                                      huewright::PrismelParamDefs(&vcolAccessor));

}  // namespace

namespace huewright {

PrismelClassDesc& ThePrismelClassDesc() { return prismelClassDesc; }
ParamBlockDesc2& ThePrismelParamBlockDesc() { return prismelParamBlockDesc; }

}  // namespace huewright
