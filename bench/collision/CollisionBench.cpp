// Collision passes over N unit boxes (BoxScene.h) against Bullet and two floors written here.
//
// BM_InTurn: frames in which every box moves a little and the pairs in contact are found,
// through our manager and through a Bullet collision world, in turns (the order rotating) on
// the thread's CPU clock, each frame timed on its own; the medians of the frame times and
// Bullet's over ours. Our time is the pass (CheckCollisions) on objects the game has moved:
// moving a scene object is the game's own work, done for drawing as much as for collisions,
// and is reported beside as ours_move (which includes telling the manager which clients
// moved), with the ratio counting it too. Bullet's time is all a user of it does each frame:
// setting every object's transform, performDiscreteCollisionDetection, and reading the
// contacts off the manifolds. Before and after the timed turns both report their pairs in
// contact for a frame of each parity, compared pair for pair with the exact reference of
// BoxScene, and every timed frame's contact count is compared with the reference's: a
// difference fails the benchmark and the program's exit status.
//
// BM_StillInTurn: the same turns on boxes that never move, our pass against Bullet's bare
// Dbvt broadphase.
//
// On a still scene: our pass alone against every pair of world boxes tested (all pairs) and
// the plain Z sweep (sort, then each row scanned until a box starts above it), which visits
// the whole strip of the field that a box overlaps along Z and so grows as N^1.5. Two
// densities (square units per box): 8, crowded, about a third of the boxes touching a
// neighbour; 356, the game's own field (18 boxes on 80 x 80).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/collision/BoxScene.h"
#include "bench/collision/BulletPeer.h"
#include "engine/scene/GLWorld.h"
#include "engine/sim/GLCollisionIntersect.h"
#include "engine/sim/GLCollisionManager.h"

namespace ukh::bench {
namespace {

constexpr int cCrowded = 8;
constexpr int cTurns = 15;

// The boxes of a scene as scene objects that are clients of one manager.
struct TEngineField {
  const TBoxScene& Scene;
  TGLWorld World;
  TGLCollisionManager Manager;
  std::vector<TGLBaseSceneObject*> Objects;
  std::unordered_map<const TGLBaseSceneObject*, int32_t> IndexOf;
  int64_t Contacts = 0;
  TIndexPairs* Recording = nullptr;

  explicit TEngineField(const TBoxScene& scene) : Scene(scene) {
    for (int i = 0; i < scene.Count(); ++i) {
      auto* o = World.Objects().AddNewChild<TGLBaseSceneObject>();
      o->Position().SetPoint(scene.X(i, 0), 0, scene.Z(i, 0));
      auto* c = o->Behaviours().AddNew<TGLBCollision>();
      c->SetBoundingMode(TCollisionBoundingMode::cbmCube);
      c->SetManager(&Manager);
      Objects.push_back(o);
      IndexOf[o] = i;
    }
    Manager.OnCollision = [this](TPersistent*, TGLBaseSceneObject* a, TGLBaseSceneObject* b) {
      ++Contacts;
      if (Recording) {
        const int32_t i = IndexOf.at(a), j = IndexOf.at(b);
        Recording->emplace_back(std::min(i, j), std::max(i, j));
      }
    };
  }
  void Move(int frame) {
    for (size_t i = 0; i < Objects.size(); ++i)
      Objects[i]->Position().SetPoint(Scene.X(int(i), frame), 0, Scene.Z(int(i), frame));
  }
  int64_t Detect() {
    Contacts = 0;
    Manager.CheckCollisions();
    return Contacts;
  }
  int64_t Frame(int frame) {
    Move(frame);
    return Detect();
  }
  TIndexPairs ContactPairs(int frame) {
    TIndexPairs pairs;
    Recording = &pairs;
    Frame(frame);
    Recording = nullptr;
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }

  struct TItem {
    TGLBaseSceneObject* Object;
    TAABB Box;
  };
  // Step 2 of a pass, as the floors need it too.
  std::vector<TItem> WorldBoxes() {
    std::vector<TItem> items;
    items.reserve(Objects.size());
    for (TGLBaseSceneObject* o : Objects)
      items.push_back(
          {o, AABBTransform(o->AxisAlignedBoundingBoxUnscaled(true), o->AbsoluteMatrix())});
    return items;
  }
  void Test(TGLBaseSceneObject* a, TGLBaseSceneObject* b) {
    if (FastCheckCubeVsCube(*a, *b)) ++Contacts;
  }
};

const TBoxScene& Scene(int64_t n, int64_t area) {
  static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<TBoxScene>> scenes;
  auto& s = scenes[{n, area}];
  if (!s) s = std::make_unique<TBoxScene>(int(n), int(area));
  return *s;
}

TEngineField& Field(const benchmark::State& state) {
  static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<TEngineField>> fields;
  auto& f = fields[{state.range(0), state.range(1)}];
  if (!f) f = std::make_unique<TEngineField>(Scene(state.range(0), state.range(1)));
  return *f;
}

bool gPairsDiffer = false;

// Empty when the pairs agree, else what differs first.
std::string Difference(const char* who, const TIndexPairs& got, const TIndexPairs& expected) {
  if (got == expected) return {};
  TIndexPairs extra, missing;
  std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                      std::back_inserter(missing));
  std::ostringstream s;
  s << who << " reports " << got.size() << " pairs, the reference " << expected.size();
  if (!extra.empty()) s << "; extra (" << extra[0].first << ", " << extra[0].second << ")";
  if (!missing.empty()) s << "; missing (" << missing[0].first << ", " << missing[0].second << ")";
  if (extra.empty() && missing.empty()) s << "; a pair reported twice";
  return s.str();
}

bool Fail(benchmark::State& state, const std::string& why) {
  if (why.empty()) return false;
  gPairsDiffer = true;
  state.SkipWithError(why.c_str());
  return true;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times calls one by one on the thread's CPU clock, less what reading the clock costs.
class TStopwatch {
 public:
  TStopwatch() {
    std::vector<double> empty;
    for (int i = 0; i < 1001; ++i) {
      const double start = ThreadSeconds();
      empty.push_back(ThreadSeconds() - start);
    }
    FOverhead = Median(empty);
  }
  template <class F>
  auto Time(std::vector<double>& samples, F&& call) {
    const double start = ThreadSeconds();
    auto result = call();
    samples.push_back(ThreadSeconds() - start - FOverhead);
    return result;
  }

 private:
  double FOverhead = 0;
};

void BM_InTurn(benchmark::State& state) {
  const TBoxScene& scene = Scene(state.range(0), cCrowded);
  TEngineField ours(scene);
  TBulletWorld bullet(scene);
  TStopwatch watch;
  // An even number of frames a turn, so that every turn has as many of each parity.
  const int frames = std::max(2, 20000 / scene.Count()) & ~1;
  const int64_t expectedPerTurn = int64_t(frames / 2) * int64_t(scene.ReferencePairs(0).size() +
                                                                scene.ReferencePairs(1).size());
  int oursFrame = 0, bulletFrame = 0;
  auto check = [&]() {
    for (int k = 0; k < 2; ++k) {
      const TIndexPairs& expected = scene.ReferencePairs(oursFrame);
      if (Fail(state, Difference("ours", ours.ContactPairs(oursFrame++), expected))) return false;
      bullet.Frame(bulletFrame++);
      if (Fail(state, Difference("Bullet", bullet.ContactPairs(), expected))) return false;
    }
    return true;
  };
  if (!check()) return;

  std::vector<double> oursTimes, moveTimes, bulletTimes;
  int turn = 0;
  for (auto _ : state) {
    int64_t oursCount = 0, bulletCount = 0;
    for (int k = 0; k < 2; ++k) {
      if ((k + turn) % 2 == 0) {
        for (int f = 0; f < frames; ++f) {
          watch.Time(moveTimes, [&] {
            ours.Move(oursFrame++);
            return 0;
          });
          oursCount += watch.Time(oursTimes, [&] { return ours.Detect(); });
        }
      } else {
        for (int f = 0; f < frames; ++f)
          bulletCount += watch.Time(bulletTimes, [&] { return bullet.Frame(bulletFrame++); });
      }
    }
    ++turn;
    if (oursCount != expectedPerTurn || bulletCount != expectedPerTurn) {
      std::ostringstream s;
      s << "contacts in a turn: ours " << oursCount << ", Bullet " << bulletCount
        << ", the reference " << expectedPerTurn;
      Fail(state, s.str());
      return;
    }
  }
  if (!check()) return;
  const double o = Median(oursTimes), b = Median(bulletTimes);
  state.counters["ours_us"] = o * 1e6;
  state.counters["ours_move_us"] = Median(moveTimes) * 1e6;
  state.counters["bullet_us"] = b * 1e6;
  state.counters["bullet/ours"] = b / o;
  // Moving tells each client's manager too: the ratio with the moves counted.
  state.counters["bullet/(ours+move)"] = b / (o + Median(moveTimes));
  state.counters["contacts"] = double(scene.ReferencePairs(0).size());
}
BENCHMARK(BM_InTurn)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(cTurns)->Unit(
    benchmark::kMillisecond);

// On a scene that never moves: our pass against Bullet's bare Dbvt broadphase, which keeps
// its pairs from frame to frame and so has next to nothing to do.
void BM_StillInTurn(benchmark::State& state) {
  const TBoxScene& scene = Scene(state.range(0), cCrowded);
  TEngineField ours(scene);
  TBulletStaticBroadphase dbvt(scene);
  TStopwatch watch;
  const int frames = std::max(2, 20000 / scene.Count());
  const int64_t expected = int64_t(scene.ReferencePairs(0).size());
  std::vector<double> oursTimes, dbvtTimes;
  int turn = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      if ((k + turn) % 2 == 0) {
        for (int f = 0; f < frames; ++f)
          if (watch.Time(oursTimes, [&] { return ours.Detect(); }) != expected) {
            Fail(state, "ours on the still scene: the contact count differs from the reference");
            return;
          }
      } else {
        for (int f = 0; f < frames; ++f) watch.Time(dbvtTimes, [&] { return dbvt.Frame(); });
      }
    }
    ++turn;
  }
  const double o = Median(oursTimes), d = Median(dbvtTimes);
  state.counters["ours_us"] = o * 1e6;
  state.counters["dbvt_static_us"] = d * 1e6;
  state.counters["dbvt_static/ours"] = d / o;
}
BENCHMARK(BM_StillInTurn)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(cTurns)
    ->Unit(benchmark::kMillisecond);

// Our frames alone, a fixed number of them: for profiling with callgrind, whose counts per
// frame are then the totals over 100.
void BM_OursMoving(benchmark::State& state) {
  TEngineField ours(Scene(state.range(0), cCrowded));
  int frame = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ours.Frame(frame++));
}
BENCHMARK(BM_OursMoving)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

// ---- a still scene: the pass alone against the floors ---------------------------------------

bool Apart(const TAABB& a, const TAABB& b) {
  for (int k = 0; k < 3; ++k)
    if (a.Max[k] < b.Min[k] || b.Max[k] < a.Min[k]) return true;
  return false;
}

void Report(benchmark::State& state, TEngineField& f) {
  state.counters["contacts"] = double(f.Contacts) / double(state.iterations());
  state.counters["ns/client"] =
      benchmark::Counter(double(f.Objects.size()) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CheckCollisions(benchmark::State& state) {
  TEngineField& f = Field(state);
  f.Manager.CheckCollisions();  // warm the scratch buffers and matrices
  f.Contacts = 0;
  const uint64_t testsBefore = f.Manager.PairTestCount();
  for (auto _ : state) f.Manager.CheckCollisions();
  Report(state, f);
  state.counters["pairtests"] =
      double(f.Manager.PairTestCount() - testsBefore) / double(state.iterations());
}

void BM_PlainSweep(benchmark::State& state) {
  TEngineField& f = Field(state);
  f.Contacts = 0;
  for (auto _ : state) {
    auto items = f.WorldBoxes();
    std::sort(items.begin(), items.end(),
              [](const TEngineField::TItem& a, const TEngineField::TItem& b) {
                return a.Box.Min.Z < b.Box.Min.Z;
              });
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        if (!(items[j].Box.Min.Z <= items[i].Box.Max.Z)) break;
        if (!Apart(items[i].Box, items[j].Box)) f.Test(items[i].Object, items[j].Object);
      }
  }
  Report(state, f);
}

void BM_AllPairs(benchmark::State& state) {
  TEngineField& f = Field(state);
  f.Contacts = 0;
  for (auto _ : state) {
    const auto items = f.WorldBoxes();
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j)
        if (!Apart(items[i].Box, items[j].Box)) f.Test(items[i].Object, items[j].Object);
  }
  Report(state, f);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int area : {cCrowded, 356})
    for (int n = 10; n <= 100000; n *= 10) b->Args({n, area});
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_CheckCollisions)->Apply(Sizes);
BENCHMARK(BM_PlainSweep)->Apply(Sizes);
BENCHMARK(BM_AllPairs)->Apply(Sizes);

}  // namespace
}  // namespace ukh::bench

// A difference in the pairs fails the program too, not only its row of the report.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ukh::bench::gPairsDiffer ? 1 : 0;
}
