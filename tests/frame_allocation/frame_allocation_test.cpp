// Steady frames of the real game allocate nothing: 600 frames from the start of a won lift (the
// walk, the bars, the victory, Next, and the start of the next attempt) and 600 from the start
// of a lost one, played by the bot after two whole attempts of warm-up, counted by a global
// allocator that this program replaces. An attempt is shorter than 600 frames, so the window
// crosses one scene load: that frame builds a whole level and is counted apart, as are frames
// that write the progress file (a won level saves it; serializing a save allocates).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <execinfo.h>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "TheGame/persistent_data_storage.h"
#include "support/counting_allocator.h"
#include "support/lift_run.h"

namespace {

namespace fs = std::filesystem;

/// LIFTER_TRACE_ALLOCATIONS=N prints the call stacks of the first N allocations that the
/// counted frames make, to find where they come from.
int gTraceLeft = 0;

void PrintStack(std::size_t size) {
  if (gTraceLeft <= 0) return;
  --gTraceLeft;
  void* frames[24];
  const int depth = backtrace(frames, 24);
  std::fprintf(stderr, "--- allocation of %zu bytes\n", size);
  backtrace_symbols_fd(frames, depth, 2);
}

void TraceCountedFrames(bool on) {
  static const int limit = [] {
    const char* text = std::getenv("LIFTER_TRACE_ALLOCATIONS");
    return text != nullptr ? std::atoi(text) : 0;
  }();
  if (on && gTraceLeft == 0) gTraceLeft = limit;
  test::gOnAllocation = on && limit > 0 ? PrintStack : nullptr;
}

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
  int loadingFrames = 0;           // frames that built the next attempt's scene
  int firstLoadingFrame = -1;
  std::set<Status> seen;  // the game's states the counted frames went through
};

/// Runs `frames` frames from the start of the bot's third attempt, counting allocations.
Tally CountFrames(Content::AutoplayMode mode, int frames) {
  test::LiftRun run(1280, 720, mode);
  EXPECT_TRUE(run.Ready());
  // Two whole attempts warm every cache, pool and list up.
  EXPECT_TRUE(run.StartNextAttempt());
  EXPECT_TRUE(run.StartNextAttempt());
  const fs::path progress = run.Runner().DataFolder() / TheGame::PersistentDataStorage::FileName;
  Tally tally;
  FileStamp stamp = StampOf(progress);
  for (int i = 0; i < frames; ++i) {
    const int builds = run.Builds();
    const uint64_t before = test::AllocationCount();
    TraceCountedFrames(true);
    run.Step();
    TraceCountedFrames(false);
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
    tally.seen.insert(run.GameStatus());
    tally.allocations += made;
    if (made > 0 && tally.framesThatAllocated++ == 0) tally.firstAllocatingFrame = i;
  }
  return tally;
}

void Report(const char* what, const Tally& t) {
  std::printf(
      "%s: %d frames, %llu allocations in %d of them (first at frame %d); %d frames saved the "
      "progress (%llu allocations), %d loaded the next attempt (frame %d)\n",
      what, t.frames, static_cast<unsigned long long>(t.allocations), t.framesThatAllocated,
      t.firstAllocatingFrame, t.savingFrames, static_cast<unsigned long long>(t.savingAllocations),
      t.loadingFrames, t.firstLoadingFrame);
}

TEST(FrameAllocations, AWonLiftAllocatesNothingButItsSave) {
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

TEST(FrameAllocations, ALostLiftAllocatesNothing) {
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
