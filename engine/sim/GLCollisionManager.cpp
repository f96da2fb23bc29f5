// Collision passes: the clients' world boxes, the pair tests in the order the sweep finds
// the pairs, and client bookkeeping.
#include "engine/sim/GLCollisionManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Properties.h"
#include "engine/math/AABB.h"
#include "engine/scene/GLBaseSceneObject.h"
#include "engine/sim/GLCollisionIntersect.h"
#include "engine/sim/GLCollisionSweep.h"

namespace ukh {
namespace {

// How far ahead of its use the memory of a client or a pair is asked for.
constexpr size_t cPrefetchAhead = 8;

// Never destroyed: a manager that outlives main (a static one) still leaves it at exit.
std::vector<TGLCollisionManager*>& Managers() {
  static auto* managers = new std::vector<TGLCollisionManager*>;
  return *managers;
}

}  // namespace

// A running pass. Frames of nested passes (a handler calling CheckCollisions) form a chain.
struct TGLCollisionManager::TPassFrame {
  const TGLCollisionSweep* Sweep;
  TPassFrame* Outer;
  const TObjectCollisionEvent* Handler;
  bool ManagerGone = false;
};

TGLCollisionManager::TGLCollisionManager(TComponent* owner) : TComponent(owner) {
  Managers().push_back(this);
}

TGLCollisionManager::~TGLCollisionManager() {
  BeginDestruction();
  for (TPassFrame* f = FPass; f; f = f->Outer) f->ManagerGone = true;
  for (const TClient& c : FClients)
    if (c.Collision) {
      c.Collision->FManager = nullptr;
      c.Collision->FClientSlot = -1;
    }
  FClients.clear();
  auto& all = Managers();
  all.erase(std::find(all.begin(), all.end(), this));
}

TGLCollisionManager* TGLCollisionManager::FindManager(const std::string& name) {
  for (TGLCollisionManager* m : Managers())
    if (m->Name() == name) return m;
  return nullptr;
}

// ---- clients ------------------------------------------------------------------------------

void TGLCollisionManager::RegisterClient(TGLBCollision* client) {
  if (client->FManager == this) return;  // a client is listed exactly while linked to us
  client->FManager = this;
  client->FClientSlot = int32_t(FClients.size());
  FClients.push_back(
      {client, client->OwnerBaseSceneObject(), client->FGroupIndex, client->FBoundingMode});
}

// A client leaving in the middle of a pass leaves a hole in its slot, so it takes part in no
// further pair of the pass (nor does it when it joins again, in a new slot).
void TGLCollisionManager::DeregisterClient(TGLBCollision* client) {
  if (client->FManager != this) return;
  FClients[size_t(client->FClientSlot)] = {};
  ++FHoles;
  client->FManager = nullptr;
  client->FClientSlot = -1;
  if (FHoles > FClients.size() / 2) CompactClients();
}

void TGLCollisionManager::ClientChanged(TGLBCollision* client) {
  FClients[size_t(client->FClientSlot)] = {client, client->OwnerBaseSceneObject(),
                                           client->FGroupIndex, client->FBoundingMode};
}

// Not while a pass runs: its nodes refer to the slots.
void TGLCollisionManager::CompactClients() const {
  if (FHoles == 0 || FPass) return;
  size_t k = 0;
  for (const TClient& c : FClients)
    if (c.Collision) {
      c.Collision->FClientSlot = int32_t(k);
      FClients[k++] = c;
    }
  FClients.resize(k);
  FHoles = 0;
}

int TGLCollisionManager::ClientCount() const {
  return int(FClients.size() - FHoles);
}

TGLBCollision* TGLCollisionManager::Client(int index) const {
  CompactClients();
  if (FHoles == 0) return FClients[size_t(index)].Collision;
  for (const TClient& c : FClients)  // in a pass, with holes
    if (c.Collision && index-- == 0) return c.Collision;
  return nullptr;
}

// ---- the pass -----------------------------------------------------------------------------

void TGLCollisionManager::BuildNodes(TGLCollisionSweep& sweep) {
  sweep.Clear();
  const size_t count = FClients.size();
  for (size_t k = 0; k < count; ++k) {
    // The objects lie all over memory: their loads are started some clients ahead.
    if (k + cPrefetchAhead < count)
      if (const TGLBaseSceneObject* o = FClients[k + cPrefetchAhead].Object) o->PrefetchBounds();
    const TClient& c = FClients[k];
    if (!c.Collision || c.GroupIndex < 0) continue;
    TGLBaseSceneObject* object = c.Object;
    if (!object) continue;  // a behaviour taken out of its list has no object
    const TAABB local = object->AxisAlignedBoundingBoxUnscaled(true);
    // No depth along Z (or not a number): never tested.
    if (!(local.Max.Z > local.Min.Z)) continue;
    sweep.Add(uint32_t(k), AABBTransform(local, object->AbsoluteMatrix()));
  }
}

bool TGLCollisionManager::TestPair(TPassFrame& frame, size_t i, size_t j) {
  const TClient& a = FClients[frame.Sweep->Box(i).Slot];
  const TClient& b = FClients[frame.Sweep->Box(j).Slot];
  if (!a.Collision || !b.Collision) return true;
  if (a.GroupIndex != 0 && a.GroupIndex == b.GroupIndex) return true;
  // A behaviour taken out of its list mid-pass has no object.
  TGLBaseSceneObject* object1 = a.Object;
  TGLBaseSceneObject* object2 = b.Object;
  if (!object1 || !object2) return true;
  ++FPairTests;
  if (CheckCollisionPair(a.BoundingMode, b.BoundingMode, *object1, *object2)) {
    (*frame.Handler)(this, object1, object2);
    if (frame.ManagerGone) return false;
  }
  return true;
}

// The pairs in the sweep's order. The client records and objects of the pairs lie anywhere
// in memory: their loads are started some pairs ahead of the tests, the records first.
void TGLCollisionManager::TestPairs(TPassFrame& frame) {
  const TGLCollisionSweep& sweep = *frame.Sweep;
  const size_t count = sweep.PairCount();
  for (size_t k = 0; k < count; ++k) {
    if (k + 2 * cPrefetchAhead < count)
      for (const uint32_t m : {sweep.I(k + 2 * cPrefetchAhead), sweep.J(k + 2 * cPrefetchAhead)})
        __builtin_prefetch(&FClients[sweep.Box(m).Slot]);
    if (k + cPrefetchAhead < count)
      for (const uint32_t m : {sweep.I(k + cPrefetchAhead), sweep.J(k + cPrefetchAhead)})
        if (const TGLBaseSceneObject* o = FClients[sweep.Box(m).Slot].Object)
          o->PrefetchTransforms();
    if (!TestPair(frame, sweep.I(k), sweep.J(k))) return;
  }
}

// A pass: every client with a group of zero or more and an object gets one world box (the
// object's unscaled box with its children, through its absolute matrix), unless the box has
// no depth along Z; the boxes are sorted by minimum Z (ties in client order, not-a-number
// last); each box is paired with the later ones until one starts above its top, pairs apart
// on X or Y skipped; two clients of one non-zero group never meet; the rest get the test of
// their bounding modes, and each touching pair goes to OnCollision, the lower box first.
void TGLCollisionManager::CheckCollisions() {
  if (!OnCollision) return;
  // The handler runs from a copy: it may reassign or clear OnCollision, or free the manager.
  const TObjectCollisionEvent handler = OnCollision;
  // A nested pass has a sweep of its own: the outer one's is in use.
  std::unique_ptr<TGLCollisionSweep> nested;
  if (FPass)
    nested = std::make_unique<TGLCollisionSweep>();
  else if (!FSweep)
    FSweep = std::make_unique<TGLCollisionSweep>();
  TGLCollisionSweep& sweep = FPass ? *nested : *FSweep;
  CompactClients();
  TPassFrame frame{&sweep, FPass, &handler};
  FPass = &frame;
  struct TEnd {
    TGLCollisionManager* Self;
    TPassFrame& Frame;
    ~TEnd() {
      if (Frame.ManagerGone) return;  // nothing of the manager is left to touch
      Self->FPass = Frame.Outer;
      if (Self->FHoles > Self->FClients.size() / 2) Self->CompactClients();
    }
  } end{this, frame};

  BuildNodes(sweep);
  if (sweep.Count() < 2) return;
  sweep.Sort();
  sweep.FindPairs();
  TestPairs(frame);
}

const TPropertyTable& TGLCollisionManager::Properties() {
  using C = TGLCollisionManager;
  static const TPropertyTable table(
      TComponent::Properties(), {EventProperty<C>("OnCollision", "collision", &C::OnCollision)});
  return table;
}

}  // namespace ukh
