#pragma once
// Runs scene routines on the offscreen platform at its virtual 60 Hz clock: with the drawing
// driver that draws nothing for state checks, or with OpenGL to read the picture back. The
// state starts with the values start-up gives the scenes; images are small pictures made here.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "gfx/image.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/pixmap.h"
#include "gfx/render2d.h"
#include "gfx/render2d_module.h"
#include "harness/harness.h"
#include "intro/scenes.h"
#include "intro/state.h"
#include "intro/tables.h"
#include "support/random.h"

namespace scenetest {

// A picture of `frames` cells side by side, cell f filled with color(f); opaque.
inline std::shared_ptr<TImage> SolidStrip(int width, int height, int frames,
                                          const std::function<uint32_t(int)>& argb) {
  auto pixmap = TPixmap::Create(width * frames, height, Rgba8888);
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixmap->WritePixel(f * width + x, y, argb(f));
  return LoadImageStrip(ImageSource(pixmap), width, height, 0, frames, 0);
}
inline std::shared_ptr<TImage> SolidImage(int width, int height, uint32_t argb) {
  return SolidStrip(width, height, 1, [argb](int) { return argb; });
}

class SceneRun : public ::testing::Test {
 protected:
  // Call first in each test: installs the platform and opens the 800 x 600 display, with the
  // clock reading `clock` once the display is open (opening presents frames of its own).
  void Open(bool withGL, int32_t clock = 10'000'000) {
    OpenAtBoot(withGL, clock);
    const int32_t drift = ElapsedMillis() - clock;
    if (drift == 0) return;
    TearDown();
    OpenAtBoot(withGL, clock - drift);
    ASSERT_EQ(ElapsedMillis(), clock);
  }
  void OpenAtBoot(bool withGL, int32_t bootMillis) {
    OffscreenOptions options;
    options.bootMillis = bootMillis;
    options.withGL = withGL;
    auto p = std::make_unique<OffscreenPlatform>(options);
    platform = p.get();
    SetPlatform(std::move(p));
    UseNullRender2DDriver(!withGL);
    StartRender2DModule();
    ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
    ResetRandomState();
    s = std::make_unique<IntroState>();
    StartUpValues(*s);
    FrameStart();
  }
  void TearDown() override {
    CloseDisplay();
    SelectGraphicsDriver(nullptr, 0);
    SetPlatform(nullptr);
    UseNullRender2DDriver(false);
  }

  // What start-up leaves for the scenes (the parts they read).
  static void StartUpValues(IntroState& st) {
    st.W = 800;
    st.H = 600;
    st.glowIndex = 1;
    st.eggTick = static_cast<float>(ElapsedMillis());
    st.dotTickMillis = static_cast<float>(ElapsedMillis());
    st.dotScale.fill(0.3f);
    st.driftWidth = 800;
    st.driftHeight = 600;
    ReadDotTables(st);
    ReadBobFigure(st);
    float band = 0;
    for (int i = 1; i <= 800; ++i) {
      band += 0.3f;
      st.bandRed[i] = 1.0f;
      st.bandGreen[i] = st.bandBlue[i] = band;
    }
    for (int k = 1; k <= kStarCount; ++k) {
      st.starX[k] = static_cast<float>(RandomRange(DisplayWidth(), 0));
      st.starY[k] = static_cast<float>(RandomRange(DisplayHeight(), 0));
    }
    for (int i = 0; i < 10; ++i) {
      st.cloudX[i] = i == 0 ? 0.0f : i < 5 ? i * 100 * 1.5f : static_cast<float>((10 - i) * 192 - 128);
      st.cloudY[i] = 130;
      st.cloudSpeed[i] = 0.04f + i * 0.01f;
    }
  }

  // The drawing state every frame but the first starts with.
  static void FrameStart() {
    SetBlendMode(BlendAlpha);
    SetDrawAlpha(1.0f);
    SetDrawColor(255, 255, 255);
    SetDrawScale(1, 1);
  }
  // Clears, runs `draw`, and presents: one frame at the virtual clock.
  void Frame(const std::function<void()>& draw) {
    ClearFrame();
    draw();
    FrameStart();
    PresentFrame(-1);
  }
  // The framebuffer as drawn so far (GL runs only).
  Picture Read() { return {800, 600, platform->ReadWindowPixels()}; }

  OffscreenPlatform* platform = nullptr;
  std::unique_ptr<IntroState> s;
};

}  // namespace scenetest
