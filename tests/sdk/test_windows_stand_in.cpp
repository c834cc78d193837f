#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sdk/resource_section.h"
#include "sdk/windows_stand_in.h"

namespace {

// The gaps between IDs give the tests a missing string to ask for, and ID 9 is present but empty.
// LoadStringA returns 0 for both.
const ResourceString kStrings[] = {{1, "Hello"}, {7, "Seven"}, {9, ""}};
const DialogItemResource kItems[] = {{100, "Static", "Label", WS_CHILD | WS_VISIBLE, 1, 2, 3, 4}};
const DialogResource kDialogs[] = {{200, WS_CHILD, 0, 0, 50, 60, "MS Sans Serif", 8, "", kItems, 1}};
// The numbers are the lengths of the arrays before them and must be changed together with the
// tables.
const ResourceSection kSection = {kStrings, 3, kDialogs, 1};

class RegisteredModule : public ::testing::Test {
 protected:
  void SetUp() override { instance = RegisterResourceModule(&kSection, "strings"); }
  void TearDown() override { UnregisterResourceModule(instance); }
  HINSTANCE instance = nullptr;
};

TEST_F(RegisteredModule, LoadStringCopiesWithinTheBufferLimit) {
  struct Case {
    UINT id;
    int bufferMax;
    int length;
    const char* text;
  };
  const Case cases[] = {
      {1, 256, 5, "Hello"},  // whole string
      {1, 6, 5, "Hello"},    // exactly room for the NUL
      {1, 5, 4, "Hell"},     // one short: cut, still terminated
      {7, 2, 1, "S"},
      {1, 1, 0, ""},         // room for the NUL only
      {9, 16, 0, ""},        // an empty string loads as length 0
      {3, 16, 0, ""},        // missing ID leaves an empty buffer
  };
  for (const Case& c : cases) {
    char buffer[32];
    // The fill makes stray writes visible: after "Hello" and its NUL, index 6 must still hold 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(instance, c.id, buffer, c.bufferMax), c.length) << "id " << c.id << " max " << c.bufferMax;
    EXPECT_STREQ(buffer, c.text) << "id " << c.id << " max " << c.bufferMax;
    EXPECT_EQ(buffer[c.length + 1], 'x') << "wrote past the terminator, id " << c.id;
  }
}

TEST_F(RegisteredModule, LoadStringRefusesBadArguments) {
  char buffer[8] = "keep";
  EXPECT_EQ(LoadStringA(instance, 1, buffer, 0), 0);
  EXPECT_STREQ(buffer, "keep") << "a zero-sized buffer must not be touched";
  EXPECT_EQ(LoadStringA(instance, 1, buffer, -3), 0);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(LoadStringA(instance, 1, nullptr, 8), 0);
  // Unlike a zero or negative size, a bad instance with a usable buffer empties it, so "keep" is
  // gone afterwards.
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, 8), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(RegisteredModule, DialogLookupByInstanceAndId) {
  const DialogResource* dialog = FindDialogResource(instance, 200);
  ASSERT_NE(dialog, nullptr);
  // The lookup returns the registered table's own entry, not a copy.
  EXPECT_EQ(dialog, &kDialogs[0]);
  EXPECT_EQ(FindDialogResource(instance, 201), nullptr);
  EXPECT_EQ(FindDialogResource(nullptr, 200), nullptr);
  EXPECT_EQ(GetResourceSection(instance), &kSection);
  EXPECT_STREQ(ResourceModuleName(instance), "strings");
}

TEST(ResourceModules, InstancesWithoutResourcesOrUnregisteredFindNothing) {
  HINSTANCE bare = RegisterResourceModule(nullptr, "bare");
  char buffer[8] = "keep";
  // A module without a section still counts as registered; its lookups simply find nothing.
  EXPECT_TRUE(IsResourceModule(bare));
  EXPECT_EQ(LoadStringA(bare, 1, buffer, 8), 0);
  EXPECT_EQ(FindDialogResource(bare, 200), nullptr);

  HINSTANCE full = RegisterResourceModule(&kSection);
  EXPECT_NE(full, bare);
  EXPECT_EQ(LoadStringA(full, 7, buffer, 8), 5);
  UnregisterResourceModule(full);
  // The old handle is still passed in after unregistering, and each query has to answer as for an
  // unknown module.
  EXPECT_FALSE(IsResourceModule(full));
  EXPECT_EQ(LoadStringA(full, 7, buffer, 8), 0) << "an unloaded module's strings must be gone";
  EXPECT_EQ(FindDialogResource(full, 200), nullptr);
  EXPECT_STREQ(ResourceModuleName(full), "");

  UnregisterResourceModule(bare);
  UnregisterResourceModule(nullptr);  // harmless
}

TEST(WindowsStandIn, CommonControlsInitialisationIsCounted) {
  // The counter belongs to the whole process, so only differences from this starting value are
  // checked.
  const int before = CommonControlsInitCount();
  InitCommonControls();
  EXPECT_EQ(CommonControlsInitCount(), before + 1);

  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  EXPECT_EQ(InitCommonControlsEx(&init), TRUE);
  EXPECT_EQ(CommonControlsInitCount(), before + 2);

  // The size field must match the structure. A refused call returns FALSE and leaves the count
  // alone.
  INITCOMMONCONTROLSEX wrongSize{3, ICC_WIN95_CLASSES};
  EXPECT_EQ(InitCommonControlsEx(&wrongSize), FALSE);
  EXPECT_EQ(InitCommonControlsEx(nullptr), FALSE);
  EXPECT_EQ(CommonControlsInitCount(), before + 2);
}

TEST(WindowsStandIn, WordsOfAMessageParameter) {
  // Bits above the low 32 of a 64-bit WPARAM must not leak into either word.
  const WPARAM wide = static_cast<WPARAM>(0x7777ABCD1624ull);
  // The low 16 bits are 0x1624 and the next 16 are 0xABCD; the 0x7777 above them is dropped.
  EXPECT_EQ(LOWORD(wide), 0x1624);
  EXPECT_EQ(HIWORD(wide), 0xABCD);
  // The low word comes first: 1046 is 0x0416, so the packed value is 0x12340416.
  const WPARAM packed = MAKEWPARAM(1046, 0x1234);
  EXPECT_EQ(LOWORD(packed), 1046);
  EXPECT_EQ(HIWORD(packed), 0x1234);
  EXPECT_EQ(LOWORD(static_cast<LPARAM>(-1)), 0xFFFF);
}

}  // namespace
