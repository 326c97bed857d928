/*
 * Feeds the engine's mix to SDL, which calls back on its own thread for each block of samples.
 * OpenSdlAudioDevice starts SDL's audio, opens the device paused, hands its ownership to the audio
 * room and only then lets it play. On failure it warns and returns false.
 */
#include "engine/backend/sdl_audio.h"

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace Engine {
namespace {

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(AudioRender render) : render_(render) {}
  ~SdlAudioDevice() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // The callback reads `render_`, which lives as long as the open device.
  bool Open(SDL_AudioSpec& want) {
    want.callback = Callback;
    // SDL keeps this address until the device closes, so the object must not move; only the
    // pointer owning it does.
    want.userdata = &render_;
    SDL_AudioSpec have{};
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return id_ != 0;
  }
  void Play() { SDL_PauseAudioDevice(id_, 0); }

 private:
  // `bytes` covers both channels, while the mixer counts frames: 8192 bytes / (4 * 2) = 1024
  // frames.
  static void Callback(void* render, Uint8* stream, int bytes) {
    (*static_cast<const AudioRender*>(render))(
        reinterpret_cast<float*>(stream),
        bytes / static_cast<int>(sizeof(float) * Audio::kChannels));
  }

  AudioRender render_;
  SDL_AudioDeviceID id_ = 0;
};

}  // namespace

bool OpenSdlAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No sound device; the game plays silently (") + SDL_GetError() + ").");
    return false;
  }
  auto device = std::make_unique<SdlAudioDevice>(MixerRender());
  SDL_AudioSpec want{};
  want.freq = Audio::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = Audio::kChannels;
  want.samples = 1024;
  if (!device->Open(want)) {
    Log::Warning(std::string("No sound device; the game plays silently (") + SDL_GetError() + ").");
    return false;  // the device's destructor leaves SDL's audio again
  }
  SdlAudioDevice& opened = *device;
  AttachAudioDevice(std::move(device));
  opened.Play();
  return true;
}

}  // namespace Engine
