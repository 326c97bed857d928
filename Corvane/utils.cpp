/*
 * Implements the parts of `Utils` that need no template: number text, the search by run-time class
 * and opening a URL.
 */
#include "Corvane/utils.h"

#include <charconv>

#include "engine/core/application.h"

namespace Corvane {

namespace internal {
namespace {

template <class F>
std::string ShortestText(F value) {
  char buffer[64];
  // `to_chars` writes no terminator, so `result.ptr` marks the end of the text.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

// Each type keeps its own overload: 0.1f gives "0.1", but widened to double it would give
// "0.10000000149011612".
std::string NumberToString(float value) { return ShortestText(value); }
std::string NumberToString(double value) { return ShortestText(value); }
std::string NumberToString(long double value) { return ShortestText(value); }

}  // namespace internal

std::vector<Engine::Object*> Utils::FindObjectsOfTypeAtSceneAll(const Engine::ObjectClass& type) {
  std::vector<Engine::Object*> found;
  for (Engine::Object* object : Engine::ObjectTable::LiveObjects()) {
    if (type.IsInstance(object)) found.push_back(object);
  }
  return found;
}

void Utils::OpenURL(std::string_view url) { (void)Engine::Application::OpenURL(url); }

}  // namespace Corvane
