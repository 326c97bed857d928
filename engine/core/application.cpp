/*
 * Holds the facts and state of the running application: names, data folder, language, platform,
 * device identifier, and the pause and quit signals. Nearly everything lives in one AppState
 * fetched from Runtime, while start-up hooks sit in a static map that outlasts it. Set the product
 * names before the data folder is claimed, because the default path is built from them at each
 * call. URL handlers run as child processes that later calls collect and AppState's destructor
 * waits for.
 */
#include "engine/core/application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/internal/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/text_file.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the URL
// handler inherits the game's environment.
extern char** environ;

namespace Engine {
namespace {

/// The application's run state: folders, platform facts, pause and quit.
struct AppState final : Subsystem {
  // Unset means the value is worked out when asked for; the same goes for the language and
  // platform below.
  std::optional<std::filesystem::path> persistentPath;
  std::optional<SystemLanguage> language;
  std::optional<RuntimePlatform> platform;
  // Empty until first asked for, and emptied again when the data folder changes.
  std::string deviceId;
  std::string version;
  std::string company;
  std::string product;
  std::string urlHandler = "xdg-open";
  std::vector<pid_t> urlHandlers;  // started and not yet reaped
  int folderLock = -1;             // held until the run ends
  bool hooksRan = false;
  bool playing = true;
  bool quit = false;
  // The run's end reaps the URL handlers it started and lets another copy take the folder.
  ~AppState() override {
    // Blocks until each handler has ended, so a handler that stays open delays the end of the run.
    for (pid_t pid : urlHandlers) waitpid(pid, nullptr, 0);
    if (folderLock >= 0) ::close(folderLock);
  }
};

AppState& App() { return Runtime::Get<AppState>(); }

using StartupHooks = std::map<StartupStage, std::vector<std::function<void()>>>;
/// Start-up hooks stand for loading the code: registered once per program, run once per run.
StartupHooks& Hooks() {
  // Built on first use, so hooks can be registered from static initialisers in any order.
  static StartupHooks hooks;
  return hooks;
}

// Four random 32-bit words as 32 lowercase hex digits, plus the terminator. The zero padding (0x1f
// becomes 0000001f) keeps the length fixed, which DeviceUniqueIdentifier checks when it reads the
// file back.
std::string NewIdentifier() {
  std::random_device device;
  std::array<uint32_t, 4> words{};
  for (auto& w : words) w = device();
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
  return text;
}

}  // namespace

std::string_view PlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::LinuxEditor:
      return "LinuxEditor";
    case RuntimePlatform::WebGLPlayer:
      return "WebGLPlayer";
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer.
  return "Unknown";
}

// Strips the encoding and modifier, then splits language from region: "zh_TW.UTF-8" becomes
// "zh_TW", then "zh" and "TW", which gives ChineseTraditional. Matching is case-sensitive, and a
// language not in the table gives Unknown, not English.
SystemLanguage LanguageFromLocale(std::string_view locale) {
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  const std::string_view code = base.substr(0, base.find_first_of("_-"));
  // Without a separator there is nothing after the code: for "en", substr(3) on two characters
  // would throw, hence the size test.
  const std::string_view region = code.size() < base.size() ? base.substr(code.size() + 1) : "";
  // The encoding is already gone, so "C.UTF-8" counts as "C" here.
  if (code.empty() || code == "C" || code == "POSIX") return SystemLanguage::English;
  if (code == "zh") {
    // The region may hold a script and more, as in "zh-Hant-TW", so the script is matched as a
    // prefix. A bare "zh" falls through to plain Chinese.
    if (region == "TW" || region == "HK" || region == "MO" || region.starts_with("Hant"))
      return SystemLanguage::ChineseTraditional;
    if (region == "CN" || region == "SG" || region.starts_with("Hans"))
      return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  static const std::map<std::string_view, SystemLanguage> kByCode = {
      {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
      {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
      {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
      {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
      {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
      {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
      {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
      {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
      {"he", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
      {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
      {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
      {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},
      {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
      {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
      {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
      {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
      {"hr", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
      {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
      {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
      {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
      {"vi", SystemLanguage::Vietnamese},    {"hi", SystemLanguage::Hindi},
  };
  auto it = kByCode.find(code);
  return it == kByCode.end() ? SystemLanguage::Unknown : it->second;
}

std::string Application::CompanyName() { return App().company; }
std::string Application::ProductName() { return App().product; }
void Application::SetProductNames(std::string company, std::string product) {
  AppState& a = App();
  a.company = std::move(company);
  a.product = std::move(product);
}

// A path that was set wins; otherwise XDG_DATA_HOME, then HOME, then the temporary folder serves
// as the base. With HOME=/home/player and the names "Studio" and "Game" the result is
// /home/player/.local/share/Studio/Game. An empty variable counts as unset, and an empty name adds
// no level. The folder is not created here.
std::filesystem::path Application::PersistentDataPath() {
  AppState& a = App();
  if (a.persistentPath) return *a.persistentPath;
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  if (!a.company.empty()) base /= a.company;
  if (!a.product.empty()) base /= a.product;
  return base;
}

// Makes the folder and takes an exclusive lock on a file in it, held through the open descriptor
// in `folderLock`. On failure `error` says why and an earlier claim stays in force.
bool Application::ClaimPersistentDataFolder(std::string& error) {
  const std::filesystem::path folder = PersistentDataPath();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "Could not make the data folder \"" + folder.string() + "\": " + ec.message();
    return false;
  }
  const std::filesystem::path lockFile = folder / kLockFileName;
  // Close-on-exec matters: a URL handler that inherited the descriptor would keep the folder
  // locked after the game had ended.
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "Could not open \"" + lockFile.string() + "\": " + std::strerror(errno);
    return false;
  }
  // LOCK_NB makes a taken lock fail at once instead of waiting for the other copy to end.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before close, which may overwrite errno.
    const int code = errno;
    ::close(fd);
    error =
        code == EWOULDBLOCK
            ? "Another copy of the game is using the data folder \"" + folder.string() +
                  "\". Close it first; this copy has changed nothing."
            : "Could not lock the data folder \"" + folder.string() + "\": " + std::strerror(code);
    return false;
  }
  AppState& a = App();
  // The old lock is dropped only once the new one is held.
  if (a.folderLock >= 0) ::close(a.folderLock);
  a.folderLock = fd;
  // Only now: a temporary file could otherwise be another running copy's write in flight.
  if (const std::size_t removed = RemoveWriterTemporaries(folder); removed > 0)
    Log::Info("Removed " + std::to_string(removed) +
              " temporary files left by an interrupted save.");
  return true;
}

void Application::SetPersistentDataPath(std::filesystem::path path) {
  App().persistentPath = std::move(path);
  App().deviceId.clear();  // the identifier belongs to the installation's folder
}

// Checks the variables in POSIX's order of precedence, and the first that is not empty decides,
// even if its language is Unknown. With LC_ALL empty, LC_MESSAGES unset and LANG=de_DE.UTF-8 the
// answer is German.
SystemLanguage Application::GetSystemLanguage() {
  if (App().language) return *App().language;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
      return LanguageFromLocale(value);
  }
  return SystemLanguage::English;
}

void Application::SetSystemLanguage(SystemLanguage language) { App().language = language; }

// Answers from memory, then from the file in the data folder, and otherwise makes a new identifier
// and stores it.
std::string Application::DeviceUniqueIdentifier() {
  AppState& a = App();
  if (!a.deviceId.empty()) return a.deviceId;
  const std::filesystem::path file = PersistentDataPath() / "device-id";
  if (std::ifstream in(file); in) {
    std::string id;
    std::getline(in, id);
    // Anything but 32 lowercase hex digits is treated as no identifier, and the file is replaced
    // below.
    if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) {
      a.deviceId = id;
      return a.deviceId;
    }
  }
  // Kept in memory before the write, so the identifier stays the same for this run even if the
  // file cannot be written.
  a.deviceId = NewIdentifier();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Replaced crash-safely, like the saves: a torn file would change the identifier next run.
  if (std::string error; !WriteAllBytes(file, a.deviceId + "\n", error))
    Log::Warning("Could not keep the device identifier: " + error);
  return a.deviceId;
}

RuntimePlatform Application::Platform() {
#if defined(__EMSCRIPTEN__)
  // A page in a browser: no window of its own to resize, whatever the machine under it runs.
  constexpr RuntimePlatform kBuiltFor = RuntimePlatform::WebGLPlayer;
#else
  constexpr RuntimePlatform kBuiltFor = RuntimePlatform::LinuxPlayer;
#endif
  return App().platform.value_or(kBuiltFor);
}

void Application::SetPlatform(RuntimePlatform platform) { App().platform = platform; }

// Asks Platform(), so a platform set by SetPlatform counts here too.
bool Application::IsEditor() {
  const RuntimePlatform p = Platform();
  return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::WindowsEditor ||
         p == RuntimePlatform::LinuxEditor;
}

bool Application::IsPlaying() { return App().playing; }
void Application::SetIsPlaying(bool playing) { App().playing = playing; }

std::string Application::Version() { return App().version; }
void Application::SetVersion(std::string version) { App().version = std::move(version); }

namespace {

/// Only web and mail addresses: a file path or another scheme could run or open anything, and
/// a leading '-' would reach the handler as an option.
bool HasOpenableScheme(std::string_view url) {
  // The text before the first colon is compared whole and without regard to case: "HTTPS:" passes,
  // while "file:" and text without a colon do not.
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

/// Collects handlers that have ended, without waiting for the others.
void ReapHandlers(bool wait) {
  auto& handlers = App().urlHandlers;
  std::erase_if(handlers, [wait](pid_t pid) {
    int status = 0;
    // With WNOHANG a result of 0 means the handler is still running, so it stays listed. A result
    // of -1 means there is nothing left to wait for, and the entry is dropped without a message.
    const pid_t done = waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (done == 0) return false;
    if (done == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      Log::Error("Could not open the URL: the handler ended with a failure.");
    return true;
  });
}

}  // namespace

// True means that the handler started, not that the address opened; a handler that fails is logged
// when a later call collects it.
bool Application::OpenURL(std::string_view url) {
  // Collecting ended handlers at each call keeps them from piling up as zombie processes.
  ReapHandlers(false);
  if (url.empty()) return false;
  if (!HasOpenableScheme(url)) {
    Log::Error("Refused to open \"" + std::string(url) +
               "\": only http, https and mailto addresses are opened.");
    return false;
  }
  // Both strings are copied because argv takes writable, null-terminated text, which a string_view
  // does not promise.
  std::string program = App().urlHandler;
  std::string argument(url);
  std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp runs the handler directly: the URL is one argument, no shell sees it. The game
  // does not wait for it; it is reaped at a later call.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Log::Error("Could not open the URL: \"" + program + "\" did not start.");
    return false;
  }
  App().urlHandlers.push_back(pid);
  return true;
}

void Application::WaitForUrlHandlers() { ReapHandlers(true); }

void Application::SetUrlHandler(std::string program) { App().urlHandler = std::move(program); }

// Hooks run by stage, and within a stage in the order they were added. One added after
// RunStartupHooks has finished does not run in the current run.
void Application::AddStartupHook(StartupStage stage, std::function<void()> hook) {
  Hooks()[stage].push_back(std::move(hook));
}

void Application::RunStartupHooks() {
  AppState& a = App();
  if (a.hooksRan) return;
  // Set before the loop, so a hook that calls RunStartupHooks itself does not start them all over.
  a.hooksRan = true;
  for (StartupStage stage : {StartupStage::AfterCodeLoaded, StartupStage::BeforeSplashScreen,
                             StartupStage::BeforeSceneLoad}) {
    for (auto& hook : Hooks()[stage]) {
      // A failing hook is reported and the start-up goes on, as later hooks may not need it.
      try {
        hook();
      } catch (const std::exception& e) {
        Log::Error(std::string("A start-up hook failed: ") + e.what());
      }
    }
  }
}

void Application::ClearStartupHooksForTesting() { Hooks().clear(); }

void Application::SendApplicationPause(bool paused) {
  internal::Lifecycle::BroadcastApplicationPause(paused);
}

// Only raises a flag; the caller's loop has to ask QuitRequested and end the run itself.
void Application::Quit() { App().quit = true; }
bool Application::QuitRequested() { return App().quit; }

}  // namespace Engine
