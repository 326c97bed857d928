/*
 * Writes small JSON asset files into a folder, loads the folder and checks both the resulting
 * assets and the error log. A file holds either one asset or an "assets" list, and its fields
 * reach the object through Serialize. References are written as asset names and resolved to
 * objects, whatever the order of the files. A file with an error adds no asset and is named in the
 * log, while the good files beside it still load.
 */
#include "engine/assets/asset_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/field_visitor.h"
#include "engine/graphics/material.h"

namespace {

class Stage : public Engine::DataAsset {
 public:
  float height = 0;
  Engine::Ref<Engine::Material> floor;
  std::vector<Engine::Ref<Engine::Material>> banners;
  // The strings are the keys looked up under "fields" in the JSON, so renaming one here means
  // changing the test files' text as well. The three calls cover a plain number, a single
  // reference and a list of references.
  void Serialize(Engine::FieldVisitor& v) override {
    Engine::Field(v, "height", height);
    Engine::Field(v, "floor", floor);
    Engine::Field(v, "banners", banners);
  }
};

class AssetFiles : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  // Initialised from runner, so it must stay declared after it: members are built in declaration
  // order.
  std::filesystem::path folder = runner.DataFolder() / "assets";

  void SetUp() override {
    std::filesystem::create_directories(folder);
    // Ties the "class" text in a file to the C++ type. Without it the Stage files below would name
    // a class unknown to the loader.
    Engine::AssetFiles::RegisterClass<Stage>("Stage");
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before LoadFolder reads it.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(folder / file) << text;
  }
};

TEST_F(AssetFiles, LoadsAFolderWithReferencesByNameInAnyFileOrder) {
  // The stage comes first in path order but refers to materials loaded after it.
  Write("a_stage.asset.json",
        R"({"class":"Stage","name":"Main Stage","fields":{"height":1.5,"floor":"Oak",)"
        R"("banners":["Red","Oak"]}})");
  Write("b_oak.asset.json", R"({"class":"Material","name":"Oak","fields":{"Shader":"Unlit"}})");
  Write(
      "c_palette.asset.json",
      R"({"assets":[{"class":"Material","name":"Red","fields":{"MainColor":{"r":1,"g":0,"b":0,"a":1}}},)"
      R"({"class":"Sprite","name":"Flag"}]})");
  Write("notes.txt", "not an asset");

  // The count is of assets, not files: one stage, one material and two from the palette make 4.
  // The .txt file adds nothing and, as the log check at the end shows, is no error either.
  EXPECT_EQ(Engine::AssetFiles::LoadFolder(folder), 4u);
  auto* stage = Engine::AssetDatabase::Find<Stage>("Main Stage");
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->height, 1.5f);
  EXPECT_EQ(stage->floor.Get(), Engine::AssetDatabase::Find<Engine::Material>("Oak"));
  ASSERT_EQ(stage->banners.size(), 2u);
  EXPECT_EQ(stage->banners[0]->MainColor, (Engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(runner.Log().Errors().empty());
}

TEST_F(AssetFiles, BrokenFilesAreReportedAndLeftOut) {
  Write("good.asset.json", R"({"class":"Material","name":"Good"})");
  const std::pair<const char*, const char*> broken[] = {
      {"syntax.asset.json", R"({"class":"Material",)"},
      {"unknown.asset.json", R"({"class":"Spaceship","name":"X"})"},
      {"nameless.asset.json", R"({"class":"Material"})"},
      {"badref.asset.json", R"({"class":"Stage","name":"S","fields":{"floor":"Nowhere"}})"},
      {"badtype.asset.json", R"({"class":"Stage","name":"T","fields":{"height":"tall"}})"},
  };
  for (const auto& [file, text] : broken) Write(file, text);

  EXPECT_EQ(Engine::AssetFiles::LoadFolder(folder), 1u);
  // The last two broken files name a valid class and fail in their fields, so a half-filled Stage
  // must not stay behind in the database.
  EXPECT_EQ(Engine::AssetDatabase::FindAll<Stage>().size(), 0u);
  EXPECT_NE(Engine::AssetDatabase::Find<Engine::Material>("Good"), nullptr);
  for (const auto& [file, text] : broken) {
    EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, file)) << file;
  }
}

TEST_F(AssetFiles, AMissingFolderIsAnError) {
  EXPECT_EQ(Engine::AssetFiles::LoadFolder(folder / "missing"), 0u);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "missing"));
}

TEST_F(AssetFiles, DeepNestingInTheFieldsIsAnErrorNamingTheFile) {
  // The brackets are closed again in equal number, so the text is well formed and its depth is the
  // one thing to object to.
  const std::string deep(100000, '[');
  Write("a_deep.asset.json", R"({"class":"Stage","name":"Deep","fields":{"banners":)" + deep +
                                 std::string(deep.size(), ']') + "}}");
  Write("b_oak.asset.json", R"({"class":"Material","name":"Oak","fields":{"Shader":"Unlit"}})");

  EXPECT_EQ(Engine::AssetFiles::LoadFolder(folder), 1u);

  EXPECT_EQ(Engine::AssetDatabase::Find<Stage>("Deep"), nullptr);
  EXPECT_NE(Engine::AssetDatabase::Find<Engine::Material>("Oak"), nullptr);
  // Exactly one error is expected: the deep file must not set off a message per level, nor spoil
  // the file loaded after it.
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_NE(runner.Log().Errors()[0].find("a_deep.asset.json"), std::string::npos);
  EXPECT_NE(runner.Log().Errors()[0].find("nested deeper"), std::string::npos);
}

}  // namespace
