// The cadencer's tick, its time references and activation, and the process-wide cmASAP
// handler that drives every cmASAP cadencer through a tick message posted to a hidden window.
#include "engine/sim/GLCadencer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/base/Exception.h"
#include "engine/base/Properties.h"
#include "engine/scene/GLWorld.h"

namespace ukh {

using platform::TMessage;
using platform::WM_TIMER;

namespace {
// Ticks arriving within the millisecond they were posted, in a row, before the handler parks
// on a one-millisecond timer.
constexpr int32_t kTooFastLimit = 5000;
// The id passed to StartTimer for the one-millisecond park timer.
constexpr uint32_t kTimerId = 1;
}  // namespace

// One instance serves every cmASAP cadencer. Each tick message it handles progresses the listed
// cadencers and posts the next tick, so ticking repeats as long as the message loop runs. Its
// fields are public because GLCadencerASAPState reads them.
class TASAPHandler {
 public:
  explicit TASAPHandler(platform::IPlatform& platform);
  // Destroys the hidden window; messages still queued for it are dropped.
  void Destroy();
  void WndProc(const TMessage& message);

  platform::IPlatform& FPlatform;
  // The count of consecutive non-timer messages handled in the same tick-count millisecond as
  // their Time stamp.
  int32_t FTooFastCounter = 0;
  // Non-zero while parked on the one-millisecond timer.
  uint32_t FTimer = 0;
  platform::TWindowHandle FWindowHandle = 0;
};

namespace {

// Entries are set to empty rather than erased while the handler may be walking the list.
std::unique_ptr<std::vector<TGLCadencer*>> vASAPCadencerList;
std::unique_ptr<TASAPHandler> vHandler;
// Progress calls ProcessMessages, which can dispatch the next tick into WndProc again. This flag
// makes that nested call return, and the outer call posts the tick again at its end.
bool vWndProcInLoop = false;
// The registered id of the tick message; it stays 0 until the first handler is built.
uint32_t vWMTickCadencer = 0;

bool ListHolds(const TGLCadencer* cadencer) {
  return vASAPCadencerList && std::find(vASAPCadencerList->begin(), vASAPCadencerList->end(),
                                        cadencer) != vASAPCadencerList->end();
}

// Frees the handler and the list once no cadencer is listed; never while the handler runs,
// which does the same itself when it is done.
void FreeASAPIfUnused() {
  // While WndProc runs, it erases the empty entries and frees everything itself at its end, so
  // nothing is freed here.
  if (vWndProcInLoop || !vASAPCadencerList) return;
  if (std::any_of(vASAPCadencerList->begin(), vASAPCadencerList->end(),
                  [](TGLCadencer* c) { return c != nullptr; }))
    return;
  if (vHandler) vHandler->Destroy();
  vHandler.reset();
  vASAPCadencerList.reset();
}

}  // namespace

TASAPHandler::TASAPHandler(platform::IPlatform& platform) : FPlatform(platform) {
  platform::IMessageLoop& loop = platform.Loop();
  vWMTickCadencer = loop.RegisterMessage("TickGLCadencer");
  // The window procedure captures this, so the handler must stay at one address; it is held in
  // vHandler.
  FWindowHandle = loop.CreateMessageWindow([this](const TMessage& m) { WndProc(m); });
  // This first posted tick starts the cycle that WndProc keeps going.
  loop.PostMessage(FWindowHandle, vWMTickCadencer);
}

void TASAPHandler::Destroy() {
  if (FTimer != 0) FPlatform.Loop().StopTimer(FWindowHandle, FTimer);
  FTimer = 0;
  if (FWindowHandle != 0) FPlatform.Loop().DestroyMessageWindow(FWindowHandle);
  FWindowHandle = 0;
}

void TASAPHandler::WndProc(const TMessage& message) {
  platform::IMessageLoop& loop = FPlatform.Loop();
  const bool isTimer = message.Msg == WM_TIMER;
  if (isTimer) {
    // The timer serves as a one-shot: it is stopped as soon as its message arrives.
    loop.StopTimer(FWindowHandle, FTimer);
    FTimer = 0;
  }
  if (!isTimer && message.Time == FPlatform.Clock().TickCount()) {
    if (++FTooFastCounter > kTooFastLimit) {
      // Example: on the 5001st such message in a row, a one-millisecond timer starts. The return
      // below then posts no tick, so the WM_TIMER message is what resumes ticking.
      if (FTimer == 0) FTimer = loop.StartTimer(FWindowHandle, kTimerId, 1);
      FTooFastCounter = 0;
    }
  } else {
    FTooFastCounter = 0;
  }
  if (FTimer != 0) return;  // parked: the timer message resumes ticking
  if (vWndProcInLoop) return;
  vWndProcInLoop = true;
  struct TGuard {
    ~TGuard() { vWndProcInLoop = false; }
  } guard;

  if (message.Msg == vWMTickCadencer || isTimer) {
    // From the last to the first; cadencers activated meanwhile wait for the next round.
    for (size_t i = vASAPCadencerList->size(); i-- > 0;) {
      TGLCadencer* cadencer = (*vASAPCadencerList)[i];
      // A non-zero FProgressing means this cadencer is already inside its own Progress, for
      // example one called by hand that is now serving messages.
      if (!cadencer || cadencer->Mode() != TGLCadencerMode::cmASAP || !cadencer->Enabled() ||
          cadencer->FProgressing != 0)
        continue;
      if (loop.Terminated()) {
        // SetEnabled(false) leads to Deactivate, which empties this entry. FreeASAPIfUnused
        // returns at once here because vWndProcInLoop is set.
        cadencer->SetEnabled(false);
        continue;
      }
      try {
        cadencer->Progress();
      } catch (const std::exception& error) {
        // The error is reported to the loop and not passed on, so the other cadencers still tick.
        loop.ReportError(error);
        // The failing step may have destroyed it (its entry is then empty).
        if ((*vASAPCadencerList)[i] == cadencer) cadencer->SetEnabled(false);
      }
    }
  }

  // This is the only place entries are erased, so indices stay stable during the loop above.
  std::erase(*vASAPCadencerList, nullptr);
  if (!vASAPCadencerList->empty()) {
    loop.PostMessage(FWindowHandle, vWMTickCadencer);
  } else {
    // Frees this handler: nothing below may touch its members.
    vASAPCadencerList.reset();
    Destroy();
    vHandler.reset();
  }
}

// A snapshot for inspection; ListedCadencers counts only the non-empty entries.
TGLCadencerASAPState GLCadencerASAPState() {
  TGLCadencerASAPState state;
  state.HandlerExists = vHandler != nullptr;
  state.TickMessage = vWMTickCadencer;
  if (vHandler) {
    state.Window = vHandler->FWindowHandle;
    state.TooFastCounter = vHandler->FTooFastCounter;
    state.Timer = vHandler->FTimer;
  }
  if (vASAPCadencerList)
    state.ListedCadencers =
        size_t(std::count_if(vASAPCadencerList->begin(), vASAPCadencerList->end(),
                             [](TGLCadencer* c) { return c != nullptr; }));
  return state;
}

// ---- TGLCadencer ---------------------------------------------------------------------------

TGLCadencer::TGLCadencer(TComponent* owner, platform::IPlatform* platform)
    : TComponent(owner),
      FPlatform(platform ? *platform : platform::CurrentPlatform()),
      FFrequency(FPlatform.Clock().PerformanceFrequency()) {
  // downTime is set equal to the origin so that the pause term in SetEnabled is zero the first
  // time.
  downTime = FOriginTime = GetRawReferenceTime();
  SetEnabled(true);
}

TGLCadencer::~TGLCadencer() {
  if (FProgressing != 0) {
    // A destructor cannot throw, and the running Progress would go on using this object, so the
    // process aborts.
    std::fputs("Assertion failure: a cadencer was destroyed during its own Progress\n", stderr);
    std::abort();
  }
  BeginDestruction();
  Deactivate();
  FreeASAPIfUnused();
}

double TGLCadencer::GetRawReferenceTime() {
  switch (FTimeReference) {
    case TGLCadencerTimeReference::cmRTC:
      // Scaled by 86400, the seconds in a day, so that all three references count seconds.
      return FPlatform.Clock().LocalDateTime() * 86400.0;
    case TGLCadencerTimeReference::cmPerformanceCounter:
      // Without a high-resolution counter the millisecond tick count has to do.
      if (FFrequency == 0) return FPlatform.Clock().TickCount() / 1000.0;
      return double(FPlatform.Clock().PerformanceCounter()) / double(FFrequency);
    case TGLCadencerTimeReference::cmExternal:
      return FCurrentTime;
  }
  // This is reached only by a value outside the enumeration.
  throw EAssertionFailed();
}

double TGLCadencer::GetCurrenttime() {
  // Example: raw time 12.5, origin 10 and multiplier 2 give a current time of 5.0.
  FCurrentTime = (GetRawReferenceTime() - FOriginTime) * FTimeMultiplier;
  return FCurrentTime;
}

void TGLCadencer::Reset() {
  lastTime = 0;
  // Time restarts from 0, and downTime is moved as well so that a later re-enable does not count
  // time from before the reset.
  downTime = FOriginTime = GetRawReferenceTime();
}

void TGLCadencer::Progress() {
  if (FProgressing < 0) return;  // called from inside this cadencer's scene progression
  if (FEnabled) {
    // A negative SleepLength skips the sleep.
    if (FSleepLength >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(FSleepLength));
    if (FMode == TGLCadencerMode::cmASAP) {
      FPlatform.Loop().ProcessMessages();  // clicks and paints are served here, between steps
      // A message served during ProcessMessages may have deactivated this cadencer, taking it off
      // the list.
      if (!ListHolds(this)) return;
    }
  }
  // A non-zero count makes WndProc skip this cadencer and makes the destructor abort.
  ++FProgressing;
  struct TGuard {
    int32_t& Progressing;
    ~TGuard() { --Progressing; }
  } guard{FProgressing};

  if (!FEnabled) return;  // a message served above may have disabled it
  double newTime = GetCurrenttime();
  double deltaTime = newTime - lastTime;
  // lastTime is left as it was, so the next call sees the whole delay. Example: with MinDeltaTime
  // 0.02 and a delta of 0.015 nothing runs yet.
  if (FMinDeltaTime > deltaTime || FFixedDeltaTime > deltaTime) return;  // time accumulates
  if (FMaxDeltaTime > 0 && deltaTime > FMaxDeltaTime) {
    // The time beyond the longest step is dropped from the clock for good.
    FOriginTime += (deltaTime - FMaxDeltaTime) / FTimeMultiplier;
    deltaTime = FMaxDeltaTime;
    newTime = lastTime + FMaxDeltaTime;
  }
  double remaining = deltaTime;
  const double totalDelta = deltaTime;
  const double lastTimeBefore = lastTime;
  // With a fixed step, a delta of 0.035 and a step of 0.01 give three steps; the 0.005 left over
  // is carried into the next call, since lastTime only advances by whole steps.
  if (FFixedDeltaTime > 0) deltaTime = FFixedDeltaTime;

  while (remaining >= deltaTime) {
    lastTime += deltaTime;
    if (FScene && deltaTime != 0) {
      // TNegate flips the sign back even if the scene throws.
      FProgressing = -FProgressing;
      struct TNegate {
        int32_t& Progressing;
        ~TNegate() { Progressing = -Progressing; }
      } negateBack{FProgressing};
      FScene->Progress(deltaTime, lastTime);
    }
    if (!FSubscribedCadenceableComponents.empty()) {
      TGLProgressTimes times;
      times.DeltaTime = deltaTime;
      times.NewTime = lastTime;
      // By index: a subscriber may subscribe or unsubscribe others while it progresses.
      for (size_t i = 0; i < FSubscribedCadenceableComponents.size(); ++i)
        FSubscribedCadenceableComponents[i]->DoProgress(times);
    }
    // OnProgress gets newTime, the end of the whole interval, while subscribers get the time
    // reached by the current step.
    if (OnProgress && !IsDesigning()) OnProgress(this, deltaTime, newTime);
    // A zero step still reaches the subscribers and OnProgress once, but not the scene.
    if (deltaTime <= 0) break;
    // A step too small to change the remaining time would never end the loop.
    if (remaining - deltaTime == remaining) break;
    remaining -= deltaTime;
  }
  if (OnTotalProgress && !IsDesigning()) OnTotalProgress(this, totalDelta, lastTimeBefore);
}

void TGLCadencer::SetEnabled(bool enabled) {
  if (FEnabled == enabled) return;
  FEnabled = enabled;
  if (!IsDesigning()) {
    if (enabled)
      FOriginTime = GetRawReferenceTime() + FOriginTime - downTime;  // the pause does not count
    else
      downTime = GetRawReferenceTime();
  }
  UpdateActivation();
}

void TGLCadencer::SetTimeMultiplier(double multiplier) {
  if (multiplier == FTimeMultiplier) return;
  // A zero multiplier pauses by disabling and remembers the old multiplier for resuming.
  if (multiplier == 0) {
    lastMultiplier = FTimeMultiplier;
    SetEnabled(false);
  } else {
    const double rt = GetRawReferenceTime();
    if (FTimeMultiplier == 0) {
      SetEnabled(true);
      FOriginTime = rt - (rt - FOriginTime) * lastMultiplier / multiplier;
    } else {
      // The origin is moved so that the current time does not jump. Example: rt 20, origin 10 and
      // old multiplier 1 give a current time of 10; a new multiplier of 2 gives an origin of 15,
      // and (20 - 15) × 2 = 10.
      FOriginTime = rt - (rt - FOriginTime) * FTimeMultiplier / multiplier;
    }
  }
  FTimeMultiplier = multiplier;
}

void TGLCadencer::SetMode(TGLCadencerMode mode) {
  if (FMode == mode) return;
  // Deactivate acts on FMode, so it must run while the old mode is still set.
  if (FMode != TGLCadencerMode::cmManual) Deactivate();
  FMode = mode;
  UpdateActivation();
}

bool TGLCadencer::LinkedElsewhere(TComponent* component) const {
  // One component may be both the scene and a subscriber; its free notification is kept while
  // either link remains.
  return component == FScene ||
         std::find(FSubscribedCadenceableComponents.begin(), FSubscribedCadenceableComponents.end(),
                   component) != FSubscribedCadenceableComponents.end();
}

void TGLCadencer::SetScene(TGLWorld* scene) {
  if (FScene == scene) return;
  TGLWorld* old = FScene;
  // FScene is changed first so that LinkedElsewhere does not find old through it.
  FScene = scene;
  if (old && !LinkedElsewhere(old)) RemoveFreeNotification(old);
  if (scene) FreeNotification(scene);
  UpdateActivation();
}

void TGLCadencer::Subscribe(TGLCadenceAbleComponent* component) {
  // Null and duplicate subscriptions are ignored.
  if (!component ||
      std::find(FSubscribedCadenceableComponents.begin(), FSubscribedCadenceableComponents.end(),
                component) != FSubscribedCadenceableComponents.end())
    return;
  FSubscribedCadenceableComponents.push_back(component);
  FreeNotification(component);
}

void TGLCadencer::UnSubscribe(TGLCadenceAbleComponent* component) {
  auto it = std::find(FSubscribedCadenceableComponents.begin(),
                      FSubscribedCadenceableComponents.end(), component);
  if (it == FSubscribedCadenceableComponents.end()) return;
  FSubscribedCadenceableComponents.erase(it);
  if (!LinkedElsewhere(component)) RemoveFreeNotification(component);
}

void TGLCadencer::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) {
    // Keeps ticking without it.
    if (component == FScene) FScene = nullptr;
    std::erase(FSubscribedCadenceableComponents, component);
  }
  TComponent::Notification(component, operation);
}

void TGLCadencer::Loaded() {
  TComponent::Loaded();
  UpdateActivation();
}

void TGLCadencer::UpdateActivation() {
  // While loading, activation waits for Loaded.
  if (IsLoading()) return;
  if ((FMode == TGLCadencerMode::cmASAP || FMode == TGLCadencerMode::cmApplicationIdle) &&
      !IsDesigning() && FScene && FEnabled)
    Activate();
  else
    Deactivate();
}

void TGLCadencer::Activate() {
  switch (FMode) {
    case TGLCadencerMode::cmASAP:
      // The list is created lazily on the first activation.
      if (!vASAPCadencerList) vASAPCadencerList = std::make_unique<std::vector<TGLCadencer*>>();
      if (!ListHolds(this)) {
        // One handler serves one message loop.
        if (vHandler) Assert(&vHandler->FPlatform.Loop() == &FPlatform.Loop());
        vASAPCadencerList->push_back(this);
        // The handler is built after the push, and its constructor posts the first tick.
        if (!vHandler) vHandler = std::make_unique<TASAPHandler>(FPlatform);
      }
      break;
    case TGLCadencerMode::cmApplicationIdle:
      FPlatform.Loop().SetIdleHandler([this] {
        Progress();
        return true;
      });
      break;
    case TGLCadencerMode::cmManual:
      break;
  }
}

void TGLCadencer::Deactivate() {
  switch (FMode) {
    case TGLCadencerMode::cmASAP:
      if (vASAPCadencerList)
        std::replace(vASAPCadencerList->begin(), vASAPCadencerList->end(), this,
                     static_cast<TGLCadencer*>(nullptr));
      FreeASAPIfUnused();
      break;
    case TGLCadencerMode::cmApplicationIdle:
      // Passing an empty handler removes the idle handler from the loop.
      FPlatform.Loop().SetIdleHandler({});
      break;
    case TGLCadencerMode::cmManual:
      break;
  }
}

const TPropertyTable& TGLCadencer::Properties() {
  using C = TGLCadencer;
  // Built once, on the first call; the base class's properties come first.
  static const TPropertyTable table(
      TComponent::Properties(),
      {LinkProperty<C, TGLWorld>("Scene", "scene", &C::SetScene, &C::Scene),
       EventProperty<C>("OnProgress", "progress", &C::OnProgress),
       BoolProperty<C>("Enabled", &C::SetEnabled, &C::Enabled),
       EnumProperty<C>("Mode", &C::SetMode, &C::Mode,
                       TPropertyEnumNames<TGLCadencerMode>{
                           {"cmManual", TGLCadencerMode::cmManual},
                           {"cmASAP", TGLCadencerMode::cmASAP},
                           {"cmApplicationIdle", TGLCadencerMode::cmApplicationIdle}}),
       FloatProperty<C>("MaxDeltaTime", &C::SetMaxDeltaTime, &C::MaxDeltaTime),
       FloatProperty<C>("MinDeltaTime", &C::SetMinDeltaTime, &C::MinDeltaTime),
       FloatProperty<C>("FixedDeltaTime", &C::SetFixedDeltaTime, &C::FixedDeltaTime),
       IntProperty<C>("SleepLength", &C::SetSleepLength, &C::SleepLength, -1)});
  return table;
}

}  // namespace ukh
