// Headless parameter maps: windows from the dialog template and bindings between controls and parameters.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "sdk/class_desc.h"
#include "sdk/float_to_int.h"
#include "sdk/panel_registry.h"
#include "sdk/param_map.h"
#include "sdk/resource_section.h"
#include "sdk/texmap.h"

namespace {

// Windows window class names ignore case, so "EDIT" and "Edit" must match.
bool SameClass(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// An id of 0 or less, or a load that reports no characters, gives an empty text, so callers need
// no check of their own.
std::string LoadModuleText(HINSTANCE instance, int id) {
  if (id <= 0) return std::string();
  char buffer[256];
  const int length = LoadStringA(instance, static_cast<UINT>(id), buffer, static_cast<int>(sizeof buffer));
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// An integer parameter is shown from its int, never through a float: a float has no exact INT_MAX, and converting
// it back would be undefined.
std::string FormatNumber(int v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d", v);
  return buffer;
}

std::string FormatNumber(float v) {
  char buffer[64];
  // The largest float has 39 digits before the point; with sign, point and three decimals that is
  // 44 characters, which fits the buffer.
  std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(v));
  return buffer;
}

// A spinner's value within the parameter's range; a not-a-number goes to the low end, as a spinner never shows one.
float ClampToRange(const ParamDef& def, float v) {
  if (!def.hasRange) return std::isnan(v) ? 0.0f : v;
  // Every type but TYPE_FLOAT takes its ends from the integer range. With a range of 0 to 100, a
  // value of 250 comes back as 100.
  const bool integral = def.type != TYPE_FLOAT;
  const float low = integral ? static_cast<float>(def.rangeLowInt) : def.rangeLowFloat;
  const float high = integral ? static_cast<float>(def.rangeHighInt) : def.rangeHighFloat;
  if (std::isnan(v) || v < low) return low;
  if (v > high) return high;
  return v;
}

// Ties the windows of one panel to the parameters of one block. The dialog owns its child windows
// and the bindings only point at them. The block is not owned and may be null; desc is fixed at
// construction, and the bindings depend on it.
class ParamMap2 : public IParamMap2 {
 public:
  // The material editor's own parameters are not needed: the stand-in's panel has no editor around it.
  ParamMap2(IParamBlock2* block, IMtlParams* /*imp*/, HINSTANCE instance, int dialogTemplateId,
            ParamMap2UserDlgProc* dlgProc)
      : block(block), desc(block != nullptr ? block->GetDesc() : nullptr), dlgProc(dlgProc) {
    // The windows must exist first, since BindControls looks them up by control id.
    BuildWindows(instance, dialogTemplateId);
    BindControls(instance);
  }

  ~ParamMap2() override = default;

  // Filled from the block before the user procedure hears of the panel.
  void Open() {
    // Registered before the user procedure runs, because PanelControlEdited ignores maps that are
    // not open; an edit made while handling WM_INITDIALOG is therefore still processed.
    RegisterOpenMap(this);
    Invalidate();
    SendMessageToDlgProc(WM_INITDIALOG, 0, 0);
  }

  void Close() {
    // Unregistered first, so edits made while the user procedure handles WM_DESTROY are ignored.
    // DeleteThis comes last, and dlgProc must not be used after it.
    UnregisterOpenMap(this);
    SendMessageToDlgProc(WM_DESTROY, 0, 0);
    if (dlgProc != nullptr) dlgProc->DeleteThis();
  }

  IParamBlock2* GetParamBlock() override { return block; }
  void SetParamBlock(IParamBlock2* newBlock) override {
    // The bindings hold parameter IDs of desc, so only a block with the same description can take
    // over. A null block is accepted and detaches the panel; its controls then keep what they last
    // showed, as Show does nothing without a block.
    if (newBlock != nullptr && newBlock->GetDesc() != desc) return;
    block = newBlock;
    if (dlgProc != nullptr) dlgProc->SetParamBlock(newBlock);
    Invalidate();
  }
  ParamBlockDesc2* GetDesc() override { return desc; }
  HWND GetHWnd() override { return dialog.get(); }
  TimeValue GetTime() override { return time; }
  void SetTime(TimeValue t) override {
    // Stored before the refresh, because Show reads the block at this time.
    time = t;
    Invalidate();
    if (dlgProc != nullptr) dlgProc->Update(t);
  }

  void Invalidate(ParamID id) override {
    for (const Binding& binding : bindings) {
      if (binding.id == id) Show(binding);
    }
  }
  void Invalidate() override {
    for (const Binding& binding : bindings) Show(binding);
  }

  INT_PTR SendMessageToDlgProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (dlgProc == nullptr) return 0;
    return dlgProc->DlgProc(time, this, dialog.get(), msg, wParam, lParam);
  }

  // Drops the address of a target from the controls that display it. The target is only compared,
  // not dereferenced, and the block is left untouched.
  void ForgetTarget(ReferenceTarget* target) {
    for (const Binding& binding : bindings) {
      for (HWND window : binding.windows) {
        if (window->mapTarget != target) continue;
        window->mapTarget = nullptr;
        window->text = "None";
      }
    }
  }

  void ControlEdited(HWND control, UINT msg, WPARAM wParam) {
    // The value is stored and then read back, so the control shows what the block really holds:
    // 250 typed into a 0 to 100 spinner becomes 100, and the edit field beside it follows. The
    // user procedure is told afterwards, and so finds the block already updated. It also hears of
    // controls that have no binding.
    if (const Binding* binding = FindBinding(control)) {
      if (block != nullptr) {
        Write(*binding, control);
        Show(*binding);
      }
    }
    SendMessageToDlgProc(msg, wParam, reinterpret_cast<LPARAM>(control));
  }

 private:
  struct Binding {
    ParamID id;
    int controlType;
    std::vector<HWND> windows;  // for spinners: the edit field, then the spinner
  };

  // There is a dialog window even when the template is not found; it then has no children, and no
  // parameter gets bound.
  void BuildWindows(HINSTANCE instance, int dialogTemplateId) {
    dialog = std::make_unique<HWND__>();
    dialog->id = dialogTemplateId;
    // The class name Windows gives its standard dialog boxes.
    dialog->className = "#32770";
    dialog->panel = this;
    if (desc != nullptr) dialog->text = LoadModuleText(instance, desc->rolloutTitleStringId);
    const DialogResource* resource = FindDialogResource(instance, dialogTemplateId);
    if (resource == nullptr) return;
    dialog->style = resource->style;
    dialog->x = resource->x;
    dialog->y = resource->y;
    dialog->cx = resource->cx;
    dialog->cy = resource->cy;
    for (int i = 0; i < resource->itemCount && resource->items != nullptr; ++i) {
      const DialogItemResource& item = resource->items[i];
      auto window = std::make_unique<HWND__>();
      window->id = item.id;
      window->className = item.windowClass != nullptr ? item.windowClass : "";
      window->text = item.text != nullptr ? item.text : "";
      window->style = item.style;
      window->x = item.x;
      window->y = item.y;
      window->cx = item.cx;
      window->cy = item.cy;
      window->parent = dialog.get();
      // Each window is a separate heap object, so the raw pointers kept in the bindings stay good
      // while the list of children grows.
      dialog->children.push_back(std::move(window));
    }
  }

  void BindControls(HINSTANCE instance) {
    // Without a description there are no bindings, which is why Show and Write can use desc
    // unchecked.
    if (desc == nullptr) return;
    for (int index = 0; index < desc->Count(); ++index) {
      const ParamDef& def = desc->GetParamDefByIndex(index);
      if (def.controlType == TYPE_NO_CONTROL) continue;
      Binding binding{def.id, def.controlType, {}};
      for (int controlId : def.controlIds) {
        // Control ids that the template lacks are skipped; a parameter with none of its controls
        // present gets no binding at all.
        if (HWND window = GetDlgItem(dialog.get(), controlId)) binding.windows.push_back(window);
      }
      if (binding.windows.empty()) continue;
      if (def.controlType == TYPE_INTLISTBOX) {
        for (HWND window : binding.windows) {
          // The items must be loaded before the first Show, which checks the selection against
          // their number.
          window->items.clear();
          for (int stringId : def.listItemStringIds) window->items.push_back(LoadModuleText(instance, stringId));
        }
      }
      bindings.push_back(std::move(binding));
    }
  }

  const Binding* FindBinding(HWND control) const {
    for (const Binding& binding : bindings) {
      if (std::find(binding.windows.begin(), binding.windows.end(), control) != binding.windows.end()) return &binding;
    }
    return nullptr;
  }

  // The parameter's value at the panel's time into its controls; nothing is notified.
  void Show(const Binding& binding) {
    if (block == nullptr) return;
    const ParamDef* def = desc->GetParamDef(binding.id);
    if (def == nullptr) return;
    switch (binding.controlType) {
      case TYPE_SPINNER: {
        const bool integral = def->type != TYPE_FLOAT;
        const int whole = integral ? block->GetInt(binding.id, time) : 0;
        const float v = integral ? static_cast<float>(whole) : block->GetFloat(binding.id, time);
        for (HWND window : binding.windows) {
          window->value = v;
          // Only edit fields carry the number as text; the spinner itself takes just the value.
          if (SameClass(window->className, kCustEditClass) || SameClass(window->className, "Edit")) {
            window->text = integral ? FormatNumber(whole) : FormatNumber(v);
          }
        }
        break;
      }
      case TYPE_COLORSWATCH: {
        const Color c = block->GetColor(binding.id, time);
        // The block's colour supplies the three channels, and the alpha already in the window is
        // kept.
        for (HWND window : binding.windows) window->color = AColor(c, window->color.a);
        break;
      }
      case TYPE_SINGLECHEKBOX: {
        const int checked = block->GetInt(binding.id, time) != 0 ? 1 : 0;
        for (HWND window : binding.windows) window->checked = checked;
        break;
      }
      case TYPE_INTLISTBOX: {
        const int value = block->GetInt(binding.id, time);
        for (HWND window : binding.windows) {
          // A value outside the list selects nothing: with three items, 2 selects the last and 3
          // gives -1.
          window->selection = value >= 0 && static_cast<std::size_t>(value) < window->items.size() ? value : -1;
        }
        break;
      }
      case TYPE_TEXMAPBUTTON: {
        ReferenceTarget* target = block->GetReferenceTarget(binding.id, time);
        std::string text = "None";
        // A material or map is shown by its name, or by its class name when unnamed. Other targets
        // show their class name, and an empty slot shows "None".
        if (auto* map = dynamic_cast<MtlBase*>(target)) {
          text = map->GetName();
          if (text.empty()) map->GetClassName(text);
        } else if (target != nullptr) {
          target->GetClassName(text);
        }
        for (HWND window : binding.windows) {
          window->mapTarget = target;
          window->text = text;
        }
        break;
      }
      default:
        break;
    }
  }

  // Stores the control's state at the panel's time. ControlEdited has already checked that block
  // is not null.
  void Write(const Binding& binding, HWND control) {
    const ParamDef* def = desc->GetParamDef(binding.id);
    if (def == nullptr) return;
    switch (binding.controlType) {
      case TYPE_SPINNER: {
        // Clamping comes before rounding, so RoundToInt gets neither a not-a-number nor, where the
        // parameter has a range, a value far beyond it.
        const float v = ClampToRange(*def, control->value);
        if (def->type == TYPE_FLOAT) {
          block->SetValue(binding.id, time, v);
        } else {
          block->SetValue(binding.id, time, RoundToInt(v));
        }
        break;
      }
      case TYPE_COLORSWATCH:
        block->SetValue(binding.id, time, control->color.ToColor());
        break;
      case TYPE_SINGLECHEKBOX:
        block->SetValue(binding.id, time, control->checked != 0 ? 1 : 0);
        break;
      case TYPE_INTLISTBOX:
        block->SetValue(binding.id, time, control->selection);
        break;
      case TYPE_TEXMAPBUTTON:
        if (def->type == TYPE_TEXMAP) {
          // A target that is not a Texmap turns into a null pointer here.
          block->SetValue(binding.id, time, dynamic_cast<Texmap*>(control->mapTarget));
        } else {
          block->SetValue(binding.id, time, control->mapTarget);
        }
        break;
      default:
        break;
    }
  }

  // Neither the block nor dlgProc is freed by the destructor; the procedure is released through
  // DeleteThis in Close.
  IParamBlock2* block;
  ParamBlockDesc2* desc;
  ParamMap2UserDlgProc* dlgProc;
  std::unique_ptr<HWND__> dialog;
  std::vector<Binding> bindings;
  TimeValue time = 0;
};

}  // namespace

void ForgetTargetInOpenMaps(ReferenceTarget* target) {
  // The cast relies on each registered map being a ParamMap2, whose Open does the registering.
  // Working on a snapshot keeps the loop apart from the list of open maps itself.
  for (IParamMap2* map : SnapshotOpenMaps()) static_cast<ParamMap2*>(map)->ForgetTarget(target);
}

IParamMap2* CreateCPParamMap2(IParamBlock2* block, IMtlParams* imp, HINSTANCE instance, int dialogTemplateId,
                              ParamMap2UserDlgProc* dlgProc) {
  auto* map = new ParamMap2(block, imp, instance, dialogTemplateId, dlgProc);
  // The user procedure gets WM_INITDIALOG inside this call, before the caller has the returned
  // pointer, so it must use the map passed to DlgProc.
  map->Open();
  return map;
}

// Takes only maps made by CreateCPParamMap2, since the cast is unchecked. Close runs before the
// delete so that the user procedure still sees a live map and window during WM_DESTROY.
void DestroyCPParamMap2(IParamMap2* map) {
  if (map == nullptr) return;
  auto* concrete = static_cast<ParamMap2*>(map);
  concrete->Close();
  delete concrete;
}

void PanelControlEdited(HWND control, UINT msg, WPARAM wParam) {
  IParamMap2* map = PanelOfWindow(control);
  // A control without a panel, or one whose panel is not open, is ignored; the map is not
  // dereferenced until this check has passed.
  if (map == nullptr || !IsOpenMap(map)) return;
  static_cast<ParamMap2*>(map)->ControlEdited(control, msg, wParam);
}
