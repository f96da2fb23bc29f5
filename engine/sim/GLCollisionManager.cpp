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
  // The kept answers of the sweep's pairs: the outermost pass's only.
  std::vector<uint8_t>* Answers;
  bool Reusing = false;  // the kept sweep, current when the pass began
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

void TGLCollisionManager::SetRecord(TGLBCollision* client) {
  const size_t slot = size_t(client->FClientSlot);
  TClient& c = FClients[slot];
  const bool listed = c.Collision && c.Moved;
  c = {};
  c.Collision = client;
  c.Object = client->OwnerBaseSceneObject();
  c.GroupIndex = client->FGroupIndex;
  c.BoundingMode = client->FBoundingMode;
  if (!listed) FMoved.push_back(uint32_t(slot));
  FSweepCurrent = false;  // the pairs' kept answers may be of other modes or objects
}

void TGLCollisionManager::RegisterClient(TGLBCollision* client) {
  if (client->FManager == this) return;  // a client is listed exactly while linked to us
  client->FManager = this;
  client->FClientSlot = int32_t(FClients.size());
  FClients.emplace_back();
  SetRecord(client);
}

// A client leaving in the middle of a pass leaves a hole in its slot, so it takes part in no
// further pair of the pass (nor does it when it joins again, in a new slot).
void TGLCollisionManager::DeregisterClient(TGLBCollision* client) {
  if (client->FManager != this) return;
  FClients[size_t(client->FClientSlot)] = {};
  ++FHoles;
  FSweepCurrent = false;
  client->FManager = nullptr;
  client->FClientSlot = -1;
  if (FHoles > FClients.size() / 2) CompactClients();
}

void TGLCollisionManager::ClientChanged(TGLBCollision* client) {
  SetRecord(client);
}

void TGLCollisionManager::ClientMoved(TGLBCollision* client) {
  MarkMoved(size_t(client->FClientSlot));
}

void TGLCollisionManager::MarkMoved(size_t slot) {
  TClient& c = FClients[slot];
  FSweepCurrent = false;
  if (c.Moved) return;
  c.Moved = true;
  FMoved.push_back(uint32_t(slot));
}

// Not while a pass runs: its nodes refer to the slots.
void TGLCollisionManager::CompactClients() const {
  if (FHoles == 0 || FPass) return;
  size_t k = 0;
  FMoved.clear();
  for (const TClient& c : FClients)
    if (c.Collision) {
      c.Collision->FClientSlot = int32_t(k);
      if (c.Moved) FMoved.push_back(uint32_t(k));
      FClients[k++] = c;
    }
  FClients.resize(k);
  FHoles = 0;
  FSweepCurrent = false;  // its slots moved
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

void TGLCollisionManager::UpdateBoxes() {
  const size_t count = FMoved.size();
  for (size_t k = 0; k < count; ++k) {
    // The objects lie all over memory: their loads are started some clients ahead, the
    // records first, then the objects they point to.
    if (k + 2 * cPrefetchAhead < count)
      __builtin_prefetch(&FClients[FMoved[k + 2 * cPrefetchAhead]]);
    if (k + cPrefetchAhead < count)
      if (const TGLBaseSceneObject* o = FClients[FMoved[k + cPrefetchAhead]].Object)
        o->PrefetchBounds();
    TClient& c = FClients[FMoved[k]];
    c.Moved = false;
    TGLBaseSceneObject* object = c.Object;
    // A hole, a client that never meets anyone, a behaviour taken out of its list: no box.
    if (!c.Collision || c.GroupIndex < 0 || !object) continue;
    const TAABB local = object->AxisAlignedBoundingBoxUnscaled(true);
    // No depth along Z (or not a number): never tested.
    c.TakesPart = local.Max.Z > local.Min.Z;
    if (c.TakesPart) c.Box = AABBTransform(local, object->AbsoluteMatrix());
  }
  // Slots marked while the boxes were taken stay for the next pass.
  FMoved.erase(FMoved.begin(), FMoved.begin() + std::ptrdiff_t(count));
}

void TGLCollisionManager::BuildNodes(TGLCollisionSweep& sweep) {
  sweep.Clear();
  for (size_t k = 0; k < FClients.size(); ++k) {
    const TClient& c = FClients[k];
    if (c.Collision && c.GroupIndex >= 0 && c.Object && c.TakesPart) sweep.Add(uint32_t(k), c.Box);
  }
}

bool TGLCollisionManager::TestPair(TPassFrame& frame, size_t k) {
  const TGLCollisionSweep& sweep = *frame.Sweep;
  const TClient& a = FClients[sweep.Box(sweep.I(k)).Slot];
  const TClient& b = FClients[sweep.Box(sweep.J(k)).Slot];
  if (!a.Collision || !b.Collision) return true;
  if (a.GroupIndex != 0 && a.GroupIndex == b.GroupIndex) return true;
  // A behaviour taken out of its list mid-pass has no object.
  TGLBaseSceneObject* object1 = a.Object;
  TGLBaseSceneObject* object2 = b.Object;
  if (!object1 || !object2) return true;
  // While no client moved or changed since the kept sweep was made, its pairs' answers hold.
  uint8_t* kept = frame.Answers ? &(*frame.Answers)[k] : nullptr;
  bool contact;
  if (kept && *kept != 0 && FSweepCurrent) {
    contact = *kept == 2;
  } else {
    ++FPairTests;
    contact = CheckCollisionPair(a.BoundingMode, b.BoundingMode, *object1, *object2);
    if (kept) *kept = contact ? 2 : 1;
  }
  if (contact) {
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
    // With kept answers a pair reads nothing of its objects.
    if (!frame.Reusing && k + cPrefetchAhead < count)
      for (const uint32_t m : {sweep.I(k + cPrefetchAhead), sweep.J(k + cPrefetchAhead)})
        if (const TGLBaseSceneObject* o = FClients[sweep.Box(m).Slot].Object)
          o->PrefetchTransforms();
    if (!TestPair(frame, k)) return;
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
  TPassFrame frame{&sweep, FPass, &handler, FPass ? nullptr : &FAnswers};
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

  // Boxes are taken again for the clients that moved only; when none did, nor changed, the
  // kept sweep still holds this pass's order and pairs.
  UpdateBoxes();
  frame.Reusing = frame.Answers && FSweepCurrent;
  if (!frame.Reusing) {
    BuildNodes(sweep);
    if (sweep.Count() >= 2) {
      sweep.Sort();
      sweep.FindPairs();
    }
    if (frame.Answers) {
      FAnswers.assign(sweep.Count() >= 2 ? sweep.PairCount() : 0, 0);
      FSweepCurrent = FMoved.empty();
    }
  }
  if (sweep.Count() < 2) return;
  TestPairs(frame);
}

const TPropertyTable& TGLCollisionManager::Properties() {
  using C = TGLCollisionManager;
  static const TPropertyTable table(
      TComponent::Properties(), {EventProperty<C>("OnCollision", "collision", &C::OnCollision)});
  return table;
}

}  // namespace ukh
