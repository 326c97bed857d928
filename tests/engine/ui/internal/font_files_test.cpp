#include "engine/ui/internal/font_files.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using Engine::internal::FontFinder;

// The families the UI asks for are found by name, wherever the system keeps them.
TEST(FontFinder, FindsTheGameFamiliesByName) {
  FontFinder finder;
  for (const auto& [family, bold] :
       {std::pair{"DejaVu Sans", false}, std::pair{"DejaVu Sans", true},
        std::pair{"WenQuanYi Micro Hei", false}}) {
    std::string error;
    const auto file = finder.Find(family, bold, error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(file->path)) << file->path;
    EXPECT_GE(file->index, 0);
    EXPECT_EQ(error, "");
  }
  std::string error;
  const auto regular = finder.Find("DejaVu Sans", false, error);
  const auto bold = finder.Find("dejavu sans", true, error);
  ASSERT_TRUE(regular && bold);
  EXPECT_NE(regular->path, bold->path) << "the bold face is a file of its own";
}

// The system always offers some font; one of another family is not the one asked for.
TEST(FontFinder, AMissingFamilyIsNamedInTheError) {
  FontFinder finder;
  std::string error;
  EXPECT_FALSE(finder.Find("Lifter No Such Family", false, error));
  EXPECT_EQ(error,
            "The font family \"Lifter No Such Family\" is not installed; text that needs it "
            "cannot be drawn.");
}

}  // namespace
