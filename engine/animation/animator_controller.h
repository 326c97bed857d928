#pragma once
/// Animator controller assets: the state machine an animator plays.

#include "engine/assets/data_asset.h"

namespace Engine {

/// The states, transitions and parameters of an animator, shared by every animator using it.
class AnimatorController : public DataAsset {
 public:
  using DataAsset::DataAsset;
};

/// The rig description an animator maps its curves onto.
class Avatar : public DataAsset {
 public:
  using DataAsset::DataAsset;
};

}  // namespace Engine
