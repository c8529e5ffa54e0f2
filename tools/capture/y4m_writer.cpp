/*
 * Writes the stream header on construction, then each picture as a frame mark followed by its
 * converted planes.
 */
#include "tools/capture/y4m_writer.h"

#include <cstring>

namespace {
constexpr char kFrameMark[] = "FRAME\n";
// Leaves out the terminating zero, which would shift the planes by a byte.
constexpr size_t kFrameMarkBytes = sizeof kFrameMark - 1;
}  // namespace

Y4mWriter::Y4mWriter(std::unique_ptr<ByteSink> sink, int width, int height, int rateNumerator, int rateDenominator)
    : sink_(std::move(sink)), width_(width), height_(height) {
  const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                             std::to_string(rateNumerator) + ":" + std::to_string(rateDenominator) +
                             " Ip A1:1 C420jpeg XCOLORRANGE=FULL\n";
  sink_->Write(header.data(), header.size());
}

void Y4mWriter::Encode(RgbaView picture, std::vector<uint8_t>& bytes) const {
  // The size is stated once, in the stream header, so every frame must match it.
  if (picture.width != width_ || picture.height != height_ || !picture.rgba)
    throw CaptureError("a frame does not have the video's size");
  // RGBA takes 4 bytes a pixel and 4:2:0 takes 1.5, hence 3 / 8: a 4 x 2 picture shrinks from 32
  // bytes to 12, plus 6 for the mark.
  bytes.resize(kFrameMarkBytes + picture.Bytes() * 3 / 8);
  std::memcpy(bytes.data(), kFrameMark, kFrameMarkBytes);
  ToYuv420(picture, bytes.data() + kFrameMarkBytes);
}

void Y4mWriter::WriteEncoded(const std::vector<uint8_t>& bytes) {
  sink_->Write(bytes.data(), bytes.size());
  ++frames_;
}

void Y4mWriter::Write(const Picture& picture) {
  // Encode sees only a pointer and dimensions, so the buffer's real length is checked here.
  if (picture.rgba.size() != picture.View().Bytes()) throw CaptureError("a frame does not have the video's size");
  std::vector<uint8_t> bytes;
  Encode(picture.View(), bytes);
  WriteEncoded(bytes);
}
