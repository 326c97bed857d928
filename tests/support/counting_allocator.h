#pragma once
// Replaces the global allocation functions with ones that count every allocation, for the
// programs that prove a frame allocates nothing. Include it in exactly one file of a program:
// it defines the replacements.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace test {

/// Allocations made through `new` since the program started.
inline std::atomic<uint64_t> gAllocationCount{0};

[[nodiscard]] inline uint64_t AllocationCount() {
  return gAllocationCount.load(std::memory_order_relaxed);
}

/// Called on every allocation while set (to print where it comes from); allocations made
/// inside it are counted but do not call it again.
inline void (*gOnAllocation)(std::size_t size) = nullptr;

inline void NoteAllocation(std::size_t size) {
  gAllocationCount.fetch_add(1, std::memory_order_relaxed);
  thread_local bool inside = false;
  if (gOnAllocation != nullptr && !inside) {
    inside = true;
    gOnAllocation(size);
    inside = false;
  }
}

inline void* CountedAllocate(std::size_t size) {
  NoteAllocation(size);
  return std::malloc(size == 0 ? 1 : size);
}

inline void* CountedAllocateAligned(std::size_t size, std::align_val_t align) {
  NoteAllocation(size);
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

}  // namespace test

// Out of line: inlined into callers, the compiler would see free() meet new and warn.
#define LIFTER_ALLOCATION_FUNCTION [[gnu::noinline]]

LIFTER_ALLOCATION_FUNCTION void* operator new(std::size_t size) {
  if (void* p = test::CountedAllocate(size)) return p;
  throw std::bad_alloc();
}
LIFTER_ALLOCATION_FUNCTION void* operator new[](std::size_t size) {
  if (void* p = test::CountedAllocate(size)) return p;
  throw std::bad_alloc();
}
LIFTER_ALLOCATION_FUNCTION void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return test::CountedAllocate(size);
}
LIFTER_ALLOCATION_FUNCTION void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return test::CountedAllocate(size);
}
LIFTER_ALLOCATION_FUNCTION void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = test::CountedAllocateAligned(size, align)) return p;
  throw std::bad_alloc();
}
LIFTER_ALLOCATION_FUNCTION void* operator new[](std::size_t size, std::align_val_t align) {
  if (void* p = test::CountedAllocateAligned(size, align)) return p;
  throw std::bad_alloc();
}
LIFTER_ALLOCATION_FUNCTION void operator delete(void* p) noexcept { std::free(p); }
LIFTER_ALLOCATION_FUNCTION void operator delete[](void* p) noexcept { std::free(p); }
LIFTER_ALLOCATION_FUNCTION void operator delete(void* p, std::size_t) noexcept { std::free(p); }
LIFTER_ALLOCATION_FUNCTION void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
LIFTER_ALLOCATION_FUNCTION void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
LIFTER_ALLOCATION_FUNCTION void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
LIFTER_ALLOCATION_FUNCTION void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
LIFTER_ALLOCATION_FUNCTION void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
