/*
 * Runs the constraints once a frame, after animation, and holds the maths of the parent, position
 * and rotation kinds. Enabling a constraint lists it in ConstraintSystem, whose Run sorts the list
 * by transform depth and calls Apply on each live entry. Apply works out the transform's own pose,
 * asks the derived Evaluate for the target, blends the two by weight and remembers what it wrote.
 * That memory lets the next frame tell a fresh animated pose from the constraint's own output.
 * CaptureOffsets is the inverse of Evaluate, and both must change together.
 */
#include "engine/animation/constraints.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/runtime.h"

namespace Engine {

namespace internal {

/// The constraints of one engine run, applied in `FramePhase::AfterAnimation`; destroyed at
/// shutdown. Enabled constraints register themselves and leave when disabled.
class ConstraintSystem final : public Subsystem {
 public:
  ConstraintSystem() { Runtime::Subscribe(FramePhase::AfterAnimation, this); }
  ConstraintSystem(const ConstraintSystem&) = delete;
  ConstraintSystem& operator=(const ConstraintSystem&) = delete;

  /// The system of the running engine, or nullptr: leaving never creates one.
  static ConstraintSystem* Instance() { return Runtime::Find<ConstraintSystem>(); }

  void Add(Constraint* constraint) {
    // A constraint listed twice would be applied twice in a frame, so a repeated add is ignored.
    for (const Entry& e : entries_) {
      if (e.constraint == constraint) return;
    }
    entries_.push_back({constraint, 0});
  }

  void Remove(const Constraint* constraint) {
    std::erase_if(entries_, [&](const Entry& e) { return e.constraint.Get() == constraint; });
  }

  void Run(FramePhase) override {
    // Depths are measured afresh on each run because a transform may have been reparented since
    // the last. An entry whose constraint is gone gets 0 and is skipped below.
    for (Entry& e : entries_) {
      const Constraint* c = e.constraint.Get();
      e.depth = c != nullptr ? Depth(c->GetTransform()) : 0;
    }
    // Insertion sort: stable, allocation-free and linear when the order is already right, which
    // is every frame but those that reparent.
    for (std::size_t i = 1; i < entries_.size(); ++i) {
      Entry moving = entries_[i];
      std::size_t j = i;
      // The strict comparison keeps constraints of equal depth, such as two on one transform, in
      // the order they were added.
      for (; j > 0 && entries_[j - 1].depth > moving.depth; --j) entries_[j] = entries_[j - 1];
      entries_[j] = moving;
    }
    // Parents go first because a child's own world pose is built from its parent's, which must
    // already be constrained by then.
    for (const Entry& e : entries_) {
      if (Constraint* c = e.constraint.Get()) c->Apply();
    }
  }

 private:
  struct Entry {
    Ref<Constraint> constraint;
    int32_t depth = 0;
  };

  static int32_t Depth(const Transform* t) {
    int32_t depth = 0;
    // Counts ancestors, so a root gives 0 and its grandchild 2; a null transform also gives 0.
    for (const Transform* p = t ? t->Parent() : nullptr; p != nullptr; p = p->Parent()) ++depth;
    return depth;
  }

  std::vector<Entry> entries_;
};

}  // namespace internal

namespace {

void CheckSourceIndex(int32_t index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count)
    throw std::out_of_range("Constraint source index " + std::to_string(index) +
                            " is out of range: the constraint has " + std::to_string(count) +
                            " sources.");
}

/// Into [-180, 180): the shortest way round.
float WrapDegrees(float degrees) {
  // For example, 190 becomes 370, leaves 10 after fmod and returns -170. An input of 180 returns
  // -180.
  float a = std::fmod(degrees + 180.0f, 360.0f);
  // fmod keeps the sign of its input: -190 gives -10 here, which is lifted to 350 and returns 170.
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

/// The heading of a rotation in the plane: where it turns the x axis, in degrees about z.
float AngleAboutZ(Quaternion rotation) {
  const Vector3 x = rotation * Vector3{1, 0, 0};
  return std::atan2(x.y, x.x) * Mathf::kRad2Deg;
}

}  // namespace

// ---------------------------------------------------------------- Constraint

template <class F>
int32_t Constraint::ForEachLiveSource(F&& visit) const {
  auto live = [](const ConstraintSource& s) -> const Transform* {
    // Written as a negated test so that a NaN weight is left out along with zero and negative
    // ones.
    if (!(s.weight > 0)) return nullptr;
    const Transform* t = s.sourceTransform.Get();
    return t != nullptr && !t->IsBeingDestroyed() ? t : nullptr;
  };
  float total = 0;
  for (const ConstraintSource& s : sources_) {
    if (live(s) != nullptr) total += s.weight;
  }
  // Weights are shared out among live sources only, so those visited add up to 1: weights 1 and 3
  // arrive as 0.25 and 0.75. If the second source is destroyed, the first gets the full 1.
  if (!(total > 0)) return 0;
  int32_t count = 0;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    if (const Transform* t = live(sources_[i])) {
      visit(i, *t, sources_[i].weight / total);
      ++count;
    }
  }
  return count;
}

void Constraint::SetWeight(float weight) {
  weight_ = std::isnan(weight) ? 0 : Mathf::Clamp01(weight);
}

void Constraint::SetActive(bool active) {
  // Repeating the current state must not capture again, or a running constraint would have its
  // offsets replaced.
  if (active == active_) return;
  active_ = active;
  // The offsets keep what is on screen now, which may already be a constrained pose.
  if (active && maintainOffset_) {
    // Capture happens only on this switch, so sources should be in place first; a source added
    // later to a parent constraint starts with no offset.
    if (const Transform* t = GetTransform()) CaptureOffsets({t->Position(), t->Rotation()});
  }
}

ConstraintSource Constraint::GetSource(int32_t index) const {
  CheckSourceIndex(index, sources_.size());
  return sources_[static_cast<std::size_t>(index)];
}

void Constraint::SetSource(int32_t index, ConstraintSource source) {
  CheckSourceIndex(index, sources_.size());
  // The per-source hooks are not called, so a parent constraint keeps the offset already stored
  // for this slot.
  sources_[static_cast<std::size_t>(index)] = source;
}

int32_t Constraint::AddSource(ConstraintSource source) {
  sources_.push_back(source);
  OnSourceInserted(sources_.size() - 1);
  return static_cast<int32_t>(sources_.size()) - 1;
}

void Constraint::RemoveSource(int32_t index) {
  CheckSourceIndex(index, sources_.size());
  sources_.erase(sources_.begin() + index);
  OnSourceErased(static_cast<std::size_t>(index));
}

void Constraint::SetSources(std::vector<ConstraintSource> sources) {
  // Emptied from the back so that each erase hook gets the index just removed: three sources
  // report 2, 1, 0. The insert hooks then run upwards from 0, which lets per-source lists grow
  // without gaps.
  while (!sources_.empty()) {
    sources_.pop_back();
    OnSourceErased(sources_.size());
  }
  sources_ = std::move(sources);
  for (std::size_t i = 0; i < sources_.size(); ++i) OnSourceInserted(i);
}

Vector3 Constraint::AtRestPosition() const {
  const Transform* t = GetTransform();
  return t ? RestLocalPosition(*t) : restPosition_;
}

Quaternion Constraint::AtRestRotation() const {
  const Transform* t = GetTransform();
  return t ? RestLocalRotation(*t) : restRotation_;
}

Vector3 Constraint::RestLocalPosition(const Transform& t) const {
  const Vector3 local = t.LocalPosition();
  // A local position equal to the last one written means nothing has moved the transform since, so
  // the remembered rest position still holds. With rest 0, target 10 and weight 0.5, each frame
  // writes 5; taking that 5 as the new rest would give 7.5 next and creep to the target.
  return written_ && local == writtenPosition_ ? restPosition_ : local;
}

Quaternion Constraint::RestLocalRotation(const Transform& t) const {
  const Quaternion local = t.LocalRotation();
  // Tested apart from the position, so an animation that drives only the rotation leaves the
  // remembered rest position valid.
  return written_ && local == writtenRotation_ ? restRotation_ : local;
}

Constraint::Pose Constraint::OwnWorldPose(const Transform& t) const {
  const Vector3 position = RestLocalPosition(t);
  const Quaternion rotation = RestLocalRotation(t);
  const Transform* parent = t.Parent();
  if (parent == nullptr) return {position, rotation};
  // Built from the rest values and not from the transform's world pose, which may still be last
  // frame's constrained result.
  return {parent->TransformPoint(position), (parent->Rotation() * rotation).Normalized()};
}

void Constraint::Apply() {
  Transform* t = GetTransform();
  Pose target;
  if (t == nullptr || !active_ || !(weight_ > 0)) {
    written_ = false;  // whatever is there now becomes the pose to blend from next time
    return;
  }
  const Pose own = OwnWorldPose(*t);
  // With no live weighted source the transform is left as it stands, just as when inactive.
  if (!Evaluate(own, target)) {
    written_ = false;
    return;
  }
  // Both rest values must be read before the transform is moved. Afterwards the local pose no
  // longer matches the last written one, and the constrained pose would be stored as rest.
  restPosition_ = RestLocalPosition(*t);
  restRotation_ = RestLocalRotation(*t);
  // Full weight takes the target as it is, with no interpolation.
  const bool full = weight_ >= 1;
  if (DrivesPosition())
    t->SetPosition(full ? target.position : Vector3::Lerp(own.position, target.position, weight_));
  if (DrivesRotation())
    t->SetRotation(full ? target.rotation
                        : Quaternion::Slerp(own.rotation, target.rotation, weight_));
  // Read back from the transform because SetPosition and SetRotation take world values, while the
  // next frame compares local ones.
  writtenPosition_ = t->LocalPosition();
  writtenRotation_ = t->LocalRotation();
  written_ = true;
}

void Constraint::OnEnable() { Runtime::Get<internal::ConstraintSystem>().Add(this); }

void Constraint::OnDisable() {
  // The system may already be gone at shutdown, and then there is no list to leave.
  if (auto* system = internal::ConstraintSystem::Instance()) system->Remove(this);
  // Forgetting the last write makes whatever pose is found on enabling again the new rest pose.
  written_ = false;
}

void Constraint::Serialize(FieldVisitor& v) {
  Field(v, "weight", weight_);
  Field(v, "active", active_);
  Field(v, "maintainOffset", maintainOffset_);
  Field(v, "sources", sources_);
  // Loaded weights go through the setter to be clamped. The active flag is read straight into its
  // field, so loading captures no offsets; derived classes load their own.
  if (v.IsReading()) SetWeight(weight_);
}

// ---------------------------------------------------------------- ParentConstraint

void ParentConstraint::CheckIndex(int32_t index) const {
  CheckSourceIndex(index, static_cast<std::size_t>(SourceCount()));
}

Vector3 ParentConstraint::GetTranslationOffset(int32_t index) const {
  CheckIndex(index);
  const auto i = static_cast<std::size_t>(index);
  // The offset list can be shorter than the source list, and a missing entry counts as zero.
  return i < translationOffsets_.size() ? translationOffsets_[i] : Vector3{};
}

void ParentConstraint::SetTranslationOffset(int32_t index, Vector3 offset) {
  CheckIndex(index);
  translationOffsets_.resize(Sources().size());
  translationOffsets_[static_cast<std::size_t>(index)] = offset;
}

Quaternion ParentConstraint::GetRotationOffset(int32_t index) const {
  CheckIndex(index);
  const auto i = static_cast<std::size_t>(index);
  return i < rotationOffsets_.size() ? rotationOffsets_[i] : Quaternion::Identity();
}

void ParentConstraint::SetRotationOffset(int32_t index, Quaternion offset) {
  CheckIndex(index);
  rotationOffsets_.resize(Sources().size());
  rotationOffsets_[static_cast<std::size_t>(index)] = offset.Normalized();
}

bool ParentConstraint::Evaluate(const Pose& /*own*/, Pose& constrained) const {
  Vector3 position;
  Quaternion rotation;
  float blended = 0;
  bool first = true;
  const int32_t count = ForEachLiveSource([&](std::size_t i, const Transform& s, float w) {
    const Quaternion sourceRotation = s.Rotation();
    const Vector3 offset = i < translationOffsets_.size() ? translationOffsets_[i] : Vector3{};
    const Quaternion turn =
        i < rotationOffsets_.size() ? rotationOffsets_[i] : Quaternion::Identity();
    // The offset turns with its source: a source at (2, 0, 0) turned 90° about z with offset (1,
    // 0, 0) puts the target at (2, 1, 0).
    position += (s.Position() + sourceRotation * offset) * w;
    const Quaternion r = (sourceRotation * turn).Normalized();
    // Folding in one source at a time by its share of the weight so far: exact for two.
    blended += w;
    // Shares of 0.5, 0.25 and 0.25 give slerp steps of 1/3 for the second source and 1/4 for the
    // third. The first is taken whole, as there is nothing yet to blend from.
    rotation = first ? r : Quaternion::Slerp(rotation, r, w / blended);
    first = false;
  });
  if (count == 0) return false;
  constrained = {position, rotation.Normalized()};
  return true;
}

void ParentConstraint::CaptureOffsets(const Pose& own) {
  const auto& sources = Sources();
  translationOffsets_.resize(sources.size());
  rotationOffsets_.resize(sources.size());
  // Each source gets the offset that reproduces the own pose by itself, so the blend does too,
  // whatever the weights. Sources at weight 0 are included, so they can be faded in later without
  // a jump.
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Transform* s = sources[i].sourceTransform.Get();
    if (s == nullptr) continue;
    const Quaternion toSource = s->Rotation().Inverse();
    // Undoes the step in Evaluate: own (2, 1, 0) less source (2, 0, 0) is (0, 1, 0), and turning
    // it back by 90° gives (1, 0, 0).
    translationOffsets_[i] = toSource * (own.position - s->Position());
    rotationOffsets_[i] = (toSource * own.rotation).Normalized();
  }
}

void ParentConstraint::OnSourceInserted(std::size_t index) {
  // An index past the end is not padded, since the getters and Evaluate treat a missing entry as
  // no offset.
  if (index <= translationOffsets_.size())
    translationOffsets_.insert(translationOffsets_.begin() + static_cast<std::ptrdiff_t>(index),
                               {});
  if (index <= rotationOffsets_.size())
    rotationOffsets_.insert(rotationOffsets_.begin() + static_cast<std::ptrdiff_t>(index),
                            Quaternion::Identity());
}

void ParentConstraint::OnSourceErased(std::size_t index) {
  if (index < translationOffsets_.size())
    translationOffsets_.erase(translationOffsets_.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < rotationOffsets_.size())
    rotationOffsets_.erase(rotationOffsets_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ParentConstraint::Serialize(FieldVisitor& v) {
  Constraint::Serialize(v);
  Field(v, "translationOffsets", translationOffsets_);
  Field(v, "rotationOffsets", rotationOffsets_);
}

// ---------------------------------------------------------------- PositionConstraint

bool PositionConstraint::Evaluate(const Pose& own, Pose& constrained) const {
  Vector3 position;
  const int32_t count = ForEachLiveSource(
      [&](std::size_t, const Transform& s, float w) { position += s.Position() * w; });
  if (count == 0) return false;
  constrained = {position + translationOffset_, own.rotation};
  return true;
}

void PositionConstraint::CaptureOffsets(const Pose& own) {
  Vector3 position;
  const int32_t count = ForEachLiveSource(
      [&](std::size_t, const Transform& s, float w) { position += s.Position() * w; });
  // Sources averaging x = 2 and an own x of 5 store an offset of 3. Without live sources the
  // former offset stays.
  if (count > 0) translationOffset_ = own.position - position;
}

void PositionConstraint::Serialize(FieldVisitor& v) {
  Constraint::Serialize(v);
  Field(v, "translationOffset", translationOffset_);
}

// ---------------------------------------------------------------- RotationConstraint

bool RotationConstraint::BlendedAngle(float& degrees) const {
  // Each source counts by its shortest turn from the first one, so 170° and -170° average to
  // 180°, not 0°.
  float reference = 0;
  float turn = 0;
  bool first = true;
  const int32_t count = ForEachLiveSource([&](std::size_t, const Transform& s, float w) {
    const float angle = AngleAboutZ(s.Rotation());
    if (first) reference = angle;
    first = false;
    // For 170° and -170° at equal weight, the difference of -340 wraps to 20, adds 10 and yields
    // 180. The sum is not wrapped here; both callers wrap their results.
    turn += WrapDegrees(angle - reference) * w;
  });
  degrees = reference + turn;
  return count > 0;
}

bool RotationConstraint::Evaluate(const Pose& own, Pose& constrained) const {
  float angle = 0;
  if (!BlendedAngle(angle)) return false;
  // Only the missing turn is applied, in front of the own rotation and about world z, which
  // preserves tilt. From -170° to a target of 180° the difference of 350 wraps to -10.
  const float turn = WrapDegrees(angle + rotationOffset_ - AngleAboutZ(own.rotation));
  constrained = {own.position,
                 (Quaternion::AngleAxis(turn, {0, 0, 1}) * own.rotation).Normalized()};
  return true;
}

void RotationConstraint::CaptureOffsets(const Pose& own) {
  float angle = 0;
  // An own heading of 30° over a blend of 10° stores 20, so Evaluate then finds a turn of 0.
  if (BlendedAngle(angle)) rotationOffset_ = WrapDegrees(AngleAboutZ(own.rotation) - angle);
}

void RotationConstraint::Serialize(FieldVisitor& v) {
  Constraint::Serialize(v);
  Field(v, "rotationOffset", rotationOffset_);
}

}  // namespace Engine
