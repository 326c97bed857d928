#include "engine/graphics/graphics.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/post_effect.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/texture2d.h"

namespace Engine {
namespace {

struct OverlayPass {
  int order = 0;
  int id = 0;
  std::function<void(PixelTarget&)> draw;  // empty once removed
};

/// The graphics room's run state: the screen's frame and the overlay passes.
struct State final : Subsystem {
  PixelTarget frame;
  bool rendered = false;  // the frame holds a rendered picture
  bool enabled = false;
  bool requested = false;           // the coming frame is rendered while rendering is off
  bool finalFrame = false;          // so is the one in which quitting was asked
  std::vector<OverlayPass> passes;  // sorted by order, then id
  std::vector<OverlayPass> added;   // waiting for the walk to end
  bool walking = false;
  int nextId = 1;
  std::vector<Camera*> cameras;  // reused by every frame
  PostEffect post;
};

State& S() { return Runtime::Get<State>(); }

void Tidy() {
  State& s = S();
  std::erase_if(s.passes, [](const OverlayPass& p) { return !p.draw; });
  for (OverlayPass& pass : s.added) s.passes.push_back(std::move(pass));
  s.added.clear();
  std::sort(s.passes.begin(), s.passes.end(), [](const OverlayPass& a, const OverlayPass& b) {
    return a.order != b.order ? a.order < b.order : a.id < b.id;
  });
}

/// Renders the screen's frame in the frame loop's render phase while rendering is on.
class FrameRenderer final : public Subsystem {
 public:
  FrameRenderer() { Runtime::Subscribe(FramePhase::Render, this); }

  void Run(FramePhase /*phase*/) override {
    State& s = S();
    const bool wanted = s.enabled || s.requested || (s.finalFrame && Application::QuitRequested());
    s.requested = false;
    if (!wanted) return;
    PixelTarget& frame = internal::ScreenFrame();
    Graphics::RenderFrame(frame);
    S().rendered = true;
  }
};

}  // namespace

namespace internal {
PixelTarget& ScreenFrame() {
  PixelTarget& frame = S().frame;
  if (frame.Width() != Screen::Width() || frame.Height() != Screen::Height())
    frame.Resize(Screen::Width(), Screen::Height());
  return frame;
}
}  // namespace internal

void Graphics::RenderFrame(PixelTarget& screen) {
  screen.ResetClip();
  std::vector<Camera*>& cameras = S().cameras;
  Camera::AllCameras(cameras);
  // The screen starts black, unless its first camera paints all of it anyway.
  auto firstOnScreen = std::find_if(cameras.begin(), cameras.end(),
                                    [](const Camera* c) { return c->TargetTexture() == nullptr; });
  if (firstOnScreen == cameras.end() || !(*firstOnScreen)->ClearsWholeTarget())
    screen.Clear(Color::Black());
  for (Camera* camera : cameras) {
    PixelTarget& target =
        camera->TargetTexture() != nullptr ? camera->TargetTexture()->Target() : screen;
    camera->RenderInto(target);
    if (camera->PostProcessing()) S().post.Apply(target);
  }

  State& s = S();
  if (s.walking) return;  // a pass rendered a frame of its own: no passes inside passes
  s.walking = true;
  for (std::size_t i = 0; i < s.passes.size(); ++i) {
    if (!s.passes[i].draw) continue;
    screen.ResetClip();
    // The function is copied: removing the pass while it draws must not destroy it mid-call.
    const std::function<void(PixelTarget&)> draw = s.passes[i].draw;
    try {
      draw(screen);
    } catch (const std::exception& e) {
      Log::Error(std::string("An overlay pass failed: ") + e.what());
    }
  }
  screen.ResetClip();
  s.walking = false;
  Tidy();
}

int Graphics::AddOverlayPass(int order, std::function<void(PixelTarget&)> pass) {
  State& s = S();
  const int id = s.nextId++;
  if (!pass) {
    Log::Error("Graphics::AddOverlayPass was given an empty function; nothing will draw.");
    return id;
  }
  (s.walking ? s.added : s.passes).push_back({order, id, std::move(pass)});
  if (!s.walking) Tidy();
  return id;
}

void Graphics::RemoveOverlayPass(int id) {
  State& s = S();
  for (auto* list : {&s.passes, &s.added})
    for (OverlayPass& pass : *list)
      if (pass.id == id) pass.draw = nullptr;
  if (!s.walking) Tidy();
}

const PixelTarget& Graphics::LastFrame() {
  static const PixelTarget kNone;
  return S().rendered ? S().frame : kNone;
}

bool Graphics::SaveScreenshot(const std::filesystem::path& path) {
  if (!S().rendered) {
    Log::Error("No frame has been rendered yet, so there is no screenshot to write to \"" +
               path.string() + "\"; switch rendering on and run a frame first.");
    return false;
  }
  return SavePng(S().frame, path);
}

void Graphics::SetRenderingEnabled(bool enabled) {
  S().enabled = enabled;
  if (enabled) (void)Runtime::Get<FrameRenderer>();
}

bool Graphics::RenderingEnabled() { return S().enabled; }

void Graphics::RequestFrame() {
  S().requested = true;
  (void)Runtime::Get<FrameRenderer>();
}

void Graphics::SetRenderFinalFrame(bool enabled) {
  S().finalFrame = enabled;
  if (enabled) (void)Runtime::Get<FrameRenderer>();
}

}  // namespace Engine
