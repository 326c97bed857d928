#pragma once
/// `LineAppender`: a file that only grows by whole lines, written by a thread of its own so that
/// no frame waits for a disk (the web build, which runs no threads, writes at once). For records
/// such as event logs, where the save writer's replace-the-whole-file would rewrite everything for
/// each new line.

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Engine {

class LineAppender {
 public:
  struct Settings {
    std::filesystem::path path;
    /// A line that would take the file past this many bytes first moves the file to
    /// `<path>.1` (replacing the one there) and starts a new one.
    std::size_t rotateAt = std::size_t{1} << 20;
  };

  /// Opens nothing yet: the file is opened once, at the first line, and kept open.
  explicit LineAppender(Settings settings);
  /// Writes every queued line, then closes the file.
  ~LineAppender();
  LineAppender(const LineAppender&) = delete;
  LineAppender& operator=(const LineAppender&) = delete;

  /// Queues `line` (without its line end) and returns at once. After a failure to write, the
  /// appender stops for the rest of its life, and the failure is logged once.
  void Append(std::string_view line);
  /// Waits until every queued line is in the file, then logs a failure if one happened.
  void Flush();
  [[nodiscard]] const std::filesystem::path& Path() const { return settings_.path; }
  /// The rotated file's path, `<path>.1`.
  [[nodiscard]] std::filesystem::path RotatedPath() const;

 private:
  void Loop();
  /// Writes what is queued; called with `lock` held, returns with it held.
  void WriteQueued(std::unique_lock<std::mutex>& lock);
  /// Writer thread: opens the file, ending a line a killed run left open.
  bool Open(std::string& error);
  bool Rotate(std::string& error);
  bool WriteBytes(std::string_view bytes, std::string& error);
  void LogFailure();

  const Settings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::string queued_;  // whole lines, each with its '\n'
  bool writing_ = false;
  bool stopping_ = false;
  bool failed_ = false;
  std::string failure_;  // waiting to be logged on the main thread
  std::thread thread_;
  // Writer thread only.
  int fd_ = -1;
  std::size_t size_ = 0;
  std::string batch_;
};

}  // namespace Engine
