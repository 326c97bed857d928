/*
 * Turns the command line into one set of options or one error text. `ParseArguments` walks the
 * arguments once, takes the following argument where an option needs a value, and returns at the
 * first error. Rules that join several options, such as `--every` needing `--shots`, are checked
 * after the loop, so the order on the command line does not matter to them. Nothing is printed or
 * opened here; `main` prints the error together with `kUsage`.
 */
#include "app/options.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace App {

// Kept by hand beside `ParseArguments`: an option, default or limit changed there has to be
// changed here too, such as the 60 frames of `--every`.
const char* const kUsage =
    "Usage: lifter [options]\n"
    "  --headless               run without a window (offscreen rendering)\n"
    "  --fixed-step             step a window by 1/60 s per frame, as a headless run does\n"
    "  --frames N               stop after N frames\n"
    "  --size WxH               window or offscreen size in pixels (default 1280x720)\n"
    "  --data-dir DIR           keep settings and progress in DIR instead of the user's data "
    "folder\n"
    "  --seed N                 seed the random numbers, to repeat a run\n"
    "  --autoplay win|lose|mixed  let a bot play: win every level, lose them, or a mix\n"
    "  --language CODE          play in en, zh, ru, es, de, pt or fr, and keep it as the setting\n"
    "  --screenshot FILE        write the last frame as a PNG\n"
    "  --shots DIR [--every N]  write every Nth frame (default 60: one a second) and the last\n"
    "                           frame as PNGs into DIR\n"
    "  --render-all             draw every headless frame, not only those written as PNGs\n"
    "  --audio-out FILE.wav     write the run's sound to a WAV file (mixed in memory, no "
    "device)\n"
    "  --record FILE            write the run's input, frame times and window events to FILE\n"
    "  --replay FILE            play a recorded run instead of the devices (its seed, size,\n"
    "                           frame times and input); the run ends after its last frame\n"
    "  --content-dir DIR        read the game's content from DIR instead of the folder\n"
    "                           installed with it (../share/lifter beside bin/)\n"
    "  --icon                   show the game's icon instead of the game (with --headless\n"
    "                           --size NxN --screenshot FILE: render it as a picture)\n"
    "  --no-analytics           keep no record of the run in analytics.jsonl in the data folder\n"
    "  --stats [--json]         print the attempts, wins, win rate, median lift time and where\n"
    "                           lifts fail, per location and level, from the data folder's\n"
    "                           analytics, and exit; --json prints them as JSON\n"
    "  --version                print the version and exit\n"
    "  --help                   show this help\n"
    "\n"
    "The run's log is also written to lifter.log in the data folder (the run before it is kept\n"
    "as lifter.log.1), by default $XDG_DATA_HOME/Corvane/Lifter; with --autoplay it lists every\n"
    "attempt and its outcome.\n";

namespace {

// Succeeds when the whole text is a number that fits `T` and is at least `min`. `from_chars`
// accepts no leading space or plus sign, and the end check refuses leftovers: "12" gives 12, while
// "12x" and an empty text fail. `out` may already be written when the `min` test fails, so a
// caller must not use it after a false.
template <class T>
bool ParseNumber(std::string_view text, T& out, T min = 0) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end && out >= min;
}

// Splits at the first "x": "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is not a number.
bool ParseSize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  // Limits each side on its own; the caller checks the product and reports it with a message of
  // its own. 16384x16384 passes here and is refused there.
  constexpr int kLargest = 16384;
  return ParseNumber(text.substr(0, x), width, 1) && ParseNumber(text.substr(x + 1), height, 1) &&
         width <= kLargest && height <= kLargest;
}

/// An 8K display's pixels: a picture beyond it needs more memory than any screen can show.
constexpr int64_t kMostPixels = int64_t{7680} * 4320;

}  // namespace

ParsedArguments ParseArguments(std::span<const std::string_view> args) {
  ParsedArguments parsed;
  LaunchOptions& o = parsed.options;
  bool everyGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Looked up for each argument, but an option that uses it must step past it with `++i`, or the
    // next round would read the value as an option. The value is not tested for leading dashes, so
    // a file name may begin with them.
    const std::string_view value = i + 1 < args.size() ? args[i + 1] : std::string_view();
    // An empty argument counts as a missing one, so `--data-dir ""` is refused.
    const bool hasValue = i + 1 < args.size() && !value.empty();
    // Returns a copy of `parsed` that still holds the options read so far; a caller has to test
    // `error` before using them.
    const auto fail = [&](std::string message) {
      parsed.error = std::move(message);
      return parsed;
    };
    // Does not end the parsing: `--help` followed by an unknown option is still an error.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.player.headless = true;
    } else if (arg == "--fixed-step") {
      o.player.fixedStep = true;
    } else if (arg == "--render-all") {
      o.player.renderAll = true;
    } else if (arg == "--frames") {
      // `min` keeps its default here, so 0 frames are accepted and a negative number is not.
      if (!hasValue || !ParseNumber(value, o.player.frames))
        return fail("--frames needs a whole number of frames");
      ++i;
    } else if (arg == "--size") {
      if (!hasValue || !ParseSize(value, o.player.width, o.player.height))
        return fail("--size needs WIDTHxHEIGHT in pixels, such as 1280x720");
      // The product is formed in 64 bits. 10000x4000 passes `ParseSize`, but its 40000000 pixels
      // exceed the 33177600 allowed.
      if (int64_t{o.player.width} * o.player.height > kMostPixels)
        return fail("--size " + std::string(value) +
                    " has too many pixels: at most 7680x4320 (33177600 pixels) are drawn");
      o.sizeGiven = true;
      ++i;
    } else if (arg == "--data-dir") {
      if (!hasValue) return fail("--data-dir needs a folder");
      o.dataDir = std::filesystem::path(value);
      ++i;
    } else if (arg == "--content-dir") {
      if (!hasValue) return fail("--content-dir needs a folder");
      o.contentDir = std::filesystem::path(value);
      ++i;
    } else if (arg == "--icon") {
      o.icon = true;
    } else if (arg == "--no-analytics") {
      o.noAnalytics = true;
    } else if (arg == "--stats") {
      o.stats = true;
    } else if (arg == "--json") {
      o.statsJson = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--seed") {
      // The type sets the range: 4294967295 is the largest seed, and one more fails to parse.
      uint32_t seed = 0;
      if (!hasValue || !ParseNumber(value, seed)) return fail("--seed needs a whole number");
      o.seed = seed;
      ++i;
    } else if (arg == "--autoplay") {
      // Needs no `hasValue` test: a missing value is empty and matches none of the three words.
      if (value == "win")
        o.autoplay = Content::AutoplayMode::Win;
      else if (value == "lose")
        o.autoplay = Content::AutoplayMode::Lose;
      else if (value == "mixed")
        o.autoplay = Content::AutoplayMode::Mixed;
      else
        return fail("--autoplay needs win, lose or mixed");
      ++i;
    } else if (arg == "--language") {
      o.language = Corvane::Localization::LanguageFromCode(value);
      if (!o.language) return fail("--language needs en, zh, ru, es, de, pt or fr");
      ++i;
    } else if (arg == "--screenshot") {
      if (!hasValue) return fail("--screenshot needs a file name");
      o.player.screenshotPath = std::string(value);
      ++i;
    } else if (arg == "--audio-out") {
      if (!hasValue) return fail("--audio-out needs a file name");
      o.player.audioOutPath = std::string(value);
      ++i;
    } else if (arg == "--record") {
      if (!hasValue) return fail("--record needs a file name");
      o.player.recordPath = std::string(value);
      ++i;
    } else if (arg == "--replay") {
      if (!hasValue) return fail("--replay needs a recorded file");
      o.player.replayPath = std::string(value);
      ++i;
    } else if (arg == "--shots") {
      if (!hasValue) return fail("--shots needs a folder");
      o.player.shotsFolder = std::string(value);
      ++i;
    } else if (arg == "--every") {
      if (!hasValue || !ParseNumber(value, o.player.shotsEvery, 1))
        return fail("--every needs a whole number of frames, 1 or more");
      everyGiven = true;
      ++i;
    } else {
      // Bare words end here too, since there are no positional arguments.
      return fail("unknown option " + std::string(arg));
    }
  }
  // Waits for the end of the loop because `--every` may stand before or after `--shots`; an
  // explicit value must not be overwritten by the default.
  if (!o.player.shotsFolder.empty() && !everyGiven) o.player.shotsEvery = 60;
  // Copied once the loop is done, so with a repeated `--seed` the last one counts.
  o.player.seed = o.seed;
  // One clash is named at a time, in the order of the chain: `--replay` with both `--record` and
  // `--seed` complains about `--record`.
  if (!o.player.replayPath.empty()) {
    // The recording holds them, and a bot would press keys of its own.
    const char* clash = !o.player.recordPath.empty()               ? "--record"
                        : o.seed                                   ? "--seed"
                        : o.sizeGiven                              ? "--size"
                        : o.autoplay != Content::AutoplayMode::Off ? "--autoplay"
                                                                   : nullptr;
    if (clash != nullptr) {
      parsed.error =
          std::string("--replay plays the recorded seed, size and input; leave out ") + clash;
      return parsed;
    }
  }
  // `error` holds one message, so when both rules are broken, the one about `--json` is reported.
  if (o.statsJson && !o.stats) {
    parsed.error = "--json needs --stats";
  } else if (everyGiven && o.player.shotsFolder.empty()) {
    parsed.error = "--every needs --shots DIR";
  }
  return parsed;
}

}  // namespace App
