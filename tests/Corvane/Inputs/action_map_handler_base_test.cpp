/*
 * Tests how action map handlers list their map's actions as named events, switch the map on and
 * off, and share one static list of active handlers. The fixture builds an asset with two maps;
 * Handler points a component at one of them and validates it, which fills the event lists. Tests
 * then add listeners, activate, press keys and compare counts. Maps belong to the asset, so two
 * handlers of one name act on the same map.
 */
#include "Corvane/Inputs/action_map_handler_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/Inputs/asset_action_map_handler.h"
#include "Corvane/Inputs/custom_action_map_handler.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"

namespace {

using Corvane::Inputs::AssetActionMapHandler;
using Corvane::Inputs::CustomActionMapHandler;
using Corvane::Inputs::NamedEvent;
using Engine::InputAction;
using Engine::InputActionType;
using Engine::KeyCode;
using Base = Corvane::Inputs::ActionMapHandlerBase;

/// An asset with a "Gameplay" map (Lift on space, Pause on escape) and a "Menu" map (Submit on
/// enter), and asset handlers in a scene.
class ActionMapHandlerBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // The active list is static and outlives a test, so it is emptied here before the new scene is
    // made.
    Base::DeactivateAllHandlers();
    scene = runner.CreateScene();
    asset = Engine::AssetDatabase::Create<Engine::InputActionAsset>("Controls");
    Engine::InputActionMap& game = asset->AddActionMap("Gameplay");
    game.AddAction("Lift", InputActionType::Button).AddBinding("Keyboard/Space");
    game.AddAction("Pause", InputActionType::Button).AddBinding("Keyboard/Escape");
    asset->AddActionMap("Menu")
        .AddAction("Submit", InputActionType::Button)
        .AddBinding("Keyboard/Enter");
  }
  // TearDown runs before the fixture's members are destroyed, so the handlers are switched off
  // while the runner and its scene still exist.
  void TearDown() override { Base::DeactivateAllHandlers(); }

  AssetActionMapHandler* Handler(const std::string& map) {
    auto* handler = scene->CreateObject(map + " input")->AddComponent<AssetActionMapHandler>();
    handler->SetActions(asset);
    handler->SetActionMapName(map);
    // This fills the event lists from the map, so the asset and the map name have to be set first.
    // Count finds no entry to listen to without it.
    handler->OnValidate();
    return handler;
  }
  /// Counts the performed phases of `action` raised through `handler`'s named event.
  static void Count(Base& handler, const std::string& action, int* count) {
    // The loop takes entries by reference so that the listener lands on the handler's own event.
    // An action that is not listed adds nothing and its count stays 0. The listener keeps the raw
    // pointer, so the counter has to live as long as keys may be pressed.
    for (NamedEvent& e : handler.ActionPerformedEvents) {
      if (e.Name == action + " Performed")
        e.Event.AddListener([count](const InputAction::CallbackContext&) { ++*count; });
    }
  }
  [[nodiscard]] static std::vector<std::string> Names(const std::vector<NamedEvent>& list) {
    std::vector<std::string> out;
    for (const NamedEvent& e : list) out.push_back(e.Name);
    return out;
  }
  // One step after the tap is enough for the performed phase. The test that waits for a cancel
  // steps once more.
  void Press(KeyCode key) {
    runner.Tap(key);
    runner.Step();
  }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = nullptr;
  Engine::InputActionAsset* asset = nullptr;
};

// The lists follow the order in which the actions were added, so index 0 is Lift and index 1 is
// Pause in each of the three.
TEST_F(ActionMapHandlerBase, TheEditStepListsEveryPhaseAndActivationRaisesThem) {
  AssetActionMapHandler* handler = Handler("Gameplay");
  EXPECT_EQ(handler->ActionMapGuid(), asset->FindActionMap("Gameplay")->Id());
  EXPECT_EQ(Names(handler->ActionStartedEvents),
            (std::vector<std::string>{"Lift Started", "Pause Started"}));
  EXPECT_EQ(Names(handler->ActionPerformedEvents),
            (std::vector<std::string>{"Lift Performed", "Pause Performed"}));
  EXPECT_EQ(Names(handler->ActionCanceledEvents),
            (std::vector<std::string>{"Lift Canceled", "Pause Canceled"}));
  EXPECT_EQ(handler->ActionStartedEvents[0].Guid,
            asset->FindActionMap("Gameplay")->FindAction("Lift")->Id());

  std::vector<std::string> seen;
  handler->ActionStartedEvents[0].Event.AddListener(
      [&](const InputAction::CallbackContext& c) { seen.push_back("start " + c.action->Name()); });
  handler->ActionCanceledEvents[0].Event.AddListener(
      [&](const InputAction::CallbackContext& c) { seen.push_back("cancel " + c.action->Name()); });
  // The flag has to be set before the first Step, which is when the handler starts.
  handler->ActivateOnStart = true;
  runner.Step();  // first frame: activates
  EXPECT_TRUE(handler->ActionMap()->Enabled());
  EXPECT_EQ(Base::ActiveHandlers(), std::vector<Base*>{handler});
  Press(KeyCode::Space);
  runner.Step();
  Press(KeyCode::Escape);  // Pause has no listeners; Lift hears nothing of it
  EXPECT_EQ(seen, (std::vector<std::string>{"start Lift", "cancel Lift"}));

  handler->DeactivateInput();
  EXPECT_FALSE(handler->ActionMap()->Enabled());
  EXPECT_TRUE(Base::ActiveHandlers().empty());
  Press(KeyCode::Space);
  // The size stays at 2: with the map off, a further press of the same key reaches no listener.
  EXPECT_EQ(seen.size(), 2u);
}

// Both handlers resolve to the same map object. The second finds it enabled, so it neither
// subscribes nor enters the active list, and its counter stays 0.
TEST_F(ActionMapHandlerBase, TwoHandlersOfOneMapTheSecondFindsItEnabledAndStaysOut) {
  AssetActionMapHandler* first = Handler("Gameplay");
  AssetActionMapHandler* second = Handler("Gameplay");
  int firstLifts = 0, secondLifts = 0;
  Count(*first, "Lift", &firstLifts);
  Count(*second, "Lift", &secondLifts);
  first->ActivateInput();
  second->ActivateInput();
  EXPECT_EQ(Base::ActiveHandlers(), std::vector<Base*>{first});
  Press(KeyCode::Space);
  EXPECT_EQ(firstLifts, 1);
  EXPECT_EQ(secondLifts, 0);
  first->DeactivateInput();
  // The map is shared, so switching it off through the first handler shows through the second too.
  EXPECT_FALSE(second->ActionMap()->Enabled());
  second->DeactivateInput();  // the map is off already: nothing happens
  EXPECT_TRUE(Base::ActiveHandlers().empty());
}

TEST_F(ActionMapHandlerBase, ActivatingTwiceListsAndSubscribesOnce) {
  AssetActionMapHandler* handler = Handler("Gameplay");
  int lifts = 0;
  Count(*handler, "Lift", &lifts);
  handler->ActivateInput();
  // The second call meets a map that is already enabled. Had it subscribed again, one press would
  // count 2 lifts.
  handler->ActivateInput();
  EXPECT_EQ(Base::ActiveHandlers().size(), 1u);
  Press(KeyCode::Space);
  EXPECT_EQ(lifts, 1);
}

TEST_F(ActionMapHandlerBase, DeactivateAllSwitchesEveryMapOffAndEmptiesTheList) {
  // AddAction returns the action, and its ActionMap() leads back to the new map, which is what the
  // pointer holds.
  auto* third = asset->AddActionMap("Third").AddAction("X", InputActionType::Button).ActionMap();
  AssetActionMapHandler* a = Handler("Gameplay");
  AssetActionMapHandler* b = Handler("Menu");
  AssetActionMapHandler* c = Handler("Third");
  a->ActivateInput();
  b->ActivateInput();
  c->ActivateInput();
  // The list keeps the order of activation.
  EXPECT_EQ(Base::ActiveHandlers(), (std::vector<Base*>{a, b, c}));
  // Three entries matter here: a walk that skipped the neighbour of each removed entry would take
  // out the first and third and leave Menu enabled.
  Base::DeactivateAllHandlers();
  EXPECT_TRUE(Base::ActiveHandlers().empty());
  EXPECT_FALSE(asset->FindActionMap("Gameplay")->Enabled());
  EXPECT_FALSE(asset->FindActionMap("Menu")->Enabled());
  EXPECT_FALSE(third->Enabled());
}

TEST_F(ActionMapHandlerBase, WithoutEventsTheMapRunsButNoNamedEventIsRaised) {
  AssetActionMapHandler* handler = Handler("Gameplay");
  // UseEvents is cleared before activation. The handler is still listed as active, so
  // DeactivateAllHandlers can reach its map.
  handler->UseEvents = false;
  int lifts = 0;
  Count(*handler, "Lift", &lifts);
  handler->ActivateInput();
  EXPECT_TRUE(handler->ActionMap()->Enabled());
  EXPECT_EQ(Base::ActiveHandlers(), std::vector<Base*>{handler});
  Press(KeyCode::Space);
  EXPECT_EQ(lifts, 0);
}

TEST_F(ActionMapHandlerBase, TheListsFollowRenamedDeletedAndAddedActions) {
  AssetActionMapHandler* handler = Handler("Gameplay");
  int lifts = 0;
  // The listener goes on the entry while it is still called Lift Performed, so the press at the
  // end shows whether the entry survived the rename.
  Count(*handler, "Lift", &lifts);
  Engine::InputActionMap* map = asset->FindActionMap("Gameplay");
  map->FindAction("Lift")->SetName("Press");
  map->RemoveAction("Pause");
  map->AddAction("Taunt", InputActionType::Button).AddBinding("Keyboard/T");
  // Changes to the map reach the lists through this call: Lift's entries take the new name,
  // Pause's are dropped and Taunt's are added at the end.
  handler->OnValidate();
  EXPECT_EQ(Names(handler->ActionPerformedEvents),
            (std::vector<std::string>{"Press Performed", "Taunt Performed"}));
  EXPECT_EQ(Names(handler->ActionStartedEvents),
            (std::vector<std::string>{"Press Started", "Taunt Started"}));
  // The entry for the added action starts without listeners; the one on Lift did not spread to it.
  EXPECT_EQ(handler->ActionPerformedEvents[1].Event.ListenerCount(), 0u);
  // The renamed entry kept its wiring: matched by id.
  handler->ActivateInput();
  Press(KeyCode::Space);
  EXPECT_EQ(lifts, 1);

  // A stale id is repaired by the name.
  handler->ActionCanceledEvents[0].Guid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  handler->OnValidate();
  EXPECT_EQ(handler->ActionCanceledEvents[0].Guid, map->FindAction("Press")->Id());
  // The entry was mended in place. If the stale id had been taken for a new action, the list would
  // have grown or lost its wiring.
  EXPECT_EQ(handler->ActionCanceledEvents.size(), 2u);
}

TEST_F(ActionMapHandlerBase, AClearedNameIsFoundAgainByIdAndAMissingMapKeepsTheOldOne) {
  AssetActionMapHandler* handler = Handler("Menu");
  Engine::InputActionMap* menu = handler->ActionMap();
  ASSERT_EQ(menu, asset->FindActionMap("Menu"));
  // With the name empty, the stored id still leads to the map, and the name is filled in again
  // from it.
  handler->SetActionMapName("");
  EXPECT_EQ(handler->ActionMap(), menu);
  EXPECT_EQ(handler->ActionMapName(), "Menu");

  // Now neither the name nor the id matches a map. The handler holds on to the map it found before
  // and leaves the unknown name as it was set, so the lists still show Submit.
  handler->SetActionMapName("Nowhere");
  handler->SetActionMapGuid("0f8fad5b-d9cb-469f-a165-70867728950e");
  handler->OnValidate();
  EXPECT_EQ(handler->ActionMap(), menu);
  EXPECT_EQ(handler->ActionMapName(), "Nowhere");
  EXPECT_EQ(Names(handler->ActionStartedEvents), std::vector<std::string>{"Submit Started"});
}

TEST_F(ActionMapHandlerBase, WithoutAMapActivationFailsAndChangesNothing) {
  auto* handler = scene->CreateObject("Empty")->AddComponent<AssetActionMapHandler>();
  EXPECT_EQ(handler->ActionMap(), nullptr);
  // The exception must come before the handler is listed; otherwise the active list would hold a
  // handler without a map.
  EXPECT_THROW(handler->ActivateInput(), Engine::NullReferenceException);
  EXPECT_THROW(handler->DeactivateInput(), Engine::NullReferenceException);
  EXPECT_TRUE(Base::ActiveHandlers().empty());
  handler->OnValidate();  // nothing to follow: the lists stay
  EXPECT_TRUE(handler->ActionStartedEvents.empty());
}

TEST_F(ActionMapHandlerBase, ADestroyedActiveHandlerLetsTheNextOneOfItsMapSubscribe) {
  AssetActionMapHandler* old = Handler("Gameplay");
  old->ActivateInput();
  Engine::Destroy(old->GetSceneObject());  // a scene reload takes the handler away
  // Destroy takes effect at the end of the frame, so a step is needed before the list and the map
  // can be checked.
  runner.Step();
  EXPECT_TRUE(Base::ActiveHandlers().empty());
  EXPECT_FALSE(asset->FindActionMap("Gameplay")->Enabled());
  AssetActionMapHandler* next = Handler("Gameplay");
  int lifts = 0;
  Count(*next, "Lift", &lifts);
  // This works only because the destroyed handler switched the map off. Had it stayed enabled, the
  // new handler would have kept out, as the second of two handlers does, and lifts would be 0.
  next->ActivateInput();
  Press(KeyCode::Space);
  EXPECT_EQ(lifts, 1);
}

TEST(CustomActionMapHandler, CarriesItsOwnMap) {
  Engine::HeadlessRunner runner;
  // This test has no fixture, so it empties the static list itself, here and at the end, while the
  // runner still exists.
  Base::DeactivateAllHandlers();
  auto* handler = runner.CreateScene()->CreateObject("Own")->AddComponent<CustomActionMapHandler>();
  // The map is there without an asset or a name being set. The action is added before OnValidate,
  // which lists what the map holds at that moment.
  handler->ActionMap()->AddAction("Jump", InputActionType::Button).AddBinding("Keyboard/J");
  handler->OnValidate();
  ASSERT_EQ(handler->ActionPerformedEvents.size(), 1u);
  EXPECT_EQ(handler->ActionPerformedEvents[0].Name, "Jump Performed");
  int jumps = 0;
  handler->ActionPerformedEvents[0].Event.AddListener(
      [&](const InputAction::CallbackContext&) { ++jumps; });
  handler->ActivateInput();
  runner.Tap(KeyCode::J);
  runner.Step();
  EXPECT_EQ(jumps, 1);
  Base::DeactivateAllHandlers();
}

}  // namespace
