#pragma once
// Raw YUV4MPEG2 video: 4:2:0 with the chroma sited between each 2 x 2 block of pixels (C420jpeg),
// converted from RGB with the full-range BT.601 matrix, as JPEG does. The header says so with
// XCOLORRANGE=FULL so that players do not stretch the levels a second time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/picture.h"
#include "tools/capture/output_file.h"
#include "tools/capture/yuv420.h"

class Y4mWriter {
 public:
  // Frames at rateNumerator / rateDenominator per second.
  Y4mWriter(std::unique_ptr<ByteSink> sink, int width, int height, int rateNumerator, int rateDenominator);
  void Write(const Picture& picture);
  // Write() in two steps, so that frames can be converted on other threads: a frame as it is
  // stored (its mark and its planes) into `bytes`, which is safe on several threads at once, then
  // the stored frames written, one at a time, in their order.
  void Encode(RgbaView picture, std::vector<uint8_t>& bytes) const;
  void WriteEncoded(const std::vector<uint8_t>& bytes);
  int64_t Frames() const { return frames_; }
  void Finish() { sink_->Close(); }
  void Publish() { sink_->Publish(); }

 private:
  std::unique_ptr<ByteSink> sink_;
  int width_, height_;
  int64_t frames_ = 0;
};
