#pragma once
// Raw YUV4MPEG2 video: 4:2:0 with the chroma sited between each 2 x 2 block of pixels (C420jpeg),
// converted from RGB with the full-range BT.601 matrix, as JPEG does. The header says so with
// XCOLORRANGE=FULL so that players do not stretch the levels a second time.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/capture/output_file.h"
#include "tools/capture/picture.h"

// Full-range BT.601 luma of one pixel, and the chroma of the average of up to four pixels.
uint8_t LumaOf(Rgba p);
std::array<uint8_t, 2> ChromaOf(const Rgba* pixels, int count);

// The three planes of one frame (width and height even), Y then Cb then Cr.
std::vector<uint8_t> ToYuv420(const Picture& picture);

class Y4mWriter {
 public:
  // Frames at rateNumerator / rateDenominator per second.
  Y4mWriter(std::unique_ptr<ByteSink> sink, int width, int height, int rateNumerator, int rateDenominator);
  void Write(const Picture& picture);
  int64_t Frames() const { return frames_; }
  void Finish() { sink_->Close(); }
  void Publish() { sink_->Publish(); }

 private:
  std::unique_ptr<ByteSink> sink_;
  int width_, height_;
  int64_t frames_ = 0;
};
