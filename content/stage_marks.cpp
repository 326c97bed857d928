/*
 * Draws the floor tiles and the mark pictures texel by texel, builds the two effects from them,
 * and files all of it in the asset database by name; the tile map, the mark sets and the spawning
 * code find it there, so a name must match wherever it is used. AddStageFloor and AddStageCanvas
 * run BuildMarkTemplates first themselves, but LiftMarks does not and spawns nothing until it has
 * run. The floor draws at sorting order 1 and the marks at 2, the two ends of the mask's range.
 */
#include "content/stage_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Corvane/VFX/decals_canvas.h"
#include "Corvane/VFX/make_tilemap_mask.h"
#include "content/characters.h"
#include "content/level_visuals.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/object_template.h"
#include "engine/core/field_visitor.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/graphics/material.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/particle_system_renderer.h"
#include "engine/graphics/sprite_mask.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/tilemap.h"

namespace Content {
namespace {

// The stage's face: 13 cells of 0.4 x 0.24 units from x = -2.6, y = -0.24 up to the top.
constexpr int kFloorCells = 13;
constexpr Engine::Vector2 kCell{0.4f, 0.24f};
constexpr int kTileWidth = 20, kTileHeight = 12;  // texels of one floor tile
// Marks: a canvas of 20 x 1 units at 64 pixels each, scaled onto the face.
constexpr int kCanvasUnits = 20;
// 1280 x 64 pixels in all. The face is 5.2 x 0.24 units, so the canvas is scaled by 0.26 across
// and 0.24 down, close enough that round marks stay nearly round.
constexpr int kCanvasPixelsPerUnit = 64;
// BuildDecalPictures and MarkSet both count to this, so the names made and the names looked up
// agree.
constexpr int kDecalVariants = 3;

constexpr std::array<StageFloor, 5> kFloors = {
    StageFloor::Planks, StageFloor::Mats, StageFloor::Planks, StageFloor::Mats, StageFloor::Stone};

const char* FloorName(StageFloor floor) {
  switch (floor) {
    case StageFloor::Planks:
      return "Planks";
    case StageFloor::Mats:
      return "Mats";
    default:
      return "Stone";
  }
}

/// Smooth value noise in 0..1 over texel coordinates, from a hash of the lattice points.
float Noise(float x, float y, uint32_t seed) {
  // Depends only on the lattice point and the seed, with unsigned arithmetic that wraps, so a
  // picture comes out the same on each run.
  auto hash = [seed](int32_t i, int32_t j) {
    uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
  };
  const auto i = static_cast<int32_t>(std::floor(x)), j = static_cast<int32_t>(std::floor(y));
  const float fx = x - std::floor(x), fy = y - std::floor(y);
  // Eases the blend so that its slope is zero at the lattice points and no creases show between
  // cells; 0.25 becomes 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = hash(i, j) + (hash(i + 1, j) - hash(i, j)) * sx;
  const float bottom = hash(i, j + 1) + (hash(i + 1, j + 1) - hash(i, j + 1)) * sx;
  return top + (bottom - top) * sy;
}

Engine::Color Shade(Engine::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

/// One tile's texel at (x, y), rows from the top; `part` 0 is the left end, 1 the middle, 2
/// the right end. The ends are shaped (their outer corners clear), so the mask shows them.
Engine::Color FloorTexel(StageFloor floor, int part, int x, int y) {
  const bool leftEnd = part == 0 && x < 3, rightEnd = part == 2 && x >= kTileWidth - 3;
  // Columns counted from the stage's outer edge: 0, 1 and 2 on an end tile. For planks and mats, 2
  // - fromEdge clears two texels of column 0 and one of column 1, at the top and at the bottom.
  // The 99 marks a texel outside these columns.
  const int fromEdge = leftEnd ? x : (rightEnd ? kTileWidth - 1 - x : 99);
  switch (floor) {
    case StageFloor::Planks: {
      // Two boards, grain along them, a dark joint between the tiles.
      if ((leftEnd || rightEnd) && (y < 2 - fromEdge || y > kTileHeight - 3 + fromEdge)) return {};
      // Sampled slowly along x and fast along y, so a grain spot is about 4 texels long and less
      // than one high.
      const float grain = Noise(static_cast<float>(x) * 0.25f, static_cast<float>(y) * 1.6f, 7);
      Engine::Color wood = Shade({0.66f, 0.45f, 0.27f}, 0.85f + 0.25f * grain);
      if (y == kTileHeight / 2 || x == kTileWidth - 1) wood = Shade(wood, 0.62f);
      return wood;
    }
    case StageFloor::Mats: {
      // Rubber mats with a clear seam between them and rounded outer corners.
      if (x == kTileWidth - 1 && part != 2) return {};
      if ((leftEnd || rightEnd) && (y < 2 - fromEdge || y > kTileHeight - 3 + fromEdge)) return {};
      const float speckle = Noise(static_cast<float>(x) * 1.7f, static_cast<float>(y) * 1.7f, 11);
      return Shade({0.22f, 0.24f, 0.30f}, speckle > 0.8f ? 1.5f : 0.9f + 0.15f * speckle);
    }
    default: {
      // Stone blocks: a rough top edge, mortar lines, mottled grey.
      const float rough = Noise(static_cast<float>(x + part * kTileWidth) * 0.6f, 0.5f, 3);
      if (y < static_cast<int>(rough * 2.5f)) return {};
      // Only the top corners are cut: 3, 2 and 1 texels in the outer columns.
      if ((leftEnd || rightEnd) && y < 3 - fromEdge) return {};
      const float mottle = Noise(static_cast<float>(x) * 0.5f, static_cast<float>(y) * 0.5f, 5);
      Engine::Color stone = Shade({0.74f, 0.73f, 0.70f}, 0.82f + 0.25f * mottle);
      if (x == kTileWidth - 1 || y == kTileHeight - 1) stone = Shade(stone, 0.7f);
      return stone;
    }
  }
}

/// An atlas of the three tiles side by side, and a sprite per tile.
void BuildFloorAtlas(StageFloor floor) {
  const std::string name = std::string(FloorName(floor)) + " Atlas";
  // The sprites are made in the same call, so a present atlas means that they exist too.
  if (Engine::AssetDatabase::Find<Engine::Texture2D>(name) != nullptr) return;
  auto* atlas = Engine::AssetDatabase::Create<Engine::Texture2D>(name, 3 * kTileWidth, kTileHeight);
  // Keeps the texels sharp; a blending filter would also mix in the neighbouring tile of the
  // atlas.
  atlas->SetFilter(Engine::FilterMode::Point);
  for (int part = 0; part < 3; ++part) {
    for (int y = 0; y < kTileHeight; ++y)
      for (int x = 0; x < kTileWidth; ++x)
        atlas->SetPixel(part * kTileWidth + x, y, FloorTexel(floor, part, x, y));
    // At kTileWidth pixels per unit a tile is one unit wide, which the floor object's scale brings
    // to 0.4.
    Engine::Sprite::Create(atlas,
                           {static_cast<float>(part * kTileWidth), 0,
                            static_cast<float>(kTileWidth), static_cast<float>(kTileHeight)},
                           {0.5f, 0.5f}, kTileWidth,
                           std::string(FloorName(floor)) + " " + std::to_string(part));
  }
}

/// Chalk: a soft white blot with a ragged rim. Sweat: a dark wet splash with droplets.
void BuildDecalPictures() {
  for (int v = 0; v < kDecalVariants; ++v) {
    const auto seed = static_cast<uint32_t>(20 + v);
    constexpr int kChalk = 22;
    auto* chalk = Engine::AssetDatabase::Create<Engine::Texture2D>(
        "Chalk Mark " + std::to_string(v + 1), kChalk, kChalk);
    for (int y = 0; y < kChalk; ++y)
      for (int x = 0; x < kChalk; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / kChalk * 2 - 1;
        const float dy = (static_cast<float>(y) + 0.5f) / kChalk * 2 - 1;
        // The rim's radius varies with the angle from 0.55 to 0.95, so the blot fades out before
        // the picture's border.
        const float edge = 0.55f + 0.4f * Noise(std::atan2(dy, dx) * 2.2f + 4, 1.5f, seed);
        const float d = std::sqrt(dx * dx + dy * dy) / edge;
        const float dust = 0.6f + 0.4f * Noise(static_cast<float>(x) * 0.7f,
                                               static_cast<float>(y) * 0.7f, seed + 9);
        // Full strength up to d = 0.55 or so, then a fade to nothing at the rim, d = 1.
        chalk->SetPixel(
            x, y, {0.97f, 0.97f, 0.95f, std::clamp((1 - d) * 2.2f, 0.0f, 1.0f) * 0.85f * dust});
      }
    constexpr int kSweat = 14;
    auto* sweat = Engine::AssetDatabase::Create<Engine::Texture2D>(
        "Sweat Mark " + std::to_string(v + 1), kSweat, kSweat);
    // One droplet beside the splash, turned by 2.1 radians, about 120 degrees, from one variant to
    // the next.
    const float satelliteX = 0.6f * std::cos(static_cast<float>(v) * 2.1f);
    const float satelliteY = 0.6f * std::sin(static_cast<float>(v) * 2.1f);
    for (int y = 0; y < kSweat; ++y)
      for (int x = 0; x < kSweat; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / kSweat * 2 - 1;
        const float dy = (static_cast<float>(y) + 0.5f) / kSweat * 2 - 1;
        const float wobble = 0.45f + 0.15f * Noise(std::atan2(dy, dx) * 1.5f + 2, 0.5f, seed + 3);
        const float main = std::sqrt(dx * dx + dy * dy) / wobble;
        const float drop = std::hypot(dx - satelliteX, dy - satelliteY) / 0.16f;
        // The stronger of the two shapes wins, so splash and droplet do not darken each other
        // where they meet.
        const float alpha = std::max(std::clamp((1 - main) * 3, 0.0f, 1.0f),
                                     std::clamp((1 - drop) * 3, 0.0f, 1.0f));
        sweat->SetPixel(x, y, {0.12f, 0.10f, 0.12f, alpha * 0.55f});
      }
  }
}

Corvane::RandomisedSet<Engine::Ref<Engine::Texture2D>> MarkSet(const char* prefix) {
  Corvane::RandomisedSet<Engine::Ref<Engine::Texture2D>> set;
  for (int v = 0; v < kDecalVariants; ++v)
    set.Values.push_back({.Value = Engine::AssetDatabase::Find<Engine::Texture2D>(
                              std::string(prefix) + " " + std::to_string(v + 1)),
                          .Weight = 1});
  return set;
}

struct EffectLook {
  const char* name;
  const char* marks;
  int32_t count;
  float speed;
  float size;
  Engine::Color color;
  Engine::Vector2 spread;
};

void BuildEffectTemplate(const EffectLook& look) {
  auto effect = std::make_unique<Engine::ObjectTemplate>(look.name);
  Engine::SceneObject* root = effect->Root();
  Engine::ParticleSystem::Settings s;
  s.main.looping = false;
  s.main.duration = 0.2f;
  s.main.startLifetime = 2.5f;
  s.main.startSpeed = look.speed;
  s.main.startSize = look.size;
  s.main.startColor = look.color;
  s.main.gravityModifier = 0.35f;
  s.main.simulationSpace = Engine::ParticleSystem::SimulationSpace::World;
  s.main.playOnAwake = false;
  s.emission.rateOverTime = 0;
  s.emission.bursts = {{0, look.count}};
  s.shape.shapeType = Engine::ParticleSystem::ShapeType::Circle;
  s.shape.radius = 0.05f;
  s.collision.enabled = true;
  // Particles pass through whatever is outside the stage's layer; one that never lands there ends
  // with its 2.5 s lifetime.
  s.collision.collidesWith = Engine::LayerMask::Of(Layers::Stage);
  s.collision.lifetimeLoss = 1;  // a grain or a drop stays where it lands, as a mark
  s.collision.sendCollisionMessages = true;
  root->AddComponent<Engine::ParticleSystem>(s);
  root->AddComponent<Engine::ParticleSystemRenderer>();
  root->AddComponent<Corvane::ChangeRendererSorting>()->Offset = 1;
  auto* particles = root->AddComponent<Corvane::VFX::VFXParticles>();
  particles->DecalPainter.SpreadRadius = look.spread;
  particles->DecalPainter.Textures = MarkSet(look.marks);
  Engine::AssetDatabase::Add(std::move(effect));
}

Corvane::VFX::VFXParticles* EffectTemplate(const char* name) {
  auto* effect = Engine::AssetDatabase::Find<Engine::ObjectTemplate>(name);
  return effect != nullptr ? effect->Root()->GetComponent<Corvane::VFX::VFXParticles>() : nullptr;
}

}  // namespace

// An index outside the table takes the nearest entry: -1 gives Planks, 9 gives Stone.
StageFloor FloorOfLocation(int location) {
  return kFloors[static_cast<std::size_t>(
      std::clamp(location, 0, static_cast<int>(kFloors.size()) - 1))];
}

void BuildMarkTemplates() {
  // The chalk template stands for the whole set, so a second call returns at once.
  if (Engine::AssetDatabase::Find<Engine::ObjectTemplate>(kChalkPuffTemplate) != nullptr) return;
  for (StageFloor floor : {StageFloor::Planks, StageFloor::Mats, StageFloor::Stone})
    BuildFloorAtlas(floor);
  // Must come before the effects: MarkSet looks the pictures up while a template is built.
  BuildDecalPictures();
  BuildEffectTemplate({kChalkPuffTemplate,
                       "Chalk Mark",
                       14,
                       0.9f,
                       0.035f,
                       {0.96f, 0.96f, 0.94f, 0.9f},
                       {0.1f, 0.16f}});
  BuildEffectTemplate({kSweatDropsTemplate,
                       "Sweat Mark",
                       3,
                       0.6f,
                       0.03f,
                       {0.70f, 0.85f, 1.0f, 0.9f},
                       {0.06f, 0.14f}});
  auto* over = Engine::AssetDatabase::Create<Engine::Material>("Marks Blend");
  over->Shader = Engine::Material::kOver;
}

void AddStageFloor(Engine::Transform* scenery, int location) {
  BuildMarkTemplates();
  const StageFloor floor = FloorOfLocation(location);
  Engine::SceneObject* object = Engine::SceneObject::Create("Stage Floor", scenery);
  // Puts the cells' origin at x = -13 * 0.4 / 2 = -2.6 and the floor's top at y = 0. The scale
  // makes a unit cell 0.4 x 0.24, so tiles are set at whole cell numbers.
  object->GetTransform()->SetLocalPosition({-kFloorCells * kCell.x / 2, -kCell.y, 0});
  object->GetTransform()->SetLocalScale({kCell.x, kCell.y, 1});
  auto* map = object->AddComponent<Engine::Tilemap>();
  for (int x = 0; x < kFloorCells; ++x) {
    const int part = x == 0 ? 0 : (x == kFloorCells - 1 ? 2 : 1);
    map->SetTile({x, 0, 0}, Engine::AssetDatabase::Find<Engine::Sprite>(
                                std::string(FloorName(floor)) + " " + std::to_string(part)));
  }
  auto* look = object->AddComponent<Engine::TilemapRenderer>();
  look->SetSortingLayerName(SortingLayers::Stage);
  look->SetSortingOrder(1);

  // The marks (order 2) keep to the floor's shape.
  Engine::SceneObject* maskObject =
      Engine::SceneObject::Create("Floor Mask", object->GetTransform());
  auto* mask = maskObject->AddComponent<Engine::SpriteMask>();
  const int32_t stage = Engine::SortingLayer::NameToID(SortingLayers::Stage);
  mask->SetBackSortingLayerID(stage);
  mask->SetBackSortingOrder(1);
  mask->SetFrontSortingLayerID(stage);
  // Reaches up to the order that AddStageCanvas gives the marks; the two numbers must change
  // together.
  mask->SetFrontSortingOrder(2);
  mask->SetAlphaCutoff(0.5f);
  auto* maker = maskObject->AddComponent<Corvane::VFX::MakeTilemapMask>();
  maker->TargetTilemap = map;
  maker->PixelsPerTile = 32;
}

Engine::SceneObject* AddStageCanvas(Engine::SceneObject& stage) {
  BuildMarkTemplates();
  Engine::SceneObject* marks = Engine::SceneObject::Create("Marks", stage.GetTransform());
  // The centre of the face, with the scale that fits 20 x 1 canvas units to 5.2 x 0.24, the same
  // rectangle that AddStageFloor covers.
  marks->GetTransform()->SetLocalPosition({0, -kCell.y / 2, 0});
  marks->GetTransform()->SetLocalScale({kFloorCells * kCell.x / kCanvasUnits, kCell.y, 1});
  auto* shown = marks->AddComponent<Engine::SpriteRenderer>();
  shown->SetSortingLayerName(SortingLayers::Stage);
  shown->SetSortingOrder(2);
  shown->SetColor({1, 1, 1, 0.8f});  // marks that build up stay a little see-through
  // The canvas sits on the stage, which the particles hit, while its picture shows on the child;
  // TargetSpriteRenderer links the two.
  auto* canvas = stage.AddComponent<Corvane::VFX::DecalsCanvas>();
  canvas->Size = {kCanvasUnits, 1};
  canvas->PixelsPerUnit = kCanvasPixelsPerUnit;
  canvas->TextureFilterMode = Engine::FilterMode::Bilinear;
  canvas->TargetSpriteRenderer = shown;
  canvas->BlitMaterial = Engine::AssetDatabase::Find<Engine::Material>("Marks Blend");
  return marks;
}

void LiftMarks::Chalk() {
  for (const Engine::Ref<Engine::Transform>& hand : {LeftHand, RightHand})
    if (const Engine::Transform* at = hand.Get()) Spawn(kChalkPuffTemplate, at->Position());
}

void LiftMarks::Update() {
  if (!_sweating) return;
  // Counts only while sweating, so a stop pauses the wait and a new start takes it up where it
  // was. It begins at 0: the first drop is due on the first update.
  _untilSweat -= Engine::Time::Delta();
  if (_untilSweat > 0) return;
  // With the default 0.45 s the wait is 0.315 to 0.585 s. It is set, not added, so a long frame
  // gives one drop, not several.
  _untilSweat = SweatInterval * Engine::Random::Range(0.7f, 1.3f);
  if (const Engine::Transform* head = Head.Get())
    Spawn(kSweatDropsTemplate,
          head->Position() + Engine::Vector3{Engine::Random::Range(-0.08f, 0.08f), 0.1f, 0});
}

void LiftMarks::Spawn(const char* templateName, Engine::Vector3 at) {
  TheGame::MassSpawner* spawner = Spawner.Get();
  Corvane::VFX::VFXParticles* original = EffectTemplate(templateName);
  if (spawner == nullptr || original == nullptr) return;
  auto* effect = spawner->Spawn(original);
  if (effect == nullptr) return;
  // A pooled effect may come from an earlier spawn, so it is placed anew each time.
  effect->GetTransform()->SetPosition(at);
  if (Engine::SceneObject* surface = Surface.Get()) effect->Setup(surface);
}

// The sweating state and its countdown are left out; they belong to a running lift.
void LiftMarks::Serialize(Engine::FieldVisitor& v) {
  Engine::Component::Serialize(v);
  Engine::Field(v, "Spawner", Spawner);
  Engine::Field(v, "LeftHand", LeftHand);
  Engine::Field(v, "RightHand", RightHand);
  Engine::Field(v, "Head", Head);
  Engine::Field(v, "Surface", Surface);
  Engine::Field(v, "SweatInterval", SweatInterval);
}

}  // namespace Content
