#pragma once
/// Selectables: the UI controls that take the pointer and the keyboard (buttons, toggles,
/// sliders...). A selectable tints its target graphic by its state and finds its neighbours
/// for keyboard and controller navigation.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/graphic.h"

namespace Engine {

class Selectable;

/// The colours of a selectable's states, multiplied onto its target graphic.
struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// Brightens (above 1) or darkens every state colour.
  float colorMultiplier = 1;
  void Serialize(FieldVisitor& v);
};

/// How a selectable finds the next one when the player navigates.
struct Navigation {
  enum class Mode : int32_t {
    /// Not reached by navigation, and not selected by clicks.
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    /// The nearest selectable in the direction, on screen.
    Automatic = 3,
    /// The neighbours named below.
    Explicit = 4,
  };
  Mode mode = Mode::Automatic;
  Ref<Selectable> selectOnUp;
  Ref<Selectable> selectOnDown;
  Ref<Selectable> selectOnLeft;
  Ref<Selectable> selectOnRight;
  void Serialize(FieldVisitor& v);
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
 public:
  enum class Transition : int32_t { None = 0, ColorTint = 1 };
  enum class SelectionState : int32_t {
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Selected = 3,
    Disabled = 4
  };

  /// Whether the control reacts; a non-interactable one is drawn in its disabled colour.
  [[nodiscard]] bool Interactable() const { return interactable_; }
  void SetInteractable(bool value);
  /// Interactable, active, and no canvas group above it forbids interaction.
  [[nodiscard]] bool IsInteractable() const;

  /// The graphic tinted by the state (the graphic on the same object unless set).
  [[nodiscard]] Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* graphic);
  [[nodiscard]] Transition GetTransition() const { return transition_; }
  void SetTransition(Transition transition);
  [[nodiscard]] const ColorBlock& Colors() const { return colors_; }
  void SetColors(const ColorBlock& colors);
  [[nodiscard]] const Navigation& GetNavigation() const { return navigation_; }
  void SetNavigation(const Navigation& navigation) { navigation_ = navigation; }

  [[nodiscard]] SelectionState CurrentSelectionState() const;
  /// Makes this the current event system's selected object.
  void Select();

  /// The neighbour that navigation in a direction reaches, or nullptr.
  [[nodiscard]] Selectable* FindSelectableOnLeft() const;
  [[nodiscard]] Selectable* FindSelectableOnRight() const;
  [[nodiscard]] Selectable* FindSelectableOnUp() const;
  [[nodiscard]] Selectable* FindSelectableOnDown() const;
  /// The selectable nearest along the screen direction `direction`, or nullptr.
  [[nodiscard]] Selectable* FindSelectable(Vector2 direction) const;
  /// Centre of the control on the screen, in pixels.
  [[nodiscard]] Vector2 ScreenCenter() const;

  /// Active, enabled selectables in the order they were enabled.
  [[nodiscard]] static std::vector<Selectable*> AllSelectables();
  /// Sets every selectable's tint for its state now (the UI pass does it every frame, so
  /// canvas groups that change take effect).
  static void RefreshAllTints();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 protected:
  /// Applies the state's tint to the target graphic.
  void ApplyTransition() const;
  /// Selects `target`'s object when there is one.
  static void NavigateTo(Selectable* target);
  [[nodiscard]] bool PointerInside() const { return pointerInside_; }
  [[nodiscard]] bool PointerDown() const { return pointerDown_; }

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  Navigation navigation_;
  Ref<Graphic> targetGraphic_;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
};

/// A push button: raises `OnClick` when clicked or submitted while interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Event<> OnClick;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void Serialize(FieldVisitor& v) override;

 private:
  void Press();
};

}  // namespace Engine
