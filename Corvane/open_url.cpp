/*
 * Passes the configured address to the system's handler unless it is blank; callers get no result
 * either way.
 */
#include "Corvane/open_url.h"

#include "Corvane/internal/text.h"
#include "engine/core/application.h"
#include "engine/core/field_visitor.h"

namespace Corvane {

void OpenURL::Open() {
  if (internal::IsNullOrWhiteSpace(URL)) return;
  (void)Engine::Application::OpenURL(URL);
}

void OpenURL::Serialize(Engine::FieldVisitor& v) { Engine::Field(v, "URL", URL); }

}  // namespace Corvane
