/*
 * Checks that assets created in memory can be found by class and by name, and that they drop out
 * of the results once destroyed or once the runtime shuts down. The fixture's runner brings the
 * engine up before each test body, and the tests count on starting with no assets of their own
 * classes.
 */
#include "engine/assets/asset_database.h"

#include <gtest/gtest.h>

#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/runtime.h"

namespace {

class Library : public Engine::DataAsset {};
class GameLibrary : public Library {};
class Settings : public Engine::DataAsset {};

class AssetDatabase : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(AssetDatabase, FindsLoadedAssetsByClassIncludingDerivedClasses) {
  auto* base = Engine::AssetDatabase::Create<Library>("Base");
  Engine::AssetDatabase::Create<Settings>("Settings");
  auto* derived = Engine::AssetDatabase::Create<GameLibrary>("Game");
  // The comparison is exact, so it also fixes the order of the results: creation order, with the
  // Settings asset between them left out.
  EXPECT_EQ(Engine::AssetDatabase::FindAll<Library>(), (std::vector<Library*>{base, derived}));
  EXPECT_EQ(Engine::AssetDatabase::FindAll<GameLibrary>(), (std::vector<GameLibrary*>{derived}));
  EXPECT_EQ(Engine::AssetDatabase::FindAll<Engine::DataAsset>().size(), 3u);
  EXPECT_EQ(Engine::AssetDatabase::Find<Settings>("Settings")->Name(), "Settings");
  EXPECT_EQ(Engine::AssetDatabase::Find<Settings>("Nope"), nullptr);
}

TEST_F(AssetDatabase, DestroyedAssetsAreLeftOutAndAssetsGoAtShutdown) {
  auto* doomed = Engine::AssetDatabase::Create<Settings>("Doomed");
  // The reference does not keep the asset alive; it reads as false once the asset is destroyed, as
  // the check below shows.
  Engine::Ref<Settings> ref = doomed;
  Engine::DestroyImmediate(doomed);
  EXPECT_TRUE(Engine::AssetDatabase::FindAll<Settings>().empty());
  EXPECT_FALSE(ref);

  Engine::Ref<Library> kept = Engine::AssetDatabase::Create<Library>("Kept");
  // The runner is still in scope here, so its destructor runs later on a runtime that has already
  // been shut down.
  Engine::Runtime::Shutdown();
  EXPECT_FALSE(kept);
  EXPECT_TRUE(Engine::AssetDatabase::FindAll<Library>().empty());
}

}  // namespace

namespace {

TEST_F(AssetDatabase, ATemplateCreatedByNameNamesItsRootToo) {
  auto* plate = Engine::AssetDatabase::Create<Engine::ObjectTemplate>("Plate 20kg");
  EXPECT_EQ(plate->Root()->Name(), "Plate 20kg");
  EXPECT_FALSE(plate->Root()->ActiveInHierarchy()) << "a template is never live";
}

TEST_F(AssetDatabase, ASecondRunnerIsRefusedWhileOneRuns) {
  // The fixture's own runner is already alive at this point, so constructing another one must
  // throw.
  EXPECT_THROW(Engine::HeadlessRunner second, Engine::Exception);
}

}  // namespace
