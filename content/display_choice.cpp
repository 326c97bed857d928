/*
 * Keeps the player's window size and full-screen choice in a JSON file under the persistent data
 * path, and ties a UI toggle to the screen's full-screen state. Loading yields a choice only when
 * the file passes the checks; otherwise the caller gets nothing and uses its own size. The toggle
 * component listens for changes from Awake until OnDestroy and rereads the screen each time it is
 * enabled.
 */
#include "content/display_choice.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/graphics/screen.h"

namespace Content {
namespace {
std::filesystem::path FilePath() {
  return Engine::Application::PersistentDataPath() / kDisplayFileName;
}
}  // namespace

std::optional<DisplayChoice> LoadDisplayChoice() {
  // A missing file is a normal case and returns nothing without logging, unlike a failed read or
  // unusable content.
  if (!Engine::FileExists(FilePath())) return std::nullopt;
  std::string error;
  const std::optional<std::string> text = Engine::ReadAllText(FilePath(), error);
  if (!text) {
    Engine::Log::Error(error);
    return std::nullopt;
  }
  // The false argument turns parse exceptions off: malformed text gives a discarded value, which
  // fails the is_object test below and ends in the logged error.
  const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  DisplayChoice choice;
  // An absent width or height defaults to 0 and fails the test, while 16384 itself still passes.
  // The choice is taken whole or not at all: 1280 by 720 without fullScreen is rejected.
  if (json.is_object() && json.value("width", 0) > 0 && json.value("height", 0) > 0 &&
      json.value("width", 0) <= 16384 && json.value("height", 0) <= 16384 &&
      json.contains("fullScreen") && json.at("fullScreen").is_boolean()) {
    choice.width = json.at("width").get<int>();
    choice.height = json.at("height").get<int>();
    choice.fullScreen = json.at("fullScreen").get<bool>();
    return choice;
  }
  Engine::Log::Error("The window's saved size in " + FilePath().string() +
                     " is unusable; the window opens at its usual size.");
  return std::nullopt;
}

void SaveDisplayChoice(const DisplayChoice& choice) {
  const nlohmann::json json = {
      {"width", choice.width}, {"height", choice.height}, {"fullScreen", choice.fullScreen}};
  std::string error;
  if (!Engine::WriteAllText(FilePath(), json.dump(), error)) Engine::Log::Error(error);
}

DisplayChoice CurrentDisplay() {
  return {Engine::Screen::Width(), Engine::Screen::Height(), Engine::Screen::FullScreen()};
}

// Decides by exclusion, so a platform not listed here counts as having a resizable window.
bool HasResizableWindow() {
  using Engine::RuntimePlatform;
  const RuntimePlatform platform = Engine::Application::Platform();
  return platform != RuntimePlatform::Android && platform != RuntimePlatform::IPhonePlayer &&
         platform != RuntimePlatform::WebGLPlayer;
}

void FullScreenToggle::Awake() {
  // A toggle already assigned through the serialized field is kept; the lookup on the same object
  // is only a fallback.
  if (!CachedToggle) CachedToggle = GetComponent<Engine::Toggle>();
  if (Engine::Toggle* toggle = CachedToggle.Get())
    _subscription = toggle->OnValueChanged.AddListener(this, &FullScreenToggle::SetValue);
}

void FullScreenToggle::OnEnable() {
  // Set without notifying, so that showing the current state does not call SetValue.
  if (Engine::Toggle* toggle = CachedToggle.Get())
    toggle->SetIsOnWithoutNotify(Engine::Screen::FullScreen());
}

void FullScreenToggle::SetValue(bool fullScreen) {
  // Requests a change only when the mode differs, and passes the current width and height so that
  // just the mode is switched.
  if (fullScreen != Engine::Screen::FullScreen())
    Engine::Screen::RequestResolution(Engine::Screen::Width(), Engine::Screen::Height(),
                                      fullScreen);
}

void FullScreenToggle::OnDestroy() {
  if (Engine::Toggle* toggle = CachedToggle.Get())
    toggle->OnValueChanged.RemoveListener(_subscription);
}

void FullScreenToggle::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "CachedToggle", CachedToggle);
}

}  // namespace Content
