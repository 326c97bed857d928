/*
 * Checks how command-line arguments become launch options. Each test hands a list of arguments to
 * App::ParseArguments and looks at the result, which holds both the options and an error text that
 * is empty on success. A table of bad command lines pins the exact wording of the errors. The last
 * tests compare the help text with the flags, with the README and with the parser's defaults, so a
 * new flag or a changed default has to be followed through in each place.
 */
#include "app/options.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Takes the arguments without the program's name. The views point at string literals here, which
// live as long as the program.
App::ParsedArguments Parse(std::vector<std::string_view> args) { return App::ParseArguments(args); }

// The plain use: a headless bot run with pictures.
TEST(LaunchOptions, ReadsEveryFlag) {
  const auto parsed = Parse({"--headless",   "--fixed-step", "--frames", "20000",       "--size",
                             "720x1280",     "--data-dir",   "D",        "--seed",      "7",
                             "--autoplay",   "mixed",        "--shots",  "S",           "--every",
                             "300",          "--screenshot", "last.png", "--audio-out", "a.wav",
                             "--render-all", "--record",     "r.txt"});
  // The options are worth checking only when the parse succeeded, so an error ends the test here.
  ASSERT_EQ(parsed.error, "");
  const App::LaunchOptions& o = parsed.options;
  EXPECT_TRUE(o.player.headless);
  EXPECT_TRUE(o.player.fixedStep);
  EXPECT_EQ(o.player.frames, 20000);
  // Width and height differ, so a parser that swapped them would be caught.
  EXPECT_EQ(o.player.width, 720);
  EXPECT_EQ(o.player.height, 1280);
  EXPECT_EQ(o.dataDir, std::filesystem::path("D"));
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.autoplay, Content::AutoplayMode::Mixed);
  EXPECT_EQ(o.player.shotsFolder, "S");
  EXPECT_EQ(o.player.shotsEvery, 300);
  EXPECT_EQ(o.player.screenshotPath, "last.png");
  EXPECT_TRUE(o.player.renderAll);
  EXPECT_EQ(o.player.audioOutPath, "a.wav");
  EXPECT_EQ(o.player.recordPath, "r.txt");
  EXPECT_EQ(o.player.seed, 7u) << "the player seeds the run, so that a recording holds the seed";
}

// A replay brings its own seed, size and input.
TEST(LaunchOptions, AReplayTakesTheFileAndTheFlagsThatDoNotClash) {
  const auto parsed =
      Parse({"--headless", "--replay", "r.txt", "--data-dir", "D", "--screenshot", "p.png"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.player.replayPath, "r.txt");
  EXPECT_TRUE(parsed.options.player.recordPath.empty());
  EXPECT_FALSE(parsed.options.player.seed);
}

TEST(LaunchOptions, DefaultsOpenAWindowThatPlaysUntilQuit) {
  const auto parsed = Parse({});
  EXPECT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.player.headless);
  // A negative frame count stands for no limit.
  EXPECT_LT(parsed.options.player.frames, 0);
  EXPECT_EQ(parsed.options.autoplay, Content::AutoplayMode::Off);
  EXPECT_FALSE(parsed.options.seed);
  EXPECT_FALSE(parsed.options.player.renderAll);
}

// One row of the table below: a command line and the whole error text it must give.
struct BadCase {
  std::vector<std::string_view> args;
  const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in BadCase's namespace. A
// failing row then shows its arguments instead of raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  for (std::string_view arg : c.args) *os << arg << ' ';
}

class LaunchOptionsErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(LaunchOptionsErrors, NameWhatIsWrong) {
  EXPECT_EQ(Parse(GetParam().args).error, GetParam().error);
}

// Numbers must be used up whole, so "12x" is refused. A size is checked for form first and pixels
// second: 99999x720 gives the form error, while 16384x16384 passes it and fails on the count.
// 7681x4320 is 33181920 pixels, a single column of 4320 over the limit of 33177600. `--seed`
// stands before `--replay` and the other clashing flags after it, so the clash must be found in
// either order. `--every 0` comes with `--shots`, so that its own error is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchOptionsErrors,
    ::testing::Values(
        BadCase{{"--frames"}, "--frames needs a whole number of frames"},
        BadCase{{"--frames", "-3"}, "--frames needs a whole number of frames"},
        BadCase{{"--frames", "12x"}, "--frames needs a whole number of frames"},
        BadCase{{"--size", "1280"}, "--size needs WIDTHxHEIGHT in pixels, such as 1280x720"},
        BadCase{{"--size", "0x720"}, "--size needs WIDTHxHEIGHT in pixels, such as 1280x720"},
        BadCase{{"--size", "99999x720"}, "--size needs WIDTHxHEIGHT in pixels, such as 1280x720"},
        BadCase{{"--autoplay", "always"}, "--autoplay needs win, lose or mixed"},
        BadCase{{"--seed", "-1"}, "--seed needs a whole number"},
        BadCase{{"--data-dir", ""}, "--data-dir needs a folder"},
        BadCase{{"--content-dir"}, "--content-dir needs a folder"},
        BadCase{{"--every", "0", "--shots", "S"},
                "--every needs a whole number of frames, 1 or more"},
        BadCase{{"--every", "10"}, "--every needs --shots DIR"},
        BadCase{{"--size", "16384x16384"},
                "--size 16384x16384 has too many pixels: at most 7680x4320 (33177600 pixels) "
                "are drawn"},
        BadCase{{"--size", "7681x4320"},
                "--size 7681x4320 has too many pixels: at most 7680x4320 (33177600 pixels) "
                "are drawn"},
        BadCase{{"--language"}, "--language needs en, zh, ru, es, de, pt or fr"},
        BadCase{{"--language", "DE"}, "--language needs en, zh, ru, es, de, pt or fr"},
        BadCase{{"--language", "jp"}, "--language needs en, zh, ru, es, de, pt or fr"},
        BadCase{{"--audio-out"}, "--audio-out needs a file name"},
        BadCase{{"--json"}, "--json needs --stats"},
        BadCase{{"--record"}, "--record needs a file name"},
        BadCase{{"--replay", ""}, "--replay needs a recorded file"},
        BadCase{{"--replay", "r.txt", "--record", "s.txt"},
                "--replay plays the recorded seed, size and input; leave out --record"},
        BadCase{{"--seed", "3", "--replay", "r.txt"},
                "--replay plays the recorded seed, size and input; leave out --seed"},
        BadCase{{"--replay", "r.txt", "--size", "320x240"},
                "--replay plays the recorded seed, size and input; leave out --size"},
        BadCase{{"--replay", "r.txt", "--autoplay", "win"},
                "--replay plays the recorded seed, size and input; leave out --autoplay"},
        BadCase{{"--fullscreen"}, "unknown option --fullscreen"}));

TEST(LaunchOptions, LanguageTakesEachCode) {
  using Languages = Corvane::Localization::Languages;
  // No flag leaves the language unset, which is different from choosing EN.
  EXPECT_EQ(Parse({}).options.language, std::nullopt);
  // Codes are in lower case; the table above has "DE" refused.
  const std::pair<std::string_view, Languages> codes[] = {
      {"en", Languages::EN}, {"zh", Languages::ZH}, {"ru", Languages::RU}, {"es", Languages::ES},
      {"de", Languages::DE}, {"pt", Languages::PT}, {"fr", Languages::FR}};
  for (const auto& [code, language] : codes) {
    const auto parsed = Parse({"--language", code});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.language, language) << code;
  }
}

// The build renders the icon with these; an installed game's content can be pointed elsewhere.
TEST(LaunchOptions, ReadsTheIconContentAndVersionFlags) {
  // Parsing just notes the flags: `--icon` and `--version` may stand together, and neither stops
  // the arguments after it from being read.
  const auto parsed = Parse({"--icon", "--content-dir", "C", "--version"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.icon);
  EXPECT_TRUE(parsed.options.version);
  EXPECT_EQ(parsed.options.contentDir, std::filesystem::path("C"));
  const auto plain = Parse({});
  EXPECT_FALSE(plain.options.icon || plain.options.version || plain.options.contentDir);
}

TEST(LaunchOptions, ReadsTheAnalyticsFlags) {
  // `--json` is accepted because `--stats` is there too; alone it is an error in the table above.
  const auto stats = Parse({"--stats", "--data-dir", "D", "--json"});
  ASSERT_EQ(stats.error, "");
  EXPECT_TRUE(stats.options.stats && stats.options.statsJson);
  EXPECT_FALSE(stats.options.noAnalytics);
  const auto off = Parse({"--headless", "--no-analytics"});
  ASSERT_EQ(off.error, "");
  EXPECT_TRUE(off.options.noAnalytics);
  EXPECT_FALSE(off.options.stats || off.options.statsJson);
}

TEST(LaunchOptions, HelpListsEveryFlag) {
  // The list is kept by hand, so a new flag must be added here. `--audio-out` is looked for in a
  // separate test further down.
  for (const char* flag :
       {"--headless",    "--fixed-step", "--frames",   "--size",         "--data-dir",
        "--content-dir", "--seed",       "--autoplay", "--language",     "--screenshot",
        "--shots",       "--every",      "--icon",     "--no-analytics", "--stats",
        "--json",        "--version",    "--help",     "--record",       "--replay"})
    EXPECT_NE(std::string_view(App::kUsage).find(flag), std::string_view::npos) << flag;
}

// Whatever --help lists, the README's flag list explains too.
TEST(LaunchOptions, TheReadmeListsEveryFlagOfTheHelp) {
  // If the README cannot be opened the text is empty, and the search for the heading fails the
  // test.
  std::ifstream in(std::string(LIFTER_TESTS_DIR) + "/../README.md");
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t start = readme.find("## `lifter` flags");
  ASSERT_NE(start, std::string::npos);
  // Keeps just the flags section, up to the next heading of the same level. If there is none, find
  // gives npos, the length stays larger than the text, and substr takes everything to the end.
  const std::string list = readme.substr(start, readme.find("\n## ", start + 1) - start);
  // A named copy, because the regex iterators below point into it for the whole loop.
  const std::string usage = App::kUsage;
  // Hyphens inside a name belong to the match, so `--data-dir` is found whole and not as `--data`.
  const std::regex flag("--[a-z][a-z-]*");
  int flags = 0;
  // The space added to each name stops a short flag from being satisfied by a longer one that
  // begins the same way. It also means the README has to put a space right after each flag.
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), flag);
       it != std::sregex_iterator(); ++it, ++flags)
    EXPECT_NE(list.find(it->str() + " "), std::string::npos)
        << it->str() << " is missing from the README's list of flags";
  // Guards against a pattern that matches nothing, which would let the loop pass without checking
  // a flag.
  EXPECT_GT(flags, 10);
}

TEST(LaunchOptions, SizesUpToAnEightKDisplayAreTakenEitherWayRound) {
  // Each of the three is exactly the limit of 33177600 pixels, as 16384 x 2025 also comes to that.
  // The limit is on the product, not on either side.
  for (const char* size : {"7680x4320", "4320x7680", "16384x2025"})
    EXPECT_EQ(Parse({"--size", size}).error, "") << size;
}

TEST(LaunchOptions, HelpSaysTheShotsDefaultAndWhereTheLogIs) {
  const std::string usage = App::kUsage;
  EXPECT_NE(usage.find("--audio-out"), std::string::npos);
  // The 60 in the help is plain text, apart from the parser's own default, which the next test
  // checks; a change to one needs the other.
  EXPECT_NE(usage.find("default 60"), std::string::npos);
  EXPECT_NE(usage.find("and the last"), std::string::npos);
  EXPECT_NE(usage.find("lifter.log"), std::string::npos);
}

TEST(LaunchOptions, ShotsWithoutEveryTakeOneASecond) {
  EXPECT_EQ(Parse({"--shots", "S"}).options.player.shotsEvery, 60);
}

}  // namespace
