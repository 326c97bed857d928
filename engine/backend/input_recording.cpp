/*
 * Reads and writes recorded play as text with one entry per line: a version line, the state at the
 * start, numbered frames with their window and input events, and a closing frame count. Reading
 * sends each line through one parser, which fills a recording and stops at the first fault with a
 * message naming the line. Writing follows the same order: the opening, then for each frame its
 * number, delta and waiting window events, with input lines arriving from the input tape through a
 * callback, and last the count. A change to an entry has to be made on both sides.
 */
#include "engine/backend/input_recording.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/input/input_tape.h"

namespace Engine {
namespace {

constexpr std::string_view kMagic = "lifter-input";
constexpr int kLargestSide = 16384;
/// An 8K display's pixels, as the command line allows.
constexpr int64_t kMostPixels = int64_t{7680} * 4320;
/// A frame longer than this is no frame of a played game.
constexpr float kLongestDelta = 1.0f;

// Gives the shortest text that reads back as the very same float, so a replay gets the exact
// recorded value: 0.1f is written as 0.1. The text has no closing zero, hence the end taken from
// result.ptr.
std::string Shortest(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, result.ptr};
}

/// The words of one line, read in turn; each failure says what was wanted.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}

  // Splits at single spaces, so two in a row give an empty word, which Number refuses. The words
  // are views into the line and live no longer than its text.
  std::string_view Next() {
    const std::size_t space = rest_.find(' ');
    const std::string_view word = rest_.substr(0, space);
    rest_ = space == std::string_view::npos ? std::string_view() : rest_.substr(space + 1);
    return word;
  }
  [[nodiscard]] bool Empty() const { return rest_.empty(); }

  template <class T>
  bool Number(std::string_view word, T& out) {
    // The word must be a number to its very end: "12x" reads as 12 but stops at the x and is
    // refused. A value too large for T fails as well.
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return !word.empty() && ec == std::errc{} && ptr == end;
  }

 private:
  std::string_view rest_;
};

// Holds the state of one parse. Its checks return false after storing a message, so a caller only
// has to pass the false on, and a half-filled recording never gets out.
class Parser {
 public:
  Parser(std::string_view name, std::string& error) : name_(name), error_(error) {}

  std::optional<InputRecording> Run(std::string_view text) {
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    bool sawMagic = false;
    bool ended = false;
    while (at < text.size()) {
      const std::size_t newline = text.find('\n', at);
      std::string_view line = text.substr(
          at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
      // A last line without a newline is still read; `at` then moves to the end and stops the
      // loop.
      at = newline == std::string_view::npos ? text.size() : newline + 1;
      ++lineNumber;
      line_ = lineNumber;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on Windows
      // The version line must be the very first: blank lines and # comments are skipped only after
      // it.
      if (!sawMagic) {
        if (!Magic(line)) return std::nullopt;
        sawMagic = true;
        continue;
      }
      if (line.empty() || line.front() == '#') continue;
      // Blank lines and comments may still follow "end", but no entry may.
      if (ended) {
        Fail("\"" + std::string(line) + "\" follows the closing \"end\" line");
        return std::nullopt;
      }
      const bool ok = Line(line, ended);
      if (!ok) return std::nullopt;
    }
    line_ = lineNumber;
    if (!sawMagic) {
      line_ = 1;
      Fail("the file is empty; a recording begins with \"" + std::string(kMagic) + " " +
           std::to_string(kInputRecordingVersion) + "\"");
      return std::nullopt;
    }
    // A file cut off between two lines would otherwise pass for a shorter but complete recording.
    if (!ended) {
      Fail("the file ends here without its closing \"end\" line: the recording was cut short");
      return std::nullopt;
    }
    // recording_ is a member, so without the move it would be copied. The parser is not used
    // again.
    return std::move(recording_);
  }

 private:
  bool Magic(std::string_view line) {
    Words words(line);
    const std::string_view magic = words.Next();
    const std::string_view version = words.Next();
    int number = 0;
    // Text that is no recording and a recording in another version are told apart, so that the
    // second gets advice that helps.
    if (magic != kMagic || !words.Number(version, number) || !words.Empty()) {
      Fail("this is not an input recording: its first line must be \"" + std::string(kMagic) + " " +
           std::to_string(kInputRecordingVersion) + "\"");
      return false;
    }
    if (number != kInputRecordingVersion) {
      Fail("the recording is in format version " + std::to_string(number) +
           ", and this game replays version " + std::to_string(kInputRecordingVersion) +
           " only; record it again with this game");
      return false;
    }
    return true;
  }

  // Handles one entry. Input events are recognised first and checked by the input tape, then kept
  // as text. The other words fall into three sorts: those of the start, those of a frame, and
  // "size" and "full-screen", which belong to either.
  bool Line(std::string_view line, bool& ended) {
    Words words(line);
    const std::string_view word = words.Next();
    if (InputTape::IsEvent(line)) {
      if (!InFrame(word)) return false;
      // An empty string from Check means the line is acceptable; otherwise it is the message to
      // report.
      if (std::string problem = InputTape::Check(line); !problem.empty()) return Fail(problem);
      recording_.frames.back().input.emplace_back(line);
      return true;
    }
    if (word == "frame") return Frame(words);
    if (word == "end") {
      int64_t count = -1;
      if (!words.Number(words.Next(), count) || !words.Empty())
        return Fail("end: needs the number of frames, as in \"end 600\"");
      // Catches frames missing at the end, which the running numbers cannot show: "end 600" after
      // 598 frames is refused.
      if (count != static_cast<int64_t>(recording_.frames.size()))
        return Fail("end: says " + std::to_string(count) + " frames, but the recording has " +
                    std::to_string(recording_.frames.size()));
      ended = true;
      return true;
    }
    if (word == "seed") {
      if (!AtStart(word)) return false;
      if (!words.Number(words.Next(), recording_.start.seed) || !words.Empty())
        return Fail("seed: needs a whole number from 0 to 4294967295");
      seedGiven_ = true;
      return true;
    }
    if (word == "size") {
      int width = 0, height = 0;
      if (!Size(words, width, height)) return false;
      // Before the first frame this is the starting size; later it is a resize that happened in
      // the latest frame.
      if (recording_.frames.empty()) {
        recording_.start.width = width;
        recording_.start.height = height;
        sizeGiven_ = true;
      } else {
        recording_.frames.back().window.push_back(
            {.kind = WindowEvent::Kind::Size, .width = width, .height = height});
      }
      return true;
    }
    if (word == "full-screen") {
      bool on = false;
      if (!Flag(word, words, on)) return false;
      if (recording_.frames.empty()) {
        // Must pass before the next line, which reaches into the optional display.
        if (!Windowed(word)) return false;
        recording_.start.display->fullScreen = on;
      } else {
        recording_.frames.back().window.push_back(
            {.kind = WindowEvent::Kind::FullScreen, .fullScreen = on});
      }
      return true;
    }
    if (word == "pause") {
      bool on = false;
      if (!InFrame(word) || !Flag(word, words, on)) return false;
      // One word covers two kinds of event: "pause 1" pauses and "pause 0" resumes.
      recording_.frames.back().window.push_back(
          {.kind = on ? WindowEvent::Kind::Pause : WindowEvent::Kind::Resume});
      return true;
    }
    if (word == "quit") {
      if (!InFrame(word)) return false;
      if (!words.Empty()) return Fail("quit: takes nothing after it");
      recording_.frames.back().window.push_back({.kind = WindowEvent::Kind::Quit});
      return true;
    }
    if (word == "windowed") {
      bool on = false;
      if (!AtStart(word) || !Flag(word, words, on)) return false;
      // The presence of the display is itself the flag. A repeated "windowed 1" keeps the values
      // read so far, while "windowed 0" drops them all.
      if (on && !recording_.start.display) recording_.start.display.emplace();
      if (!on) recording_.start.display.reset();
      return true;
    }
    if (word == "display") {
      if (!AtStart(word) || !Windowed(word)) return false;
      RecordedDisplay& display = *recording_.start.display;
      // The values are read straight into the recording, which is harmless on failure because the
      // whole recording is then given up. Zero is accepted here, unlike in "size".
      if (!words.Number(words.Next(), display.width) ||
          !words.Number(words.Next(), display.height) || !words.Empty() || display.width < 0 ||
          display.height < 0 || display.width > kLargestSide || display.height > kLargestSide)
        return Fail(
            "display: needs the display's width and height in pixels, as in "
            "\"display 1920 1080\"");
      return true;
    }
    if (word == "dpi") {
      if (!AtStart(word) || !Windowed(word)) return false;
      float& dpi = recording_.start.display->dpi;
      // from_chars also accepts "inf" and "nan", so the finite check is needed besides the sign
      // check.
      if (!words.Number(words.Next(), dpi) || !words.Empty() || !std::isfinite(dpi) || dpi < 0)
        return Fail("dpi: needs the display's dots per inch, as in \"dpi 96\"");
      return true;
    }
    if (word == "modes") {
      if (!AtStart(word) || !Windowed(word)) return false;
      std::vector<Resolution>& modes = recording_.start.display->modes;
      // A second "modes" line replaces the first. The word alone gives an empty list, which is
      // what the recorder writes for a display without modes.
      modes.clear();
      while (!words.Empty()) {
        const std::string_view mode = words.Next();
        const std::size_t x = mode.find('x');
        Resolution size;
        // For "1920x1080" x is 4, so the parts are "1920" and "1080". A second x stays in the
        // height and fails there.
        if (x == std::string_view::npos || !words.Number(mode.substr(0, x), size.width) ||
            !words.Number(mode.substr(x + 1), size.height) || size.width < 1 || size.height < 1 ||
            size.width > kLargestSide || size.height > kLargestSide)
          return Fail("modes: \"" + std::string(mode) +
                      "\" is not a size; list them as WIDTHxHEIGHT, such as 1920x1080");
        modes.push_back(size);
      }
      return true;
    }
    return Fail("\"" + std::string(word) + "\" is not an entry of an input recording");
  }

  bool Frame(Words& words) {
    // The first frame closes the start section, so this is where a missing seed or size shows. The
    // flags are needed because a value alone cannot tell whether it was given.
    if (!seedGiven_ || !sizeGiven_)
      return Fail(std::string("the first frame comes before the recording's ") +
                  (!seedGiven_ ? "\"seed\"" : "\"size\"") + " line");
    int64_t number = 0;
    float delta = 0;
    const std::string_view numberWord = words.Next();
    const std::string_view deltaWord = words.Next();
    if (!words.Number(numberWord, number) || !words.Number(deltaWord, delta) || !words.Empty())
      return Fail(
          "frame: needs the frame's number and its delta time in seconds, as in "
          "\"frame 1 0.0166666675\"");
    // Frames count from 1 without gaps: after two frames the next must be 3, so a lost or doubled
    // frame is found at its own line.
    const auto expected = static_cast<int64_t>(recording_.frames.size()) + 1;
    if (number != expected)
      return Fail("frame " + std::to_string(number) + " comes where frame " +
                  std::to_string(expected) + " should");
    if (!std::isfinite(delta) || delta < 0 || delta > kLongestDelta)
      return Fail("frame " + std::to_string(number) + ": the delta time " + std::string(deltaWord) +
                  " is outside 0 to 1 second");
    // From here on, input and window lines attach to this frame, as they go to the last one in the
    // list.
    recording_.frames.push_back({.delta = delta, .window = {}, .input = {}});
    return true;
  }

  bool Size(Words& words, int& width, int& height) {
    // Both the sides and their product are limited: 16384 x 2025 is exactly the allowed 33177600
    // pixels and passes, while 16384 x 2026 fails.
    if (!words.Number(words.Next(), width) || !words.Number(words.Next(), height) ||
        !words.Empty() || width < 1 || height < 1 || width > kLargestSide ||
        height > kLargestSide || int64_t{width} * height > kMostPixels)
      return Fail(
          "size: needs a width and height in pixels, each 1 or more, at most "
          "7680x4320 pixels in all, as in \"size 1280 720\"");
    return true;
  }

  bool Flag(std::string_view word, Words& words, bool& on) {
    const std::string_view value = words.Next();
    // Only the exact words pass; "01" or "true" is refused, and `on` is then left as it was.
    if ((value != "0" && value != "1") || !words.Empty())
      return Fail(std::string(word) + ": needs 1 or 0");
    on = value == "1";
    return true;
  }

  // Whether a frame has been read is what divides the start section from the rest; InFrame asks
  // the opposite.
  bool AtStart(std::string_view word) {
    if (recording_.frames.empty()) return true;
    return Fail(std::string(word) + ": belongs before the first frame");
  }
  bool InFrame(std::string_view word) {
    if (!recording_.frames.empty()) return true;
    return Fail(std::string(word) + ": comes before the first frame; it belongs to one");
  }
  bool Windowed(std::string_view word) {
    if (recording_.start.display) return true;
    return Fail(std::string(word) +
                ": describes the window's display, so \"windowed 1\" must "
                "come first");
  }

  // Always returns false, so that a check can store its message and fail in one statement.
  bool Fail(const std::string& message) {
    error_ = std::string(name_) + " line " + std::to_string(line_) + ": " + message;
    return false;
  }

  std::string_view name_;
  // Refers to the caller's string, as name_ views the caller's text, so both must outlive the
  // parser.
  std::string& error_;
  std::size_t line_ = 0;
  InputRecording recording_;
  bool seedGiven_ = false;
  bool sizeGiven_ = false;
};

}  // namespace

std::optional<InputRecording> InputRecording::Parse(std::string_view text, std::string_view name,
                                                    std::string& error) {
  // `error` is written only on failure; a successful parse leaves it as it was.
  return Parser(name, error).Run(text);
}

std::optional<InputRecording> InputRecording::Load(const std::filesystem::path& path,
                                                   std::string& error) {
  std::string readError;
  const std::optional<std::string> text = ReadAllText(path, readError);
  if (!text) {
    error = "The input recording cannot be read: " + readError;
    return std::nullopt;
  }
  return Parse(*text, path.string(), error);
}

// Opens the file before making the recorder, so a path that cannot be written gives null and a
// message. An existing file is emptied, and binary mode keeps each newline a single byte.
std::unique_ptr<InputRecorder> InputRecorder::Create(const std::filesystem::path& path,
                                                     std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "The input recording " + path.string() + " cannot be written: " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<InputRecorder>(new InputRecorder(path, file));
}

InputRecorder::~InputRecorder() {
  // A recorder dropped early still stops the tape and gets its closing line.
  if (!finished_) (void)Finish();
}

// A failure is only remembered, so callers can write on without checking; Finish reports it once.
void InputRecorder::Write(std::string_view line) {
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
      std::fputc('\n', file_) == EOF)
    failed_ = true;
}

void InputRecorder::Start(const RecordedStart& start) {
  Write(std::string(kMagic) + " " + std::to_string(kInputRecordingVersion));
  Write("seed " + std::to_string(start.seed));
  Write("size " + std::to_string(start.width) + " " + std::to_string(start.height));
  if (start.display) {
    const RecordedDisplay& d = *start.display;
    // Has to come before the four display entries, as the parser refuses them until it has seen
    // this line.
    Write("windowed 1");
    Write(std::string("full-screen ") + (d.fullScreen ? "1" : "0"));
    Write("display " + std::to_string(d.width) + " " + std::to_string(d.height));
    Write("dpi " + Shortest(d.dpi));
    std::string modes = "modes";
    for (const Resolution& m : d.modes)
      modes += " " + std::to_string(m.width) + "x" + std::to_string(m.height);
    Write(modes);
  }
  // Started last, so that no input line lands in the opening. The callback keeps `this`, so the
  // recorder must live until Finish stops the tape.
  InputTape::Record([this](std::string_view line) { Write(line); });
}

// Window lines are valid only below a frame line, so the event waits for the next BeginFrame.
void InputRecorder::Window(const WindowEvent& event) { pending_.push_back(event); }

void InputRecorder::BeginFrame(float delta) {
  // Counted up before writing, so the first frame is 1 as the parser expects, and frames_ is the
  // total that "end" needs.
  Write("frame " + std::to_string(++frames_) + " " + Shortest(delta));
  for (const WindowEvent& e : pending_) {
    switch (e.kind) {
      case WindowEvent::Kind::Pause:
        Write("pause 1");
        break;
      case WindowEvent::Kind::Resume:
        Write("pause 0");
        break;
      case WindowEvent::Kind::Quit:
        Write("quit");
        break;
      case WindowEvent::Kind::Size:
        Write("size " + std::to_string(e.width) + " " + std::to_string(e.height));
        break;
      case WindowEvent::Kind::FullScreen:
        Write(std::string("full-screen ") + (e.fullScreen ? "1" : "0"));
        break;
    }
  }
  pending_.clear();
}

bool InputRecorder::Finish() {
  // A second call writes nothing and repeats the first result, which lets the destructor follow an
  // explicit Finish.
  if (finished_) return !failed_;
  finished_ = true;
  // Stopped before the closing line, because an input line after "end" would make the recording
  // invalid.
  InputTape::Stop();
  Write("end " + std::to_string(frames_));
  // Closing writes out what is still buffered, so a full disk may show only here.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_)
    Log::Error("The input recording " + path_.string() +
               " could not be written in full (is the disk full?).");
  return !failed_;
}

}  // namespace Engine
