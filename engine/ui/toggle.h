#pragma once
/// A toggle (a check box): on or off, flipped by a click or submit. Toggles in one group are
/// exclusive: switching one on switches the others off.

#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace Engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  /// Raised with the new state when it changes.
  Event<bool> OnValueChanged;

  [[nodiscard]] bool IsOn() const { return isOn_; }
  /// In a group that does not allow every toggle off, the last one on stays on.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  /// Shown while on (the check mark).
  [[nodiscard]] Graphic* CheckGraphic() const { return graphic_.Get(); }
  void SetCheckGraphic(Graphic* graphic);
  [[nodiscard]] ToggleGroup* Group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnEnable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  friend class ToggleGroup;
  void Store(bool on, bool notify);
  void ShowState();

  bool isOn_ = false;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  /// Whether clicking the toggle that is on switches it off, leaving none on.
  bool AllowSwitchOff = false;

  [[nodiscard]] bool AnyTogglesOn() const;
  /// The active toggles of the group that are on.
  [[nodiscard]] std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);

  void Serialize(FieldVisitor& v) override;

 private:
  friend class Toggle;
  [[nodiscard]] std::vector<Toggle*> Members() const;
  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  void NotifyOn(Toggle* toggle, bool notify);

  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace Engine
