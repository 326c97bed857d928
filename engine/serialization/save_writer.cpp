#include "engine/serialization/save_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/text_file.h"

namespace Engine {
namespace {

/// The writer thread and its queue; the thread starts at the first write and is joined, after
/// the queue has drained, when the engine shuts down.
class SaveWriterSystem final : public Subsystem {
 public:
  SaveWriterSystem() { Runtime::Subscribe(FramePhase::Input, this); }

  ~SaveWriterSystem() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      stalled_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    LogFailures();
  }

  void Run(FramePhase) override { LogFailures(); }

  bool Write(const std::filesystem::path& path, std::string text) {
    const std::string key = path.string();
    if (auto refused = refused_.find(key); refused != refused_.end()) {
      if (!refused->second.said) {
        refused->second.said = true;
        Log::Error("Cannot save " + key + ": " + refused->second.why +
                   ". The run's data is kept in memory only.");
      }
      return false;
    }
    {
      std::lock_guard lock(mutex_);
      // A save still waiting is out of date: only the newest bytes of a file matter.
      if (auto waiting = waiting_.find(key); waiting != waiting_.end()) {
        waiting->second = std::move(text);
      } else {
        waiting_.emplace(key, std::move(text));
        order_.push_back(key);
      }
#ifndef __EMSCRIPTEN__
      if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
#endif
    }
    wake_.notify_all();
    return true;
  }

  void Flush() {
#ifdef __EMSCRIPTEN__
    // The web runs no threads: the queue is written here, which the player loop does at the
    // end of every frame.
    {
      std::unique_lock lock(mutex_);
      while (!order_.empty()) WriteNext(lock);
    }
#endif
    {
      std::unique_lock lock(mutex_);
      idle_.wait(lock, [this] { return order_.empty() && !writing_; });
    }
    LogFailures();
  }

  bool Busy() {
    std::lock_guard lock(mutex_);
    return !order_.empty() || writing_;
  }

  bool Pending(const std::string& path) {
    std::lock_guard lock(mutex_);
    return waiting_.contains(path) || (writing_ && current_ == path);
  }

  void Refuse(const std::filesystem::path& path, std::string why) {
    refused_[path.string()] = {std::move(why), false};
  }
  bool Refused(const std::filesystem::path& path) const { return refused_.contains(path.string()); }

  void Stall(bool stalled) {
    {
      std::lock_guard lock(mutex_);
      stalled_ = stalled;
    }
    wake_.notify_all();
  }

  std::size_t Writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  struct Refusal {
    std::string why;
    bool said = false;
  };

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || (!order_.empty() && !stalled_); });
      if (order_.empty()) return;  // stopping, and nothing left to write
      WriteNext(lock);
    }
  }

  /// Writes the oldest queued file, unlocking while the disk works.
  void WriteNext(std::unique_lock<std::mutex>& lock) {
    std::string path = std::move(order_.front());
    order_.pop_front();
    auto node = waiting_.extract(path);
    writing_ = true;
    current_ = path;
    lock.unlock();
    std::string error;
    const bool written = WriteAllText(path, node.mapped(), error);
    lock.lock();
    writing_ = false;
    ++writes_;
    if (!written)
      failures_.push_back("Could not save " + path + "; the previous file is kept. " + error);
    if (order_.empty()) idle_.notify_all();
  }

  /// The log belongs to the main thread: failures wait here until it comes by.
  void LogFailures() {
    std::vector<std::string> failures;
    {
      std::lock_guard lock(mutex_);
      failures.swap(failures_);
    }
    for (const std::string& failure : failures) Log::Error(failure);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::string> order_;
  std::unordered_map<std::string, std::string> waiting_;
  std::vector<std::string> failures_;
  bool writing_ = false;
  std::string current_;  // the file being written while `writing_`
  bool stopping_ = false;
  bool stalled_ = false;
  std::size_t writes_ = 0;
  std::thread thread_;
  // Main thread only.
  std::unordered_map<std::string, Refusal> refused_;
};

SaveWriterSystem& Writer() { return Runtime::Get<SaveWriterSystem>(); }

// The next scene starts from what is on disk, including the saves the last one asked for.
[[maybe_unused]] const bool kFlushesBeforeSceneBuild = [] {
  SceneManager::AddBeforeBuildHook([] {
    if (auto* writer = Runtime::Find<SaveWriterSystem>()) writer->Flush();
  });
  return true;
}();

}  // namespace

bool SaveWriter::Write(const std::filesystem::path& path, std::string text) {
  return Writer().Write(path, std::move(text));
}
void SaveWriter::Flush() { Writer().Flush(); }
bool SaveWriter::Busy() { return Writer().Busy(); }
bool SaveWriter::Pending(const std::filesystem::path& path) {
  return Writer().Pending(path.string());
}
void SaveWriter::Refuse(const std::filesystem::path& path, std::string why) {
  Writer().Refuse(path, std::move(why));
}
bool SaveWriter::Refused(const std::filesystem::path& path) { return Writer().Refused(path); }

namespace testing {
void StallSaveWriter() { Writer().Stall(true); }
void ResumeSaveWriter() { Writer().Stall(false); }
std::size_t SaveWriterWrites() { return Writer().Writes(); }
}  // namespace testing

}  // namespace Engine
