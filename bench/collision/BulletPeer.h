// The benchmark's peer: the same boxes in a Bullet collision world (a Dbvt broadphase, box
// shapes, every box moved each frame, performDiscreteCollisionDetection and the contacts read
// back), and Bullet's bare Dbvt broadphase on a scene that never moves.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bench/collision/BoxScene.h"

namespace ukh::bench {

class TBulletWorld {
 public:
  explicit TBulletWorld(const TBoxScene& scene);
  ~TBulletWorld();
  // Moves every box to where it stands at `frame`, detects collisions and counts the pairs
  // in contact.
  int64_t Frame(int frame);
  // The pairs in contact after the last frame, as (lower index, higher index), sorted.
  TIndexPairs ContactPairs() const;

 private:
  struct TImpl;
  const TBoxScene& FScene;
  std::unique_ptr<TImpl> FImpl;
};

// The broadphase alone, boxes placed once as at frame 0: each frame only asks it for the
// overlapping pairs, which its frame-to-frame coherence makes cheap.
class TBulletStaticBroadphase {
 public:
  explicit TBulletStaticBroadphase(const TBoxScene& scene);
  ~TBulletStaticBroadphase();
  // The overlapping pairs it holds after the update.
  int64_t Frame();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace ukh::bench
