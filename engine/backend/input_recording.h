#pragma once
/// A recorded run: the seed, the screen it started on, and every frame's delta time, window
/// events and device events, in a small versioned text file that `lifter --record` writes and
/// `lifter --replay` plays back.
///
///   lifter-input 1                 format and version: always the first line
///   seed 1                         the shared random numbers' seed
///   size 1280 720                  the screen's size in pixels at the start
///   windowed 1                     a window ran it; its display's facts follow (optional):
///   full-screen 0                    whether it filled the display
///   display 1920 1080                the display's own resolution
///   dpi 96                           its dots per inch
///   modes 1920x1080 1280x720         the sizes it offers, largest first
///   frame 1 0.0166666675           a frame and its delta time in seconds; numbered from 1
///   pause 1 | pause 0              the game went to the background (focus lost, minimised)
///                                  or came back, before this frame
///   size 800 600 | full-screen 1   the window changed, before this frame
///   quit                           the window was closed
///   key-down 32 ...                the device events this frame took (see `InputTape`)
///   end 1                          the number of frames: always the last line
///
/// Blank lines and lines starting with `#` are skipped. A file without its `end` line was cut
/// short and is refused.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/screen.h"

namespace Engine {

inline constexpr int kInputRecordingVersion = 1;

/// What the window's platform told the game before its first frame.
struct RecordedDisplay {
  bool fullScreen = false;
  int width = 0;
  int height = 0;
  float dpi = 0;
  std::vector<Resolution> modes;
};

struct RecordedStart {
  uint32_t seed = 1;
  int width = 1280;
  int height = 720;
  /// Set when a window ran the recording.
  std::optional<RecordedDisplay> display;
};

/// Something the window did that the game hears, before a frame.
struct WindowEvent {
  enum class Kind : uint8_t { Pause, Resume, Quit, Size, FullScreen };
  Kind kind = Kind::Pause;
  int width = 0;
  int height = 0;
  bool fullScreen = false;
};

struct RecordedFrame {
  float delta = 0;
  std::vector<WindowEvent> window;
  /// Device events, one line each, as `InputTape` writes and plays them.
  std::vector<std::string> input;
};

struct InputRecording {
  RecordedStart start;
  std::vector<RecordedFrame> frames;

  /// Reads and checks the whole file; nullopt, with `error` naming the file and the line at
  /// fault, when it cannot be read, is of another version, is malformed or was cut short.
  [[nodiscard]] static std::optional<InputRecording> Load(const std::filesystem::path& path,
                                                          std::string& error);
  /// The same, for the file's text; `name` stands for the file in errors.
  [[nodiscard]] static std::optional<InputRecording> Parse(std::string_view text,
                                                           std::string_view name,
                                                           std::string& error);
};

/// Writes a recording as the run goes: the start, then each frame as it begins, with the
/// device events the frame takes (through `InputTape`) and the window events before it.
class InputRecorder {
 public:
  /// Creates (or empties) the file; nullptr and `error` when it cannot be written.
  static std::unique_ptr<InputRecorder> Create(const std::filesystem::path& path,
                                               std::string& error);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  /// Writes the start and starts taking the device events; once, before the first frame.
  void Start(const RecordedStart& start);
  /// A window event that comes before the next frame.
  void Window(const WindowEvent& event);
  /// Writes the next frame's line and the window events since the last one.
  void BeginFrame(float delta);
  /// Stops taking device events and writes the `end` line; false, with a logged error naming
  /// the file, when any of it could not be written.
  bool Finish();

 private:
  InputRecorder(std::filesystem::path path, std::FILE* file)
      : path_(std::move(path)), file_(file) {}
  void Write(std::string_view line);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::vector<WindowEvent> pending_;
  int64_t frames_ = 0;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace Engine
