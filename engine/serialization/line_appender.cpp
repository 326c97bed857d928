/*
 * Adds lines to a file from a background thread, so callers do not wait for the disk. `Append()`
 * queues under `mutex_`; `Loop()` takes the whole queue as one batch and writes it with the lock
 * released. That leaves `fd_`, `size_` and `batch_` to the writing side alone. The first failure
 * ends writing for good, and its message waits in `failure_` until a caller's thread logs it.
 */
#include "engine/serialization/line_appender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

namespace Engine {

LineAppender::LineAppender(Settings settings) : settings_(std::move(settings)) {}

LineAppender::~LineAppender() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the thread cannot miss it between testing its condition and going to
    // sleep. The join then lets it write what is queued before the file is closed.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
  LogFailure();
}

std::filesystem::path LineAppender::RotatedPath() const {
  std::filesystem::path rotated = settings_.path;
  rotated += ".1";
  return rotated;
}

void LineAppender::Append(std::string_view line) {
  LogFailure();
  std::unique_lock lock(mutex_);
  if (failed_) return;
  queued_.append(line);
  queued_.push_back('\n');
#ifdef __EMSCRIPTEN__
  // The web runs no threads; its files live in memory until the page stores them.
  WriteQueued(lock);
  lock.unlock();
  LogFailure();
#else
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  lock.unlock();
  wake_.notify_all();
#endif
}

void LineAppender::Flush() {
  {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, as the last batch may still be on its way to the file. A
    // failure also ends the wait.
    idle_.wait(lock, [this] { return (queued_.empty() || failed_) && !writing_; });
  }
  LogFailure();
}

void LineAppender::LogFailure() {
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock and logged after it, so a message appears once and logging never
    // runs with `mutex_` held.
    failure.swap(failure_);
  }
  if (!failure.empty()) Log::Error(failure);
}

void LineAppender::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (queued_.empty()) return;  // stopping, and nothing left to write
    WriteQueued(lock);
  }
}

void LineAppender::WriteQueued(std::unique_lock<std::mutex>& lock) {
  batch_.swap(queued_);
  // Set before unlocking; otherwise `Flush()` could see the emptied queue and return too early.
  writing_ = true;
  lock.unlock();

  std::string error;
  bool written = fd_ >= 0 || Open(error);
  // Line by line only where a line would cross the limit; otherwise one write per batch.
  std::size_t from = 0;
  while (written && from < batch_.size()) {
    std::size_t to = batch_.size();
    // With a limit of 100, a size of 90 and two 8-byte lines, 106 is too much, so the first goes
    // alone (98) and the second rotates first. A line longer than the limit goes whole into an
    // empty file.
    if (size_ + (to - from) > settings_.rotateAt) to = batch_.find('\n', from) + 1;
    if (size_ > 0 && size_ + (to - from) > settings_.rotateAt) written = Rotate(error);
    if (written) written = WriteBytes(std::string_view(batch_).substr(from, to - from), error);
    from = to;
  }
  batch_.clear();

  lock.lock();
  writing_ = false;
  if (!written) {
    failed_ = true;
    queued_.clear();
    failure_ = "Could not add to " + settings_.path.string() + ": " + error +
               ". Nothing more is added to it in this run.";
  }
  if (queued_.empty()) idle_.notify_all();
}

bool LineAppender::Open(std::string& error) {
  fd_ = ::open(settings_.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  size_ = static_cast<std::size_t>(info.st_size);
  if (size_ == 0) return true;
  // A run killed mid-line left it open: end it, so the next line is not glued to it.
  char last = '\n';
  // `fd_` is write-only, so the last byte needs a second descriptor. If it cannot be read, the
  // line counts as ended.
  const int reader = ::open(settings_.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader >= 0) {
    if (::pread(reader, &last, 1, info.st_size - 1) != 1) last = '\n';
    ::close(reader);
  }
  return last == '\n' || WriteBytes("\n", error);
}

bool LineAppender::Rotate(std::string& error) {
  ::close(fd_);
  // Keeps the destructor from closing the old descriptor again if the rename fails. A successful
  // rename replaces the previous rotated file.
  fd_ = -1;
  if (::rename(settings_.path.c_str(), RotatedPath().c_str()) != 0) {
    error = "cannot move it to " + RotatedPath().string() + ": " + std::strerror(errno);
    return false;
  }
  return Open(error);
}

bool LineAppender::WriteBytes(std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    // `write()` may take only part of the bytes; the loop carries on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace Engine
