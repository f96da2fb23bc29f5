// The program's start-up, independent of the toolkit.
#include "game/Application.h"

#include <iostream>

#include "game/LevelLoader.h"
#include "game/Screenshot.h"
#include "game/WindowLayouts.h"
#include "platform/UserDirs.h"

namespace ukh::game {

TApplication::TApplication(platform::IPlatform& platform)
    : FPlatform(platform), FViewer(std::make_unique<TGLWorldViewer>()) {}

TApplication::~TApplication() {
  // The level's camera goes with the form; the view lets go of it first.
  if (FViewer) FViewer->SetCamera(nullptr);
  FForm1.reset();
}

bool TApplication::Start(platform::IWindowSystem& windowSystem) {
  windowSystem.SetApplicationTitle(cApplicationTitle);
  // All four exist before the level is built: the level wires every window's buttons.
  FWindows.Game = &windowSystem.CreateWindow(Form1Layout());
  FWindows.Menu = &windowSystem.CreateWindow(Form2Layout());
  FWindows.Loading = &windowSystem.CreateWindow(Form3Layout());
  FWindows.Win = &windowSystem.CreateWindow(Form4Layout());
  FForm1 = std::make_unique<TForm1>(FPlatform.Sound(), FWindows);
  TLevelViewerSettings viewer;
  try {
    viewer = LoadEmbeddedLevel(*FForm1, windowSystem, &FPlatform);
  } catch (const std::exception& e) {
    FPlatform.MessageBox().ShowMessage(e.what());
    return false;
  }
  FViewer->SetCamera(viewer.Camera);
  FViewer->SetFieldOfView(viewer.FieldOfView);
  FViewer->Buffer().SetBackgroundColor(viewer.BackgroundColor);
  FormCreate(*FForm1, FPlatform);
  FWindows.Game->OnKeyDown = [this](int32_t virtualKey) {
    if (virtualKey != platform::VK_F12) return false;
    TakeScreenshot();
    return true;
  };
  return true;
}

void TApplication::TakeScreenshot() {
  // Told on the terminal only: a message box would stop the car mid-drive.
  try {
    const std::string file =
        SaveScreenshot(*FViewer, platform::UserPicturesFolder(), FPlatform.Clock().LocalDateTime());
    std::cout << "Screenshot saved to " << file << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "Screenshot not saved: " << e.what() << std::endl;
  }
}

int TApplication::Run() {
  FPlatform.Loop().Run();
  return 0;
}

}  // namespace ukh::game
