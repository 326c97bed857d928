/*
 * Keeps a persistent canvas texture and stamps queued decals into it. Paint() only queues;
 * LateUpdate() copies the canvas into a working render texture, draws the decals there in queue
 * order and copies the result back. Awake() must run before Start(), since it computes the pixel
 * size that all the textures share. Decal positions are taken in the space of the target renderer,
 * not of this component.
 */
#include "Corvane/VFX/decals_canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets/asset_database.h"
#include "engine/core/field_visitor.h"
#include "engine/core/lifetime.h"
#include "engine/core/transform.h"
#include "engine/graphics/graphics_device.h"

namespace Corvane::VFX {

void DecalsCanvas::Paint(DecalEntry decal) {
  _entries.push_back(std::move(decal));
  _entriesChanged = true;
}

void DecalsCanvas::Awake() {
  _entries.clear();
  _entries.reserve(64);
  _canvasWidth = Size.x * PixelsPerUnit;
  _canvasHeight = Size.y * PixelsPerUnit;
}

void DecalsCanvas::Start() {
  const int32_t w = _canvasWidth, h = _canvasHeight;
  _decalRendTex =
      Engine::AssetDatabase::Create<Engine::RenderTexture>(Name() + " decal layer", w, h);
  _combinedRendTex =
      Engine::AssetDatabase::Create<Engine::RenderTexture>(Name() + " combined", w, h);
  auto* canvas = Engine::AssetDatabase::Create<Engine::Texture2D>(Name() + " canvas", w, h);
  canvas->SetFilter(TextureFilterMode);
  // Starts fully transparent, so the canvas shows nothing until a decal is stamped.
  canvas->Fill(Engine::Color::Clear());
  _canvasTex = canvas;
  // The centred pivot and the shared PixelsPerUnit tie the sprite to the arithmetic in
  // LateUpdate(): local (0, 0) is the middle of the canvas and one local unit spans PixelsPerUnit
  // pixels. Change them together.
  _canvasSprite =
      Engine::Sprite::Create(canvas, {0, 0, static_cast<float>(w), static_cast<float>(h)},
                             {0.5f, 0.5f}, static_cast<float>(PixelsPerUnit), Name() + " canvas");
  if (Engine::SpriteRenderer* renderer = TargetSpriteRenderer.Get())
    renderer->SetSprite(_canvasSprite.Get());
}

void DecalsCanvas::LateUpdate() {
  Engine::SpriteRenderer* renderer = TargetSpriteRenderer.Get();
  // Returning here leaves both the queue and the flag as they are, so decals painted while there
  // is no renderer wait for a later frame.
  if (!_entriesChanged || renderer == nullptr) return;
  Engine::Texture2D* canvas = _canvasTex.Get();
  Engine::RenderTexture* combined = _combinedRendTex.Get();
  if (canvas == nullptr || combined == nullptr || _decalRendTex.Get() == nullptr) return;
  Engine::GraphicsDevice::CopyTexture(*canvas, *combined);
  const Engine::Transform& space = *renderer->GetTransform();
  const int32_t w = _canvasWidth, h = _canvasHeight;
  for (DecalEntry& entry : _entries) {
    _currentDecal = std::move(entry);
    _decalLocPos = space.InverseTransformPoint({_currentDecal.WPos.x, _currentDecal.WPos.y, 0});
    // Truncated toward zero, then held to the canvas, both ends included.
    auto pixel = [this](float local, int32_t size) {
      // The offset of half the size moves the origin from the centre to the corner. On a canvas
      // 1024 pixels wide at 64 pixels per unit, a local x of 0.4 gives 25.6 + 512 = 537.6, so
      // pixel 537.
      const double at = static_cast<double>(local) * PixelsPerUnit + size / 2;
      if (!(at > 0)) return 0;  // NaN too
      return static_cast<int32_t>(std::min(std::trunc(at), static_cast<double>(size)));
    };
    _decalPixPosX = pixel(_decalLocPos.x, w);
    _decalPixPosY = pixel(_decalLocPos.y, h);
    DrawDecalTexute(_currentDecal.Tex.Get(), _decalPixPosX, _decalPixPosY);
  }
  _entries.clear();
  Engine::GraphicsDevice::CopyTexture(*combined, *canvas);
  _entriesChanged = false;
}

void DecalsCanvas::DrawDecalTexute(const Engine::Texture2D* tex, int32_t px, int32_t py) {
  if (tex == nullptr) return;
  const int32_t tw = tex->Width(), th = tex->Height();
  const int32_t hw = tw / 2, hh = th / 2;
  // Clips the decal to the canvas. A 32-pixel-wide decal at px 5 has 11 columns cut off: srcX is
  // 11, dstX is 0 and at most 21 columns are copied. At the right edge, the width is limited by
  // what remains after dstX.
  const int32_t srcX = std::max(hw - px, 0), srcY = std::max(hh - py, 0);
  const int32_t dstX = std::max(px - hw, 0), dstY = std::max(py - hh, 0);
  const int32_t width = std::min(tw - srcX, _canvasWidth - dstX);
  const int32_t height = std::min(th - srcY, _canvasHeight - dstY);
  Engine::RenderTexture& layer = *_decalRendTex;
  // The width can be 0: a decal one pixel wide at px equal to the canvas width starts just past
  // the last column.
  if (width > 0 && height > 0)
    Engine::GraphicsDevice::CopyTexture(*tex, srcX, srcY, width, height, layer, dstX, dstY);
  Engine::RenderTexture& combined = *_combinedRendTex;
  if (const Engine::Material* material = BlitMaterial.Get())
    Engine::GraphicsDevice::Blit(layer, combined, *material);
  else
    Engine::GraphicsDevice::Blit(layer, combined);
}

void DecalsCanvas::OnDestroy() {
  // The references are null if Start() never ran, so each one is tested before it is freed.
  for (Engine::RenderTexture* texture : {_decalRendTex.Get(), _combinedRendTex.Get()}) {
    if (texture == nullptr) continue;
    texture->Release();
    Engine::Destroy(texture);
  }
  if (Engine::Texture2D* canvas = _canvasTex.Get()) Engine::Destroy(canvas);
  if (Engine::Sprite* sprite = _canvasSprite.Get()) Engine::Destroy(sprite);
}

void DecalsCanvas::Serialize(Engine::FieldVisitor& v) {
  Engine::Component::Serialize(v);
  Engine::Field(v, "Size", Size, {.tooltip = "Size of the canvas in world-space units"});
  Engine::Field(v, "PixelsPerUnit", PixelsPerUnit);
  Engine::Field(v, "TextureFilterMode", TextureFilterMode);
  Engine::Field(v, "TargetSpriteRenderer", TargetSpriteRenderer);
  Engine::Field(v, "BlitMaterial", BlitMaterial);
}

}  // namespace Corvane::VFX
