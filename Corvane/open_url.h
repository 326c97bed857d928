#pragma once
/// `OpenURL`: opens a web address set in the editor with the system's handler; bound to UI
/// events.

#include <string>

#include "engine/core/component.h"

namespace Corvane {

class OpenURL : public Engine::Component {
 public:
  std::string URL;  ///< editor-set

  /// Hands `URL` to the system's handler as one argument (no shell sees it); does nothing while
  /// `URL` is empty or white space.
  void Open();

  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace Corvane
