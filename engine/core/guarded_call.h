#pragma once
/// Calls into components the way the frame loop does, for rooms that drive components of their
/// own (animation events, physics messages, particle messages).

#include <exception>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace Engine {

/// Writes "Exception in "<name>": <what>" to the error log: a callback of `context` failed.
void ReportCallbackException(const Object* context, const char* what);

/// Runs `callback` on behalf of `context`. Inside the frame loop an exception is logged with
/// the object's name and the frame goes on; outside it, the exception reaches the caller.
template <class F>
void GuardedCall(const Object* context, F&& callback) {
  if (!Runtime::InFrame()) {
    callback();
    return;
  }
  try {
    callback();
  } catch (const std::exception& e) {
    ReportCallbackException(context, e.what());
  } catch (...) {
    ReportCallbackException(context, "unknown exception");
  }
}

}  // namespace Engine
