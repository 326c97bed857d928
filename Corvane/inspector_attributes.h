#pragma once
/// Marks for the editor's field drawers. They carry no data and change nothing in the game; a
/// field carrying one names it in its doc comment.

namespace Corvane {

/// Shown in the editor but not editable.
struct ReadOnlyAttribute final {};
/// Shown read-only unless the edited object is persistent (an asset rather than a scene object).
struct ReadOnlyIfNotPersistentAttribute final {};
/// Shown only in the editor's debug view.
struct HideInInspectorIfNotDebugAttribute final {};

}  // namespace Corvane
