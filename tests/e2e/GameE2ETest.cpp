// The real program under a private Xvfb, driven as a player drives it: the loading notice
// before the menu, a game started, driven with the up arrow, paused, left, and the program
// ended from the menu with status 0. Screenshots of a failing run stay in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/SysColors.h"
#include "platform/xvfb/XvfbServer.h"
#include "tests/e2e/E2EHarness.h"

namespace ukh::test {
namespace {

using platform::TRGB8;
using namespace std::chrono_literals;

const std::string cGame = "Ухабица", cMenu = "Главное меню", cLoading = "Загрузка...";

const TRect cGameWin = CentredWindow(640, 480);
const TRect cMenuWin = CentredWindow(300, 300);
const TRect cLoadingWin = CentredWindow(143, 46);

// A control's rectangle on the screen from its place in its window's client area.
TRect In(TRect window, int left, int top, int w, int h) {
  return {window.X + left, window.Y + top, w, h};
}
int CentreX(TRect r) {
  return r.X + r.W / 2;
}
int CentreY(TRect r) {
  return r.Y + r.H / 2;
}

const TRect cView = In(cGameWin, 8, 40, 624, 432);
const TRect cSpeed = In(cGameWin, 72, 8, 25, 25);
const TRect cStart = In(cGameWin, 424, 8, 65, 25);
const TRect cPause = In(cGameWin, 496, 8, 65, 26);
const TRect cLeave = In(cGameWin, 567, 8, 65, 25);
const TRect cMenuStart = In(cMenuWin, 8, 8, 137, 25);
const TRect cMenuExit = In(cMenuWin, 8, 264, 137, 25);

bool Dark(TRGB8 p) {
  return p.R < 64 && p.G < 64 && p.B < 64;
}
bool Yellow(TRGB8 p) {
  return p.R > 200 && p.G > 200 && p.B < 80;
}
bool Green(TRGB8 p) {
  return p.G > p.R + 20 && p.G > p.B + 20;
}

std::string GamePath() {
  // A build of the program elsewhere can be checked with the same test.
  if (const char* other = std::getenv("UKH_E2E_GAME")) return other;
  return UKH_GAME_PATH;
}

class GameE2E : public TE2ETest {
 protected:
  // The program under test, started from an empty folder; `program` defaults to the game.
  void Start(const std::string& program = GamePath(),
             const TGameProcess::TEnvironment& environment = {}) {
    TE2ETest::Start(program, environment);
  }
  // From the menu: a new game, СТАРТ, and the up arrow held (released by TearDown's kill at the
  // latest).
  void DriveOff() {
    Game->Click(CentreX(cMenuStart), CentreY(cMenuStart));
    ASSERT_TRUE(Game->WaitForWindows({cGame}, 5)) << "the game window did not replace the menu";
    Game->ShotWhen("game", [](const TShot& s) { return s.Count(cSpeed, Yellow) > 10; });
    Game->Click(CentreX(cStart), CentreY(cStart));
    Game->ShotWhen("driving", [](const TShot& s) { return s.Count(cPause, Dark) > 20; });
    Game->KeyDown("Up");
  }
  void TearDown() override {
    if (Game && Server) std::system("xdotool keyup Up >/dev/null 2>&1");
    TE2ETest::TearDown();
  }

  const TRGB8 Face = platform::GetSysColor(platform::COLOR_BTNFACE);
};

TEST_F(GameE2E, LoadingMenuGamePauseLeaveAndExit) {
  Start();
  // Start-up: the loading notice is up before the menu, and the menu is alone afterwards.
  std::set<std::string> seen;
  ASSERT_TRUE(Game->WaitForWindows({cMenu}, 20, &seen)) << "the menu did not come up alone";
  const double toMenu = Game->SecondsSinceStart();
  std::printf("menu visible %.3f s after the start\n", toMenu);
  EXPECT_TRUE(seen.count(cLoading)) << "the loading window was never mapped";
  EXPECT_TRUE(seen.count(cGame)) << "the game window was never mapped at start-up";
  // The menu repaints what the notice covered once the notice is gone.
  const TRGB8 face = Face;
  TShot menu = Game->ShotWhen("1-menu", [face](const TShot& s) {
    return s.Count(cMenuStart, Dark) > 20 && s.Share(cLoadingWin, face) < 0.5;
  });
  EXPECT_EQ(Game->MappedWindows(), std::set<std::string>{cMenu});
  // Where the loading notice sat, the menu's pictures show: not a plain face-coloured box.
  EXPECT_LT(menu.Share(cLoadingWin, Face), 0.5);
  // The start button's caption is drawn; outside the menu the screen is bare.
  EXPECT_GT(menu.Count(cMenuStart, Dark), 20);
  EXPECT_EQ(menu.Pixel(cGameWin.X + 4, cGameWin.Y + 4), (TRGB8{0, 0, 0}));

  // "Н А Ч А Т Ь": the game window with "СТАРТ" and no "ПАУЗА".
  Game->Click(CentreX(cMenuStart), CentreY(cMenuStart));
  ASSERT_TRUE(Game->WaitForWindows({cGame}, 5)) << "the game window did not replace the menu";
  // The first frame of the view may come after the read-out (until then the closed menu's
  // pixels, grass pictures included, stay on the screen): both are waited for.
  TShot ready = Game->ShotWhen("2-game", [](const TShot& s) {
    return s.Count(cSpeed, Yellow) > 10 && s.Count(cView, Green) > cView.W * cView.H / 2;
  });
  EXPECT_GT(ready.Count(cStart, Dark), 20) << "no caption on the start button";
  EXPECT_GT(ready.Share(cPause, Face), 0.99) << "the pause button shows";
  EXPECT_GT(ready.Count(cSpeed, Yellow), 10) << "the speed read-out is empty";
  TShot readyLater = Game->Shot("3-game-later");
  EXPECT_LT(Difference(ready, readyLater, cView), 0.001) << "the view moves before СТАРТ";

  // "СТАРТ", then the up arrow held: the car drives off and the speed goes up.
  Game->Click(CentreX(cStart), CentreY(cStart));
  TShot started =
      Game->ShotWhen("4-started", [](const TShot& s) { return s.Count(cPause, Dark) > 20; });
  EXPECT_GT(started.Count(cPause, Dark), 20) << "no pause button while driving";
  EXPECT_GT(started.Share(cStart, Face), 0.99) << "the start button still shows";
  Game->KeyDown("Up");
  std::this_thread::sleep_for(1200ms);
  TShot driving = Game->Shot("5-driving");
  Game->KeyUp("Up");
  EXPECT_GT(Difference(started, driving, cView), 0.05) << "the view did not change";
  EXPECT_GT(Difference(started, driving, cSpeed), 0.05) << "the speed read-out did not change";
  EXPECT_GT(driving.Count(cSpeed, Yellow), 10) << "the speed read-out is empty";

  // "ПАУЗА": the view freezes.
  Game->Click(CentreX(cPause), CentreY(cPause));
  TShot paused =
      Game->ShotWhen("6-paused", [](const TShot& s) { return s.Count(cStart, Dark) > 20; });
  std::this_thread::sleep_for(500ms);
  TShot pausedLater = Game->Shot("7-paused-later");
  EXPECT_LT(Difference(paused, pausedLater, cView), 0.001) << "the view moves while paused";
  EXPECT_GT(paused.Count(cStart, Dark), 20) << "no start button while paused";

  // "Выход": back to the menu.
  Game->Click(CentreX(cLeave), CentreY(cLeave));
  ASSERT_TRUE(Game->WaitForWindows({cMenu}, 5)) << "Выход did not return to the menu";
  Game->Shot("8-menu-again");

  // A second game: the view comes back with a new GL context and shows the level again.
  Game->Click(CentreX(cMenuStart), CentreY(cMenuStart));
  ASSERT_TRUE(Game->WaitForWindows({cGame}, 5)) << "no second game";
  TShot again = Game->ShotWhen("9-second-game", [](const TShot& s) {
    return s.Count(cSpeed, Yellow) > 10 && s.Count(cView, Green) > cView.W * cView.H / 4;
  });
  EXPECT_GT(again.Count(cView, Green), cView.W * cView.H / 4) << "the second game shows no field";
  EXPECT_GT(again.Share(cStart, Face), 0.5) << "the second game does not wait for СТАРТ";
  EXPECT_GT(again.Count(cStart, Dark), 20);
  Game->Click(CentreX(cLeave), CentreY(cLeave));
  ASSERT_TRUE(Game->WaitForWindows({cMenu}, 5)) << "Выход did not return to the menu";

  // "В Ы Х О Д": the process ends with status 0.
  Game->Click(CentreX(cMenuExit), CentreY(cMenuExit));
  EXPECT_EQ(Game->WaitForExit(5), 0) << "the program did not end with status 0";
}

// F12 while the view shows the field: a PNG of the view's size in the pictures folder that
// user-dirs.dirs names, with the field's grass around the car at its centre, and its path on
// standard output.
TEST_F(GameE2E, F12SavesTheViewInThePicturesFolder) {
  namespace fs = std::filesystem;
  const fs::path home = fs::absolute(Artefacts() + "-program") / "home";  // TearDown's to remove
  fs::remove_all(home);
  fs::create_directories(home / ".config");
  std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Снимки\"\n";
  const std::string homeText = home.string();
  Start(GamePath(),
        {{"HOME", homeText.c_str()}, {"XDG_CONFIG_HOME", nullptr}, {"XDG_PICTURES_DIR", nullptr}});
  ASSERT_TRUE(Game->WaitForWindows({cMenu}, 20)) << "the menu did not come up alone";
  Game->ShotWhen("menu", [](const TShot& s) { return s.Count(cMenuStart, Dark) > 20; });
  Game->Click(CentreX(cMenuStart), CentreY(cMenuStart));
  ASSERT_TRUE(Game->WaitForWindows({cGame}, 5)) << "the game window did not replace the menu";
  Game->ShotWhen("game",
                 [](const TShot& s) { return s.Count(cView, Green) > cView.W * cView.H / 2; });

  Game->KeyDown("F12");
  Game->KeyUp("F12");
  const std::string said = "Screenshot saved to ";
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (Game->Stdout().find('\n') == std::string::npos && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  const std::string out = Game->Stdout();
  ASSERT_EQ(out.rfind(said, 0), 0u)
      << "standard output: " << out << "\nstandard error: " << Game->Stderr();
  const fs::path file = out.substr(said.size(), out.find('\n') - said.size());
  EXPECT_EQ(file.parent_path(), home / "Снимки");
  EXPECT_EQ(file.extension(), ".png");
  EXPECT_EQ(file.filename().string().rfind("ukhabitsa-", 0), 0u) << file;
  ASSERT_TRUE(fs::exists(file)) << file;
  const TRGBAImage picture = LoadPicture(file.string());
  ASSERT_EQ(picture.Width, cView.W);
  ASSERT_EQ(picture.Height, cView.H);
  // The middle third of the picture, the car at its centre: grass all around it.
  TShot saved{picture, file.string()};
  const TRect middle{picture.Width / 3, picture.Height / 3, picture.Width / 3, picture.Height / 3};
  EXPECT_GT(saved.Count(middle, Green), middle.W * middle.H / 2) << file;
  EXPECT_TRUE(Green(saved.Pixel(picture.Width / 2, picture.Height / 2 - 40)));
}

// Ctrl+C, kill and a session's logout end the game promptly, from the menu and while the car
// drives (music playing, the up arrow held), with the status a shell expects: 128 + signal.
struct TSignalCase {
  int Signal;
  bool Driving;
};

class GameSignalE2E : public GameE2E, public ::testing::WithParamInterface<TSignalCase> {};

// Under AddressSanitizer the leak check scans the heap after the program has done its own
// ending (about 1 s here, more on a loaded machine): the checker's time, not the game's, which
// the other builds hold to the 2 s.
#if defined(__SANITIZE_ADDRESS__)
constexpr double cLeakScan = 3;
#else
constexpr double cLeakScan = 0;
#endif

TEST_P(GameSignalE2E, EndsTheGameWithinTwoSeconds) {
  Start();
  ASSERT_TRUE(Game->WaitForWindows({cMenu}, 20)) << "the menu did not come up alone";
  Game->ShotWhen("menu", [](const TShot& s) { return s.Count(cMenuStart, Dark) > 20; });
  if (GetParam().Driving) {
    DriveOff();
    if (HasFatalFailure()) return;
    std::this_thread::sleep_for(300ms);
  }
  const auto sent = std::chrono::steady_clock::now();
  Game->Signal(GetParam().Signal);
  const int status = Game->WaitForExit(2 + cLeakScan);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  std::printf("ended %.3f s after the signal\n", took);
  EXPECT_EQ(status, 128 + GetParam().Signal) << "not ended within 2 s with 128 + signal";
}

INSTANTIATE_TEST_SUITE_P(Signals, GameSignalE2E,
                         ::testing::Values(TSignalCase{SIGTERM, false}, TSignalCase{SIGTERM, true},
                                           TSignalCase{SIGINT, false}, TSignalCase{SIGINT, true}),
                         [](const auto& info) {
                           return std::string(info.param.Signal == SIGTERM ? "Term" : "Int") +
                                  (info.param.Driving ? "WhileDriving" : "AtTheMenu");
                         });

// The program in a folder of its own with every data file but the car's model: the start-up
// error stays on top of the menu that the first frame opens while it is shown, and names the
// file and every folder searched.
TEST_F(GameE2E, AMissingModelIsReportedOnTopNamingTheFileAndTheFolders) {
  if (!platform::ProgramAvailable("tesseract"))
    GTEST_SKIP() << "tesseract is not installed (scripts/deps.sh --test installs it)";
  namespace fs = std::filesystem;
  const fs::path game = fs::absolute(GamePath());
  fs::path data = game.parent_path();
  if (!fs::exists(data / "Hous.3ds")) data = (data / "../share/ukhabitsa").lexically_normal();
  const fs::path bare = fs::path(Artefacts() + "-program");  // TearDown's to remove
  fs::remove_all(bare);
  fs::create_directories(bare);
  fs::copy_file(game, bare / "ukhabitsa");
  for (const char* file : {"Hous.3ds", "03.bmp", "04.bmp", "05.bmp", "menu_image1.png",
                           "menu_image2.bmp", "menu_image3.png", "Menu.wav", "Track01.wav"})
    fs::copy_file(data / file, bare / file);
  Start((bare / "ukhabitsa").string());

  // The notice and the menu, the notice above: it carries the application title, which the
  // hidden game window shares, and is not the game window's size.
  auto noticeOnTop = [this](TTopWindow* notice) {
    const std::vector<TTopWindow> stack = Game->WindowStack();
    if (stack.size() != 2 || stack.front().Title != cMenu || stack.back().Title != cGame ||
        stack.back().Rect.W == cGameWin.W)
      return false;
    *notice = stack.back();
    return true;
  };
  // The first frame raises the menu while the notice is up; the notice is back on top a moment
  // later, so one sample that shows it there is the answer.
  TTopWindow notice;
  bool onTop = false;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!(onTop = noticeOnTop(&notice)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(onTop) << "no notice above the menu";
  // What the screen shows there is the notice: its white icon box with the blue "!", its
  // face, and text; not the menu's pictures.
  auto white = [](TRGB8 p) { return p == TRGB8{255, 255, 255}; };
  auto blue = [](TRGB8 p) { return p.B > 200 && p.R < 60 && p.G < 60; };
  const TRect r = notice.Rect;
  TShot shot = Game->ShotWhen("notice", [&](const TShot& s) {
    return s.Count(r, white) > 1000 && s.Count(r, blue) > 30 && s.Count(r, Dark) > 100;
  });
  EXPECT_GT(shot.Count(r, white), 1000) << "no icon box";
  EXPECT_GT(shot.Count(r, blue), 30) << "no exclamation mark";
  EXPECT_GT(shot.Count(r, Dark), 100) << "no text";
  EXPECT_GT(shot.Count(r, [](TRGB8 p) { return p.R == p.G && p.G == p.B; }), r.W * r.H * 3 / 4)
      << "the notice is covered by something coloured";
  EXPECT_TRUE(noticeOnTop(&notice)) << "the notice went under again";
  // The menu came up under it, its start button uncovered.
  EXPECT_GT(shot.Count(cMenuStart, Dark), 20);

  // What the player reads in the box names the file (the rest, with its long paths, is checked
  // letter by letter on standard error, where the same text goes).
  // The text only: the icon to its left and the button row below it confuse the OCR's layout.
  const std::string read = Game->ReadText("notice-text", {r.X + 60, r.Y, r.W - 60, r.H - 40});
  EXPECT_NE(read.find("Cannot open file \"Car_02.3ds\""), std::string::npos) << read;
  EXPECT_NE(read.find("working"), std::string::npos) << read;

  // "... it is not in the working directory RUN, PROGRAM-FOLDER and PROGRAM-FOLDER/../share/..."
  const std::string errors = Game->Stderr();
  const fs::path folder = fs::canonical(bare);
  const std::string folders =
      "the working directory " + fs::canonical(fs::path(Artefacts()) / "run").string() + ", " +
      folder.string() + " and " + (folder / "../share/ukhabitsa").lexically_normal().string();
  EXPECT_NE(errors.find("\"Car_02.3ds\""), std::string::npos) << errors;
  EXPECT_NE(errors.find(folders), std::string::npos) << errors << "\nlacks: " << folders;

  // OK closes it; the menu stays and still ends the program.
  Game->Click(r.X + r.W - 55, r.Y + r.H - 22);
  ASSERT_TRUE(Game->WaitForWindows({cMenu}, 5)) << "OK did not close the notice";
  Game->Click(CentreX(cMenuExit), CentreY(cMenuExit));
  EXPECT_EQ(Game->WaitForExit(5), 0);
}

}  // namespace
}  // namespace ukh::test
