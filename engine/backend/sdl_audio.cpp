#include "engine/backend/sdl_audio.h"

#include <SDL.h>

#include <string>

#include "engine/core/log.h"

namespace Engine {
namespace {

class SdlAudioDevice final : public internal::AudioDevice {
 public:
  explicit SdlAudioDevice(SDL_AudioDeviceID id) : id_(id) {}
  ~SdlAudioDevice() override {
    SDL_CloseAudioDevice(id_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  SDL_AudioDeviceID id_;
};

void Callback(void* core, Uint8* stream, int bytes) {
  static_cast<internal::AudioCore*>(core)->Render(
      reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * Audio::kChannels));
}

}  // namespace

bool OpenSdlAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No sound device; the game plays silently (") + SDL_GetError() + ").");
    return false;
  }
  auto& audio = internal::AudioSystem::Get();
  SDL_AudioSpec want{};
  want.freq = Audio::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = Audio::kChannels;
  want.samples = 1024;
  want.callback = Callback;
  want.userdata = &audio.Core();
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    Log::Warning(std::string("No sound device; the game plays silently (") + SDL_GetError() + ").");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  audio.AttachDevice(std::make_unique<SdlAudioDevice>(id));
  SDL_PauseAudioDevice(id, 0);
  return true;
}

}  // namespace Engine
