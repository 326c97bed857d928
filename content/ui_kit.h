#pragma once
/// The building blocks of the game's screens: anchored elements, flat fills, labels, buttons
/// and menus with their open and close animations.

#include <string>
#include <vector>

#include "Corvane/UI/menu_base2.h"
#include "content/texts.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace Content {

/// A UI element under `parent`: anchored at `anchor` (both corners), `size` canvas units.
Engine::RectTransform* Element(const std::string& name, Engine::Transform* parent,
                               Engine::Vector2 anchor, Engine::Vector2 position,
                               Engine::Vector2 size);
/// A UI element that fills its parent.
Engine::RectTransform* Stretched(const std::string& name, Engine::Transform* parent);
/// A flat image over `rect`; `raycast` makes it catch the pointer.
Engine::Image* Fill(Engine::RectTransform* rect, Engine::Color color, bool raycast = false);
/// A centred label over `rect` showing the game's text `key`, its placeholders filled with
/// `arguments`; it follows the settings' language.
Engine::Text* Label(Engine::RectTransform* rect, const std::string& key, float size,
                    Engine::Color color, bool bold = false,
                    std::vector<TextArguments::Argument> arguments = {});
/// A flat button with a centred caption, the game's text `caption`.
Engine::Button* MakeButton(const std::string& name, Engine::Transform* parent,
                           Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size,
                           const std::string& caption, Engine::Color color);
/// Tints `control` clearly while it is the selected one, so a keyboard or controller player
/// sees what a press will do.
void ShowSelection(Engine::Selectable& control);
/// Keys and controllers press the selected control: once `menu` has fully appeared, `first`
/// becomes the selected one (through its `SelectThisOnEnable`, switched on then), and it is let
/// go when the menu closes.
void SelectWhenShown(Corvane::UI::MenuBase2& menu, Engine::Selectable* first);
/// When `over` has closed and `under` still shows, `control` of `under` is selected again.
void SelectAgainWhenClosed(Corvane::UI::MenuBase2& over, Corvane::UI::MenuBase2& under,
                           Engine::Selectable* control);
/// A screen-wide menu with a canvas group, its own animator (popping or fading) and
/// `MenuBase2`.
Corvane::UI::MenuBase2* MakeMenu(const std::string& name, Engine::Transform* canvas,
                                 Corvane::UI::MenuBase2::MenuStates initial, bool pop);

}  // namespace Content
