// The CPU driver against the OpenGL driver on the intro's own frames: the same run rendered by
// both, frame by frame, pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "runner/picture_agreement.h"

namespace {

// Frames of the opening and of every scene (and the egg walker in scene 4).
const std::vector<int64_t> kFrames = {200, 500, 700, 1500, 3086, 4700, 6492, 7000, 10047, 11200, 14453,
                                      15800, 17405, 19004, 20500, 22904};

// The intro lives only within this call, so one driver's run is over before the next begins; the
// pictures outlive it in the map.
std::map<int64_t, Picture> RenderAll(Render2DChoice driver) {
  OffscreenIntroOptions options;
  options.drawWith = driver;
  OffscreenIntro intro(options);
  std::map<int64_t, Picture> out;
  for (const int64_t f : kFrames) {
    out[f] = intro.Render(f);
    intro.StopDrawing();
  }
  return out;
}

TEST(CpuDriverAgreement, EveryPartMatchesTheGLPictureWithinTwoLevels) {
  const auto gl = RenderAll(Render2DChoice::OpenGL);
  const auto cpu = RenderAll(Render2DChoice::Cpu);
  for (const int64_t f : kFrames) {
    const Picture& a = gl.at(f);
    const Picture& b = cpu.at(f);
    // Both checks end the test at once: two empty pictures would pass the size comparison and
    // leave nothing to compare.
    ASSERT_EQ(a.rgba.size(), b.rgba.size()) << "frame " << f;
    ASSERT_FALSE(a.rgba.empty()) << "frame " << f;
    const PictureAgreement r = ComparePictures(a, b);
    // Printed for passing frames too; withinTwo is a fraction, so 0.995 shows as 99.5000%.
    std::printf("frame %6lld: %.4f%% within 2 levels, mean difference %.4f, largest %d\n", (long long)f,
                100 * r.withinTwo, r.meanDifference, r.largest);
    // These expectations let the loop go on, so a failing frame can still be dumped and later
    // frames compared.
    EXPECT_GE(r.withinTwo, PictureAgreement::kWithinTwoGoal) << "frame " << f;
    EXPECT_LT(r.meanDifference, PictureAgreement::kMeanDifferenceGoal) << "frame " << f;
    // With the variable set, both pictures of every frame reached are written, such as gl-200.ppm
    // and cpu-200.ppm; a file that cannot be opened is skipped without failing the test.
    if (const char* dir = std::getenv("AGREEMENT_DUMP")) {
      for (const auto& [name, pic] : {std::pair{"gl", &a}, std::pair{"cpu", &b}}) {
        const std::string path = std::string(dir) + "/" + name + "-" + std::to_string(f) + ".ppm";
        if (FILE* out = std::fopen(path.c_str(), "wb")) {
          std::fprintf(out, "P6\n%d %d\n255\n", pic->width, pic->height);
          // P6 holds three bytes a pixel, so each step of four writes red, green and blue and
          // passes over alpha.
          for (size_t i = 0; i < pic->rgba.size(); i += 4) std::fwrite(&pic->rgba[i], 1, 3, out);
          std::fclose(out);
        }
      }
    }
  }
}

}  // namespace
