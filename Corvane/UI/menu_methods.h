#pragma once
/// `IMenuMethods`: the six operations UI controls and editor-configured events call on a menu.

namespace Corvane::UI {

class IMenuMethods {
 public:
  virtual ~IMenuMethods() = default;

  /// Closes an open menu, opens a closed one, with its own animation flags.
  virtual void Switch() = 0;
  virtual void Switch(bool animate) = 0;
  /// Opens with the menu's own `NeedOpenAnimation`.
  virtual void Open() = 0;
  virtual void Open(bool animate) = 0;
  /// Closes with the menu's own `NeedCloseAnimation`.
  virtual void Close() = 0;
  virtual void Close(bool animate) = 0;

 protected:
  IMenuMethods() = default;
  IMenuMethods(const IMenuMethods&) = default;
  IMenuMethods& operator=(const IMenuMethods&) = default;
};

}  // namespace Corvane::UI
