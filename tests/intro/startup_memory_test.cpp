// What start-up leaves in memory: the decoded track and the pictures' pixels, and next to nothing
// beside them. No second copy of either, no decoder's state or buffers, no heap that a finished
// thread left behind with its freed memory still in it.
#include <gtest/gtest.h>

#if defined(__linux__) && defined(INTRO_HAVE_ASSETS_DATA)
#include <cstdio>
#include <memory>
#include <string>

#include "gfx/image.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/pixmap.h"
#include "gfx/render2d_module.h"
#include "intro/scenes.h"
#include "sound/audio_sample.h"
#include "sound/output/open_audio_output.h"
#include "sound/sample_format.h"
#include "sound/sample_loader.h"

namespace {

// The process's resident anonymous memory, kB, counted page by page (/proc/self/smaps_rollup).
long AnonymousKb() {
  FILE* rollup = std::fopen("/proc/self/smaps_rollup", "r");
  if (!rollup) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, rollup))
    if (std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) break;
  std::fclose(rollup);
  return kb;
}

long PixelBytes(const TImage& image) {
  long bytes = 0;
  for (const auto& pixmap : image.pixmaps) bytes += long{pixmap->pitch} * pixmap->height;
  return bytes;
}

// Bookkeeping beside the data: the images' and the sound's objects, the stacks' first pages,
// the heap's partly used pages. A decoder's state is about 190 kB, a finished thread's heap about
// as much, a picture's temporary copy 240 kB or more.
constexpr long kAllowanceKb = 256;

}  // namespace

TEST(StartupMemory, KeepsTheTrackAndThePicturesAndLittleElse) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator holds freed memory back on purpose";
#endif
  auto state = std::make_unique<IntroState>();  // the state itself is not start-up's to count
  OffscreenOptions options;
  options.withGL = false;
  SetPlatform(std::make_unique<OffscreenPlatform>(options));
  UseNullRender2DDriver(true);
  UseCaptureAudioOutput();
  const long before = AnonymousKb();
  ASSERT_GE(before, 0) << "no /proc/self/smaps_rollup";
  Startup(*state);
  const long after = AnonymousKb();

  const IntroImages& i = state->images;
  long dataBytes = 0;
  for (const auto* image : {&i.sunflowerStrip, &i.endPicture, &i.eggStrip, &i.bob, &i.logoStrip, &i.meadow, &i.sky,
                            &i.cloud, &i.sun, &i.fontImage, &i.fontBackImage}) {
    ASSERT_TRUE(*image);
    dataBytes += PixelBytes(**image);
  }
  // The track as the mixer holds it, decoded once more now that the figure is taken.
  const auto sample = LoadAudioSampleFromUrl(Url(std::string("incbin::eggi2.ogg")));
  ASSERT_TRUE(sample);
  dataBytes += long{sample->length} * FrameBytesOf(sample->format);

  EXPECT_LE(after - before, dataBytes / 1024 + kAllowanceKb)
      << "start-up added " << after - before << " kB of anonymous memory for " << dataBytes / 1024 << " kB of data";
}
#endif
