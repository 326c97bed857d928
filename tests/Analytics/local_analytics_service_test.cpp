/*
 * Runs the local analytics service against a real file in the runner's data folder and reads that
 * file back as one JSON object per line. The tests cover the order of the lines, a repeated start,
 * the move to a second file at the size limit, and the service that keeps nothing. Where a service
 * is still alive, Flush comes before the read; otherwise its destructor has already run.
 */
#include "Analytics/local_analytics_service.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"

namespace {

namespace fs = std::filesystem;

// A line counts once its newline is there: text after the last newline is left out, and an empty
// file gives an empty list.
std::vector<Engine::Json> Events(const fs::path& file) {
  std::vector<Engine::Json> events;
  std::string text = test::ReadBytes(file);
  for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos;
       from = end + 1)
    events.push_back(Engine::Json::parse(text.substr(from, end - from)));
  return events;
}

/// How many of this process's open files are `file`.
int OpenHandlesOf(const fs::path& file) {
  int count = 0;
  std::error_code ec;
  // Each entry under /proc/self/fd links to an open file. With the error code passed, an
  // unreadable link yields an empty path, which does not match, instead of an exception.
  for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec))
    if (fs::read_symlink(fd.path(), ec) == fs::absolute(file)) ++count;
  return count;
}

class LocalAnalyticsService : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Application::SetVersion("1.2.3+gtest"); }
  [[nodiscard]] fs::path File() const {
    return runner.DataFolder() / Analytics::LocalAnalyticsService::kFileName;
  }

  Engine::HeadlessRunner runner;
};

// The plain use: the run's start, its events and its end, one JSON object per line.
TEST_F(LocalAnalyticsService, RecordsTheRunAndItsEventsAsJsonLines) {
  {
    // The inner block destroys the service before the file is read; that is what adds the closing
    // quit line.
    Analytics::LocalAnalyticsService service;
    service.Record("too_early", {{"x", 1}});  // before the start: nothing is kept
    service.Initialize();
    runner.Step(30);
    service.Record("level_start", {{"location", "Location1"}, {"level", 0}});
  }
  const auto events = Events(File());
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["event"], "run_start");
  EXPECT_EQ(events[0]["version"], "1.2.3+gtest");
  EXPECT_EQ(events[0]["platform"],
            std::string(Engine::PlatformName(Engine::Application::Platform())));
  EXPECT_EQ(events[1]["event"], "level_start");
  EXPECT_EQ(events[1]["location"], "Location1");
  EXPECT_EQ(events[1]["level"], 0);
  EXPECT_NEAR(events[1]["time"].get<float>(), 0.5f, 0.001f);  // 30 frames of 1/60 s
  EXPECT_EQ(events[2]["event"], "quit");
  EXPECT_TRUE(runner.Log().Errors().empty());
}

// Three starts must leave one open handle and one run_start line. The service is still alive at
// the read, so no quit line is expected.
TEST_F(LocalAnalyticsService, ARepeatedStartKeepsTheOneFileAndStartsNoSecondRun) {
  Analytics::LocalAnalyticsService service;
  service.Initialize();
  service.Flush();
  ASSERT_EQ(OpenHandlesOf(File()), 1);
  service.Initialize();
  service.Initialize();
  service.Record("level_start", Engine::Json::object());
  service.Flush();
  EXPECT_EQ(OpenHandlesOf(File()), 1);
  const auto events = Events(File());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"], "run_start");
  EXPECT_EQ(events[1]["event"], "level_start");
}

// Each line holds 200 bytes of padding, so one mebibyte (1048576 bytes) is full before 5243
// events. The cap of 20000 only ends the loop if the file is never moved.
TEST_F(LocalAnalyticsService, TheFileMovesAsideAtOneMebibyte) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  const std::string padding(200, 'x');
  Analytics::LocalAnalyticsService service;
  service.Initialize();
  int recorded = 0;
  fs::path rotated = File();
  rotated += ".1";
  for (; recorded < 20000 && !fs::exists(rotated); ++recorded) {
    service.Record("level_start", {{"n", recorded}, {"padding", padding}});
    // The loop condition looks at the disk, so recorded lines have to reach it now and then. A
    // thousand lines of under 300 bytes stay well below a second mebibyte, so the file moves once.
    if (recorded % 1000 == 0) service.Flush();
  }
  service.Flush();
  ASSERT_TRUE(fs::exists(rotated)) << "no rotation after " << recorded << " events";
  EXPECT_LE(fs::file_size(rotated), kMebibyte);
  // The unused space must be smaller than one line, and 300 bytes is more than a line takes here.
  EXPECT_GT(fs::file_size(rotated), kMebibyte - 300);  // filled up to its last whole line
  EXPECT_LE(fs::file_size(File()), kMebibyte);
  // Every event is in one of the two files, whole and in order.
  auto events = Events(rotated);
  const auto newer = Events(File());
  events.insert(events.end(), newer.begin(), newer.end());
  // The extra one is the run_start line, which also shifts event n to index n + 1 below.
  ASSERT_EQ(events.size(), static_cast<std::size_t>(recorded) + 1);
  EXPECT_EQ(events[0]["event"], "run_start");
  for (int i = 0; i < recorded; ++i) ASSERT_EQ(events[i + 1]["n"], i);
}

// The service reports that it has started, yet leaves no file even after its destructor has run.
TEST(NoAnalyticsService, WritesNothing) {
  Engine::HeadlessRunner runner;
  {
    Analytics::NoAnalyticsService service;
    service.Initialize();
    EXPECT_TRUE(service.IsInitialized());
    service.Record("level_start", {{"level", 1}});
  }
  EXPECT_FALSE(fs::exists(runner.DataFolder() / Analytics::LocalAnalyticsService::kFileName));
}

}  // namespace
