// Saving and loading: the map's own chunk, and whole scenes with the map's references.

#include <string>
#include <vector>

#include "sdk/scene_io.h"
#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

using MapPersistenceTest = PluginTest;

// The chunk the map wraps its common header in. It is repeated here as a number, so a change of
// the ID in the module, which would make saved files unreadable, fails the test.
constexpr USHORT kMapHeaderChunk = 0x4000;

// The map saved as a whole scene and loaded back; null, with the failure reported, when either step fails.
HostPtr<Texmap> SavedAndLoaded(Texmap& map) {
  std::vector<unsigned char> bytes;
  std::string error;
  if (SaveSceneToBytes(&map, bytes, &error) != IO_OK) {
    ADD_FAILURE() << "saving the scene: " << error;
    return nullptr;
  }
  // Filled in by the loader through a reference. It is taken over by the returned pointer below.
  ReferenceTarget* loadedRoot = nullptr;
  if (LoadSceneFromBytes(bytes.data(), bytes.size(), loadedRoot, &error) != IO_OK) {
    ADD_FAILURE() << "loading the scene: " << error;
    return nullptr;
  }
  // A root that is not a texture map also ends as null, here without a reported failure, so each
  // caller asserts on the result.
  return HostPtr<Texmap>(dynamic_cast<Texmap*>(loadedRoot));
}

// Reads the saved bytes back chunk by chunk. The settings live in the parameter block, which the
// host saves as a reference of its own, so the map's chunk must hold the name and flags and
// nothing more.
TEST_F(MapPersistenceTest, SaveWritesOneChunkWithTheCommonHeaderOnly) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  map->SetName("Grade");
  ISave isave;
  ASSERT_EQ(map->Save(&isave), IO_OK);
  // Each chunk begun must have been ended. One left open would take in whatever is written after
  // it.
  ASSERT_EQ(isave.OpenChunkDepth(), 0);

  ILoad iload(isave.Bytes().data(), isave.Bytes().size());
  ASSERT_EQ(iload.OpenChunk(), IO_OK);
  EXPECT_EQ(iload.CurChunkID(), kMapHeaderChunk);
  std::vector<USHORT> inner;
  // Inside an open chunk, OpenChunk steps through the nested ones and stops answering IO_OK when
  // none is left. Each has to be closed before the next can be opened.
  while (iload.OpenChunk() == IO_OK) {
    inner.push_back(iload.CurChunkID());
    iload.CloseChunk();
  }
  // Compares the whole list, so a missing chunk, an extra one or a changed order each fail.
  EXPECT_EQ(inner, (std::vector<USHORT>{MTLBASE_NAME_CHUNK, MTLBASE_FLAGS_CHUNK}));
  iload.CloseChunk();
  EXPECT_EQ(iload.OpenChunk(), IO_END) << "the map writes nothing but its header chunk";
}

// Places an unknown chunk before the map's header and another after it. Loading must neither
// expect its header first nor stop once it has been found.
TEST_F(MapPersistenceTest, LoadReadsTheHeaderAndSkipsForeignChunks) {
  HostPtr<Texmap> source = CreateMap();
  HostPtr<Texmap> target = CreateMap();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  source->SetName("Loaded name");
  ISave isave;
  isave.BeginChunk(0x7777);
  // Content the map does not read. Closing the chunk has to move past these bytes, or the next
  // chunk would be looked for in the middle of them.
  isave.WriteUInt32(42);
  isave.EndChunk();
  ASSERT_EQ(source->Save(&isave), IO_OK);
  isave.BeginChunk(0x1234);
  isave.WriteString("not the map's");
  isave.EndChunk();

  ILoad iload(isave.Bytes().data(), isave.Bytes().size());
  EXPECT_EQ(target->Load(&iload), IO_OK);
  EXPECT_EQ(target->GetName(), "Loaded name");
  EXPECT_EQ(iload.OpenChunk(), IO_END) << "every chunk was closed";
}

TEST_F(MapPersistenceTest, LoadOfDamagedDataReportsAnError) {
  HostPtr<Texmap> source = CreateMap();
  HostPtr<Texmap> target = CreateMap();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  source->SetName("Truncated");
  ISave isave;
  ASSERT_EQ(source->Save(&isave), IO_OK);
  std::vector<unsigned char> bytes = isave.Bytes();
  // The size is unsigned, so taking 3 from a smaller one would wrap round to a huge number. This
  // check comes first for that reason.
  ASSERT_GT(bytes.size(), 4u);
  // Cuts into the last chunk, whose recorded length now reaches past the end of the data.
  bytes.resize(bytes.size() - 3);
  ILoad iload(bytes.data(), bytes.size());
  EXPECT_NE(target->Load(&iload), IO_OK) << "a chunk cut short is not the end of the data";
}

// The block, the map and the saved file must agree on what the output parameter holds, so only a texture output
// is taken there.
TEST_F(MapPersistenceTest, OutputParameterTakesOnlyATextureOutputAndTheSceneStillLoads) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  const ParamID output = Param(block, "output");
  ReferenceTarget* original = map->GetReference(0);
  ASSERT_NE(dynamic_cast<TextureOutput*>(original), nullptr);

  HostPtr<Texmap> otherMap = CreateMap();
  // Held by a pointer of its own, because a refused value gets no owner from the block and must
  // still be released here.
  HostPtr<ReferenceTarget> constant(new ConstantTexmap);
  // Three kinds that are not texture outputs: a whole map, a plain sub-map and a parameter block.
  // All pass as reference targets, so the parameter's type alone does not keep them out.
  for (ReferenceTarget* foreign : {static_cast<ReferenceTarget*>(otherMap.get()), constant.get(),
                                   static_cast<ReferenceTarget*>(otherMap->GetParamBlock(0))}) {
    EXPECT_FALSE(block.SetValue(output, 0, foreign));
    // After a refusal the map, the host's record of its references and the block must still name
    // the same object.
    EXPECT_EQ(map->GetReference(0), original);
    EXPECT_EQ(map->HostReference(0), original);
    EXPECT_EQ(block.GetReferenceTarget(output), original);
  }

  // Given a level of 2.0 so that it can be told from the original output after loading.
  auto* replacement = new TextureOutput;
  replacement->SetRGBLevel(2.0f);
  EXPECT_TRUE(block.SetValue(output, 0, static_cast<ReferenceTarget*>(replacement)));
  EXPECT_EQ(map->GetReference(0), replacement);

  HostPtr<Texmap> loaded = SavedAndLoaded(*map);
  ASSERT_NE(loaded, nullptr);
  auto* loadedOutput = dynamic_cast<TextureOutput*>(loaded->GetReference(0));
  ASSERT_NE(loadedOutput, nullptr);
  EXPECT_EQ(loadedOutput->GetRGBLevel(), 2.0f);
}

// Four floats per pixel, row by row, with red rising along x and green along y. In a 4 by 4
// picture the pixel at x 3, y 2 is 0.75, 0.5, 0.25, 0.75.
std::vector<float> Gradient(int width, int height) {
  std::vector<float> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgba.insert(rgba.end(), {static_cast<float>(x) / static_cast<float>(width),
                               static_cast<float>(y) / static_cast<float>(height), 0.25f, 0.75f});
    }
  }
  return rgba;
}

// Saves a map with sub-maps, changed settings and keys, then compares the loaded one in two ways:
// single values first, then shading at several times, which also catches differences in parameters
// not named here.
TEST_F(MapPersistenceTest, SceneRoundTripKeepsSettingsAnimationAndSubMaps) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  auto* image = new ImageTexmap;
  ASSERT_TRUE(image->SetImage(4, 4, Gradient(4, 4)));
  map->SetSubTexmap(0, image);
  // Slots 0 and 2 are filled and 1 is left empty, so a loader that closed the gap would be
  // noticed.
  map->SetSubTexmap(2, new ConstantTexmap(AColor(0.9f, 0.1f, 0.5f, 1.0f)));
  map->SetName("Round trip");
  block.SetValue(Param(block, "blueSource"), 0, 2);
  block.SetValue(Param(block, "globalOperation"), 0, 3);
  block.SetValue(Param(block, "lowTint"), 0, Color(0.2f, 0.7f, 0.1f));
  // Two keys with different values make the saturation multiplier change over time, so both the
  // shading and the validity depend on the time asked for.
  block.SetKey(Param(block, "satMultMaster"), 0, 1.0f);
  block.SetKey(Param(block, "satMultMaster"), 100, 3.0f);
  block.SetValue(Param(block, "lowTintStrength"), 0, 0.6f);

  HostPtr<Texmap> loaded = SavedAndLoaded(*map);
  ASSERT_NE(loaded, nullptr);

  EXPECT_EQ(loaded->ClassID(), map->ClassID());
  EXPECT_EQ(loaded->GetName(), "Round trip");
  EXPECT_NE(dynamic_cast<ImageTexmap*>(loaded->GetSubTexmap(0)), nullptr);
  EXPECT_EQ(loaded->GetSubTexmap(1), nullptr);
  EXPECT_NE(dynamic_cast<ConstantTexmap*>(loaded->GetSubTexmap(2)), nullptr);
  IParamBlock2& loadedBlock = Block(*loaded);
  EXPECT_EQ(loadedBlock.GetOwner(), loaded.get());
  EXPECT_EQ(loadedBlock.NumKeys(Param(loadedBlock, "satMultMaster")), 2);
  EXPECT_TRUE(SameColor(loadedBlock.GetColor(Param(loadedBlock, "lowTint")), Color(0.2f, 0.7f, 0.1f)));
  EXPECT_NE(dynamic_cast<TextureOutput*>(loaded->GetReference(0)), nullptr);

  // 0 and 100 fall on the keys and 40 lies between them, so the interpolation between keys must
  // survive saving as well.
  for (TimeValue t : {0, 40, 100}) {
    // Each map narrows an interval of its own, starting from FOREVER. Sharing one would let the
    // first map's limits hide a difference in the second's.
    Interval originalValid = FOREVER;
    Interval loadedValid = FOREVER;
    map->Update(t, originalValid);
    loaded->Update(t, loadedValid);
    EXPECT_EQ(loadedValid, originalValid) << t;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        ShadeContext sc = MakePixelShadeContext(x, y, 4, 4, t);
        // Both maps were updated for the same time just above. Shading without that would compare
        // records from an earlier time.
        EXPECT_TRUE(SameColor(loaded->EvalColor(sc), map->EvalColor(sc))) << "t " << t << " pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace plugin_test
