/*
 * Fills a holder's cached text component from its own scene object, choosing the component's type
 * at run time by the interface the concrete holder implements.
 */
#include "Corvane/UI/adaptive_text_holder.h"

#include "Corvane/exceptions.h"
#include "engine/core/exceptions.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text.h"

namespace Corvane::UI {

void AdaptiveTextHolder::Reset() { FindText(false); }

void AdaptiveTextHolder::Awake() { FindText(true); }

// With `keepExisting` false the lookup replaces whatever is held, even by nothing.
void AdaptiveTextHolder::FindText(bool keepExisting) {
  if (auto* rich = dynamic_cast<IRichTextHolder*>(this)) {
    if (!keepExisting || rich->CachedText() == nullptr)
      rich->SetCachedText(GetComponent<Engine::RichTextLabel>());
  } else if (auto* plain = dynamic_cast<IPlainTextHolder*>(this)) {
    if (!keepExisting || plain->CachedText() == nullptr)
      plain->SetCachedText(GetComponent<Engine::Text>());
  } else {
    throw Engine::Exception(Exceptions::AdaptiveTextHolderExpected);
  }
}

}  // namespace Corvane::UI
