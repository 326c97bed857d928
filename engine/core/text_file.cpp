/*
 * Reads whole files into memory and writes them either through a temporary neighbour renamed over
 * the target or straight in place. WriteAllText and WriteAllBytes both run WriteAtomically, whose
 * order is create, write, sync, close, rename, sync the folder; WriteFully is the byte loop it
 * shares with WriteFileInPlace. Inner helpers pass errors as errno values, and the outer functions
 * turn them into messages that name the path. The name counter, the injected byte limit and the
 * step hook are process-wide atomics, so they act on writers in every thread.
 */
#include "engine/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

namespace Engine {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The largest size_t means no limit, which leaves 0 usable as a limit that fails the first
// non-empty write.
constexpr std::size_t kNoFault = std::numeric_limits<std::size_t>::max();

std::atomic<std::size_t> gFailWritesAfter{kNoFault};
// Shared by all threads, so two of them writing the same target at once still get different
// temporary names.
std::atomic<unsigned> gTemporaryCounter{0};
std::atomic<void (*)(testing::WriteStep)> gStepHook{nullptr};

void Step(testing::WriteStep step) {
  // The pointer is loaded once, so clearing the hook from another thread between the test and the
  // call cannot lead to a null call.
  if (auto* hook = gStepHook.load()) hook(step);
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string SystemError(int code) { return std::strerror(code); }

/// Closes on scope exit unless released; keeps every failure path from leaking the descriptor.
class FileDescriptor {
 public:
  // Takes ownership of `fd`. A negative value from a failed open is accepted; callers test Valid()
  // before using it.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  // A copy would close the same number twice, and the second close could hit an unrelated file
  // that had been given it since.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool Valid() const { return fd_ >= 0; }
  /// Closes now and reports the result: some file systems only report write errors here.
  [[nodiscard]] int Close() {
    const int result = ::close(fd_);
    // Cleared even when close reports an error, so the destructor does not close the number again.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  // A bare name such as "save.txt" has an empty parent path, which open() would reject; "." stands
  // for the current folder.
  return folder.empty() ? std::filesystem::path(".") : folder;
}

/// Makes a rename in `folder` durable. File systems that cannot sync folders are not an error.
int SyncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) return errno;
  // The errno returned here is copied before the destructor closes the descriptor, which could
  // change it.
  if (::fsync(fd.Get()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP)
    return errno;
  return fd.Close();
}

/// Writes all of `bytes`, honouring the injected fault; returns 0 or an errno value.
int WriteFully(int fd, std::string_view bytes, std::size_t& written) {
  while (!bytes.empty()) {
    std::size_t chunk = bytes.size();
    const std::size_t limit = gFailWritesAfter.load();
    if (limit != kNoFault) {
      if (written >= limit) return ENOSPC;
      // `written` carries over from the prefix to the text, so the limit covers both. With a limit
      // of 5 and a 3-byte prefix, the first call writes 3 bytes, the second 2, and any text left
      // then gives ENOSPC. A file of exactly 5 bytes succeeds.
      chunk = std::min(chunk, limit - written);
    }
    Step(testing::WriteStep::Write);
    const ssize_t result = ::write(fd, bytes.data(), chunk);
    if (result < 0) {
      // Interrupted before any byte was taken, so the same chunk is tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    if (result == 0) return EIO;  // no progress: treat as a short write rather than spin
    // write() may accept fewer bytes than asked; advance by what it took and loop for the rest.
    written += static_cast<std::size_t>(result);
    bytes.remove_prefix(static_cast<std::size_t>(result));
  }
  return 0;
}

/// Creates a fresh temporary file next to `target`; the name is unique per process and call.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  // A retry happens just for a name already taken, and each attempt draws a new counter value. The
  // result is a descriptor, or a negated errno, since 0 is itself a valid descriptor.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target;
    // Target "save.txt" in process 812 with counter 3 gives "save.txt.812-3.tmp".
    // IsWriterTemporary parses this shape, so the two must change together. Staying in the
    // target's folder keeps both names on one file system, which rename() needs.
    temporary += "." + std::to_string(::getpid()) + "-" +
                 std::to_string(gTemporaryCounter.fetch_add(1)) + ".tmp";
    Step(testing::WriteStep::Create);
    // O_EXCL refuses an existing name, so a leftover from another run is not overwritten. The
    // process umask reduces the 0666 mode.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -errno;
  }
  return -EEXIST;
}

bool WriteAtomically(const std::filesystem::path& path, std::string_view prefix,
                     std::string_view text, std::string& error) {
  const auto fail = [&](const std::string& why) {
    error = "Could not write " + Quoted(path) + ": " + why;
    return false;
  };

  std::filesystem::path temporary;
  const int created = CreateTemporary(path, temporary);
  if (created < 0)
    return fail("cannot create a file in folder " + Quoted(FolderOf(path)) + " (" +
                SystemError(-created) + ")");
  FileDescriptor fd(created);

  // For failures while the temporary still exists under its own name. The reason is already a
  // string by now, so close and unlink cannot disturb the errno it came from.
  const auto discard = [&](const std::string& why) {
    if (fd.Valid()) (void)fd.Close();
    ::unlink(temporary.c_str());
    return fail(why);
  };

  std::size_t written = 0;
  int code = WriteFully(fd.Get(), prefix, written);
  if (code == 0) code = WriteFully(fd.Get(), text, written);
  if (code != 0) return discard(SystemError(code));
  Step(testing::WriteStep::Sync);
  // Must come before the rename: otherwise the new name could reach the disk ahead of the data,
  // and a power loss could leave an empty or partial target.
  if (::fsync(fd.Get()) != 0) {
    const int synced = errno;
    return discard("flushing to disk failed (" + SystemError(synced) + ")");
  }
  Step(testing::WriteStep::Close);
  // A late write error can surface here, while the old file is still in place. Afterwards the
  // descriptor is marked closed, so discard goes straight to the unlink.
  if (const int closed = fd.Close(); closed != 0) return discard(SystemError(closed));
  Step(testing::WriteStep::Rename);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renamed = errno;
    return discard("cannot replace the file (" + SystemError(renamed) + ")");
  }

  Step(testing::WriteStep::SyncFolder);
  // Reports through fail rather than discard, because the rename has used up the temporary name
  // and nothing is left to unlink.
  if (const int synced = SyncFolder(FolderOf(path)); synced != 0)
    return fail("the new text is in place but may not survive a power loss (" +
                SystemError(synced) + ")");
  return true;
}

}  // namespace

std::optional<std::string> ReadAllText(const std::filesystem::path& path, std::string& error) {
  const auto fail = [&](const std::string& why) -> std::optional<std::string> {
    error = "Could not read " + Quoted(path) + ": " + why;
    return std::nullopt;
  };
  try {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return fail(SystemError(errno));
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return fail(SystemError(errno));
    // Opening a folder read-only succeeds, so it has to be caught here to get a clear message.
    if (S_ISDIR(info.st_mode)) return fail("it is a folder");

    std::string text;
    // The size is just a hint for the allocation. Pipes and some special files report 0, and a
    // file can grow meanwhile, so the loop reads until read() returns 0.
    if (info.st_size > 0) text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t result = ::read(fd.Get(), buffer, sizeof buffer);
      if (result < 0) {
        if (errno == EINTR) continue;
        return fail(SystemError(errno));
      }
      if (result == 0) break;
      text.append(buffer, static_cast<std::size_t>(result));
    }
    // Removes one mark at most, which undoes what WriteAllText adds; text that itself began with a
    // mark comes back with it.
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    return text;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

bool WriteAllText(const std::filesystem::path& path, std::string_view text, std::string& error) {
  try {
    // The mark is written for empty text too, giving a 3-byte file.
    return WriteAtomically(path, kByteOrderMark, text, error);
  } catch (const std::exception& e) {
    error = "Could not write " + Quoted(path) + ": " + e.what();
    return false;
  }
}

bool WriteAllBytes(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  try {
    // With an empty prefix the first WriteFully call returns 0 at once, and empty `bytes` produce
    // an empty file.
    return WriteAtomically(path, {}, bytes, error);
  } catch (const std::exception& e) {
    error = "Could not write " + Quoted(path) + ": " + e.what();
    return false;
  }
}

bool WriteFileInPlace(const std::filesystem::path& path, std::string_view bytes,
                      std::string& error) {
  const auto fail = [&](int code) {
    error = "Could not write " + Quoted(path) + ": " + SystemError(code);
    return false;
  };
  // O_TRUNC empties an existing regular file right away, so a later failure leaves it partial. The
  // injected byte limit applies here as well, through WriteFully.
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.Valid()) return fail(errno);
  std::size_t written = 0;
  if (const int code = WriteFully(fd.Get(), bytes, written); code != 0) return fail(code);
  if (const int closed = fd.Close(); closed != 0) return fail(closed);
  return true;
}

bool IsWriterTemporary(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (!name.ends_with(kSuffix)) return false;
  name.remove_suffix(kSuffix.size());
  // Gives the index where the run of digits ending just before `end` starts, or `end` itself when
  // there is no digit.
  const auto digitsBefore = [](std::string_view text, std::size_t end) {
    std::size_t start = end;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    return start;
  };
  // For "a.txt.12-3.tmp" the suffix is cut to leave "a.txt.12-3": `counter` is 9 with '-' at 8,
  // and `process` is 6 with '.' at 5, so it matches.
  const std::size_t counter = digitsBefore(name, name.size());
  // The test for 0 must precede the look at counter - 1, which would wrap around for a name made
  // of digits alone.
  if (counter == name.size() || counter == 0 || name[counter - 1] != '-') return false;
  const std::size_t process = digitsBefore(name, counter - 1);
  // A target name must come before the dot: ".1-2.tmp" alone is not ours.
  return process != counter - 1 && process >= 2 && name[process - 1] == '.';
}

std::size_t RemoveWriterTemporaries(const std::filesystem::path& folder) {
  std::size_t removed = 0;
  std::error_code ec;
  // A folder that cannot be opened gives 0, and an error part-way ends the walk with the count so
  // far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || !IsWriterTemporary(it->path().filename().string()))
      continue;
    // A file that cannot be removed is left uncounted, and the walk goes on.
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code ignored;
  // Errors, such as a missing path or a folder that may not be searched, count as false.
  return std::filesystem::is_regular_file(path, ignored);
}

bool MoveAside(const std::filesystem::path& from, const std::filesystem::path& to,
               std::string& error) {
  try {
    // rename() does not copy, so moving to another file system fails and is reported.
    if (::rename(from.c_str(), to.c_str()) != 0) {
      // Saved first, because building the message allocates and may change errno.
      const int code = errno;
      error = "Could not move " + Quoted(from) + " to " + Quoted(to) + ": " + SystemError(code);
      return false;
    }
    // Best effort: the move itself succeeded, which is what the caller asked about.
    (void)SyncFolder(FolderOf(to));
    return true;
  } catch (const std::exception& e) {
    error = "Could not move " + Quoted(from) + " to " + Quoted(to) + ": " + e.what();
    return false;
  }
}

namespace testing {
// The limit applies to each file separately, since every writer starts its own count at 0.
void FailWritesAfter(std::size_t bytes) { gFailWritesAfter.store(bytes); }
void ClearWriteFaults() {
  gFailWritesAfter.store(kNoFault);
  gStepHook.store(nullptr);
}
void SetWriteStepHook(void (*hook)(WriteStep step)) { gStepHook.store(hook); }
}  // namespace testing

}  // namespace Engine
