#pragma once
/// The engine's exception types.

#include <stdexcept>
#include <string>

namespace Engine {

/// A broken set-up: missing or duplicate assets, a second scene singleton, a refused change.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NullReferenceException : public Exception {
 public:
  using Exception::Exception;
};

class InvalidCastException : public Exception {
 public:
  using Exception::Exception;
};

class NotImplementedException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Engine
