/*
 * Gives a render texture a wanted size, held in its descriptor, apart from its pixels, which
 * Create makes and Release frees. Target creates the pixels on demand, so drawing may start with
 * it. GetTemporary and ReleaseTemporary go through a per-run pool that owns its textures, lends a
 * free one again when the descriptor is equal, and drops idle ones in the Render phase.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/graphics/texture2d.h"

namespace Engine {
namespace {

/// The run's temporary render textures. A released one waits this many frames for a taker of
/// the same descriptor before its pixels go.
class TemporaryRenderTextures final : public Subsystem {
 public:
  static constexpr int64_t kKeepFrames = 30;

  TemporaryRenderTextures() { Runtime::Subscribe(FramePhase::Render, this); }

  RenderTexture* Get(const RenderTextureDescriptor& descriptor) {
    for (Entry& entry : entries_) {
      if (entry.inUse || entry.texture->Descriptor() != descriptor) continue;
      entry.inUse = true;
      // Does nothing while the pixels still exist, so a reused texture still holds the last user's
      // picture and the new one must clear it.
      entry.texture->Create();
      return entry.texture.get();
    }
    auto texture = std::make_unique<RenderTexture>(descriptor);
    texture->SetName("Temporary " + std::to_string(descriptor.width) + "x" +
                     std::to_string(descriptor.height));
    texture->Create();
    // The pool owns each texture through a pointer, so the addresses it hands out stay valid when
    // the vector grows or erases other entries.
    entries_.push_back({std::move(texture), true, 0});
    return entries_.back().texture.get();
  }

  // Matches by address. No entry holds null, so a null or foreign pointer falls through to the
  // error at the end.
  void Give(RenderTexture* texture) {
    for (Entry& entry : entries_) {
      if (entry.texture.get() != texture) continue;
      if (!entry.inUse)
        Log::Error("RenderTexture::ReleaseTemporary: \"" + texture->Name() +
                   "\" was already given back; give each temporary texture back once.");
      entry.inUse = false;
      entry.releasedFrame = Time::FrameCount();
      return;
    }
    Log::Error("RenderTexture::ReleaseTemporary: \"" + (texture ? texture->Name() : "null") +
               "\" is not a temporary texture; release or destroy it instead.");
  }

  /// Frees the textures nobody took again for a while.
  void Run(FramePhase /*phase*/) override {
    const int64_t now = Time::FrameCount();
    std::erase_if(entries_, [now](const Entry& entry) {
      // With a release in frame 100 the texture survives through frame 130 and can go from frame
      // 131 on.
      return !entry.inUse && now - entry.releasedFrame > kKeepFrames;
    });
  }

 private:
  struct Entry {
    std::unique_ptr<RenderTexture> texture;
    bool inUse = false;
    int64_t releasedFrame = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace

// The base class is built first, so the descriptor takes the size the picture really got.
RenderTexture::RenderTexture(int width, int height)
    : Texture2D(width, height), descriptor_{Width(), Height()}, created_(true) {}

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor) : descriptor_(descriptor) {
  // The same limits as PixelTarget::Resize, so descriptor and pixels agree: -5 becomes 0 and 20000
  // becomes 16384.
  descriptor_.width = std::clamp(descriptor_.width, 0, kMaxPictureSide);
  descriptor_.height = std::clamp(descriptor_.height, 0, kMaxPictureSide);
  descriptor_.depthBufferBits = 0;
}

void RenderTexture::SetWidth(int width) {
  if (created_) {
    Log::Error("RenderTexture \"" + Name() +
               "\": the width of a created texture cannot change; Release it first.");
    return;
  }
  descriptor_.width = std::clamp(width, 0, kMaxPictureSide);
}

void RenderTexture::SetHeight(int height) {
  if (created_) {
    Log::Error("RenderTexture \"" + Name() +
               "\": the height of a created texture cannot change; Release it first.");
    return;
  }
  descriptor_.height = std::clamp(height, 0, kMaxPictureSide);
}

void RenderTexture::Create() {
  if (created_) return;
  pixels_.Resize(descriptor_.width, descriptor_.height);
  created_ = true;
}

// The descriptor stays, so a later Create or Target brings back the same size, but blank.
void RenderTexture::Release() {
  // Assigning an empty picture frees the memory; resizing to nothing would keep it.
  pixels_ = PixelTarget();
  created_ = false;
}

PixelTarget& RenderTexture::Target() {
  Create();
  return pixels_;
}

RenderTexture* RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor) {
  return Runtime::Get<TemporaryRenderTextures>().Get(descriptor);
}

RenderTexture* RenderTexture::GetTemporary(int width, int height) {
  return GetTemporary(RenderTextureDescriptor{width, height});
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  Runtime::Get<TemporaryRenderTextures>().Give(texture);
}

void RenderTexture::Serialize(FieldVisitor& v) {
  Texture2D::Serialize(v);
  if (v.IsReading()) {
    descriptor_.width = Width();
    descriptor_.height = Height();
    // Without this the next Create would resize the picture and wipe the pixels just read.
    created_ = true;
  }
}

}  // namespace Engine
