// capture: renders chosen frames of the intro offscreen (virtual 60 Hz clock, Mesa's software
// OpenGL) to PNG files, e.g.
//   capture --frames 200,500,700,scene0,scene3 --out docs/pictures
// A frame is a number (counting from 1) or "sceneN", the middle frame of scene N (for scene 5,
// the frame 1200 frames after it began, once its reveal is over).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/capture/offscreen_intro.h"

namespace {
struct Options {
  std::vector<std::string> frames;
  std::string out = ".";
  int32_t boot = OffscreenIntroOptions{}.bootMillis;
};

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "capture: %s\nusage: capture --frames N,N,sceneK,... [--out DIR] [--boot MILLIS]\n",
               why.c_str());
  std::exit(2);
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--frames") {
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');)
        if (!item.empty()) options.frames.push_back(item);
    } else if (arg == "--out") {
      options.out = value;
    } else if (arg == "--boot") {
      options.boot = std::stoi(value);
    } else {
      Usage("unknown option " + arg);
    }
  }
  if (options.frames.empty()) Usage("no frames given");
  return options;
}

// The first frame of every scene, from a run that draws nothing.
std::array<int64_t, 6> SceneStarts(int32_t boot) {
  std::array<int64_t, 6> starts{};
  OffscreenIntroOptions options;
  options.bootMillis = boot;
  OffscreenIntro intro(options);
  int32_t seen = -1;
  while (seen < 5 && intro.Step()) {
    // A scene's block first draws in the frame after the one that changed the index.
    for (int32_t k = seen + 1; k <= std::min(intro.State().sceneIndex, 5); ++k) starts[k] = intro.Frame() + 1;
    seen = intro.State().sceneIndex;
  }
  return starts;
}

int64_t ResolveFrame(const std::string& item, int32_t boot, std::array<int64_t, 6>& starts, bool& known) {
  if (item.rfind("scene", 0) == 0 && item.size() == 6 && item[5] >= '0' && item[5] <= '5') {
    if (!known) {
      starts = SceneStarts(boot);
      known = true;
    }
    const int k = item[5] - '0';
    return k == 5 ? starts[5] + 1200 : (starts[k] + starts[k + 1]) / 2;
  }
  try {
    size_t used = 0;
    const long long frame = std::stoll(item, &used);
    if (used == item.size() && frame >= 1) return frame;
  } catch (const std::exception&) {
  }
  Usage("not a frame: " + item);
}
}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseArguments(argc, argv);
  try {
    std::array<int64_t, 6> starts{};
    bool known = false;
    std::map<int64_t, std::string> wanted;  // frame -> file name, in frame order
    for (const auto& item : options.frames) {
      const int64_t frame = ResolveFrame(item, options.boot, starts, known);
      char name[64];
      std::snprintf(name, sizeof name, "frame_%05lld.png", static_cast<long long>(frame));
      wanted[frame] = name;
    }
    std::filesystem::create_directories(options.out);

    OffscreenIntroOptions runOptions;
    runOptions.bootMillis = options.boot;
    OffscreenIntro intro(runOptions);
    for (const auto& [frame, name] : wanted) {
      const Picture picture = intro.Render(frame);
      intro.StopDrawing();
      if (picture.Empty()) throw std::runtime_error("the intro ended before frame " + std::to_string(frame));
      const std::string path = (std::filesystem::path(options.out) / name).string();
      std::string why;
      if (!picture.WritePng(path, why)) throw std::runtime_error(path + ": " + why);
      std::printf("%s\n", path.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "capture: %s\n", e.what());
    return 1;
  }
  return 0;
}
