// The long run of the driver comparison: random programs from a seed, each drawn by the CPU
// driver and by OpenGL on llvmpipe, every pixel compared with the program's tolerance.
//   draw_diff --seed 7 --frames 100000 --findings DIR    random programs; each one that differs
//                                                       is kept in DIR as bytes and, minimized, as C++
//   draw_diff FILE...                                   the kept programs again, one by one
// Options: --width, --height (80 x 60), --bytes (the length of a random program, 512), --seconds
// (stop after this long), --max-findings (stop after this many, 20). Exits 1 when a program
// differed beyond its tolerance.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/draw_comparison.h"

namespace {

using drawfuzz::DrawProgram;
using drawfuzz::DriverComparison;

// A non-empty files list selects the replay of kept programs, and the random-run settings then go
// unused. Zero seconds means no time limit, and an empty findings name means differences are
// printed but not written to disk.
struct Options {
  uint64_t seed = 1;
  int64_t frames = 1000;
  int width = 80, height = 60;
  size_t bytes = 512;
  double seconds = 0;
  int maxFindings = 20;
  std::string findings;
  std::vector<std::string> files;
};

// Exit code 2 keeps a bad command line apart from 1, which means that a program differed.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "draw_diff: %s\n", why);
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    // Moves k on to the value, so the loop does not read it as an option or a file name. Usage
    // does not return, so argv is never read past its end here.
    const auto value = [&]() -> const char* {
      if (k + 1 >= argc) Usage(("missing value after " + a).c_str());
      return argv[++k];
    };
    if (a == "--seed") o.seed = std::strtoull(value(), nullptr, 10);
    else if (a == "--frames") o.frames = std::strtoll(value(), nullptr, 10);
    else if (a == "--width") o.width = std::atoi(value());
    else if (a == "--height") o.height = std::atoi(value());
    else if (a == "--bytes") o.bytes = std::strtoull(value(), nullptr, 10);
    else if (a == "--seconds") o.seconds = std::atof(value());
    else if (a == "--max-findings") o.maxFindings = std::atoi(value());
    else if (a == "--findings") o.findings = value();
    else if (a.starts_with("--")) Usage(("unknown option " + a).c_str());
    else o.files.push_back(a);
  }
  // Also catches a size that is not a number, since atoi turns it into 0.
  if (o.width <= 0 || o.height <= 0) Usage("the frame needs a size");
  return o;
}

// Expects a result that does not agree: only then is (d.x, d.y) sure to be a pixel of the
// pictures, as it stays (-1, -1) when they are equal.
void Report(const DrawProgram& program, const DriverComparison::Result& r) {
  const auto& d = r.difference;
  const auto pixel = [&](const Picture& p) {
    const Rgba c = p.At(d.x, d.y);
    char text[32];
    std::snprintf(text, sizeof text, "%d %d %d %d", c.r, c.g, c.b, c.a);
    return std::string(text);
  };
  std::printf("difference %d (tolerance %d) on %lld pixels; at (%d, %d) CPU %s, GL %s\n", d.largest, r.tolerance,
              static_cast<long long>(d.differing), d.x, d.y, pixel(r.cpu).c_str(), pixel(r.gl).c_str());
  // The first few pixels apart, to see the rule at work.
  int shown = 0;
  for (int y = 0; y < r.cpu.height && shown < 8; ++y)
    for (int x = 0; x < r.cpu.width && shown < 8; ++x)
      if (r.cpu.At(x, y) != r.gl.At(x, y)) {
        const Rgba a = r.cpu.At(x, y), b = r.gl.At(x, y);
        std::printf("  (%d, %d): CPU %d %d %d %d, GL %d %d %d %d\n", x, y, a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a);
        ++shown;
      }
  std::printf("%s", program.ToCpp().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  DriverComparison compare(o.width, o.height);
  // The tolerance is worked out anew for each shortened program. If a filtered program differs by
  // 3 and dropping its filtered ops leaves a difference of 1, that still fails, because the bound
  // has gone from 2 to 0.
  const auto fails = [&](const DrawProgram& p) { return !compare.Compare(p).Agrees(); };

  if (!o.files.empty()) {
    int status = 0;
    for (const std::string& file : o.files) {
      std::ifstream in(file, std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // The bytes are decoded for the frame size of this run, so a kept program needs the --width
      // and --height it was found with.
      const DrawProgram program = DrawProgram::FromBytes(bytes, o.width, o.height);
      const auto r = compare.Compare(program);
      std::printf("%s: %s\n", file.c_str(), r.Agrees() ? "agrees" : "differs");
      if (!r.Agrees()) {
        status = 1;
        const DrawProgram small = Minimize(program, fails);
        // Minimize returns only the program, so it is drawn once more to get the pictures and the
        // difference to print.
        Report(small, compare.Compare(small));
      }
    }
    return status;
  }

  if (!o.findings.empty()) std::filesystem::create_directories(o.findings);
  // One generator feeds the whole run, one draw per byte. With 512 bytes, frame 3 starts at draw
  // 1536, so a frame's program depends on the seed, on --bytes and on its number.
  std::mt19937_64 random(o.seed);
  std::vector<uint8_t> bytes(o.bytes);
  const auto start = std::chrono::steady_clock::now();
  int64_t frames = 0, filtered = 0, filteredApart = 0, findings = 0;
  int filteredLargest = 0;
  for (; frames < o.frames; ++frames) {
    // The clock is read only every 256 frames, so a run can go on for up to 255 frames after its
    // time is up.
    if (o.seconds > 0 && frames % 256 == 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= o.seconds)
      break;
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    const DrawProgram program = DrawProgram::FromBytes(bytes, o.width, o.height);
    const auto r = compare.Compare(program);
    // Counted before the verdict, so the summary also shows filtered differences that stay within
    // tolerance.
    if (program.DrawsFiltered()) {
      ++filtered;
      filteredApart += r.difference.largest > 0;
      filteredLargest = std::max(filteredLargest, r.difference.largest);
    }
    if (r.Agrees()) continue;
    ++findings;
    std::printf("frame %lld of seed %llu:\n", static_cast<long long>(frames), static_cast<unsigned long long>(o.seed));
    const DrawProgram small = Minimize(program, fails);
    Report(small, compare.Compare(small));
    if (!o.findings.empty()) {
      const std::string stem = o.findings + "/draw-" + std::to_string(o.seed) + "-" + std::to_string(frames);
      // The .bin file holds the full random bytes, which can be passed back as FILE; the .txt file
      // holds the minimized program as C++.
      std::ofstream(stem + ".bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
      std::ofstream(stem + ".txt") << small.ToCpp();
    }
    std::fflush(stdout);
    if (findings >= o.maxFindings) {
      // The break skips the loop's own increment, so this frame is counted by hand: stopping at
      // frame 99 reports 100 frames.
      ++frames;
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The floor of 1e-9 seconds keeps the rate from dividing by zero when the run ends at once, as
  // with --frames 0.
  std::printf(
      "draw_diff: %lld frames of %dx%d in %.0f s (%.0f a second), %lld beyond tolerance; %lld drew filtered "
      "frames, %lld of them apart, by at most %d\n",
      static_cast<long long>(frames), o.width, o.height, seconds, frames / std::max(seconds, 1e-9),
      static_cast<long long>(findings), static_cast<long long>(filtered), static_cast<long long>(filteredApart),
      filteredLargest);
  return findings ? 1 : 0;
}
