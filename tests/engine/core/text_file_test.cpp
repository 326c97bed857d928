/*
 * Exercises whole-file reading, writing and moving aside against a real folder on disk. Every test
 * works in a folder of its own, made in SetUp and removed in TearDown. RawBytes and WriteRaw go
 * around the engine's functions, so the byte order mark they add or skip can be seen. Faults set
 * with FailWritesAfter hold for all later writes until ClearWriteFaults. Failed writes are judged
 * by three things: the path in the error, the old bytes, and a folder listing without strays.
 */
#include "engine/core/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The UTF-8 byte order mark, three bytes long; the write limits below count it.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

class TextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep tests that run in parallel out of each other's folders.
    folder_ = fs::path(::testing::TempDir()) /
              ("lifter_text_file_" + std::to_string(::getpid()) + "_" + test->name());
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_));
  }

  void TearDown() override {
    // The fault outlives the test that set it, so a test that stopped early would otherwise break
    // the writes of the next one.
    Engine::testing::ClearWriteFaults();
    std::error_code ignored;
    // A test that stopped while the folder was read-only would leave it undeletable; owner rights
    // are added back first. Errors are ignored, as the folder may not exist.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
  }

  [[nodiscard]] fs::path File(const std::string& name) const { return folder_ / name; }

  // Binary and unfiltered, so a leading mark shows up in the result.
  static std::string RawBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void WriteRaw(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT here returns from this helper only; the calling test is marked as failed but
    // goes on.
    ASSERT_TRUE(out.good());
  }

  /// Names of everything in `folder`, so a test can see a stray temporary file.
  static std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

TEST_F(TextFile, WritesAndReadsBackWholeText) {
  const fs::path save = File("save.json");
  std::string error;

  // The text ends in bytes outside ASCII, which have to come back unchanged.
  ASSERT_TRUE(Engine::WriteAllText(save, "{\"coins\":12}\n\xE6\x8C\x99", error)) << error;
  EXPECT_TRUE(Engine::FileExists(save));
  const std::optional<std::string> text = Engine::ReadAllText(save, error);

  ASSERT_TRUE(text.has_value()) << error;
  EXPECT_EQ(*text, "{\"coins\":12}\n\xE6\x8C\x99");
}

TEST_F(TextFile, WriteStartsWithByteOrderMarkAndReplacesOldText) {
  const fs::path save = File("save.json");
  std::string error;
  // Longer than the next text, so any leftover tail would show up in the raw bytes.
  ASSERT_TRUE(Engine::WriteAllText(save, "a much longer first text", error)) << error;
  ASSERT_TRUE(Engine::WriteAllText(save, "short", error)) << error;
  EXPECT_EQ(RawBytes(save), std::string(kBom) + "short");

  ASSERT_TRUE(Engine::WriteAllText(save, "", error)) << error;
  // Even an empty text leaves a file of three bytes, the mark alone.
  EXPECT_EQ(RawBytes(save), kBom);
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"save.json"});
}

TEST_F(TextFile, ReadSkipsOneLeadingByteOrderMark) {
  const std::string bom(kBom);
  // Only one complete mark at the very start is removed. The truncated mark is split into two
  // literals because a hex escape would swallow the letters abc as further digits. The text with a
  // zero byte passes its length of 3, since a plain literal would end at the zero.
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"no mark", "abc", "abc"},
      {"one mark", bom + "abc", "abc"},
      {"two marks", bom + bom + "abc", bom + "abc"},
      {"mark only", bom, ""},
      {"empty file", "", ""},
      {"truncated mark",
       "\xEF\xBB"
       "abc",
       "\xEF\xBB"
       "abc"},
      {"mark not at start", "a" + bom, "a" + bom},
      {"zero bytes kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = File("in.txt");
    WriteRaw(path, c.bytes);
    std::string error;
    const auto text = Engine::ReadAllText(path, error);
    ASSERT_TRUE(text.has_value()) << error;
    EXPECT_EQ(*text, c.text);
  }
}

TEST_F(TextFile, ReadReadsMoreThanOneBufferFull) {
  std::string big;
  // Running numbers make each stretch of the text different, so a lost, repeated or swapped block
  // cannot go unnoticed.
  for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i) + ",";
  const fs::path path = File("big.txt");
  std::string error;
  ASSERT_TRUE(Engine::WriteAllText(path, big, error)) << error;
  const auto text = Engine::ReadAllText(path, error);
  ASSERT_TRUE(text.has_value()) << error;
  EXPECT_EQ(*text, big);
}

TEST_F(TextFile, ReadOfMissingFileOrFolderFailsNamingThePath) {
  // A folder exists but has no text to read, so it has to fail like a missing file.
  for (const fs::path& path : {File("missing.json"), folder_}) {
    SCOPED_TRACE(path.string());
    std::string error;
    EXPECT_EQ(Engine::ReadAllText(path, error), std::nullopt);
    EXPECT_THAT(error, HasSubstr(path.string()));
  }
}

TEST_F(TextFile, FileExistsOnlyForRegularFiles) {
  WriteRaw(File("present.txt"), "x");
  EXPECT_TRUE(Engine::FileExists(File("present.txt")));
  EXPECT_FALSE(Engine::FileExists(File("absent.txt")));
  EXPECT_FALSE(Engine::FileExists(folder_));
}

TEST_F(TextFile, WriteInterruptedPartWayKeepsOldFileAndLeavesNoTemporary) {
  const std::string newText = "new text that is long enough";
  // 3 bytes of mark and 28 of text make 31, so the limits below are 0, 1, 3, 8 and 30: before the
  // mark, inside it, right after it, within the text, and one byte short of the end.
  const std::size_t newSize = kBom.size() + newText.size();
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{1}, kBom.size(), kBom.size() + 5, newSize - 1}) {
    SCOPED_TRACE("fails after " + std::to_string(limit) + " bytes");
    const fs::path save = File("save.json");
    std::string error;
    ASSERT_TRUE(Engine::WriteAllText(save, "old", error)) << error;
    const std::string before = RawBytes(save);

    Engine::testing::FailWritesAfter(limit);
    EXPECT_FALSE(Engine::WriteAllText(save, newText, error));
    EXPECT_THAT(error, HasSubstr(save.string()));
    // Emptied so that the next check proves the second failure sets its own message.
    error.clear();
    EXPECT_FALSE(Engine::WriteAllText(save, newText, error)) << "the fault holds until cleared";
    EXPECT_THAT(error, HasSubstr(save.string()));
    // The next round begins by writing the old text, which has to succeed.
    Engine::testing::ClearWriteFaults();

    EXPECT_EQ(RawBytes(save), before);
    EXPECT_EQ(Listing(folder_), std::set<std::string>{"save.json"});
  }
}

TEST_F(TextFile, WriteThatFitsUnderTheFaultLimitSucceeds) {
  const fs::path save = File("save.json");
  std::string error;
  // 3 + 4 = 7 bytes is exactly what this write needs: reaching the limit is allowed, passing it is
  // not.
  Engine::testing::FailWritesAfter(kBom.size() + 4);
  ASSERT_TRUE(Engine::WriteAllText(save, "four", error)) << error;
  EXPECT_EQ(RawBytes(save), std::string(kBom) + "four");

  Engine::testing::ClearWriteFaults();
  ASSERT_TRUE(Engine::WriteAllText(save, "four and more", error)) << error;
  EXPECT_EQ(RawBytes(save), std::string(kBom) + "four and more");
}

TEST_F(TextFile, InterruptedFirstWriteLeavesNoFile) {
  const fs::path save = File("save.json");
  std::string error;
  // Stops inside the mark. With no earlier file to keep, the folder has to end up empty.
  Engine::testing::FailWritesAfter(2);
  EXPECT_FALSE(Engine::WriteAllText(save, "text", error));
  EXPECT_FALSE(Engine::FileExists(save));
  EXPECT_TRUE(Listing(folder_).empty());
}

TEST_F(TextFile, WriteWhereNoFileCanGoFailsNamingThePath) {
  WriteRaw(File("plain.txt"), "not a folder");
  fs::create_directories(File("occupied"));
  WriteRaw(File("occupied") / "inside.txt", "kept");
  // Taken after the setup, so each failed write can be shown to add and remove nothing.
  const std::set<std::string> before = Listing(folder_);

  for (const fs::path& target :
       {File("missing") / "save.json", File("plain.txt") / "save.json", File("occupied")}) {
    SCOPED_TRACE(target.string());
    std::string error;
    EXPECT_FALSE(Engine::WriteAllText(target, "text", error));
    EXPECT_THAT(error, HasSubstr(target.string()));
    EXPECT_EQ(Listing(folder_), before);
  }
  EXPECT_EQ(RawBytes(File("plain.txt")), "not a folder");
  EXPECT_EQ(RawBytes(File("occupied") / "inside.txt"), "kept");
}

TEST_F(TextFile, WriteIntoReadOnlyFolderFailsAndKeepsOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind a privileged user";
  const fs::path save = File("save.json");
  std::string error;
  ASSERT_TRUE(Engine::WriteAllText(save, "old", error)) << error;
  // Without write permission no entry can be created or renamed in the folder, while the old file
  // stays readable.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);

  EXPECT_FALSE(Engine::WriteAllText(save, "new", error));
  EXPECT_THAT(error, HasSubstr(save.string()));

  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(RawBytes(save), std::string(kBom) + "old");
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"save.json"});
}

TEST_F(TextFile, MoveAsideRenamesAndReplacesTheDestination) {
  WriteRaw(File("save.json"), "current");
  WriteRaw(File("save.bak"), "older backup");
  std::string error;

  // An existing destination is no obstacle: its older content is replaced.
  ASSERT_TRUE(Engine::MoveAside(File("save.json"), File("save.bak"), error)) << error;

  EXPECT_FALSE(Engine::FileExists(File("save.json")));
  EXPECT_EQ(RawBytes(File("save.bak")), "current");
}

TEST_F(TextFile, MoveAsideOfMissingFileFailsAndKeepsTheDestination) {
  WriteRaw(File("save.bak"), "backup");
  std::string error;

  // The missing source has to be noticed before the destination is touched, or the only backup
  // would be lost.
  EXPECT_FALSE(Engine::MoveAside(File("missing.json"), File("save.bak"), error));

  EXPECT_THAT(error, HasSubstr(File("missing.json").string()));
  EXPECT_EQ(RawBytes(File("save.bak")), "backup");
}

}  // namespace
