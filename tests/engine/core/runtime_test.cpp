#include "engine/core/runtime.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;

std::vector<std::string> gDropped;  // the order in which the test rooms below go

/// A room of run state, as a room added later would be: nothing else knows it exists.
struct Counter final : Engine::Subsystem {
  int count = 0;
  ~Counter() override { gDropped.push_back("Counter"); }
};
struct Lister final : Engine::Subsystem {
  std::vector<int> items;
  ~Lister() override { gDropped.push_back("Lister"); }
};

class Marker : public Engine::Component {};

// The plain use: a room's state is made on first use and gone after Shutdown.
TEST(Runtime, ShutdownDropsEveryRoomSoTheNextUseStartsAfresh) {
  Engine::HeadlessRunner runner;
  EXPECT_EQ(Engine::Runtime::Find<Counter>(), nullptr) << "Find never creates a room";
  Engine::Runtime::Get<Counter>().count = 5;
  EXPECT_EQ(&Engine::Runtime::Get<Counter>(), Engine::Runtime::Find<Counter>());
  Engine::Runtime::Shutdown();
  EXPECT_EQ(Engine::Runtime::Find<Counter>(), nullptr);
  EXPECT_EQ(Engine::Runtime::Get<Counter>().count, 0);
}

TEST(Runtime, RoomsGoInReverseOrderOfCreation) {
  Engine::HeadlessRunner runner;
  gDropped.clear();
  Engine::Runtime::Get<Lister>().items.push_back(1);
  Engine::Runtime::Get<Counter>().count = 1;
  Engine::Runtime::Shutdown();
  EXPECT_EQ(gDropped, (std::vector<std::string>{"Counter", "Lister"}));
}

TEST(Runtime, CleanShutdownWarnsOfNothing) {
  Engine::HeadlessRunner runner;
  runner.CreateScene()->CreateObject("Player")->AddComponent<Marker>();
  runner.Step();
  Engine::Runtime::Shutdown();
  EXPECT_TRUE(runner.Log().Warnings().empty());
  EXPECT_TRUE(Engine::Runtime::LeftAlive().empty());
}

TEST(Runtime, ShutdownNamesEachObjectStillAliveInOneWarning) {
  Engine::HeadlessRunner runner;
  // A tree kept outside every scene outlives the run: the engine cannot free it.
  std::unique_ptr<Engine::SceneObject> kept = Engine::SceneObject::CreateDetached("Kept");
  kept->AddComponent<Marker>();
  Engine::Runtime::Shutdown();

  const std::vector<std::string> kNames = {"Kept (Engine::SceneObject)", "Kept (Engine::Transform)",
                                           "Kept ((anonymous namespace)::Marker)"};
  EXPECT_THAT(Engine::Runtime::LeftAlive(), UnorderedElementsAreArray(kNames));
  ASSERT_EQ(runner.Log().Warnings().size(), 1u);
  const std::string warning = runner.Log().Warnings()[0];
  EXPECT_THAT(warning, StartsWith("3 objects still alive after shutdown: "));
  for (const std::string& name : kNames) EXPECT_THAT(warning, HasSubstr("\"" + name + "\""));
  kept.reset();  // freed before the runner's own shutdown, which then finds nothing
}

}  // namespace
