/*
 * Checks four helpers that destroy scene objects, test a layer against a mask, switch objects on
 * or off, and find a transform by name in a tree. Each test gets a fresh runner and scene.
 * Destruction tests keep a Ref beside the raw pointer, because the Ref turns false once its object
 * is gone, and step a frame to let deferred destruction happen. The remaining helpers act at once,
 * so their results are checked without stepping, apart from a final step that clears destroyed
 * objects.
 */
#include "Corvane/extension_methods.h"

#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace {

using Engine::Ref;
using Engine::SceneObject;
using Engine::Transform;
using ::testing::AllOf;
using ::testing::HasSubstr;

/// An engine object that is neither a scene object nor a component, like a data asset.
class Tuning : public Engine::Object {
 public:
  Tuning() : Object("Tuning") {}
};

// An empty component: it provides a component pointer whose type differs from SceneObject, so that
// the helper has to find the owning object itself.
class Marker : public Engine::Component {};

class ExtensionMethods : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  // Must stay declared after runner: members are initialised in declaration order, and this
  // initialiser calls the runner.
  Engine::Scene* scene = runner.CreateScene();
};

// ---- DestroySceneObject

// The plain use: destroy through a pointer and assign the result back to it.
TEST_F(ExtensionMethods, DestroySceneObjectDestroysAtTheEndOfTheFrame) {
  SceneObject* object = scene->CreateObject("Plate");
  // Keeps track of the object after the raw pointer is overwritten with the null result. It does
  // not keep the object alive.
  const Ref<SceneObject> ref = object;
  object = Corvane::ExtensionMethods::DestroySceneObject(object);
  EXPECT_EQ(object, nullptr);
  ASSERT_TRUE(ref);  // deferred: still there, reported as being destroyed
  EXPECT_TRUE(ref->IsBeingDestroyed());
  runner.Step(1);
  EXPECT_FALSE(ref);
}

TEST_F(ExtensionMethods, DestroySceneObjectOnNullReturnsNullAndDoesNothing) {
  SceneObject* none = nullptr;
  Marker* noComponent = nullptr;
  // A null of a type the helper would otherwise reject: null is handled before the type check, so
  // nothing is thrown.
  Tuning* noAsset = nullptr;
  EXPECT_EQ(Corvane::ExtensionMethods::DestroySceneObject(none), nullptr);
  EXPECT_EQ(Corvane::ExtensionMethods::DestroySceneObject(noComponent), nullptr);
  EXPECT_NO_THROW((void)Corvane::ExtensionMethods::DestroySceneObject(noAsset));
  EXPECT_FALSE(Corvane::ExtensionMethods::DestroySceneObject(Ref<SceneObject>()));
}

TEST_F(ExtensionMethods, DestroySceneObjectOnAComponentDestroysItsObject) {
  SceneObject* object = scene->CreateObject("Holder");
  // The child is never passed to the helper; it has to disappear together with its parent.
  SceneObject* child = SceneObject::Create("Child", object->GetTransform());
  auto* marker = object->AddComponent<Marker>();
  const Ref<SceneObject> objectRef = object;
  const Ref<SceneObject> childRef = child;
  const Ref<Marker> markerRef = marker;

  // The result has the type of the argument, here Marker*, so it can be assigned back to the same
  // variable even though the whole object is destroyed.
  Marker* result = Corvane::ExtensionMethods::DestroySceneObject(marker);
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(objectRef);
  runner.Step(1);
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(markerRef);
  EXPECT_FALSE(childRef);
}

TEST_F(ExtensionMethods, DestroySceneObjectOnATransformDestroysItsObject) {
  SceneObject* object = scene->CreateObject("Holder");
  const Ref<SceneObject> ref = object;
  // A transform is a component too, so the call is redirected to its object like any other
  // component.
  EXPECT_EQ(Corvane::ExtensionMethods::DestroySceneObject(object->GetTransform()), nullptr);
  runner.Step(1);
  EXPECT_FALSE(ref);
}

TEST_F(ExtensionMethods, DestroySceneObjectThroughAReference) {
  Ref<Marker> ref = scene->CreateObject("Holder")->AddComponent<Marker>();
  // Taken before the call, because ref is empty afterwards and could no longer lead to the object.
  const Ref<SceneObject> objectRef = ref->GetSceneObject();
  ref = Corvane::ExtensionMethods::DestroySceneObject(ref);
  EXPECT_FALSE(ref);
  runner.Step(1);
  EXPECT_FALSE(objectRef);
}

TEST_F(ExtensionMethods, DestroySceneObjectOnAnAlreadyDestroyedObjectDoesNothing) {
  SceneObject* object = scene->CreateObject("Gone");
  auto* marker = object->AddComponent<Marker>();
  Engine::DestroyImmediate(object);  // memory stays until the end of the frame
  EXPECT_EQ(Corvane::ExtensionMethods::DestroySceneObject(object), nullptr);
  // The marker was destroyed along with its object, so the helper has to notice a dead component
  // as well as a dead object.
  EXPECT_EQ(Corvane::ExtensionMethods::DestroySceneObject(marker), nullptr);
  // Ending the frame releases the memory; neither raw pointer may be used after this.
  runner.Step(1);
}

TEST_F(ExtensionMethods, DestroySceneObjectIsImmediateInTheEditorOutsidePlayMode) {
  Engine::Application::SetPlatform(Engine::RuntimePlatform::LinuxEditor);
  // Immediate destruction needs both settings: an editor platform and play mode off. The two cases
  // that follow in this test differ only in play mode.
  Engine::Application::SetIsPlaying(false);
  SceneObject* object = scene->CreateObject("Authoring");
  const Ref<SceneObject> ref = object;
  (void)Corvane::ExtensionMethods::DestroySceneObject(object->AddComponent<Marker>());
  EXPECT_FALSE(ref);  // gone at once, without a frame

  Engine::Application::SetIsPlaying(true);  // the editor in play mode defers
  SceneObject* played = scene->CreateObject("Played");
  const Ref<SceneObject> playedRef = played;
  (void)Corvane::ExtensionMethods::DestroySceneObject(played);
  EXPECT_TRUE(playedRef);
  runner.Step(1);
  EXPECT_FALSE(playedRef);
}

TEST_F(ExtensionMethods, DestroySceneObjectOutsidePlayModeInAPlayerStillDefers) {
  Engine::Application::SetPlatform(Engine::RuntimePlatform::LinuxPlayer);
  // Play mode is off as in the editor case above, but the platform is a player, so the object
  // survives until the frame ends.
  Engine::Application::SetIsPlaying(false);
  SceneObject* object = scene->CreateObject("Player");
  const Ref<SceneObject> ref = object;
  (void)Corvane::ExtensionMethods::DestroySceneObject(object);
  EXPECT_TRUE(ref);
  runner.Step(1);
  EXPECT_FALSE(ref);
}

TEST_F(ExtensionMethods, DestroySceneObjectOnOtherObjectsThrowsAndDestroysNothing) {
  // The asset lives on the stack and is not the engine's to destroy. The reference and the flag
  // confirm after a full frame that the rejected call left it untouched.
  Tuning tuning;
  const Ref<Tuning> ref = &tuning;
  // The exception is caught by hand because its text is checked too: it must name the helper and
  // the accepted types. FAIL makes the test stop if nothing is thrown.
  try {
    (void)Corvane::ExtensionMethods::DestroySceneObject(&tuning);
    FAIL() << "a data asset was accepted";
  } catch (const Engine::InvalidCastException& e) {
    EXPECT_THAT(e.what(), AllOf(HasSubstr("DestroySceneObject"),
                                HasSubstr("only available for scene objects, components and "
                                          "classes derived from them")));
  }
  runner.Step(1);
  EXPECT_TRUE(ref);
  EXPECT_FALSE(tuning.IsBeingDestroyed());

  // Typed as the base class, a scene object is still recognised at run time.
  SceneObject* object = scene->CreateObject("AsObject");
  const Ref<SceneObject> objectRef = object;
  Engine::Object* base = object;
  (void)Corvane::ExtensionMethods::DestroySceneObject(base);
  runner.Step(1);
  EXPECT_FALSE(objectRef);
  // Same static type as base above, but the object behind it is a data asset, so the run-time
  // check rejects it.
  Engine::Object* asset = &tuning;
  EXPECT_THROW((void)Corvane::ExtensionMethods::DestroySceneObject(asset),
               Engine::InvalidCastException);
}

TEST_F(ExtensionMethods, DestroySceneObjectOnATemplateTree) {
  // A detached tree belongs to the smart pointer and not to a scene, yet destroying it through the
  // helper still invalidates references at the end of the frame.
  auto templ = SceneObject::CreateDetached("Template");
  const Ref<SceneObject> ref = templ.get();
  (void)Corvane::ExtensionMethods::DestroySceneObject(templ.get());
  runner.Step(1);
  EXPECT_FALSE(ref);  // the owner still frees the memory
}

// ---- Contains

TEST_F(ExtensionMethods, ContainsTestsTheBitOfTheObjectsLayer) {
  SceneObject* object = scene->CreateObject("Surface");
  // Only bit 8 is set, value 256. Layer 8 gives 256 & 256, which is not zero; layer 9 gives 256 &
  // 512 = 0.
  const Engine::LayerMask onlyEight{1 << 8};
  object->SetLayer(8);
  EXPECT_TRUE(Corvane::ExtensionMethods::Contains(onlyEight, object));
  object->SetLayer(9);
  EXPECT_FALSE(Corvane::ExtensionMethods::Contains(onlyEight, object));
  // Layer 31 uses the sign bit, so the mask is negative as an int32_t. The bit test must check for
  // non-zero; a check for greater than zero would miss this layer.
  object->SetLayer(31);
  EXPECT_TRUE(Corvane::ExtensionMethods::Contains(
      Engine::LayerMask{static_cast<int32_t>(0x80000000u)}, object));
  // Layer 0 is a real layer with bit 1 << 0: the empty mask excludes it, and -1, with all bits
  // set, includes it.
  object->SetLayer(0);
  EXPECT_FALSE(Corvane::ExtensionMethods::Contains(Engine::LayerMask{}, object));
  EXPECT_TRUE(Corvane::ExtensionMethods::Contains(Engine::LayerMask{-1}, object));
  // A null object is an error here, whereas SetActiveSafe and FindInChildren accept null quietly.
  EXPECT_THROW((void)Corvane::ExtensionMethods::Contains(onlyEight, nullptr),
               Engine::NullReferenceException);
}

// ---- SetActiveSafe

TEST_F(ExtensionMethods, SetActiveSafeOnlyActsWhenItChangesSomething) {
  // The return value tells whether the helper acted, not whether the object is active: switching
  // off successfully returns true.
  SceneObject* object = scene->CreateObject("Switch");
  EXPECT_FALSE(Corvane::ExtensionMethods::SetActiveSafe(object, true));  // already active
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_TRUE(Corvane::ExtensionMethods::SetActiveSafe(object, false));
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_FALSE(Corvane::ExtensionMethods::SetActiveSafe(object, false));  // already inactive
  EXPECT_TRUE(Corvane::ExtensionMethods::SetActiveSafe(object, true));
  EXPECT_TRUE(object->ActiveInHierarchy());
}

// The helper compares the request with the state in the hierarchy, not with the object's own flag.
// Under an inactive parent the two differ, which makes the results below look uneven.
TEST_F(ExtensionMethods, SetActiveSafeUnderAnInactiveParent) {
  SceneObject* parent = scene->CreateObject("Parent");
  SceneObject* child = SceneObject::Create("Child", parent->GetTransform());
  child->SetActive(false);
  parent->SetActive(false);

  // The child is inactive in the hierarchy, so the request is carried out. Its own flag turns on,
  // but the parent still keeps it inactive.
  EXPECT_TRUE(Corvane::ExtensionMethods::SetActiveSafe(child, true));
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());
  // The hierarchy state is still false, so the same request counts as a change again and returns
  // true.
  EXPECT_TRUE(
      Corvane::ExtensionMethods::SetActiveSafe(child, true));  // again, while the parent is off
  EXPECT_TRUE(child->ActiveSelf());
  // The child already counts as inactive, so the call does nothing and its own flag stays on. To
  // clear that flag under an inactive parent, SetActive has to be called directly.
  EXPECT_FALSE(
      Corvane::ExtensionMethods::SetActiveSafe(child, false));  // not active in the hierarchy
  EXPECT_TRUE(child->ActiveSelf());

  // Because the flag was left on, switching the parent on brings the child back as well.
  parent->SetActive(true);
  EXPECT_TRUE(child->ActiveInHierarchy());
  EXPECT_FALSE(Corvane::ExtensionMethods::SetActiveSafe(child, true));
}

TEST_F(ExtensionMethods, SetActiveSafeOnNullOrDestroyedObjects) {
  EXPECT_FALSE(Corvane::ExtensionMethods::SetActiveSafe(nullptr, true));
  EXPECT_FALSE(Corvane::ExtensionMethods::SetActiveSafe(nullptr, false));
  SceneObject* object = scene->CreateObject("Gone");
  // Switched off first so that the later request for true would be a real change; its false result
  // therefore comes from the object being destroyed.
  object->SetActive(false);
  Engine::DestroyImmediate(object);  // memory stays until the end of the frame
  EXPECT_FALSE(Corvane::ExtensionMethods::SetActiveSafe(object, true));
  EXPECT_FALSE(Corvane::ExtensionMethods::SetActiveSafe(object, false));
  EXPECT_FALSE(object->ActiveSelf());
  runner.Step(1);
}

// ---- FindInChildren

//  Root
//  ├── A
//  │   ├── A1
//  │   │   └── Target   (first in pre-order)
//  │   └── A2
//  └── Target           (a direct child, but later in pre-order)
TEST_F(ExtensionMethods, FindInChildrenSearchesDepthFirstPreOrder) {
  SceneObject* root = scene->CreateObject("Root");
  SceneObject* a = SceneObject::Create("A", root->GetTransform());
  SceneObject* a1 = SceneObject::Create("A1", a->GetTransform());
  // Created before the shallow object of the same name, and under the first branch, so a
  // depth-first search meets it first.
  SceneObject* deep = SceneObject::Create("Target", a1->GetTransform());
  SceneObject* a2 = SceneObject::Create("A2", a->GetTransform());
  SceneObject* shallow = SceneObject::Create("Target", root->GetTransform());
  Transform* r = root->GetTransform();

  // The visit order is Root, A, A1, Target, so the deep one wins. A search level by level would
  // return the shallow one.
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(r, "Target"), deep->GetTransform());
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(r, "A2"), a2->GetTransform());
  // The starting transform is tested too, so a leaf can find itself.
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(shallow->GetTransform(), "Target"),
            shallow->GetTransform());
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(a2->GetTransform(), "Target"), nullptr);
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(r, "Missing"), nullptr);
}

TEST_F(ExtensionMethods, FindInChildrenReturnsItselfFirst) {
  SceneObject* root = scene->CreateObject("Bone");
  // A child with the same name makes the result ambiguous unless the start is tested before its
  // children.
  SceneObject::Create("Bone", root->GetTransform());
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(root->GetTransform(), "Bone"),
            root->GetTransform());
}

TEST_F(ExtensionMethods, FindInChildrenIsExactAndIncludesInactiveChildren) {
  SceneObject* root = scene->CreateObject("Root");
  SceneObject* hidden = SceneObject::Create("Hand", root->GetTransform());
  hidden->SetActive(false);
  // Case matters here, unlike in the component search rules, and the next check shows that part of
  // a name is not enough.
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(root->GetTransform(), "hand"), nullptr);
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(root->GetTransform(), "Han"), nullptr);
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(root->GetTransform(), "Hand"),
            hidden->GetTransform());
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(nullptr, "Hand"), nullptr);
}

TEST_F(ExtensionMethods, FindInChildrenSearchesTemplateTrees) {
  // The tree is in no scene, so the search has to follow the transform links and can't rely on a
  // scene lookup.
  auto templ = SceneObject::CreateDetached("Skeleton");
  SceneObject* hip = SceneObject::Create("Hip", templ->GetTransform());
  EXPECT_EQ(Corvane::ExtensionMethods::FindInChildren(templ->GetTransform(), "Hip"),
            hip->GetTransform());
}

}  // namespace
