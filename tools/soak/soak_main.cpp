// The soak run (make soak; not part of the test suite).
//   soak [--hours H] [--every MINUTES]   the whole timeline at the virtual clock, then H hours
//                                         (default 2) of scene 5, drawing nothing
//   soak --wrap                           runs the intro across the wrap of the millisecond clock
// Prints the resident memory and the heap in use at intervals and ends with a verdict; the exit
// code is 0 when the run holds.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/offscreen/offscreen_platform.h"
#include "tools/soak/clock_wrap.h"

namespace {

constexpr int64_t kFramesPerMinute = 3600;

int64_t ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
  }
  return -1;
}

// Bytes handed out by malloc: the main arena's and the blocks mapped on their own.
int64_t HeapInUseKiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>((info.uordblks + info.hblkhd) / 1024);
}

struct Sample {
  int64_t frame;
  int32_t scene;
  int64_t rssKiB, heapKiB, framesLive;
};

void Print(const Sample& s) {
  std::printf("%10lld  %5d  %8.1f  %8.1f  %12lld\n", static_cast<long long>(s.frame), s.scene,
              double(s.rssKiB) / 1024, double(s.heapKiB) / 1024, static_cast<long long>(s.framesLive));
  std::fflush(stdout);
}

int Soak(double hours, int64_t everyFrames) {
  CheckedIntro run(10'000'000);
  OffscreenIntro& intro = run.Intro();
  auto sample = [&] {
    return Sample{intro.Frame(), intro.State().sceneIndex, ResidentKiB(), HeapInUseKiB(),
                  run.Null().Seen().framesLive};
  };
  std::printf("soak: start-up done, %.1f MiB resident\n", double(ResidentKiB()) / 1024);
  std::printf("%10s  %5s  %8s  %8s  %12s\n", "frame", "scene", "RSS MiB", "heap MiB", "image frames");
  Print(sample());
  int32_t scene = intro.State().sceneIndex;
  while (intro.State().sceneIndex != 5) {
    if (!intro.Step()) break;
    if (intro.State().sceneIndex != scene) Print(sample()), scene = intro.State().sceneIndex;
  }
  if (intro.State().sceneIndex != 5) {
    std::printf("soak: FAIL, the intro ended before scene 5\n");
    return 1;
  }
  const int64_t scene5 = intro.Frame();
  const int64_t total = static_cast<int64_t>(hours * 60 * kFramesPerMinute);
  std::printf("soak: scene 5 from frame %lld; %lld more frames (%.2f h at 60 Hz)\n", static_cast<long long>(scene5),
              static_cast<long long>(total), hours);
  // The baseline is taken a minute into scene 5, once its pictures have all been made.
  std::vector<Sample> samples;
  for (int64_t done = 0; done < total;) {
    const int64_t step = std::min(done == 0 ? kFramesPerMinute : everyFrames, total - done);
    for (int64_t i = 0; i < step; ++i) {
      if (!intro.Step()) {
        std::printf("soak: FAIL, the intro ended at frame %lld\n", static_cast<long long>(intro.Frame()));
        return 1;
      }
    }
    done += step;
    samples.push_back(sample());
    Print(samples.back());
  }
  const Sample& first = samples.front();
  const Sample& last = samples.back();
  const int64_t rssGrowth = last.rssKiB - first.rssKiB;
  const int64_t heapGrowth = last.heapKiB - first.heapKiB;
  std::printf("soak: from frame %lld to %lld: resident %+lld KiB, heap %+lld KiB, image frames %lld -> %lld, "
              "%lld drawing calls, %lld with a non-finite argument\n",
              static_cast<long long>(first.frame), static_cast<long long>(last.frame),
              static_cast<long long>(rssGrowth), static_cast<long long>(heapGrowth),
              static_cast<long long>(first.framesLive), static_cast<long long>(last.framesLive),
              static_cast<long long>(run.Null().Seen().calls), static_cast<long long>(run.NonFiniteCalls()));
  // Flat: the heap does not grow, the page count moves by less than 1 MiB of allocator noise.
  const bool flat = heapGrowth <= 64 && rssGrowth < 1024 && last.framesLive == first.framesLive &&
                    last.scene == 5;
  const bool finite = run.NonFiniteCalls() == 0;
  std::printf("soak: %s\n", flat && finite ? "PASS, memory flat and every argument finite"
                                           : (!finite ? ("FAIL, non-finite argument in " + run.FirstNonFinite()).c_str()
                                                      : "FAIL, memory or state grew"));
  return flat && finite ? 0 : 1;
}

// Scene 1 runs from frame 5492 to 7492 (about 91.6 s to 125 s after boot), scene 2 to frame
// 12603 (210 s), scene 5 begins at frame 21704 (362 s). Each run wraps the clock in the middle of
// the scene named, draws 10 s either side of the wrap with OpenGL and goes on for 500 s in all.
int Wrap(int32_t millisBeforeWrap, int32_t scene) {
  const ClockWrapRun r = RunAcrossClockWrap(millisBeforeWrap, 30'000, 600);
  std::printf("soak --wrap: clock wrapped at frame %lld in scene %d, last scene %d; %lld frames run, %lld drawn "
              "with OpenGL (%lld drawing calls in all); %lld calls with a non-finite argument%s%s\n",
              static_cast<long long>(r.wrapFrame), r.sceneAtWrap, r.lastScene, static_cast<long long>(r.framesRun),
              static_cast<long long>(r.framesDrawnWithGL), static_cast<long long>(r.calls),
              static_cast<long long>(r.nonFiniteCalls), r.nonFiniteCalls ? ", first in " : "",
              r.firstNonFinite.c_str());
  const bool ok = !r.ended && r.sceneAtWrap == scene && r.nonFiniteCalls == 0;
  std::printf("soak --wrap: %s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  double hours = 2;
  int64_t every = 10 * kFramesPerMinute;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--wrap")) return Wrap(108'000, 1) | Wrap(167'000, 2);
    if (!std::strcmp(argv[i], "--hours") && i + 1 < argc) {
      hours = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--every") && i + 1 < argc) {
      every = static_cast<int64_t>(std::atof(argv[++i]) * kFramesPerMinute);
    } else {
      std::fprintf(stderr, "usage: soak [--hours H] [--every MINUTES] | soak --wrap\n");
      return 2;
    }
  }
  if (every < 1) every = 1;
  try {
    return Soak(hours, every);
  } catch (const std::exception& e) {
    std::printf("soak: FAIL, %s\n", e.what());
    return 1;
  }
}
