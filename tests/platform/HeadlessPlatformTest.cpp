// The headless platform's message queue order, timers, keys and recorders, which the engine
// and game tests rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "platform/SysColors.h"
#include "platform/headless/HeadlessPlatform.h"

namespace ukh::platform {
namespace {

// The input is queued before the two messages. The log shows it served first, then the messages in
// the order they were posted, with WParam carrying 1 and 2 into the handler's log line.
TEST(HeadlessMessageLoop, PostedMessagesArriveInOrderAfterPendingInput) {
  THeadlessPlatform p;
  std::vector<std::string> log;
  TWindowHandle w = p.Loop().CreateMessageWindow(
      [&](const TMessage& m) { log.push_back("msg " + std::to_string(m.WParam)); });
  uint32_t tick = p.Loop().RegisterMessage("TickGLCadencer");
  // Registering a name that was already registered returns the id it got the first time, and a
  // different name gets a different id.
  EXPECT_EQ(p.Loop().RegisterMessage("TickGLCadencer"), tick);
  EXPECT_NE(p.Loop().RegisterMessage("Other"), tick);

  p.Loop().PostInput([&] { log.push_back("click"); });
  p.Loop().PostMessage(w, tick, 1);
  p.Loop().PostMessage(w, tick, 2);
  p.Loop().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"click", "msg 1", "msg 2"}));
}

TEST(HeadlessMessageLoop, MessagesPostedWhileServingWaitForTheNextRound) {
  THeadlessPlatform p;
  int received = 0;
  TWindowHandle w = 0;
  w = p.Loop().CreateMessageWindow([&](const TMessage& m) {
    ++received;
    // A handler that posts again within a round feeds the queue endlessly, which shows that a
    // round serves only what was queued when it began.
    p.Loop().PostMessage(m.Window, m.Msg);  // re-posts itself forever
  });
  p.Loop().PostMessage(w, 0xC123);
  p.Loop().ProcessMessages();
  EXPECT_EQ(received, 1);
  // The re-posted message waits in the queue for the next round instead of being served in this
  // one.
  EXPECT_EQ(p.Loop().QueuedCount(w, 0xC123), 1u);
  p.Loop().DestroyMessageWindow(w);
  p.Loop().ProcessMessages();  // the queued message to the dead window is dropped
  EXPECT_EQ(received, 1);
}

TEST(HeadlessMessageLoop, MessagesAreStampedWithTheTickCountOfPosting) {
  THeadlessPlatform p;
  std::vector<uint32_t> stamps;
  TWindowHandle w =
      p.Loop().CreateMessageWindow([&](const TMessage& m) { stamps.push_back(m.Time); });
  // 1.0005 s becomes tick 1000, so the tick count drops the half millisecond. The stamp is taken
  // when the message is posted, not at 2.0 s when it is served.
  p.Clock().SetTime(1.0005);
  p.Loop().PostMessage(w, 1);
  p.Clock().SetTime(2.0);
  p.Loop().ProcessMessages();
  EXPECT_EQ(stamps, (std::vector<uint32_t>{1000}));
  EXPECT_EQ(p.Clock().TickCount(), 2000u);
}

TEST(HeadlessMessageLoop, TimersFireWhenDueAndRepeatUntilStopped) {
  THeadlessPlatform p;
  std::vector<uintptr_t> ids;
  TWindowHandle w = p.Loop().CreateMessageWindow([&](const TMessage& m) {
    if (m.Msg == WM_TIMER) ids.push_back(m.WParam);
  });
  // Starting the timer returns its id, 1. Each later 0.001 s advance makes it due once, so two
  // rounds give two WM_TIMER messages with the id in WParam, and the round before any advance
  // gives none.
  EXPECT_EQ(p.Loop().StartTimer(w, 1, 1), 1u);
  p.Loop().ProcessMessages();
  EXPECT_TRUE(ids.empty());  // not yet due
  p.Clock().Advance(0.001);
  p.Loop().ProcessMessages();
  p.Clock().Advance(0.001);
  p.Loop().ProcessMessages();
  EXPECT_EQ(ids, (std::vector<uintptr_t>{1, 1}));
  p.Loop().StopTimer(w, 1);
  p.Clock().Advance(0.001);
  p.Loop().ProcessMessages();
  EXPECT_EQ(ids.size(), 2u);
  // A window handle the loop does not know gets 0 instead of a timer id.
  EXPECT_EQ(p.Loop().StartTimer(w + 100, 1, 1), 0u);  // no such window
}

TEST(HeadlessMessageLoop, ErrorReportsAreRecordedAndShown) {
  THeadlessPlatform p;
  // The text of the exception is both recorded in ErrorReports and passed to the message box
  // recorder.
  p.Loop().ReportError(std::runtime_error("Boom"));
  EXPECT_EQ(p.Loop().ErrorReports, (std::vector<std::string>{"Boom"}));
  EXPECT_EQ(p.MessageBox().Shown, (std::vector<std::string>{"Boom"}));
}

TEST(HeadlessMessageLoop, AnErrorEscapingAHandlerIsReportedAndTheLoopGoesOn) {
  THeadlessPlatform p;
  int served = 0;
  TWindowHandle w = p.Loop().CreateMessageWindow([&](const TMessage& m) {
    ++served;
    if (m.WParam == 1) throw std::runtime_error("Handler failed");
  });
  p.Loop().PostMessage(w, 5, 1);
  p.Loop().PostMessage(w, 5, 2);
  p.Loop().ProcessMessages();
  // The first message throws, yet the second is still served, and the exception's text lands in
  // ErrorReports.
  EXPECT_EQ(served, 2);
  EXPECT_EQ(p.Loop().ErrorReports, (std::vector<std::string>{"Handler failed"}));
}

TEST(HeadlessClock, CounterAndTickCountFollowTheScriptedTime) {
  THeadlessClock c;
  c.SetTime(2.5);
  // Counter divided by frequency gives the scripted seconds, and the tick count is in
  // milliseconds: 2.5 s gives 2500.
  EXPECT_EQ(double(c.PerformanceCounter()) / double(c.PerformanceFrequency()), 2.5);
  EXPECT_EQ(c.TickCount(), 2500u);
  c.SetFrequency(10'000'000);
  // At 10,000,000 counts a second, 2.5 s is 25,000,000 counts. With a zero frequency the counter
  // reads 0.
  EXPECT_EQ(c.PerformanceCounter(), 25'000'000);
  c.SetFrequency(0);
  EXPECT_EQ(c.PerformanceCounter(), 0);
}

TEST(HeadlessKeyboard, DownBitWhileHeldPressedBitOnceAfterAPress) {
  THeadlessKeyboard k;
  EXPECT_EQ(k.GetAsyncKeyState(VK_UP), 0);
  k.SetKeyDown(VK_UP, true);
  // 0x8000 is the down bit and 0x0001 the pressed bit. The pressed bit is reported on the first
  // query after the press and cleared by it, so the second query gives 0x8000 only.
  EXPECT_EQ(uint16_t(k.GetAsyncKeyState(VK_UP)), 0x8001u);
  EXPECT_EQ(uint16_t(k.GetAsyncKeyState(VK_UP)), 0x8000u);
  k.SetKeyDown(VK_UP, false);
  EXPECT_EQ(k.GetAsyncKeyState(VK_UP), 0);
  k.TapKey(VK_LEFT);
  // A tap sets the pressed bit without leaving the key down.
  EXPECT_EQ(k.GetAsyncKeyState(VK_LEFT), 1);
}

TEST(HeadlessSound, ANewRequestReplacesWhatPlays) {
  THeadlessSound s;
  s.Play("Menu.wav", false);
  s.Play("Track01", true);
  EXPECT_EQ(s.Playing, "Track01");
  EXPECT_TRUE(s.PlayingLooped);
  s.Stop();
  EXPECT_EQ(s.Playing, "");
  // Every call is logged in order. Stop logs an empty name and empties Playing.
  EXPECT_EQ(s.Requests, (std::vector<TSoundRequest>{{TSoundRequest::skPlayOnce, "Menu.wav"},
                                                    {TSoundRequest::skPlayLooped, "Track01"},
                                                    {TSoundRequest::skStop, ""}}));
}

TEST(CurrentPlatform, GuardSetsAndRestores) {
  THeadlessPlatform a, b;
  EXPECT_FALSE(HasCurrentPlatform());
  // With no guard alive, CurrentPlatform throws instead of returning.
  EXPECT_THROW(CurrentPlatform(), Exception);
  {
    TCurrentPlatform ga(a);
    EXPECT_EQ(&CurrentPlatform(), &a);
    {
      TCurrentPlatform gb(b);
      EXPECT_EQ(&CurrentPlatform(), &b);
    }
    // The inner guard's destructor puts back the outer platform, not none.
    EXPECT_EQ(&CurrentPlatform(), &a);
  }
  EXPECT_FALSE(HasCurrentPlatform());
}

TEST(SysColors, ClassicPaletteAndSystemColourValues) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), (TRGB8{212, 208, 200}));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), (TRGB8{0, 0, 0}));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), (TRGB8{58, 110, 165}));
  EXPECT_EQ(GetSysColor(COLOR_GRADIENTACTIVECAPTION), (TRGB8{166, 202, 240}));
  // Indexes outside the table, negative or too large, give an all-zero colour.
  EXPECT_EQ(GetSysColor(-1), (TRGB8{}));
  EXPECT_EQ(GetSysColor(99), (TRGB8{}));
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clYellow), (TRGB8{255, 255, 0}));
  // Plain colour values are laid out as 0x00BBGGRR, so 0x00332211 gives red 0x11, green 0x22 and
  // blue 0x33.
  EXPECT_EQ(ColorToRGB(0x00332211), (TRGB8{0x11, 0x22, 0x33}));
}

}  // namespace
}  // namespace ukh::platform
