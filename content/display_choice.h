#pragma once
/// The desktop window's size and full-screen state chosen on the settings screen, kept across
/// launches in `display.txt` beside `settings.txt`.

#include <optional>

#include "engine/core/component.h"
#include "engine/ui/toggle.h"

namespace Content {

struct DisplayChoice {
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
  friend bool operator==(const DisplayChoice&, const DisplayChoice&) = default;
};

inline constexpr const char* kDisplayFileName = "display.txt";

/// The saved choice; nullopt when there is none, or (with a logged error) when it is unusable.
[[nodiscard]] std::optional<DisplayChoice> LoadDisplayChoice();
/// Replaces the file crash-safely; a failure is logged and keeps the previous file.
void SaveDisplayChoice(const DisplayChoice& choice);
/// The screen's size and state now.
[[nodiscard]] DisplayChoice CurrentDisplay();
/// Whether this platform has a window the player sizes (not a phone or a browser).
[[nodiscard]] bool HasResizableWindow();

/// Binds a toggle to the window's full-screen state, keeping its size.
class FullScreenToggle : public Engine::Component {
 public:
  Engine::Ref<Engine::Toggle> CachedToggle;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void SetValue(bool fullScreen);
  Engine::Subscription _subscription;
};

}  // namespace Content
