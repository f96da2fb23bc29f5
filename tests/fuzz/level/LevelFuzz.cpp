// libFuzzer target for the level document: parsed, then built into a game window on the
// headless platform with the embedded pictures. A bad document must end in ELevelError and
// leave the window without components; any other exception, a crash or a leak is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/Form1.h"
#include "game/LevelDocument.h"
#include "game/LevelLoader.h"
#include "game/WindowLayouts.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ukh;
  platform::THeadlessPlatform headless;
  platform::TCurrentPlatform current{headless};
  platform::THeadlessWindowSystem windows;
  game::TGameWindows w;
  w.Game = &windows.CreateWindow(game::Form1Layout());
  w.Menu = &windows.CreateWindow(game::Form2Layout());
  w.Loading = &windows.CreateWindow(game::Form3Layout());
  w.Win = &windows.CreateWindow(game::Form4Layout());
  auto form = std::make_unique<game::TForm1>(headless.Sound(), w);
  try {
    const game::TLevelDocument doc = game::ParseLevelDocument(
        std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    game::LoadLevel(*form, doc, game::EmbeddedLevelFiles(), windows, &headless);
  } catch (const game::ELevelError&) {
    if (form->GLWorld1 != nullptr) std::abort();
  }
  return 0;
}
