// The four windows as the program builds them: caption, frame and client size of each window,
// and every control's class, place, size, caption, font and tab order, against one table of
// the documented layout.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/Application.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindows.h"
#include "platform/SysColors.h"

namespace ukh {
namespace {

using platform::TColorValue;
using platform::TControlKind;
using platform::TControlLayout;
using platform::TFontSpec;
using platform::TWindowFrame;
using platform::TWindowLayout;

// The headless windows keep only captions and visibility: the layouts the program hands the
// window system are kept beside them, as any toolkit would build its widgets from them.
class TRecordingWindowSystem : public platform::THeadlessWindowSystem {
 public:
  // Records the layout before handing it to the headless system, so entry i of Layouts always
  // pairs with entry i of the base's Windows, which the test indexes side by side.
  platform::IWindow& CreateWindow(const TWindowLayout& layout) override {
    Layouts.push_back(layout);
    return THeadlessWindowSystem::CreateWindow(layout);
  }
  // One copy per CreateWindow call, in call order; its size is the number of windows the program
  // built.
  std::vector<TWindowLayout> Layouts;
};

// Packs red into the low byte, green into the next and blue into the third: Rgb(255, 255, 0) gives
// 0x00FFFF, the yellow of the readouts.
constexpr TColorValue Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return r | g << 8 | b << 16;
}
// The default text colour for most controls, and also the background the two sunken readouts must
// report.
constexpr TColorValue cWindowText = platform::SystemColor(platform::COLOR_WINDOWTEXT);

struct TRect {
  int32_t Left, Top, Width, Height;
};

// One row of the expected table. Background set to nullopt means the control must report no
// background of its own; a value means it must report one of exactly that colour.
struct TExpectedControl {
  const char* Name;
  TControlKind Kind;
  TRect Rect;
  const char* Caption;
  TFontSpec Font;
  int32_t TabOrder;  // -1: not a tab stop
  std::optional<TColorValue> Background;
  bool SunkenBorder;
};

// Caption is checked against the built window, while size, frame and visibility are checked
// against the recorded layout. Controls are listed in the order they are created.
struct TExpectedWindow {
  const char* Name;
  const char* Caption;
  int32_t ClientWidth, ClientHeight;
  TWindowFrame Frame;
  bool Visible;
  std::vector<TExpectedControl> Controls;  // in creation order
};

// The windows come in the order the application creates them: game, menu, loading, win. Only the
// win window starts hidden. Tab order counts from 0 within each window.
std::vector<TExpectedWindow> ExpectedWindows() {
  using K = TControlKind;
  const TFontSpec window{"MS Sans Serif", 11, cWindowText};
  const TFontSpec system{"System", 11, cWindowText};
  const TFontSpec pause{"System", 11, platform::SystemColor(platform::COLOR_GRADIENTACTIVECAPTION)};
  const TFontSpec readout{"Terminal", 24, Rgb(255, 255, 0)};
  const TFontSpec narrow{"Arial Narrow", 24, cWindowText};
  const std::nullopt_t face = std::nullopt;  // the window face shows through
  return {
      {"TForm1",
       "Ухабица",
       640,
       480,
       TWindowFrame::wfDialog,
       true,
       {
           {"Label1", K::ckLabel, {8, 8, 57, 17}, "Скорость:", window, -1, face, false},
           {"Label2", K::ckLabel, {104, 16, 24, 13}, "км/ч", window, -1, face, false},
           {"Label3", K::ckLabel, {144, 8, 40, 13}, "Бензин:", window, -1, face, false},
           {"Label4", K::ckLabel, {264, 16, 6, 13}, "л", window, -1, face, false},
           {"Label5", K::ckLabel, {296, 8, 38, 13}, "Ящики:", window, -1, face, false},
           {"Button1", K::ckButton, {567, 8, 65, 25}, "Выход", system, 0, face, false},
           {"GLWorldViewer1", K::ckGLView, {8, 40, 624, 432}, "", window, 1, face, false},
           {"SpeedText", K::ckStaticText, {72, 8, 25, 25}, "60", readout, 2, cWindowText, true},
           {"OilText", K::ckStaticText, {200, 8, 57, 25}, "2,0", readout, 3, cWindowText, true},
           {"BoxText", K::ckStaticText, {352, 8, 25, 25}, "10", readout, 4, cWindowText, false},
           {"Button2", K::ckButton, {496, 8, 65, 26}, "ПАУЗА", pause, 5, face, false},
           {"Button3", K::ckButton, {424, 8, 65, 25}, "СТАРТ", system, 6, face, false},
       }},
      {"TForm2",
       "Главное меню",
       300,
       300,
       TWindowFrame::wfDialog,
       true,
       {
           {"Image1", K::ckPicture, {152, 8, 137, 137}, "", window, -1, face, false},
           {"Image2", K::ckPicture, {152, 144, 137, 145}, "", window, -1, face, false},
           {"Image3", K::ckPicture, {26, 49, 100, 200}, "", window, -1, face, false},
           {"Button1", K::ckButton, {8, 264, 137, 25}, "В Ы Х О Д", window, 0, face, false},
           {"Button3", K::ckButton, {8, 8, 137, 25}, "Н А Ч А Т Ь", system, 1, face, false},
       }},
      {"TForm3",
       "Загрузка...",
       143,
       46,
       TWindowFrame::wfNone,
       true,
       {
           {"Label1", K::ckLabel, {8, 8, 123, 29}, "ЗАГРУЗКА. . .", narrow, -1, face, false},
       }},
      {"TForm4",
       "ПОЗДРАВЛЯЕМ",
       278,
       116,
       TWindowFrame::wfDialog,
       false,
       {
           {"StaticText1",
            K::ckStaticText,
            {72, 16, 134, 33},
            "Вы выиграли !",
            narrow,
            0,
            face,
            false},
           {"Button1", K::ckButton, {8, 64, 129, 33}, "OK", window, 1, face, false},
           {"Button2", K::ckButton, {144, 64, 129, 33}, "Cancel", window, 2, face, false},
       }},
  };
}

// Only the name, height and colour are compared.
void ExpectFont(const TFontSpec& actual, const TFontSpec& expected) {
  EXPECT_EQ(actual.Name, expected.Name);
  EXPECT_EQ(actual.Height, expected.Height);
  EXPECT_EQ(actual.Color, expected.Color);
}

// Start must succeed before anything is checked; each CreateWindow it makes adds one recorded
// layout.
TEST(WindowLayoutTest, EveryWindowAndControlAsTheProgramBuildsThem) {
  platform::THeadlessPlatform platform;
  platform::TCurrentPlatform current(platform);
  game::TApplication app(platform);
  TRecordingWindowSystem windows;
  ASSERT_TRUE(app.Start(windows));

  const std::vector<TExpectedWindow> expected = ExpectedWindows();
  // An exact count lets the loop below index both lists without going out of range.
  ASSERT_EQ(windows.Layouts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const TExpectedWindow& want = expected[i];
    const TWindowLayout& layout = windows.Layouts[i];
    SCOPED_TRACE(want.Name);
    // This is an assertion because a window created out of order would compare every later field
    // against the wrong row.
    ASSERT_EQ(layout.Name, want.Name) << "creation order";
    // Captions come from the built window, because the headless windows keep captions but not the
    // layout fields.
    platform::IWindow& built = *windows.Windows[i];
    EXPECT_EQ(built.Caption(), want.Caption);
    EXPECT_EQ(layout.ClientWidth, want.ClientWidth);
    EXPECT_EQ(layout.ClientHeight, want.ClientHeight);
    EXPECT_EQ(layout.Frame, want.Frame);
    EXPECT_EQ(layout.Visible, want.Visible);
    // Every window shares the same font and face colour, whatever its controls use.
    ExpectFont(layout.Font, {"MS Sans Serif", 11, cWindowText});
    EXPECT_EQ(layout.Color, platform::SystemColor(platform::COLOR_BTNFACE));

    std::vector<std::string> names, wantNames;
    for (const TControlLayout& c : layout.Controls) names.push_back(c.Name);
    for (const TExpectedControl& c : want.Controls) wantNames.push_back(c.Name);
    // Comparing the whole name list first gives one readable failure for a missing, extra or
    // reordered control. It also guarantees both control lists have the same length for index k.
    ASSERT_EQ(names, wantNames) << "the controls in creation order";
    for (size_t k = 0; k < want.Controls.size(); ++k) {
      const TExpectedControl& w = want.Controls[k];
      const TControlLayout& c = layout.Controls[k];
      SCOPED_TRACE(w.Name);
      EXPECT_EQ(c.Kind, w.Kind);
      EXPECT_EQ(c.Left, w.Rect.Left);
      EXPECT_EQ(c.Top, w.Rect.Top);
      EXPECT_EQ(c.Width, w.Rect.Width);
      EXPECT_EQ(c.Height, w.Rect.Height);
      EXPECT_EQ(built.Control(w.Name).Caption(), w.Caption);
      ExpectFont(c.Font, w.Font);
      EXPECT_EQ(c.TabOrder, w.TabOrder);
      // The flag must match whether the table gives a colour; the colour itself is compared only
      // when one is expected.
      EXPECT_EQ(c.HasBackground, w.Background.has_value());
      if (w.Background) {
        EXPECT_EQ(c.Background, *w.Background);
      }
      EXPECT_EQ(c.SunkenBorder, w.SunkenBorder);
    }
  }
  // EXPECT_EQ on a float requires this exact value, not just a close one, so any change in how the
  // viewer computes its field of view shows here.
  EXPECT_EQ(app.GLWorldViewer1().FieldOfView(), 153.9332885742188f);
}

}  // namespace
}  // namespace ukh
