// lifter: the game's executable.

#include <charconv>
#include <cstdio>
#include <string_view>

#include "engine/backend/player.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace {

constexpr const char* kUsage =
    "Usage: lifter [options]\n"
    "  --headless     run without a window (offscreen)\n"
    "  --frames N     stop after N frames\n"
    "  --help         show this help\n";

bool ParseCount(std::string_view text, int64_t& out) {
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  Engine::PlayerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames" && i + 1 < argc) {
      if (!ParseCount(argv[++i], options.frames)) {
        std::fprintf(stderr, "lifter: --frames needs a whole number of frames\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "lifter: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  Engine::SceneManager::RegisterScene("Empty", [](Engine::Scene&) {});
  return Engine::RunPlayer(options, [] { Engine::SceneManager::LoadScene("Empty"); });
}
