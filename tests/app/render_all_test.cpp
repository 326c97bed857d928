// `lifter --headless` draws only the frames it writes as pictures; `--render-all` draws every
// frame. Drawing must change nothing but the pictures: the same run gives the same progress
// file and the same pictures either way.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RenderAll : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lifter-render-all-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  /// Plays a mixed bot run into `name`'s data and shots folders; the exit code.
  int Play(const std::string& name, const std::string& size, bool renderAll) {
    const fs::path dir = folder / name;
    const std::string command =
        std::string(LIFTER_EXE) + " --headless --autoplay mixed --seed 3 --frames 2400 --size " +
        size + " --data-dir " + (dir / "data").string() + " --shots " + (dir / "shots").string() +
        " --every 400 --screenshot " + (dir / "last.png").string() +
        (renderAll ? " --render-all" : "") + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  fs::path folder;
};

TEST_F(RenderAll, GivesTheSameProgressAndPicturesAsDrawingOnlyTheShots) {
  for (const char* size : {"320x240", "180x320"}) {
    SCOPED_TRACE(size);
    const std::string drawn = std::string("shots-") + size, all = std::string("all-") + size;
    ASSERT_EQ(Play(drawn, size, false), 0);
    ASSERT_EQ(Play(all, size, true), 0);
    const std::string progress = ReadFile(folder / drawn / "data" / "perstData.txt");
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(progress, ReadFile(folder / all / "data" / "perstData.txt"));
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(folder / all / "shots")) {
      SCOPED_TRACE(entry.path().filename().string());
      EXPECT_EQ(ReadFile(entry.path()),
                ReadFile(folder / drawn / "shots" / entry.path().filename()));
      ++pictures;
    }
    EXPECT_EQ(pictures, 6);
    EXPECT_EQ(ReadFile(folder / drawn / "last.png"), ReadFile(folder / all / "last.png"));
  }
}

}  // namespace
