#pragma once
/// Facts about the running application and the start-up hooks.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class RuntimePlatform : int32_t {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  LinuxEditor = 16,
  WebGLPlayer = 17,
};
/// The member's name, e.g. "Android".
[[nodiscard]] std::string_view PlatformName(RuntimePlatform platform);

enum class SystemLanguage : int32_t {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Hindi,
  Unknown,
};
/// The language of a locale name such as "uk_UA.UTF-8" or "zh-Hant".
[[nodiscard]] SystemLanguage LanguageFromLocale(std::string_view locale);

/// The stages at which start-up hooks run, in this order, before the first scene.
enum class StartupStage { AfterCodeLoaded, BeforeSplashScreen, BeforeSceneLoad };

class Application {
 public:
  /// The names the program gives at start (`StartEngine`): the data folder and the window
  /// title are made from them. Empty until then.
  [[nodiscard]] static std::string CompanyName();
  [[nodiscard]] static std::string ProductName();
  static void SetProductNames(std::string company, std::string product);

  /// `$XDG_DATA_HOME/<company>/<product>` (or `~/.local/share/...`) unless overridden; a name
  /// not given is left out of the path.
  [[nodiscard]] static std::filesystem::path PersistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);
  /// Takes the persistent data folder for this process (an advisory lock on a file in it,
  /// held until the process ends), making the folder when needed, then removes the temporary
  /// files that killed saves left there. False, with `error` saying why, when another process
  /// holds the folder or it cannot be made: then nothing in it has been changed.
  [[nodiscard]] static bool ClaimPersistentDataFolder(std::string& error);
  /// The name of the lock file in the persistent data folder.
  static constexpr const char* kLockFileName = "folder.lock";

  /// From the environment's locale (LC_ALL, LC_MESSAGES, LANG); a test can set it.
  [[nodiscard]] static SystemLanguage GetSystemLanguage();
  static void SetSystemLanguage(SystemLanguage language);

  /// Stable for one installation: created once and kept in the persistent data folder.
  [[nodiscard]] static std::string DeviceUniqueIdentifier();

  [[nodiscard]] static RuntimePlatform Platform();
  static void SetPlatform(RuntimePlatform platform);
  /// Running in an authoring tool rather than a player.
  [[nodiscard]] static bool IsEditor();
  /// Inside the play loop (false only for authoring-time tools).
  [[nodiscard]] static bool IsPlaying();
  static void SetIsPlaying(bool playing);

  /// The running game's version, as the program gave it; empty until then.
  [[nodiscard]] static std::string Version();
  static void SetVersion(std::string version);

  /// Starts the system's handler with the URL as its single argument, never through a shell,
  /// and returns without waiting for it (it is reaped by a later call). Only http, https and
  /// mailto URLs are opened; others are refused with a logged error. True when it started.
  static bool OpenURL(std::string_view url);
  /// Waits for the URL handlers still running (tests; a run never needs to).
  static void WaitForUrlHandlers();
  /// Replaces the handler program (default "xdg-open"); tests point it at a stand-in.
  static void SetUrlHandler(std::string program);

  static void AddStartupHook(StartupStage stage, std::function<void()> hook);
  /// Runs the hooks of every stage in order, once; later calls do nothing. A hook that throws
  /// is logged and the others still run.
  static void RunStartupHooks();

  /// Forgets every registered start-up hook (tests).
  static void ClearStartupHooksForTesting();

  /// Tells every active and enabled component that the application was sent to the background
  /// (true) or came back (false). The platform backend calls it; tests may too.
  static void SendApplicationPause(bool paused);

  static void Quit();
  [[nodiscard]] static bool QuitRequested();
};

}  // namespace Engine
