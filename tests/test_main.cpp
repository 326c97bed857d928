#include <cstdio>

#include <gtest/gtest.h>

#include "engine/core/runtime.h"

namespace {

/// Fails the program when a test ends with objects that its last engine shutdown found alive:
/// a test that leaves one on purpose frees it before its runner goes.
class ObjectsLeftAlive final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const auto& alive = Engine::Runtime::LeftAlive();
    if (alive.empty()) return;
    failed_ = true;
    std::fprintf(stderr,
                 "[  ALIVE   ] %s.%s left %zu object(s) alive after shutdown, first \"%s\"\n",
                 test.test_suite_name(), test.name(), alive.size(), alive.front().c_str());
  }
  [[nodiscard]] bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto* alive = new ObjectsLeftAlive;  // the listener list owns it
  ::testing::UnitTest::GetInstance()->listeners().Append(alive);
  const int result = RUN_ALL_TESTS();
  return result != 0 || alive->Failed() ? 1 : 0;
}
