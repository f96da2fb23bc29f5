// Bullet as the collision benchmark's peer, set up as its users do: a default collision
// configuration and dispatcher, a Dbvt broadphase, one box shape shared by every object.
#include "bench/collision/BulletPeer.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace ukh::bench {

struct TBulletWorld::TImpl {
  btDefaultCollisionConfiguration Configuration;
  btCollisionDispatcher Dispatcher{&Configuration};
  btDbvtBroadphase Broadphase;
  btCollisionWorld World{&Dispatcher, &Broadphase, &Configuration};
  btBoxShape Shape{btVector3(0.5, 0.5, 0.5)};
  std::vector<std::unique_ptr<btCollisionObject>> Objects;
};

TBulletWorld::TBulletWorld(const TBoxScene& scene)
    : FScene(scene), FImpl(std::make_unique<TImpl>()) {
  for (int i = 0; i < scene.Count(); ++i) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&FImpl->Shape);
    o->getWorldTransform().setOrigin(btVector3(scene.X(i, 0), 0, scene.Z(i, 0)));
    o->setUserIndex(i);
    FImpl->World.addCollisionObject(o.get());
    FImpl->Objects.push_back(std::move(o));
  }
}

namespace {

// Taking a proxy out looks through every overlapping pair; without pairs left, taking out
// many proxies costs no more than their number.
void DropPairs(btBroadphaseInterface& broadphase, btDispatcher& dispatcher) {
  btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
  btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
  while (pairs.size() > 0) {
    const btBroadphasePair pair = pairs[pairs.size() - 1];
    cache.removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, &dispatcher);
  }
}

}  // namespace

TBulletWorld::~TBulletWorld() {
  DropPairs(FImpl->Broadphase, FImpl->Dispatcher);
  for (auto& o : FImpl->Objects) FImpl->World.removeCollisionObject(o.get());
}

namespace {

// A manifold keeps its points from frame to frame while the bodies stay near: only points
// at no distance or less are a contact now.
bool InContact(const btPersistentManifold& m) {
  for (int k = 0; k < m.getNumContacts(); ++k)
    if (m.getContactPoint(k).getDistance() <= 0) return true;
  return false;
}

}  // namespace

int64_t TBulletWorld::Frame(int frame) {
  for (size_t i = 0; i < FImpl->Objects.size(); ++i)
    FImpl->Objects[i]->getWorldTransform().setOrigin(
        btVector3(FScene.X(int(i), frame), 0, FScene.Z(int(i), frame)));
  FImpl->World.performDiscreteCollisionDetection();
  int64_t contacts = 0;
  const int count = FImpl->Dispatcher.getNumManifolds();
  for (int k = 0; k < count; ++k)
    contacts += InContact(*FImpl->Dispatcher.getManifoldByIndexInternal(k));
  return contacts;
}

TIndexPairs TBulletWorld::ContactPairs() const {
  TIndexPairs pairs;
  const int count = FImpl->Dispatcher.getNumManifolds();
  for (int k = 0; k < count; ++k) {
    const btPersistentManifold& m = *FImpl->Dispatcher.getManifoldByIndexInternal(k);
    if (!InContact(m)) continue;
    const int a = m.getBody0()->getUserIndex(), b = m.getBody1()->getUserIndex();
    pairs.emplace_back(std::min(a, b), std::max(a, b));
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

struct TBulletStaticBroadphase::TImpl {
  btDefaultCollisionConfiguration Configuration;
  btCollisionDispatcher Dispatcher{&Configuration};
  btDbvtBroadphase Broadphase;
  std::vector<btBroadphaseProxy*> Proxies;
};

TBulletStaticBroadphase::TBulletStaticBroadphase(const TBoxScene& scene)
    : FImpl(std::make_unique<TImpl>()) {
  for (int i = 0; i < scene.Count(); ++i) {
    const btVector3 at(scene.X(i, 0), 0, scene.Z(i, 0)), half(0.5, 0.5, 0.5);
    FImpl->Proxies.push_back(FImpl->Broadphase.createProxy(
        at - half, at + half, BOX_SHAPE_PROXYTYPE, nullptr, btBroadphaseProxy::DefaultFilter,
        btBroadphaseProxy::AllFilter, &FImpl->Dispatcher));
  }
}

TBulletStaticBroadphase::~TBulletStaticBroadphase() {
  DropPairs(FImpl->Broadphase, FImpl->Dispatcher);
  for (btBroadphaseProxy* p : FImpl->Proxies) FImpl->Broadphase.destroyProxy(p, &FImpl->Dispatcher);
}

int64_t TBulletStaticBroadphase::Frame() {
  FImpl->Broadphase.calculateOverlappingPairs(&FImpl->Dispatcher);
  return FImpl->Broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}

}  // namespace ukh::bench
