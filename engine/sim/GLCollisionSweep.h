// TGLCollisionSweep: the broad phase of a collision pass. It takes the clients' world boxes,
// sorts them by minimum Z and lists the pairs a sweep along Z reaches whose boxes also
// overlap on X and Y, in the order the pass tests them. Owned by a collision manager, which
// keeps one from pass to pass: its buffers are reused and the last order seeds the next sort.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/math/AABB.h"
#include "engine/math/Simd.h"

namespace ukh {

// A world box as the sweep reads it: X and Y in one value (minimum X, minimum Y, -maximum X,
// -maximum Y) for a test of all four sides at once, and the client slot it stands for.
struct TGLSweepBox {
  simd::TF4 XY;
  float MinZ, MaxZ;
  uint32_t Slot;
  uint32_t Unused;
};

class TGLCollisionSweep {
 public:
  // Starts a pass: boxes are then added in client order.
  void Clear();
  void Add(uint32_t slot, const TAABB& box) {
    FKeys.push_back(uint64_t(SortKey(box.Min.Z)) << 32 | FAdded.size());
    FAdded.push_back(
        {simd::TF4{box.Min.X, box.Min.Y, -box.Max.X, -box.Max.Y}, box.Min.Z, box.Max.Z, slot, 0});
  }
  size_t Count() const { return FAdded.size(); }

  // Sorts the boxes by minimum Z ascending, not-a-number last, ties in the order added.
  // When the slots added are those of the last sort, its order is the starting point and
  // insertion finishes it: objects move little from one pass to the next.
  void Sort();
  // The sorted boxes.
  const TGLSweepBox& Box(size_t i) const { return FSorted[i]; }

  // After Sort: every pair (i, j), i < j in sorted order, with j starting along Z no higher
  // than the top of i (the sweep's condition: a comparison with not-a-number fails it) and
  // the two boxes not apart on X or on Y (apart: one ends strictly before the other begins),
  // by ascending i, then j. Pair k is (I(k), J(k)).
  void FindPairs();
  size_t PairCount() const { return FPairs.size(); }
  uint32_t I(size_t k) const { return uint32_t(FPairs[k] >> FShift); }
  uint32_t J(size_t k) const { return uint32_t(FPairs[k] & FMask); }

 private:
  // A box filed in an X bucket of the bucketed sweep, linked to the one filed there before.
  struct TBucketEntry {
    simd::TF4 XY;
    float MaxZ;
    uint32_t Index;
    int32_t First;  // first bucket of the box's span
    uint32_t Next;  // 1 + the entry's place, 0 for none
  };

  // Minimum Z as an unsigned key in the same order as the floats, with not-a-number above
  // everything (+0 lands just above -0, which only breaks a tie).
  static uint32_t SortKey(float z) {
    if (std::isnan(z)) return 0xFFFFFFFFu;
    uint32_t bits;
    std::memcpy(&bits, &z, 4);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
  }
  void FindPairsPlain();
  void FindPairsBucketed();

  std::vector<TGLSweepBox> FAdded, FSorted;
  // Sort keys: the order key of the minimum Z above the index in FAdded.
  std::vector<uint64_t> FKeys, FTmp;
  // The last sort: the slots added, in order, and the sorted keys' indices in FAdded.
  std::vector<uint32_t> FLastSlots, FLastOrder;
  // Pairs as (i << FShift) | j.
  std::vector<uint64_t> FPairs;
  // The plain sweep's candidates of one row.
  std::vector<uint32_t> FRow;
  int FShift = 32;
  uint64_t FMask = 0xFFFFFFFFu;
  // Bucketed sweep: per X bucket, the list of boxes earlier in Z order that may still reach
  // the current one along Z (1 + the place of the latest entry, 0 for none); the entries of
  // all lists in the order they were filed; boxes too wide for buckets, in Z order.
  std::vector<uint32_t> FHead;
  std::vector<TBucketEntry> FEntries;
  std::vector<uint32_t> FWide;
};

}  // namespace ukh
