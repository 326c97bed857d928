/*
 * Lets tests check the order of lifecycle calls across components: each hook passes its name to
 * Note, which appends it to the journal the recorders share. The journal is not owned and must
 * outlive its recorders, OnDestroy included.
 */
#pragma once
// A component that writes each lifecycle call it receives into a shared journal.

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace test {

class Journal {
 public:
  void Add(std::string entry) { entries_.push_back(std::move(entry)); }
  [[nodiscard]] const std::vector<std::string>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::string> entries_;
};

class Recorder : public Engine::Component {
 public:
  explicit Recorder(Journal* journal, std::string label = {})
      : journal_(journal), label_(std::move(label)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  // A recorder labelled "a" writes "a.Awake"; without a label, Name() is asked at each call.
  void Note(const char* hook) { journal_->Add((label_.empty() ? Name() : label_) + "." + hook); }
  Journal* journal_;
  std::string label_;
};

}  // namespace test
