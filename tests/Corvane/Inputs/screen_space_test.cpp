/*
 * Checks two small helpers for input code: the test for a blank name, and the screen size with its
 * shorter side, read while a headless runner of a given size is alive.
 */
#include "Corvane/Inputs/screen_space.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/backend/headless_runner.h"

namespace {

using Corvane::Inputs::IsBlank;

TEST(ScreenSpace, ABlankNameIsEmptyOrWhiteSpaceOnly) {
  struct Case {
    std::string_view text;
    bool blank;
  };
  // White space around a name does not make it blank: " Fire1 " counts as a name.
  const Case cases[] = {{"", true},         {" ", true},   {"\t\n \r", true}, {"Horizontal", false},
                        {" Fire1 ", false}, {"\tx", false}};
  for (const Case& c : cases) EXPECT_EQ(IsBlank(c.text), c.blank) << "\"" << c.text << "\"";
}

TEST(ScreenSpace, TheScreenIsMeasuredByItsShorterSide) {
  struct Case {
    int width, height;
    float shorter;
  };
  for (const Case& c : {Case{1280, 720, 720}, Case{720, 1280, 720}, Case{320, 240, 240}}) {
    // A new runner for each case, because the measuring functions take no argument and read the
    // size of the running screen. Landscape and portrait give the same 720.
    Engine::HeadlessRunner runner(
        Engine::HeadlessOptions{.render = false, .width = c.width, .height = c.height});
    EXPECT_EQ(Corvane::Inputs::ScreenSize(),
              (Engine::Vector2{static_cast<float>(c.width), static_cast<float>(c.height)}));
    EXPECT_EQ(Corvane::Inputs::ShorterScreenSide(), c.shorter) << c.width << "x" << c.height;
  }
}

}  // namespace
