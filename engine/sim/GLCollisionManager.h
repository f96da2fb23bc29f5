// TGLCollisionManager: finds which of its client objects touch and reports every touching
// pair, once per pass, to its OnCollision handler. Clients are the TGLBCollision behaviours
// that name the manager; the pair tests by bounding mode are in GLCollisionIntersect.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Component.h"
#include "engine/math/AABB.h"
#include "engine/sim/GLBCollision.h"

namespace ukh {

class TGLBaseSceneObject;
class TGLCollisionSweep;

using TObjectCollisionEvent = std::function<void(TPersistent* sender, TGLBaseSceneObject* object1,
                                                 TGLBaseSceneObject* object2)>;

class TGLCollisionManager : public TComponent {
 public:
  // What a stored document may set: the base's properties, then this class's own.
  static const TPropertyTable& Properties();

  explicit TGLCollisionManager(TComponent* owner = nullptr);
  // Detaches every client.
  ~TGLCollisionManager() override;

  // One pass over all clients (the rules are in the .cpp). Handlers may move objects,
  // and may also destroy clients (or their objects) and the manager itself: a client that
  // leaves during the pass takes part in no further pair of it, and a destroyed manager ends
  // the pass at once. An exception from a handler ends the pass and propagates.
  void CheckCollisions();

  // The clients in registration order.
  int ClientCount() const;
  TGLBCollision* Client(int index) const;

  // The first manager in creation order whose name is exactly `name`, or null.
  static TGLCollisionManager* FindManager(const std::string& name);

  // Test hook: how many pair tests (bounding-mode tests) the passes ran so far.
  uint64_t PairTestCount() const { return FPairTests; }

  TObjectCollisionEvent OnCollision;

 private:
  friend class TGLBCollision;
  // A client with copies of what a pass reads of it, which the client keeps up to date: a
  // pass then reads the behaviours not at all, and sees a change made in the middle of it.
  // The world box a pass took is kept until the client says its object changed.
  struct TClient {
    TGLBCollision* Collision = nullptr;  // null: a hole left by deregistration
    TGLBaseSceneObject* Object = nullptr;
    int32_t GroupIndex = 0;
    TCollisionBoundingMode BoundingMode = TCollisionBoundingMode::cbmPoint;
    bool Moved = true;       // Box must be taken again (the slot is in FMoved)
    bool TakesPart = false;  // the box has depth along Z
    TAABB Box;
  };
  struct TPassFrame;

  // Puts the client's record, as it stands now and without a box yet, in its slot.
  void SetRecord(TGLBCollision* client);
  void RegisterClient(TGLBCollision* client);
  void DeregisterClient(TGLBCollision* client);
  // The client's mode, group or object changed: its record takes them.
  void ClientChanged(TGLBCollision* client);
  // The client's object moved or changed its extent: its box is taken again.
  void ClientMoved(TGLBCollision* client);
  void MarkMoved(size_t slot);
  void CompactClients() const;
  // Takes the world boxes of the clients that moved since their last.
  void UpdateBoxes();
  // The world boxes of the clients taking part, in client order.
  void BuildNodes(TGLCollisionSweep& sweep);
  // The group rule, the bounding-mode test and the handler for the sweep's pair k, whose
  // boxes overlap; false when the pass must end.
  bool TestPair(TPassFrame& frame, size_t k);
  void TestPairs(TPassFrame& frame);

  // Clients with holes left by deregistration, closed up lazily (and never during a pass)
  // so that leaving is O(1) and the registration order survives.
  mutable std::vector<TClient> FClients;
  mutable size_t FHoles = 0;
  // The innermost running pass: the destructor ends it, and the slots hold while one runs.
  TPassFrame* FPass = nullptr;
  // The slots of moved clients (possibly holes by now), each once.
  mutable std::vector<uint32_t> FMoved;
  // The broad phase of the outermost pass, kept to reuse its buffers and its last order, and
  // while no client moves or changes, its pairs and their answers.
  std::unique_ptr<TGLCollisionSweep> FSweep;
  // FSweep holds the pairs of the boxes in FClients: never while FMoved holds a slot, as
  // whatever lists one clears it.
  mutable bool FSweepCurrent = false;
  // Per pair of FSweep: 0 never tested, 1 apart, 2 in contact.
  std::vector<uint8_t> FAnswers;
  uint64_t FPairTests = 0;
};

}  // namespace ukh
