#include "TheGame/UI/tapper_view.h"

#include <string>

#include "engine/core/exceptions.h"
#include "engine/serialization/field_visitor.h"

namespace TheGame::UI {
namespace {

template <class T>
T& Required(const Engine::Ref<T>& ref, const char* field) {
  T* target = ref.Get();
  if (target == nullptr)
    throw Engine::NullReferenceException(std::string("TapperView: ") + field + " is not set.");
  return *target;
}

}  // namespace

void TapperView::Update() {
  const Tapper& tapper = Required(PlayerTapper, "PlayerTapper");
  Required(TargetValueSlider, "TargetValueSlider").SetValue(tapper.TargetValue);
  Required(ValueSlider, "ValueSlider").SetValue(tapper.Value());
}

void TapperView::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "PlayerTapper", PlayerTapper);
  Engine::Field(v, "ValueSlider", ValueSlider);
  Engine::Field(v, "TargetValueSlider", TargetValueSlider);
}

}  // namespace TheGame::UI
