#pragma once
/// The engine's log: errors, warnings and information, written to stderr or captured by tests.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
};

class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);
  /// Info lines are dropped unless verbose; warnings and errors always go out.
  static void SetVerbose(bool verbose);
  /// From now on every line that goes to the terminal also goes to `file`, so that a player
  /// without one can send it. The previous run's file is kept as `<file>.1`. False, with
  /// `error` set, when the file cannot be opened; the terminal still gets the lines.
  [[nodiscard]] static bool AlsoWriteTo(const std::filesystem::path& file, std::string& error);
  /// Stops writing to the file (tests).
  static void StopWritingToFile();
};

/// Collects every log entry while it lives (nested captures: the innermost one receives them).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<LogEntry>& Entries() const { return entries_; }
  [[nodiscard]] std::vector<std::string> Errors() const;
  [[nodiscard]] std::vector<std::string> Warnings() const;
  /// Whether some entry of this level contains `text`.
  [[nodiscard]] bool Contains(LogLevel level, std::string_view text) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
  LogCapture* previous_ = nullptr;
};

}  // namespace Engine
