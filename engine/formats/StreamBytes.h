// Reading a whole input stream into memory, as the file readers take their input.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace ukh {

// Leaves items uninitialised where a vector would value-initialise them (resize): a buffer that
// a read fills next need not be zeroed first.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
  TNoInitAllocator() = default;
  template <class U>
  TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }
};

// A file's bytes as the readers hold them.
using TByteBuffer = std::vector<uint8_t, TNoInitAllocator<uint8_t>>;

// Everything left in the stream: from its start when it can seek, else what it still gives.
TByteBuffer ReadStreamBytes(std::istream& stream);

}  // namespace ukh
