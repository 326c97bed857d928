/*
 * Sends each message either to the innermost live LogCapture or to stderr and the optional file.
 * The level shortcuts all end in Write, which decides by three globals: the current capture, the
 * verbose flag and the open file.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace Engine {
namespace {
LogCapture* gCapture = nullptr;
bool gVerbose = false;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
std::unique_ptr<std::FILE, FileCloser> gFile;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "[info] ";
    case LogLevel::Warning:
      return "[warning] ";
    case LogLevel::Error:
      return "[error] ";
  }
  // Reached only by a value outside the enum.
  return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  // The capture comes before the verbose check, so it also receives Info entries that the terminal
  // would drop; nothing reaches stderr or the file meanwhile.
  if (gCapture != nullptr) {
    gCapture->entries_.push_back({level, std::string(message)});
    return;
  }
  if (level == LogLevel::Info && !gVerbose) return;
  std::cerr << Prefix(level) << message << '\n';
  if (gFile) {
    // Flushed per line: the lines before a crash are the ones a player sends.
    std::fprintf(gFile.get(), "%s%.*s\n", Prefix(level), static_cast<int>(message.size()),
                 message.data());
    std::fflush(gFile.get());
  }
}

bool Log::AlsoWriteTo(const std::filesystem::path& file, std::string& error) {
  // Closed first, so that a second call with the same path renames a file that is no longer being
  // written.
  gFile.reset();
  std::error_code ec;
  std::filesystem::path previous = file;
  previous += ".1";
  // A failed rename lands in `ec` and does not stop the open below, which then truncates the file
  // still in place.
  if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, previous, ec);
  gFile.reset(std::fopen(file.c_str(), "we"));  // not inherited by URL handlers
  if (!gFile) {
    error = "Could not write the log to \"" + file.string() + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

void Log::StopWritingToFile() { gFile.reset(); }

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }
void Log::SetVerbose(bool verbose) { gVerbose = verbose; }

// Captures form a chain through previous_, so they must be destroyed in the reverse order of their
// creation; otherwise gCapture would point at a dead one.
LogCapture::LogCapture() : previous_(gCapture) { gCapture = this; }
LogCapture::~LogCapture() { gCapture = previous_; }

namespace {
std::vector<std::string> MessagesOf(const std::vector<LogEntry>& entries, LogLevel level) {
  std::vector<std::string> out;
  for (const auto& e : entries) {
    if (e.level == level) out.push_back(e.message);
  }
  return out;
}
}  // namespace

std::vector<std::string> LogCapture::Errors() const {
  return MessagesOf(entries_, LogLevel::Error);
}
std::vector<std::string> LogCapture::Warnings() const {
  return MessagesOf(entries_, LogLevel::Warning);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  // An empty `text` matches any entry of the level.
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.message.find(text) != std::string::npos;
  });
}

}  // namespace Engine
