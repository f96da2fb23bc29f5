// The headless platform's scripted clock, in-process message queue, keys and recorders.
#include "platform/headless/HeadlessPlatform.h"

#include <cmath>

namespace ukh::platform {

// Converts the scripted nanoseconds into counts of FFrequency. A frequency of 0 always reads 0,
// and the default of 1e9 returns the nanoseconds untouched, with no round trip through double. For
// example, 1.5 s at 10 MHz gives 1.5e9 × 1e7 / 1e9 = 15,000,000.
int64_t THeadlessClock::PerformanceCounter() {
  if (FFrequency == 0) return 0;
  if (FFrequency == 1'000'000'000) return FNanoseconds;
  return int64_t(double(FNanoseconds) * double(FFrequency) / 1e9);
}

// Rounds to the nearest nanosecond rather than truncating, so a seconds value that binary cannot
// hold exactly does not come out one nanosecond short.
void THeadlessClock::SetTime(double seconds) {
  FNanoseconds = std::llround(seconds * 1e9);
}

// Each step is rounded by itself before it is added, so many small advances sum their rounded
// nanoseconds.
void THeadlessClock::Advance(double seconds) {
  FNanoseconds += std::llround(seconds * 1e9);
}

// The size is read before the insert, so names are numbered in order of first registration from
// kFirstRegisteredMessage. try_emplace leaves a known name alone, so "A", "B", "A" gives first,
// first+1, first.
uint32_t THeadlessMessageLoop::RegisterMessage(const std::string& name) {
  auto [it, added] =
      FRegistered.try_emplace(name, kFirstRegisteredMessage + uint32_t(FRegistered.size()));
  return it->second;
}

// Handles count up from 1 and are never reused, so a message queued for a destroyed window cannot
// reach a later one.
TWindowHandle THeadlessMessageLoop::CreateMessageWindow(TMessageProc proc) {
  TWindowHandle handle = FNextWindow++;
  FWindows.emplace(handle, std::move(proc));
  return handle;
}

// Drops every timer of the window. Messages already queued for it stay in the queue; Deliver
// discards them when they are served.
void THeadlessMessageLoop::DestroyMessageWindow(TWindowHandle window) {
  FWindows.erase(window);
  std::erase_if(FTimers, [window](const auto& t) { return t.first.first == window; });
}

// The handle is not checked here, so posting to an unknown window still queues the message. The
// sequence number is what lets ProcessMessages leave entries posted during a pass for the next
// one.
void THeadlessMessageLoop::PostMessage(TWindowHandle window, uint32_t msg, uintptr_t wParam,
                                       intptr_t lParam) {
  FQueue.push_back(
      {TMessage{window, msg, wParam, lParam, FClock.TickCount()}, {}, FNextSequence++});
}

void THeadlessMessageLoop::PostInput(std::function<void()> input) {
  FQueue.push_back({TMessage{}, std::move(input), FNextSequence++});
}

// An unknown window gets 0 and no timer. Starting an id that is already running replaces its
// interval and restarts its countdown from now.
uint32_t THeadlessMessageLoop::StartTimer(TWindowHandle window, uint32_t id,
                                          uint32_t milliseconds) {
  if (!FWindows.count(window)) return 0;
  FTimers[{window, id}] = TTimer{milliseconds, FClock.TickCount() + milliseconds};
  return id;
}

void THeadlessMessageLoop::StopTimer(TWindowHandle window, uint32_t id) {
  FTimers.erase({window, id});
}

void THeadlessMessageLoop::Deliver(const TMessage& message) {
  auto it = FWindows.find(message.Window);
  if (it == FWindows.end()) return;  // the window went away while the message waited
  // A copy: the procedure may destroy its own window.
  TMessageProc proc = it->second;
  // As the application object does: an error escaping a handler is reported, the loop goes on.
  try {
    proc(message);
  } catch (const std::exception& error) {
    ReportError(error);
  }
}

void THeadlessMessageLoop::ProcessMessages() {
  // Served by a nested call (from a handler) or not, an entry posted after this call began
  // waits for the next one.
  const uint64_t last = FNextSequence - 1;
  while (!FQueue.empty() && FQueue.front().Sequence <= last) {
    TEntry entry = std::move(FQueue.front());
    FQueue.pop_front();
    if (entry.Input)
      entry.Input();
    else
      Deliver(entry.Message);
  }
  const uint32_t now = FClock.TickCount();
  std::vector<std::pair<TWindowHandle, uint32_t>> due;
  for (auto& [key, timer] : FTimers)
    if (int32_t(now - timer.Due) >= 0) {
      // The next due time counts from now, not from the old due time, so a clock jump of several
      // intervals yields one WM_TIMER, not a burst.
      timer.Due = now + timer.Interval;
      due.push_back(key);
    }
  // Keys are collected first and delivered afterwards because handlers may start or stop timers.
  // The count check skips a timer that an earlier handler stopped in this pass.
  for (auto [window, id] : due)
    if (FTimers.count({window, id})) Deliver(TMessage{window, WM_TIMER, id, 0, now});
}

// An error from the handler is reported and counted as wanting more calls, so RunRounds keeps
// going.
bool THeadlessMessageLoop::CallIdle() {
  if (!FIdle) return false;
  auto idle = FIdle;  // the handler may replace itself
  try {
    return idle();
  } catch (const std::exception& error) {
    ReportError(error);
    return true;
  }
}

void THeadlessMessageLoop::RunRounds(int maxRounds) {
  for (int round = 0; round < maxRounds && !FTerminated; ++round) {
    ProcessMessages();
    if (FTerminated) break;
    // The idle handler runs only when processing left the queue empty. A handler that posts
    // something each time keeps the loop turning until maxRounds.
    bool moreIdle = FQueue.empty() && CallIdle();
    if (FQueue.empty() && !moreIdle) break;
  }
}

size_t THeadlessMessageLoop::QueuedCount(TWindowHandle window, uint32_t msg) const {
  size_t n = 0;
  for (const TEntry& e : FQueue)
    if (!e.Input && e.Message.Window == window && e.Message.Msg == msg) ++n;
  return n;
}

void THeadlessMessageLoop::ReportError(const std::exception& error) {
  ErrorReports.emplace_back(error.what());
  FMessageBox.ShowMessage(error.what());
}

// 0x8000 means held now. Bit 1 means pressed since the last query, and the query consumes it.
// TapKey followed by two queries gives 1, then 0. SetKeyDown(true) gives 0x8001, which is negative
// as int16_t.
int16_t THeadlessKeyboard::GetAsyncKeyState(int32_t virtualKey) {
  uint16_t state = FDown.count(virtualKey) ? 0x8000 : 0;
  if (FPressedSince.erase(virtualKey)) state |= 1;
  return int16_t(state);
}

void THeadlessKeyboard::SetKeyDown(int32_t virtualKey, bool down) {
  if (down) {
    FDown.insert(virtualKey);
    FPressedSince.insert(virtualKey);
  } else {
    FDown.erase(virtualKey);
  }
}

// Every call is recorded, repeats included. Playing always names the sound asked for last.
void THeadlessSound::Play(const std::string& name, bool looped) {
  Requests.push_back({looped ? TSoundRequest::skPlayLooped : TSoundRequest::skPlayOnce, name});
  Playing = name;
  PlayingLooped = looped;
}

void THeadlessSound::Stop() {
  Requests.push_back({TSoundRequest::skStop, {}});
  Playing.clear();
  PlayingLooped = false;
}

}  // namespace ukh::platform
