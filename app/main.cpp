// lifter: the game's executable.

#include <charconv>
#include <cstdio>
#include <string_view>

#include "TheGame/on_game_loading.h"
#include "content/game_content.h"
#include "engine/backend/player.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"

namespace {

constexpr const char* kUsage =
    "Usage: lifter [options]\n"
    "  --headless      run without a window (offscreen)\n"
    "  --frames N      stop after N frames\n"
    "  --data-dir DIR  keep settings and progress in DIR instead of the user's data folder\n"
    "  --help          show this help\n";

bool ParseCount(std::string_view text, int64_t& out) {
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end && out >= 0;
}

int Fail(const char* message) {
  std::fprintf(stderr, "lifter: %s\n%s", message, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Engine::PlayerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames") {
      if (!hasValue || !ParseCount(argv[++i], options.frames))
        return Fail("--frames needs a whole number of frames");
    } else if (arg == "--data-dir") {
      if (!hasValue || std::string_view(argv[i + 1]).empty())
        return Fail("--data-dir needs a folder");
      Engine::Application::SetPersistentDataPath(argv[++i]);
    } else {
      std::fprintf(stderr, "lifter: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (!Content::Load(Content::DefaultFolder())) return 1;
  TheGame::OnGameLoading::RegisterStartupHooks();
  Engine::SceneManager::RegisterScene("Empty", [](Engine::Scene&) {});
  return Engine::RunPlayer(options, [] { Engine::SceneManager::LoadScene("Empty"); });
}
