#pragma once
// The CPU driver against OpenGL (Mesa's llvmpipe on the offscreen platform) on one program:
// both draw it into displays of the same size, and every pixel is compared, alpha included.
//
// The tolerance is per feature. The two drivers follow the same rules for coverage, blending
// and nearest sampling, so a program of primitives must agree exactly. A filtered image frame
// samples with weights that GL leaves to its implementation: the CPU driver weighs the two
// texels of each direction in 1/256 steps and rounds, as llvmpipe does, but where the weight
// itself lands within a rounding step of the next one the two may differ by a level per lerp.
// Blending after that only shrinks a difference (alpha and multiply scale it down, additive
// and the masked and solid modes keep or replace it), so kFilteredBound holds for the whole
// frame once any filtered frame is drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fuzz/draw_program.h"
#include "runner/picture.h"

class Platform;
class TGraphics;

namespace drawfuzz {

inline constexpr int kExactBound = 0;
inline constexpr int kFilteredBound = 2;
// Lines are not compared: where a line's end or its whole run lies exactly on a pixel's centre
// or edge, llvmpipe settles the tie by rules of its own that the CPU driver does not follow yet
// (docs/RELIABILITY.md). Their frames are still drawn by both drivers.
inline constexpr int kNotCompared = -1;

// The largest difference of any channel between two pictures of the same size, and where.
struct PixelDifference {
  int largest = 0;
  int64_t differing = 0;  // pixels with any channel apart
  int x = -1, y = -1;     // the first pixel (row by row) whose difference is the largest
};
// Throws std::invalid_argument for pictures of different sizes.
PixelDifference ComparePixels(const Picture& a, const Picture& b);

// The bound a program's pictures must keep.
int ToleranceFor(const DrawProgram& program);

class DriverComparison {
 public:
  // Installs the offscreen platform and opens a CPU and a GL display of this size (throws
  // std::runtime_error when either cannot be made). One comparison at a time per process.
  DriverComparison(int width, int height);
  ~DriverComparison();
  DriverComparison(const DriverComparison&) = delete;
  DriverComparison& operator=(const DriverComparison&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  struct Result {
    Picture cpu, gl;
    PixelDifference difference;
    int tolerance = 0;
    bool Agrees() const { return tolerance == kNotCompared || difference.largest <= tolerance; }
  };
  Result Compare(const DrawProgram& program);
  // The program drawn by one driver.
  Picture DrawCpu(const DrawProgram& program);
  Picture DrawGL(const DrawProgram& program);

 private:
  Picture Draw(const std::shared_ptr<TGraphics>& graphics, const DrawProgram& program);
  int width_, height_;
  std::unique_ptr<Platform> previous_;
  std::shared_ptr<TGraphics> cpu_, gl_;
};

// Drops ops one at a time while `stillFails` holds for what is left: a
// program whose difference is small enough to read and to keep as a regression case.
DrawProgram Minimize(DrawProgram program, const std::function<bool(const DrawProgram&)>& stillFails);

}  // namespace drawfuzz
