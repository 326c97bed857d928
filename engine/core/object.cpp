/*
 * Keeps the process-wide table that turns handles into object pointers. Constructing an Object
 * registers it in a slot, and destroying or invalidating it releases that slot under a new
 * generation, which is how old handles stop resolving.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Engine {
namespace {

struct Slot {
  Object* object = nullptr;
  // Starts at 1 because a handle with generation 0 must never match a slot.
  uint32_t generation = 1;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out: the all-zero handle is empty
  std::vector<uint32_t> free;
  std::size_t live = 0;
};

Table& TheTable() {
  // Never destroyed: objects that outlive the frame loop still release their slots at exit.
  static Table* table = new Table;
  return *table;
}

std::string Demangle(const char* name) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

Handle ObjectTable::Register(Object* object) {
  Table& t = TheTable();
  uint32_t index;
  // Reuses the most recently freed slot. If slot 5 was released at generation 1, the next object
  // gets {5, 2}, and an old {5, 1} resolves to nullptr.
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].object = object;
  ++t.live;
  return {index, t.slots[index].generation};
}

void ObjectTable::Release(Handle handle) {
  Table& t = TheTable();
  if (handle.index == 0 || handle.index >= t.slots.size()) return;
  Slot& slot = t.slots[handle.index];
  // Makes a repeated or stale release do nothing. ~Object relies on this after Invalidate, when
  // the slot may already belong to another object.
  if (slot.generation != handle.generation || slot.object == nullptr) return;
  slot.object = nullptr;
  if (++slot.generation == 0) slot.generation = 1;  // 0 never names a live object
  t.free.push_back(handle.index);
  --t.live;
}

Object* ObjectTable::Resolve(Handle handle) {
  const Table& t = TheTable();
  if (handle.index == 0 || handle.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[handle.index];
  return slot.generation == handle.generation ? slot.object : nullptr;
}

std::size_t ObjectTable::LiveCount() { return TheTable().live; }

std::vector<Object*> ObjectTable::LiveObjects() {
  std::vector<Object*> objects;
  for (const Slot& slot : TheTable().slots) {
    if (slot.object != nullptr) objects.push_back(slot.object);
  }
  return objects;
}

Object::Object() : handle_(ObjectTable::Register(this)) {}
Object::Object(std::string name) : name_(std::move(name)), handle_(ObjectTable::Register(this)) {}
// Copies only the name: the copy has its own handle and is not marked as being destroyed, even if
// `other` is.
Object::Object(const Object& other) : name_(other.name_), handle_(ObjectTable::Register(this)) {}
Object::~Object() { ObjectTable::Release(handle_); }

void Object::Invalidate() { ObjectTable::Release(handle_); }

// typeid on *this yields the most derived class, as Object has virtual methods.
std::string Object::ToString() const {
  return Name() + " (" + Demangle(typeid(*this).name()) + ")";
}

}  // namespace Engine
