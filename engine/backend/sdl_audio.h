#pragma once
/// The SDL2 sound device: its callback renders the engine's mix on SDL's audio thread.

namespace Engine {

/// Opens the default device at the mixer's rate (48 kHz stereo float) and hands it to the audio
/// room. Without a device, logs one warning and returns false: the mix goes to memory and the
/// game plays silently.
bool OpenSdlAudioDevice();

}  // namespace Engine
