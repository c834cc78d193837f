// Control IDs shared by a fixture script and (in a real module) its C++ code; the C code below must be ignored
// by the resource compiler, which takes only directives from headers.
#pragma once
#define IDC_BASE 300
#define IDC_NAME_EDIT (IDC_BASE + 2)
#define IDS_GREETING 5

int ignoredDeclaration(int argument);
struct Ignored { char unbalanced[2]; };
