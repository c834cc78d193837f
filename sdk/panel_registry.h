#pragma once
// The host's list of open parameter maps, so blocks and descriptions can reach the panels that show them.
// Panels live on the main thread; the list itself is guarded so a stray call elsewhere is still no data race.

#include <vector>

#include "sdk/param_map.h"

void RegisterOpenMap(IParamMap2* map);
void UnregisterOpenMap(IParamMap2* map);
bool IsOpenMap(IParamMap2* map);
// The open maps at this moment, oldest first.
std::vector<IParamMap2*> SnapshotOpenMaps();
// Each open map of a block made from desc shows parameter id (or all parameters) again.
void InvalidateMapsOfDesc(ParamBlockDesc2* desc, ParamID id, bool allParams);
void InvalidateMapsOfBlock(IParamBlock2* block);
// A block being deleted: its open maps keep their windows but no longer have a block.
void DetachMapsOfBlock(IParamBlock2* block);
IParamMap2* FindMapOfBlock(IParamBlock2* block);
// A target being deleted: no map button of an open map keeps showing it.
void ForgetTargetInOpenMaps(ReferenceTarget* target);

// The panel binding's reaction to an edit of `control`: the bound parameter gets the control's state (a spinner's
// value clamped to the parameter's range) at the panel's time, the control shows the stored value, then `msg`
// reaches the user dialog procedure. A control without a binding only sends the message.
void PanelControlEdited(HWND control, UINT msg, WPARAM wParam);

// The master panel of thing, holding its rollouts.
IAutoMParamDlg* CreateAutoMParamDlg(ClassDesc2* cd, ReferenceTarget* thing, std::vector<IParamMap2*> maps);
