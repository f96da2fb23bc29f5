// The broad phase of a collision pass: the sort along Z and the two sweeps that list pairs.
#include "engine/sim/GLCollisionSweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ukh {
namespace {

using simd::TF4;

// Below this many boxes the plain sweep is the faster of the two.
constexpr size_t cBucketedFrom = 2048;
// A box spanning more X buckets than this is swept against every row instead.
constexpr int32_t cMaxBucketSpan = 8;

// Sorts keys by their bits from `low` up to `high` (exclusive), keeping the order of keys
// equal there: in radix passes of at most 11 bits, or by a comparison sort for a short array
// (whose keys are then compared whole, which is the same order when the bits below `low`
// already ascend).
void RadixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& tmp, int low, int high) {
  if (keys.size() < 1024) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  tmp.resize(keys.size());
  const int bits = high - low;
  const int passes = (bits + 10) / 11, digit = (bits + passes - 1) / passes;
  const uint64_t mask = (uint64_t(1) << digit) - 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = low + pass * digit;
    uint32_t start[(1 << 11) + 1] = {};
    for (const uint64_t x : keys) ++start[((x >> shift) & mask) + 1];
    for (size_t b = 1; b <= mask + 1; ++b) start[b] += start[b - 1];
    for (const uint64_t x : keys) tmp[start[(x >> shift) & mask]++] = x;
    keys.swap(tmp);
  }
}

// A box's X and Y seen from the other side: (maximum X, maximum Y, -minimum X, -minimum Y).
// Two boxes are apart on X or Y when some lane of this, for one, is below the same lane of
// the other's XY (maximum X < other's minimum X, ..., other's maximum Y < minimum Y).
TF4 Reach(const TGLSweepBox& box) {
  return simd::SwapHalvesNegated(box.XY);
}
bool Apart(TF4 reach, TF4 xy) {
  return simd::AnyLess(reach, xy);
}

float MinX(TF4 xy) {
  return xy[0];
}
float MaxX(TF4 xy) {
  return -xy[2];
}

}  // namespace

void TGLCollisionSweep::Clear() {
  FAdded.clear();
  FKeys.clear();
}

void TGLCollisionSweep::Sort() {
  const size_t n = FAdded.size();
  bool sorted = false;
  if (FLastOrder.size() == n) {
    bool same = true;
    for (size_t k = 0; k < n && same; ++k) same = FAdded[k].Slot == FLastSlots[k];
    if (same) {
      FTmp.resize(n);
      for (size_t k = 0; k < n; ++k) FTmp[k] = FKeys[FLastOrder[k]];
      // Element moves allowed before the radix sort is the cheaper.
      size_t budget = 4 * n;
      sorted = true;
      for (size_t i = 1; i < n && sorted; ++i) {
        const uint64_t key = FTmp[i];
        size_t j = i;
        for (; j > 0 && FTmp[j - 1] > key; --j) FTmp[j] = FTmp[j - 1];
        FTmp[j] = key;
        sorted = i - j <= budget;
        budget -= std::min(budget, i - j);
      }
      if (sorted) FKeys.swap(FTmp);
    }
  }
  if (!sorted) RadixSort(FKeys, FTmp, 32, 64);  // the indices below ascend already
  FLastSlots.resize(n);
  FLastOrder.resize(n);
  FSorted.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const uint32_t b = uint32_t(FKeys[k]);
    FSorted[k] = FAdded[b];
    FLastOrder[k] = b;
    FLastSlots[k] = FAdded[k].Slot;
  }
}

void TGLCollisionSweep::FindPairs() {
  const size_t n = FSorted.size();
  FShift = 1;
  while (FShift < 32 && (uint64_t(1) << FShift) < n) ++FShift;
  FMask = (uint64_t(1) << FShift) - 1;
  FPairs.clear();
  if (n < cBucketedFrom)
    FindPairsPlain();
  else
    FindPairsBucketed();
}

// Each box against the next ones until one starts above its top. The X and Y test decides
// only whether a candidate is kept, not which way the code branches: it is the one the
// processor could not guess.
void TGLCollisionSweep::FindPairsPlain() {
  const size_t n = FSorted.size();
  // Written past the pairs kept: room for a whole row ahead, made once and kept (resizing
  // would fill it with zeros every pass).
  FRow.resize(std::max(FRow.size(), n));
  for (size_t i = 0; i + 1 < n; ++i) {
    const TF4 reach = Reach(FSorted[i]);
    const float top = FSorted[i].MaxZ;
    size_t count = 0;
    for (size_t j = i + 1; j < n && FSorted[j].MinZ <= top; ++j) {
      FRow[count] = uint32_t(j);
      count += !Apart(reach, FSorted[j].XY);
    }
    for (size_t k = 0; k < count; ++k) FPairs.push_back(uint64_t(i) << FShift | FRow[k]);
  }
}

// The pairs the plain sweep finds, in the same order. As the boxes are sorted along Z, the
// plain sweep takes a pair i < j exactly when j starts along Z at or below the top of i (and
// once j starts above it, every later box does too). The pairs that also overlap on X and Y
// are collected here, each once, then sorted by (i, j).
//
// The boxes are filed into buckets along X, each bucket listing the boxes earlier in Z order
// that may still reach the current one; a box is paired with the lists of the buckets it
// spans. X-overlapping boxes always share a bucket, as the bucket of a coordinate never
// decreases with it, and a pair is kept only in the first bucket the two share. The lists
// stay as small as the strip of one box's depth is crowded, so apart from reading the boxes
// in order the sweep works within the cache. Wide boxes (spanning many buckets, or not a
// number on X) are paired by plain scans.
void TGLCollisionSweep::FindPairsBucketed() {
  const std::vector<TGLSweepBox>& boxes = FSorted;
  const size_t n = boxes.size();

  // The extent along X of the boxes whose X bounds are numbers: about one box width per
  // bucket, and never more buckets than boxes.
  double lo = INFINITY, hi = -INFINITY, widths = 0;
  size_t finite = 0;
  for (const TGLSweepBox& box : boxes)
    if (std::isfinite(MinX(box.XY)) && std::isfinite(MaxX(box.XY))) {
      lo = std::min(lo, double(MinX(box.XY)));
      hi = std::max(hi, double(MaxX(box.XY)));
      widths += double(MaxX(box.XY)) - MinX(box.XY);
      ++finite;
    }
  int32_t buckets = 1;
  double scale = 0;
  if (finite > 0 && hi > lo) {
    const double width = std::max(widths, hi - lo) / double(finite);
    buckets = int32_t(std::min(double(finite), std::floor((hi - lo) / width) + 1));
    scale = buckets / (hi - lo);
  }
  auto bucketOf = [&](float x) {
    const double v = std::floor((double(x) - lo) * scale);
    return int32_t(std::clamp(v, 0.0, double(buckets - 1)));
  };

  auto pair = [this](uint64_t i, uint64_t j) { return i << FShift | j; };
  FHead.assign(size_t(buckets), 0);
  FEntries.clear();
  FWide.clear();
  for (size_t j = 0; j < n; ++j) {
    const TGLSweepBox& box = boxes[j];
    const float minX = MinX(box.XY), maxX = MaxX(box.XY);
    if (!std::isfinite(minX) || !std::isfinite(maxX)) {
      FWide.push_back(uint32_t(j));
      continue;
    }
    const int32_t first = bucketOf(minX), last = bucketOf(maxX);
    if (last - first >= cMaxBucketSpan) {
      FWide.push_back(uint32_t(j));
      continue;
    }
    for (int32_t c = first; c <= last; ++c) {
      uint32_t* link = &FHead[size_t(c)];
      while (*link) {
        TBucketEntry& e = FEntries[*link - 1];
        if (!(box.MinZ <= e.MaxZ)) {  // and so for every later box too
          *link = e.Next;
          continue;
        }
        if (std::max(e.First, first) == c && !Apart(simd::SwapHalvesNegated(e.XY), box.XY))
          FPairs.push_back(pair(e.Index, j));
        link = &e.Next;
      }
      // The lists live in one array filed in Z order: what a box reads lies near its end.
      FEntries.push_back({box.XY, box.MaxZ, uint32_t(j), first, FHead[size_t(c)]});
      FHead[size_t(c)] = uint32_t(FEntries.size());
    }
  }
  if (!FWide.empty()) {
    size_t w0 = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
      const TF4 reach = Reach(boxes[i]);
      while (w0 < FWide.size() && FWide[w0] < i) ++w0;
      if (w0 < FWide.size() && FWide[w0] == i) {
        for (size_t j = i + 1; j < n && boxes[j].MinZ <= boxes[i].MaxZ; ++j)
          if (!Apart(reach, boxes[j].XY)) FPairs.push_back(pair(i, j));
        continue;
      }
      for (size_t w = w0; w < FWide.size(); ++w) {
        const uint32_t j = FWide[w];
        if (!(boxes[j].MinZ <= boxes[i].MaxZ)) break;
        if (!Apart(reach, boxes[j].XY)) FPairs.push_back(pair(i, j));
      }
    }
  }
  RadixSort(FPairs, FTmp, 0, 2 * FShift);
}

}  // namespace ukh
