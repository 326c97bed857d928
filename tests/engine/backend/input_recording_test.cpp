/*
 * Checks the text format that stores a run's starting state and each frame's events, from both
 * sides. The parser tests feed it whole recordings and compare either the parsed result or the
 * exact error with its line number. The writer tests drive a recorder beside a headless run and
 * load the file back through the same reader. A recording has a version line, start settings,
 * numbered frames with their events and a closing "end" line with the frame count. The order
 * matters, since the same word can be a start setting before the first frame and an event after
 * it.
 */
#include "engine/backend/input_recording.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/input/input_events.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Engine::InputRecording;
using Engine::WindowEvent;
using Kind = WindowEvent::Kind;

// Reduces events to their kinds so a whole frame's order can be compared at once; sizes and flags
// are checked separately where they matter.
std::vector<Kind> KindsOf(const std::vector<WindowEvent>& events) {
  std::vector<Kind> kinds;
  for (const WindowEvent& e : events) kinds.push_back(e.kind);
  return kinds;
}

// The name passed in is the one that error messages begin with, so the tests below expect "r.txt"
// in front.
std::optional<InputRecording> Parse(const std::string& text, std::string& error) {
  return InputRecording::Parse(text, "r.txt", error);
}

TEST(InputRecording, ReadsTheStartAndEachFramesEventsInOrder) {
  // The text mixes in a Windows line ending, a comment and a blank line, all of which must be
  // accepted. "size" and "full-screen" appear twice on purpose: before the first frame they set
  // the start, inside frame 3 they are window events.
  const std::string text =
      "lifter-input 1\r\n"
      "# a window on a small display\n"
      "seed 4294967295\n"
      "size 800 600\n"
      "windowed 1\n"
      "full-screen 1\n"
      "display 1920 1080\n"
      "dpi 110.5\n"
      "modes 1920x1080 800x600\n"
      "\n"
      "frame 1 0.016666668\n"
      "pause 0\n"
      "key-down 32\n"
      "frame 2 0.1\n"
      "frame 3 0\n"
      "size 1024 768\n"
      "full-screen 0\n"
      "pause 1\n"
      "text a b\n"
      "mouse-move 1 2\n"
      "quit\n"
      "end 3\n";
  std::string error;
  const std::optional<InputRecording> r = Parse(text, error);
  ASSERT_TRUE(r) << error;
  // The largest 32-bit value, which a parser going through a signed int would lose.
  EXPECT_EQ(r->start.seed, 4294967295u);
  EXPECT_EQ(r->start.width, 800);
  EXPECT_EQ(r->start.height, 600);
  ASSERT_TRUE(r->start.display);
  EXPECT_TRUE(r->start.display->fullScreen);
  EXPECT_EQ(r->start.display->width, 1920);
  EXPECT_EQ(r->start.display->height, 1080);
  EXPECT_EQ(r->start.display->dpi, 110.5f);
  EXPECT_EQ(r->start.display->modes, (std::vector<Engine::Resolution>{{1920, 1080}, {800, 600}}));
  ASSERT_EQ(r->frames.size(), 3u);
  // Compared exactly: the decimal text must give back the same float, or a replay would drift from
  // the recorded run.
  EXPECT_EQ(r->frames[0].delta, 1.0f / 60.0f);
  // "pause 0" becomes a Resume event, and "pause 1" in frame 3 becomes Pause.
  EXPECT_EQ(KindsOf(r->frames[0].window), std::vector<Kind>{Kind::Resume});
  EXPECT_EQ(r->frames[0].input, std::vector<std::string>{"key-down 32"});
  EXPECT_EQ(r->frames[1].delta, 0.1f);
  // A frame without events is still kept, because its delta time is part of the run.
  EXPECT_TRUE(r->frames[1].window.empty());
  EXPECT_TRUE(r->frames[1].input.empty());
  // Window events and device input go into separate lists, each in file order. In frame 3 the text
  // and mouse lines stand between "pause 1" and "quit", so their place relative to the window
  // events is not kept.
  EXPECT_EQ(KindsOf(r->frames[2].window),
            (std::vector<Kind>{Kind::Size, Kind::FullScreen, Kind::Pause, Kind::Quit}));
  EXPECT_EQ(r->frames[2].window[0].width, 1024);
  EXPECT_EQ(r->frames[2].window[0].height, 768);
  EXPECT_FALSE(r->frames[2].window[1].fullScreen);
  // Input lines are kept as text, including the space inside "text a b".
  EXPECT_EQ(r->frames[2].input, (std::vector<std::string>{"text a b", "mouse-move 1 2"}));
}

TEST(InputRecording, AHeadlessRecordingHasNoDisplay) {
  std::string error;
  const auto r = Parse("lifter-input 1\nseed 0\nsize 1 1\nend 0\n", error);
  ASSERT_TRUE(r) << error;
  // No "windowed 1" line means the run had no window, so the display stays empty instead of being
  // filled with zeros.
  EXPECT_FALSE(r->start.display);
  EXPECT_TRUE(r->frames.empty());
}

TEST(InputRecording, AnotherVersionIsRefusedSayingWhichOneThisGameReads) {
  std::string error;
  // Everything after the version line is well formed, so the version alone decides the refusal.
  EXPECT_FALSE(Parse("lifter-input 2\nseed 1\nsize 10 10\nend 0\n", error));
  EXPECT_EQ(error,
            "r.txt line 1: the recording is in format version 2, and this game replays version "
            "1 only; record it again with this game");
}

// One damaged recording and the message it must give. The name becomes part of the test's name,
// where GoogleTest allows no spaces or punctuation.
struct Damaged {
  const char* name;
  std::string text;
  std::string error;  // after "r.txt "
};

const std::string kStart = "lifter-input 1\nseed 1\nsize 64 48\n";  // lines 1 to 3

class InputRecordingDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(InputRecordingDamaged, IsRefusedNamingTheLineAtFault) {
  std::string error;
  EXPECT_FALSE(Parse(GetParam().text, error));
  // The whole message is compared, so changing the wording or the line number in the parser means
  // changing the table too.
  EXPECT_EQ(error, "r.txt " + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    InputRecording, InputRecordingDamaged,
    ::testing::Values(
        Damaged{"Empty", "",
                "line 1: the file is empty; a recording begins with \"lifter-input 1\""},
        Damaged{"NotARecording", "{\"_currentArea\":0}\n",
                "line 1: this is not an input recording: its first line must be "
                "\"lifter-input 1\""},
        Damaged{"NoVersion", "lifter-input\n",
                "line 1: this is not an input recording: its first line must be "
                "\"lifter-input 1\""},
        Damaged{"FrameBeforeSeed", "lifter-input 1\nsize 64 48\nframe 1 0.1\nend 1\n",
                "line 3: the first frame comes before the recording's \"seed\" line"},
        Damaged{"FrameBeforeSize", "lifter-input 1\nseed 1\n\nframe 1 0.1\nend 1\n",
                "line 4: the first frame comes before the recording's \"size\" line"},
        Damaged{"BadSeed", "lifter-input 1\nseed -1\n",
                "line 2: seed: needs a whole number from 0 to 4294967295"},
        Damaged{"BadSize", "lifter-input 1\nseed 1\nsize 0 720\n",
                "line 3: size: needs a width and height in pixels, each 1 or more, at most "
                "7680x4320 pixels in all, as in \"size 1280 720\""},
        Damaged{"TooManyPixels", kStart + "frame 1 0.1\nsize 16384 16384\nend 1\n",
                "line 5: size: needs a width and height in pixels, each 1 or more, at most "
                "7680x4320 pixels in all, as in \"size 1280 720\""},
        Damaged{"SkippedFrame", kStart + "frame 1 0.1\nframe 3 0.1\nend 2\n",
                "line 5: frame 3 comes where frame 2 should"},
        Damaged{"FrameWithoutDelta", kStart + "frame 1\nend 1\n",
                "line 4: frame: needs the frame's number and its delta time in seconds, as in "
                "\"frame 1 0.0166666675\""},
        Damaged{"NegativeDelta", kStart + "frame 1 -0.5\nend 1\n",
                "line 4: frame 1: the delta time -0.5 is outside 0 to 1 second"},
        Damaged{"EndlessDelta", kStart + "frame 1 inf\nend 1\n",
                "line 4: frame 1: the delta time inf is outside 0 to 1 second"},
        Damaged{"EventBeforeTheFirstFrame", kStart + "key-down 32\n",
                "line 4: key-down: comes before the first frame; it belongs to one"},
        Damaged{"PauseBeforeTheFirstFrame", kStart + "pause 1\n",
                "line 4: pause: comes before the first frame; it belongs to one"},
        Damaged{"BadEvent", kStart + "frame 1 0.1\nmouse-move 3\nend 1\n",
                "line 5: mouse-move: y must be a number, not \"\""},
        Damaged{"UnknownEntry", kStart + "frame 1 0.1\njump 3\nend 1\n",
                "line 5: \"jump\" is not an entry of an input recording"},
        Damaged{"SeedInAFrame", kStart + "frame 1 0.1\nseed 2\nend 1\n",
                "line 5: seed: belongs before the first frame"},
        Damaged{"DisplayWithoutAWindow", kStart + "display 1920 1080\n",
                "line 4: display: describes the window's display, so \"windowed 1\" must come "
                "first"},
        Damaged{"BadMode", kStart + "windowed 1\nmodes 1920x1080 800by600\n",
                "line 5: modes: \"800by600\" is not a size; list them as WIDTHxHEIGHT, such as "
                "1920x1080"},
        Damaged{"BadPause", kStart + "frame 1 0.1\npause yes\nend 1\n",
                "line 5: pause: needs 1 or 0"},
        Damaged{"QuitWithAReason", kStart + "frame 1 0.1\nquit now\nend 1\n",
                "line 5: quit: takes nothing after it"},
        Damaged{"WrongFrameCount", kStart + "frame 1 0.1\nframe 2 0.1\nend 3\n",
                "line 6: end: says 3 frames, but the recording has 2"},
        Damaged{"LinesAfterTheEnd", kStart + "frame 1 0.1\nend 1\nkey-down 32\n",
                "line 6: \"key-down 32\" follows the closing \"end\" line"},
        Damaged{"NoEnd", kStart + "frame 1 0.1\nkey-down 32\n",
                "line 5: the file ends here without its closing \"end\" line: the recording "
                "was cut short"},
        Damaged{"CutInALine", kStart + "frame 1 0.1\nframe 2 0.0",
                "line 5: the file ends here without its closing \"end\" line: the recording "
                "was cut short"},
        Damaged{"CutInAWord", kStart + "frame 1 0.1\nkey-do",
                "line 5: \"key-do\" is not an entry of an input recording"}),
    [](const ::testing::TestParamInfo<Damaged>& info) { return info.param.name; });

/// Fixture for writing recordings: a scratch folder and a headless run taking the events.
class InputRecorder : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder to write in.
  void SetUp() override { ASSERT_TRUE(scratch.Made()); }

  test::ScratchFolder scratch{"lifter-recorder"};
  // Refers into scratch, so scratch must be declared first and live as long as the fixture.
  const fs::path& folder = scratch.Path();
  Engine::HeadlessRunner runner;
};

TEST_F(InputRecorder, WritesWhatTheReaderReadsBack) {
  std::string error;
  auto recorder = Engine::InputRecorder::Create(folder / "r.txt", error);
  ASSERT_NE(recorder, nullptr) << error;
  recorder->Start({.seed = 9,
                   .width = 640,
                   .height = 360,
                   .display = Engine::RecordedDisplay{.fullScreen = false,
                                                      .width = 2560,
                                                      .height = 1440,
                                                      .dpi = 96,
                                                      .modes = {{2560, 1440}, {640, 360}}}});
  // Device input is sent to the engine's event queue, not to the recorder, yet it must turn up in
  // the file. Window events are handed to the recorder directly.
  Engine::InputEvents::KeyDown(Engine::KeyCode::Escape);
  recorder->Window({.kind = Kind::Resume});
  // Closes the collection for one frame: what came in since the last frame belongs to the frame
  // begun here. The Resume and the key press above therefore read back as part of frame 1.
  recorder->BeginFrame(0.0333f);
  runner.Step();
  recorder->Window({.kind = Kind::Size, .width = 320, .height = 180});
  recorder->Window({.kind = Kind::FullScreen, .fullScreen = true});
  recorder->Window({.kind = Kind::Pause});
  recorder->Window({.kind = Kind::Quit});
  Engine::InputEvents::ControllerAxis(0, 1, 0.5f);  // no such controller: still a device event
  recorder->BeginFrame(0.1f);
  runner.Step();
  // Must come before loading, since the reader refuses a file without its closing "end" line.
  ASSERT_TRUE(recorder->Finish());
  // Sent after Finish to show that the recorder has let go of the input; if the line were written,
  // it would follow "end" and the load below would fail.
  Engine::InputEvents::KeyUp(Engine::KeyCode::Escape);
  runner.Step();  // after the end nothing more is written

  const std::optional<InputRecording> r = InputRecording::Load(folder / "r.txt", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->start.seed, 9u);
  EXPECT_EQ(r->start.width, 640);
  ASSERT_TRUE(r->start.display);
  EXPECT_EQ(r->start.display->width, 2560);
  EXPECT_EQ(r->start.display->modes.size(), 2u);
  ASSERT_EQ(r->frames.size(), 2u);
  // Exact equality again: the writer must print enough digits for the float to come back
  // unchanged.
  EXPECT_EQ(r->frames[0].delta, 0.0333f);
  EXPECT_EQ(KindsOf(r->frames[0].window), std::vector<Kind>{Kind::Resume});
  // The key is stored by its numeric code, 27 for Escape.
  EXPECT_EQ(r->frames[0].input, std::vector<std::string>{"key-down 27"});
  EXPECT_EQ(KindsOf(r->frames[1].window),
            (std::vector<Kind>{Kind::Size, Kind::FullScreen, Kind::Pause, Kind::Quit}));
  EXPECT_EQ(r->frames[1].window[0].width, 320);
  EXPECT_TRUE(r->frames[1].window[1].fullScreen);
  // Recorded although no such controller is connected: the file keeps what the devices sent, not
  // what the game made of it.
  EXPECT_EQ(r->frames[1].input, std::vector<std::string>{"controller-axis 0 1 0.5"});
}

TEST_F(InputRecorder, AFullDiskFailsTheRecordingInsteadOfCuttingItSilently) {
  // This device opens normally but fails each write as if the disk were full. Systems without it
  // skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  std::string error;
  auto recorder = Engine::InputRecorder::Create("/dev/full", error);
  // Opening must succeed, so the failure can only come from the writes that follow.
  ASSERT_NE(recorder, nullptr) << error;
  recorder->Start({});
  // Each frame line takes at least 12 bytes, so 2000 of them come to more than 24000 bytes and
  // some writes reach the device before Finish.
  for (int i = 0; i < 2000; ++i) recorder->BeginFrame(0.1f);  // past the stream's buffer
  // An earlier write error must be remembered and reported here, because this is where the caller
  // learns whether the file is complete.
  EXPECT_FALSE(recorder->Finish());
  EXPECT_FALSE(runner.Log().Errors().empty());
}

TEST_F(InputRecorder, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
  // Creating and loading return different types, so each case wraps its call in a function that
  // gives back one bool and the same error text can be checked for both.
  struct Case {
    const char* name;
    fs::path path;
    /// Opens `path` the case's way; whether it opened.
    std::function<bool(const fs::path&, std::string&)> open;
  };
  // Both paths fail because a folder is missing: the recorder does not create the parent folder,
  // and the reader finds no file.
  const Case cases[] = {
      {"a recording into a missing folder", folder / "missing" / "r.txt",
       [](const fs::path& path, std::string& error) {
         return Engine::InputRecorder::Create(path, error) != nullptr;
       }},
      {"a replay of a missing file", "/nonexistent/r.txt",
       [](const fs::path& path, std::string& error) {
         return InputRecording::Load(path, error).has_value();
       }},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure message from inside the loop.
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(c.open(c.path, error));
    // The message must contain the full path, so the user can tell which file was meant.
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
  }
}

}  // namespace
