#pragma once
// A module's compiled resources (string table and dialog templates) and the host's record of loaded modules.
// The structs are plain data: host_rc generates them from a resource script into the module's own source.

#include "sdk/windows_stand_in.h"

struct ResourceString {
  unsigned id;
  const char* text;
};

struct DialogItemResource {
  int id;
  const char* windowClass;
  const char* text;
  unsigned long style;
  int x, y, cx, cy;
};

struct DialogResource {
  int id;
  unsigned long style;
  int x, y, cx, cy;
  const char* fontName;
  int pointSize;
  const char* caption;
  const DialogItemResource* items;
  int itemCount;
};

struct ResourceSection {
  const ResourceString* strings;
  int stringCount;
  const DialogResource* dialogs;
  int dialogCount;
};

// The signature of the function a module exports as HostStandInResources.
using HostStandInResourcesFn = const ResourceSection* (*)();

// Makes a module record for `resources` (may be null: a module without resources) and returns its instance.
// The section must outlive the registration. `name` is kept for messages (the module's path).
HINSTANCE RegisterResourceModule(const ResourceSection* resources, const char* name = nullptr);
// Forgets the record; the instance is invalid afterwards. Unknown or null instances are ignored.
void UnregisterResourceModule(HINSTANCE instance);
// True while `instance` is registered.
bool IsResourceModule(HINSTANCE instance);

// nullptr for a null or unknown instance or one without resources.
const ResourceSection* GetResourceSection(HINSTANCE instance);
// The module's name given at registration ("" for unknown instances).
const char* ResourceModuleName(HINSTANCE instance);

// Lookups in a module's resources; nullptr when the instance is unknown or lacks the ID.
const DialogResource* FindDialogResource(HINSTANCE instance, int id);
const char* FindResourceString(HINSTANCE instance, UINT id);

// The same lookups in a section directly.
const DialogResource* FindDialogInSection(const ResourceSection* section, int id);
const char* FindStringInSection(const ResourceSection* section, UINT id);
