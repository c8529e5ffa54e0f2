/*
 * Builds a WAV file whose header depends on the final frame count: a seekable file gets a
 * provisional header that Finish overwrites, any other gets header and held samples together at
 * the end.
 */
#include "tools/capture/wav_writer.h"

namespace {
// Low byte first, as WAV requires: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

constexpr uint32_t kFrameBytes = 4;
constexpr size_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit: about 6 h 45 min of sound at most.
constexpr int64_t kMaxFrames = (0xFFFFFFFFll - kHeaderBytes) / kFrameBytes;
}  // namespace

WavWriter::WavWriter(const std::string& path, const std::string& helps) : file_(path, helps) {
  const std::vector<uint8_t> header = Header();
  // Reserves the 44 header bytes, so samples land after them.
  if (file_.Seekable()) file_.Write(header.data(), header.size());
}

std::vector<uint8_t> WavWriter::Header() const {
  const uint32_t dataBytes = uint32_t(frames_) * kFrameBytes;
  std::vector<uint8_t> h;
  PutTag(h, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: one second is 44100 * 4 = 176400 data bytes,
  // giving 176436.
  Put32(h, uint32_t(kHeaderBytes - 8) + dataBytes);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  Put32(h, 16);
  Put16(h, 1);  // PCM
  Put16(h, 2);  // channels
  Put32(h, kHertz);
  Put32(h, kHertz * kFrameBytes);
  Put16(h, kFrameBytes);
  Put16(h, 16);
  PutTag(h, "data");
  Put32(h, dataBytes);
  return h;
}

void WavWriter::Append(const int16_t* samples, int64_t frames) {
  if (frames <= 0) return;
  // Checked before anything is stored; beyond this limit the 32-bit sizes in Header would wrap.
  if (frames_ + frames > kMaxFrames) throw CaptureError("cannot write " + file_.Named() + ": too long for a WAV file");
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(frames) * kFrameBytes);
  // Two samples per frame; the cast keeps the bit pattern, so -2 is stored as FE FF.
  for (int64_t i = 0; i < frames * 2; ++i) Put16(bytes, uint16_t(samples[i]));
  if (file_.Seekable())
    file_.Write(bytes.data(), bytes.size());
  else
    held_.insert(held_.end(), bytes.begin(), bytes.end());
  frames_ += frames;
}

void WavWriter::Finish() {
  const std::vector<uint8_t> header = Header();
  if (file_.Seekable()) {
    file_.WriteAt(0, header.data(), header.size());
  } else {
    file_.Write(header.data(), header.size());
    file_.Write(held_.data(), held_.size());
  }
  file_.Close();
}
