// Storage, growth and revision counting of the mesh model's lists.
#include "engine/mesh/GLBaseList.h"

#include <cstdlib>
#include <new>

namespace ukh {

TGLBaseList::~TGLBaseList() {
  std::free(FBaseList);
}

// The capacity never drops below the count, so no items are lost: with 10 items, SetCapacity(4)
// keeps a capacity of 10.
void TGLBaseList::SetCapacity(int value) {
  if (value < FCount) value = FCount;
  if (value == FCapacity) return;
  // Items are plain data, so realloc may move them; large blocks then grow without a copy.
  void* p = value ? std::realloc(FBaseList, size_t(value) * size_t(FItemSize)) : nullptr;
  if (value && !p) throw std::bad_alloc();
  // A capacity of zero frees the storage and leaves the pointer null.
  if (!value) std::free(FBaseList);
  FBaseList = static_cast<uint8_t*>(p);
  FCapacity = value;
  IncRevision();
}

void TGLBaseList::SetCount(int value) {
  if (value < 0) throw EAssertionFailed("List count out of bounds");
  if (value == FCount) return;
  // Growth past the capacity sets it to exactly the new count, not by the growth delta.
  if (value > FCapacity) SetCapacity(value);
  if (value > FCount && HasOption(TGLBaseListOption::bloSetCountResetsMemory))
    std::memset(ItemAddress(FCount), 0, size_t(value - FCount) * size_t(FItemSize));
  FCount = value;
  IncRevision();
}

void TGLBaseList::Assign(const TGLBaseList& other) {
  if (&other == this) return;
  Assert(other.FItemSize == FItemSize, "Lists of different item sizes");
  // The count is cleared first because SetCapacity never goes below the count; this lets the
  // storage shrink to `other`'s size.
  SetCount(0);
  SetCapacity(other.Count());
  SetCount(other.Count());
  if (other.Count())
    std::memcpy(FBaseList, other.FBaseList, size_t(other.Count()) * size_t(FItemSize));
  IncRevision();
}

void TGLBaseList::AddNulls(int n) {
  if (n <= 0) return;
  const int old = FCount;
  if (old + n > FCapacity) SetCapacity(old + n);
  // New items are zeroed whatever bloSetCountResetsMemory says.
  std::memset(ItemAddress(old), 0, size_t(n) * size_t(FItemSize));
  FCount = old + n;
  IncRevision();
}

void* TGLBaseList::AppendSlot() {
  // A full list grows by the delta: 16 items in a capacity of 16 with delta 16 become a capacity
  // of 32.
  if (FCount == FCapacity) SetCapacity(FCapacity + FGrowthDelta);
  ++FCount;
  IncRevision();
  return ItemAddress(FCount - 1);
}

void TGLBaseList::Clear() {
  // An already empty list keeps its revision, so caches built from it stay valid.
  if (FCount == 0 && FCapacity == 0) return;
  std::free(FBaseList);
  FBaseList = nullptr;
  FCount = 0;
  FCapacity = 0;
  IncRevision();
}

}  // namespace ukh
