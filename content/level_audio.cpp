/*
 * Builds the level's sound objects and keeps them in step with play. BuildLevelAudio creates the
 * sources and random players under one "Audio" object and wires game, lift and interface events to
 * them. LevelSounds polls the walk, the timing bar and the tapping bar every frame and plays their
 * sounds itself. The pause screen and the background each set a flag, and ApplyPause turns the two
 * flags into the state of the shared audio groups and the music's volume.
 */
#include "content/level_audio.h"

#include <cmath>
#include <string>

#include "Corvane/Audio/random_audio_player.h"
#include "Corvane/UI/menu_base2.h"
#include "TheGame/animation_events_receiver.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/setup_audio_mixer.h"
#include "TheGame/tapper.h"
#include "content/game_sounds.h"
#include "content/level_scene.h"
#include "content/weak_listener.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"

namespace Content {
namespace {

using Status = TheGame::GameplayManager::GameplayStatus;
using Corvane::Audio::RandomAudioPlayer;

constexpr const char* kMixer = "Mixer";

/// A control's hover sound.
class HoverSound : public Engine::Component, public Engine::IPointerEnterHandler {
 public:
  Engine::Ref<Engine::AudioSource> Source;
  void OnPointerEnter(Engine::PointerEventData& /*eventData*/) override {
    auto* selectable = GetComponent<Engine::Selectable>();
    // A control that is not interactable stays silent, while an object without a Selectable still
    // sounds.
    if (selectable != nullptr && !selectable->Interactable()) return;
    if (Engine::AudioSource* source = Source.Get()) source->PlayOneShot(Sound("Hover"), 1.0f);
  }
  void Serialize(Engine::FieldVisitor& v) override {
    Component::Serialize(v);
    Engine::Field(v, "Source", Source);
  }
};

// Reuses a mixer already in the asset database and creates one only when none is found.
Engine::AudioMixer* Mixer() {
  if (auto* mixer = Engine::AssetDatabase::Find<Engine::AudioMixer>(kMixer)) return mixer;
  return Engine::AssetDatabase::Create<Engine::AudioMixer>(kMixer);
}

Engine::AudioSource* MakeSource(Engine::SceneObject* holder, Engine::AudioGroup group) {
  auto* source = holder->AddComponent<Engine::AudioSource>();
  source->SetOutputGroup(group);
  return source;
}

/// A player of the effects whose names start with `family`, equally likely, on its own source.
RandomAudioPlayer* MakePlayer(Engine::Transform* parent, const char* family, float pitchRange,
                              float volume = 1.0f) {
  Engine::SceneObject* holder =
      Engine::SceneObject::Create(std::string(family) + " Player", parent);
  MakeSource(holder, Engine::AudioGroup::SFX)->SetVolume(volume);
  auto* player = holder->AddComponent<RandomAudioPlayer>();
  // The source was added to the holder by MakeSource above, so this lookup finds it.
  player->CachedAudioSource = holder->GetComponent<Engine::AudioSource>();
  for (Engine::AudioClip* clip : SoundFamily(family))
    player->Clips.Values.push_back({.Value = clip, .Always = false, .Weight = 1});
  // A range of 0 switches random pitch off altogether.
  player->RandomizePitch = pitchRange > 0;
  player->PitchRange = pitchRange;
  return player;
}

}  // namespace

void LevelSounds::Update() {
  TheGame::GameplayManager* gameplay = Gameplay.Get();
  // While the game is paused nothing is sampled: the step clock and the last bar values keep what
  // they held.
  if (gameplay == nullptr || _gameplayPaused) return;
  Engine::AudioSource* effects = Effects.Get();
  if (gameplay->GameStatus() == Status::Walking) {
    _stepClock -= Engine::Time::Delta();
    if (_stepClock <= 0) {
      // Adding the interval instead of assigning it carries the overshoot into the next step: a
      // clock at -0.01 becomes 0.35, so the steps keep their average pace at any frame rate.
      _stepClock += StepSeconds;
      if (RandomAudioPlayer* steps = Footsteps.Get()) steps->Play();
    }
  } else {
    // At zero the clock makes the first frame of the next walk play a step at once.
    _stepClock = 0;
  }
  if (TheGame::Roller* roller = TimingBar.Get(); roller != nullptr && effects != nullptr) {
    // Maps the bar to quarters: 0.30 gives floor(1.2) = 1 and 0.52 gives floor(2.08) = 2, so
    // moving between them ticks once. The comparison below is for inequality, so the marker ticks
    // in both directions.
    const float marker = std::floor(roller->Value() * 4.0f);
    if (roller->IsActiveAndEnabled() && _lastMarker >= 0 && marker != _lastMarker &&
        gameplay->GameStatus() == Status::Playing)
      effects->PlayOneShot(Sound("Tick"), 0.8f);
    // Stored even when no tick was allowed, so movement made while the bar was inactive does not
    // tick later. The initial -1 means there is no earlier sample, which keeps the first frame
    // silent.
    _lastMarker = marker;
  }
  if (TheGame::Tapper* tapper = TappingBar.Get(); tapper != nullptr && effects != nullptr) {
    const float target = tapper->TargetValue;
    // Only a rise sounds, and the small margin keeps rounding noise from counting as one. A target
    // of 0.5 plays at 0.85 + 0.8 * 0.5 = 1.25, and from 1 upward the pitch stays at 1.65.
    if (_lastTarget >= 0 && target > _lastTarget + 1e-4f) {
      // Each tap clicks a little higher as the bar fills.
      effects->SetPitch(0.85f + 0.8f * std::fmin(target, 1.0f));
      effects->PlayOneShot(Sound("Tap"), 1.0f);
    }
    // A falling target is stored without a sound, so the next rise is measured from the lower
    // value.
    _lastTarget = target;
  }
}

void LevelSounds::Start() {
  // After the mixer took the settings' levels on this same first frame: a level of silence
  // is silent from the first sample.
  if (Engine::AudioSource* music = Music.Get()) music->Play();
}

// Works everything out from the two flags, so the pause screen and the background may overlap and
// end in either order. With the default values the music plays at 0.7 * 0.35 = 0.245 under the
// pause screen, and only the background stops it.
void LevelSounds::ApplyPause() {
  Engine::Audio::SetGroupPaused(Engine::AudioGroup::SFX, _gameplayPaused || _inBackground);
  Engine::Audio::SetGroupPaused(Engine::AudioGroup::Music, _inBackground);
  if (Engine::AudioSource* music = Music.Get())
    music->SetVolume(_gameplayPaused ? MusicVolume * PausedMusicShare : MusicVolume);
}

void LevelSounds::SetGameplayPaused(bool paused) {
  _gameplayPaused = paused;
  ApplyPause();
}

void LevelSounds::OnApplicationPause(bool paused) {
  _inBackground = paused;
  ApplyPause();
}

void LevelSounds::OnDestroy() {
  // The groups outlive the level: a level left paused must not keep the next one silent.
  _gameplayPaused = false;
  _inBackground = false;
  Engine::Audio::SetGroupPaused(Engine::AudioGroup::SFX, false);
  Engine::Audio::SetGroupPaused(Engine::AudioGroup::Music, false);
}

// The step clock, the last bar values and the two pause flags are run-time state and are left out.
void LevelSounds::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Gameplay", Gameplay);
  Engine::Field(v, "TimingBar", TimingBar);
  Engine::Field(v, "TappingBar", TappingBar);
  Engine::Field(v, "Music", Music);
  Engine::Field(v, "Effects", Effects);
  Engine::Field(v, "Footsteps", Footsteps);
  Engine::Field(v, "MusicVolume", MusicVolume);
  Engine::Field(v, "PausedMusicShare", PausedMusicShare);
  Engine::Field(v, "StepSeconds", StepSeconds);
}

// The gameplay and the roller are dereferenced while wiring, so both must exist by now. The start
// screen may be null, and then the buttons get no sounds.
void BuildLevelAudio(const LevelSceneObjects& level, TheGame::AnimationEventsReceiver& receiver) {
  Engine::SceneObject* root = Engine::SceneObject::Create("Audio");
  Engine::Transform* parent = root->GetTransform();
  root->AddComponent<TheGame::SetupAudioMixer>()->Mixer = Mixer();

  auto* sounds = root->AddComponent<LevelSounds>();
  sounds->Gameplay = level.gameplay;
  sounds->TimingBar = level.roller;
  sounds->TappingBar = level.tapper;
  Engine::SceneObject* musicHolder = Engine::SceneObject::Create("Music", parent);
  Engine::AudioSource* music = MakeSource(musicHolder, Engine::AudioGroup::Music);
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  // Without a storage instance the music falls back to area 0.
  music->SetClip(LocationMusic(storage != nullptr ? static_cast<int>(storage->CurrentArea()) : 0));
  music->SetLoop(true);
  music->SetVolume(sounds->MusicVolume);
  sounds->Music = music;
  sounds->Effects =
      MakeSource(Engine::SceneObject::Create("Effects", parent), Engine::AudioGroup::SFX);
  sounds->Footsteps = MakePlayer(parent, "Footstep", 0.08f, 0.8f);

  RandomAudioPlayer* cheers = MakePlayer(parent, "Cheer", 0.06f, 0.9f);
  RandomAudioPlayer* groans = MakePlayer(parent, "Groan", 0.06f, 0.9f);
  RandomAudioPlayer* clinks = MakePlayer(parent, "Clink", 0.05f);
  RandomAudioPlayer* pops = MakePlayer(parent, "Pop", 0.25f, 0.8f);
  // Victory calls Play once on this player, so the burst is set up in the clip list rather than by
  // repeated calls.
  pops->Clips.SelectionMode = Corvane::RandomValueSelectionMode::SeveralWithRepeats;
  pops->Clips.SelectionRounds = 7;
  Engine::AudioSource* effects = sounds->Effects.Get();

  level.gameplay->OnVictory.AddListener(WhileAlive(
      [](RandomAudioPlayer& crowd, RandomAudioPlayer& confetti, Engine::AudioSource& fx) {
        crowd.Play();
        confetti.Play();
        // Taps leave their raised pitch on this shared source, up to 1.65, so each event handler
        // that uses it sets the pitch back to 1 before it plays.
        fx.SetPitch(1);
        fx.PlayOneShot(Sound("Whoosh"), 1.0f);
      },
      cheers, pops, effects));
  level.gameplay->OnDefeat.AddListener(
      WhileAlive([](RandomAudioPlayer& crowd) { crowd.Play(); }, groans));
  level.gameplay->OnPause.AddListener(
      WhileAlive([](LevelSounds& s) { s.SetGameplayPaused(true); }, sounds));
  level.gameplay->OnUnpause.AddListener(
      WhileAlive([](LevelSounds& s) { s.SetGameplayPaused(false); }, sounds));
  receiver.OnAlignBarbell.AddListener(WhileAlive([](RandomAudioPlayer& p) { p.Play(); }, clinks));
  receiver.OnReleaseBarbell.AddListener(WhileAlive(
      [](Engine::AudioSource& fx) {
        fx.SetPitch(1);
        fx.PlayOneShot(Sound("Thud"), 1.0f);
      },
      effects));
  level.roller->OnStopped.AddListener(WhileAlive(
      [](Engine::AudioSource& fx) {
        fx.SetPitch(1);
        fx.PlayOneShot(Sound("Stop"), 1.0f);
      },
      effects));

  // Every control of the interface clicks when pressed and ticks softly under the pointer.
  Engine::AudioSource* ui =
      MakeSource(Engine::SceneObject::Create("Interface", parent), Engine::AudioGroup::SFX);
  if (level.ui.startScreen != nullptr) {
    Engine::SceneObject* canvas = level.ui.startScreen->GetSceneObject();
    // Climbing to the topmost ancestor makes the search below cover the screens that share the
    // canvas, not just the start screen. Only buttons that exist by now are wired, so the
    // interface must be built first.
    while (canvas->GetTransform()->Parent() != nullptr)
      canvas = canvas->GetTransform()->Parent()->GetSceneObject();
    for (Engine::Button* button : canvas->GetComponentsInChildren<Engine::Button>(true)) {
      // Clicks and hovers have a source of their own, so the pitch changes on the effects source
      // do not reach them.
      button->OnClick.AddListener(
          WhileAlive([](Engine::AudioSource& s) { s.PlayOneShot(Sound("Click"), 1.0f); }, ui));
      button->GetSceneObject()->AddComponent<HoverSound>()->Source = ui;
    }
  }
}

}  // namespace Content
