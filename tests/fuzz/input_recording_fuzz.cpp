// Any bytes as an input recording: it is read, or refused with an error naming a line of the
// file; a recording that is read plays every frame without a complaint.

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

#include "engine/backend/input_recording.h"
#include "engine/input/input_tape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::HeadlessRunner& runner = fuzz::Runner();
  runner.Log().Clear();
  const std::string_view text = fuzz::AsText(data, size);
  std::string error;
  const std::optional<Engine::InputRecording> recording =
      Engine::InputRecording::Parse(text, "r.txt", error);
  if (!recording) {
    fuzz::Check(error.starts_with("r.txt line "), "an error names the line");
    const std::size_t lines =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const std::size_t line = std::stoul(error.substr(11));
    fuzz::Check(line >= 1 && line <= lines, "the line named is in the file");
    return 0;
  }
  Engine::InputTape::Replay();
  for (const Engine::RecordedFrame& frame : recording->frames) {
    fuzz::Check(frame.delta >= 0 && frame.delta <= 1, "a read delta is a frame's");
    for (const std::string& line : frame.input) {
      fuzz::Check(Engine::InputTape::Play(line, error), "a read line plays");
    }
    runner.Step(1, frame.delta);
  }
  Engine::InputTape::Stop();
  fuzz::Check(runner.Log().Errors().empty(), "the frames play without an error");
  return 0;
}
