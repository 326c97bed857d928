#include "engine/core/main_thread.h"

#include <unistd.h>

namespace Engine::internal {

bool LearnWhetherMainThread() {
#if defined(__EMSCRIPTEN__)
  const bool main = true;  // the web build runs no threads of its own
#else
  // The process's first thread carries the process id; it needs no start-up order to know.
  const bool main = ::gettid() == ::getpid();
#endif
  tThreadKind = main ? 1 : 2;
  return main;
}

}  // namespace Engine::internal
