// Steady frames of the real game allocate nothing: 600 frames from the start of a won lift (the
// walk, the bars, the victory, Next, and the start of the next attempt) and 600 from the start
// of a lost one, played by the bot after two whole attempts of warm-up, counted by a global
// allocator that this program replaces. An attempt is shorter than 600 frames, so the window
// crosses one scene load: that frame builds a whole level and is counted apart, as are frames
// that write the progress file (a won level saves it; serializing a save allocates) and frames
// that record an analytics line (a line is a JSON object turned into text).

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include <execinfo.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "Analytics/analytics_services.h"
#include "Analytics/local_analytics_service.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/serialization/save_writer.h"
#include "support/counting_allocator.h"
#include "support/lift_run.h"

namespace {

namespace fs = std::filesystem;

/// LIFTER_TRACE_ALLOCATIONS=N prints the call stacks of up to N allocations of each counted
/// frame that allocated, to find where they come from. The stacks are kept in fixed room while
/// the frame runs, so that keeping them allocates nothing.
struct AllocationTrace {
  static constexpr int kDepth = 24;
  static constexpr int kKept = 64;
  std::array<std::array<void*, kDepth>, kKept> stacks{};
  std::array<int, kKept> depths{};
  std::array<std::size_t, kKept> sizes{};
  int kept = 0;
  int limit = 0;
};
AllocationTrace gTrace;

void KeepStack(std::size_t size) {
  if (gTrace.kept >= gTrace.limit) return;
  const int i = gTrace.kept++;
  gTrace.sizes[i] = size;
  gTrace.depths[i] = backtrace(gTrace.stacks[i].data(), AllocationTrace::kDepth);
}

void TraceFrame(bool on) {
  static const int limit = [] {
    const char* text = std::getenv("LIFTER_TRACE_ALLOCATIONS");
    return text != nullptr ? std::min(std::atoi(text), AllocationTrace::kKept) : 0;
  }();
  if (on) {
    gTrace.kept = 0;
    gTrace.limit = limit;
  }
  test::gOnAllocation = on && limit > 0 ? KeepStack : nullptr;
}

void PrintTrace(int frame) {
  for (int i = 0; i < gTrace.kept; ++i) {
    std::fprintf(stderr, "--- frame %d: allocation of %zu bytes\n", frame, gTrace.sizes[i]);
    backtrace_symbols_fd(gTrace.stacks[i].data(), gTrace.depths[i], 2);
  }
}

/// The run's analytics service, counting the lines it is asked to record.
class CountingAnalytics final : public Analytics::IAnalyticsService {
 public:
  explicit CountingAnalytics(int& records) : records_(records) {}
  void Initialize() override { inner_.Initialize(); }
  [[nodiscard]] bool IsInitialized() const override { return inner_.IsInitialized(); }
  void Record(std::string_view name, const Engine::Json& fields) override {
    ++records_;
    inner_.Record(name, fields);
  }
  void Flush() { inner_.Flush(); }

 private:
  Analytics::LocalAnalyticsService inner_;
  int& records_;
};

/// What the progress file looks like now, to tell a frame that wrote it.
struct FileStamp {
  fs::file_time_type time{};
  uintmax_t size = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp StampOf(const fs::path& path) {
  std::error_code ec;
  FileStamp stamp;
  stamp.time = fs::last_write_time(path, ec);
  stamp.size = fs::file_size(path, ec);
  return stamp;
}

using Status = TheGame::GameplayManager::GameplayStatus;

struct Tally {
  int frames = 0;
  uint64_t allocations = 0;  // in frames that wrote nothing and loaded nothing
  int framesThatAllocated = 0;
  int firstAllocatingFrame = -1;
  int savingFrames = 0;
  uint64_t savingAllocations = 0;  // in frames that wrote the progress file
  int recordingFrames = 0;
  uint64_t recordingAllocations = 0;  // in frames that recorded an analytics line
  int loadingFrames = 0;              // frames that built the next attempt's scene
  int firstLoadingFrame = -1;
  std::set<Status> seen;  // the game's states the counted frames went through
};

/// Runs `frames` frames from the start of the bot's third attempt, counting allocations.
Tally CountFrames(Content::AutoplayMode mode, int frames) {
  test::LiftRun run(1280, 720, mode);
  EXPECT_TRUE(run.Ready());
  int records = 0;
  auto counting = std::make_unique<CountingAnalytics>(records);
  CountingAnalytics& analytics = *counting;
  Analytics::Services::Use(std::move(counting));
  Analytics::Services::Analytics().Initialize();
  // Two whole attempts warm every cache, pool and list up: the pictures and tweens a level
  // leaves for the next one settle in the second.
  EXPECT_TRUE(run.StartNextAttempt());
  EXPECT_TRUE(run.StartNextAttempt());
  const fs::path progress = run.Runner().DataFolder() / TheGame::PersistentDataStorage::FileName;
  Tally tally;
  FileStamp stamp = StampOf(progress);
  for (int i = 0; i < frames; ++i) {
    const int builds = run.Builds();
    const int recordsBefore = records;
    const uint64_t before = test::AllocationCount();
    TraceFrame(true);
    run.Step();
    // The writers' threads finish within the frame that gave them work, so that what they
    // allocate counts there and the progress file shows the frame that saved it.
    Engine::SaveWriter::Flush();
    analytics.Flush();
    TraceFrame(false);
    const uint64_t made = test::AllocationCount() - before;
    ++tally.frames;
    if (const FileStamp now = StampOf(progress); !(now == stamp)) {
      stamp = now;
      ++tally.savingFrames;
      tally.savingAllocations += made;
      continue;
    }
    if (run.Builds() != builds) {
      if (tally.loadingFrames++ == 0) tally.firstLoadingFrame = i;
      continue;
    }
    if (records != recordsBefore) {
      ++tally.recordingFrames;
      tally.recordingAllocations += made;
      continue;
    }
    tally.seen.insert(run.GameStatus());
    tally.allocations += made;
    if (made > 0 && tally.framesThatAllocated++ == 0) tally.firstAllocatingFrame = i;
    PrintTrace(i);
  }
  return tally;
}

void Report(const char* what, const Tally& t) {
  std::printf(
      "%s: %d frames, %llu allocations in %d of them (first at frame %d); %d frames saved the "
      "progress (%llu allocations), %d recorded an analytics line (%llu allocations), %d loaded "
      "the next attempt (frame %d)\n",
      what, t.frames, static_cast<unsigned long long>(t.allocations), t.framesThatAllocated,
      t.firstAllocatingFrame, t.savingFrames, static_cast<unsigned long long>(t.savingAllocations),
      t.recordingFrames, static_cast<unsigned long long>(t.recordingAllocations), t.loadingFrames,
      t.firstLoadingFrame);
}

TEST(FrameAllocations, AWonLiftAllocatesNothingButItsSaveAndRecords) {
  const Tally t = CountFrames(Content::AutoplayMode::Win, 600);
  Report("won lift", t);
  EXPECT_EQ(t.allocations, 0u) << "first at frame " << t.firstAllocatingFrame;
  // The whole lift was counted, and the start of the next attempt after it.
  for (Status s : {Status::Walking, Status::Playing, Status::Victory, Status::WaitingForStart})
    EXPECT_TRUE(t.seen.contains(s)) << "never in state " << static_cast<int>(s);
  EXPECT_FALSE(t.seen.contains(Status::Defeat));
  EXPECT_EQ(t.loadingFrames, 1) << "one attempt is shorter than the window";
  EXPECT_EQ(t.savingFrames, 1) << "a won level saves the progress once";
}

TEST(FrameAllocations, ALostLiftAllocatesNothingButItsRecords) {
  const Tally t = CountFrames(Content::AutoplayMode::Lose, 600);
  Report("lost lift", t);
  EXPECT_EQ(t.allocations, 0u) << "first at frame " << t.firstAllocatingFrame;
  for (Status s : {Status::Walking, Status::Playing, Status::Defeat, Status::WaitingForStart})
    EXPECT_TRUE(t.seen.contains(s)) << "never in state " << static_cast<int>(s);
  EXPECT_FALSE(t.seen.contains(Status::Victory));
  EXPECT_EQ(t.loadingFrames, 1) << "one attempt is shorter than the window";
  EXPECT_EQ(t.savingFrames, 0) << "a lost level leaves the progress alone";
}

}  // namespace
