/*
 * Encodes a stereo float track into an Ogg Vorbis file. WriteMusic renders the track and hands it
 * to EncodeOggVorbis, which opens the file and runs a temporary Encoder over it. The three Vorbis
 * headers go out first, then the samples in blocks, and after each block the finished packets move
 * from the Vorbis analysis into the Ogg stream and on to the file as pages. An Encoder serves one
 * track, because encoding ends its stream.
 */
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "tools/assetgen/music/music.h"

namespace music {
namespace {

// A fixed stream serial number keeps the file identical from run to run.
constexpr int kSerialNumber = 0x45676732;
// Variable bit rate around 150 kbit/s for this material.
constexpr float kQuality = 0.48f;
// The last block may be shorter: 4,233,600 frames make 4134 full blocks and one of 384.
constexpr int kBlockFrames = 1024;

// Owns the libvorbis and libogg encoder state and releases it in the right order.
class Encoder {
 public:
  // The order matters: the analysis state is built from the settings, and the block from the
  // analysis state.
  Encoder() {
    vorbis_info_init(&info_);
    if (vorbis_encode_init_vbr(&info_, 2, kSampleRate, kQuality) != 0) {
      // The destructor does not run when the constructor throws, so the settings are released by
      // hand.
      vorbis_info_clear(&info_);
      throw std::runtime_error("Vorbis encoder refused the settings");
    }
    vorbis_comment_init(&comment_);
    vorbis_comment_add_tag(&comment_, "TITLE", "eggi2");
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, kSerialNumber);
  }
  ~Encoder() {
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  // The C structs hold raw pointers, so a copy would release the same memory twice.
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  void Encode(const StereoBuffer& pcm, std::ostream& out) {
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &id, &comments, &codebooks);
    // A decoder expects the headers in exactly this order: identification, comments, codebooks.
    ogg_stream_packetin(&stream_, &id);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
    // The headers end on a page of their own, so audio starts on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) WritePage(page, out);

    for (int at = 0; at < pcm.Frames(); at += kBlockFrames) {
      const int count = std::min(kBlockFrames, pcm.Frames() - at);
      float** buffer = vorbis_analysis_buffer(&dsp_, count);
      std::copy_n(pcm.left.begin() + at, count, buffer[0]);
      std::copy_n(pcm.right.begin() + at, count, buffer[1]);
      vorbis_analysis_wrote(&dsp_, count);
      Drain(out);
    }
    // Without this call the analysis would keep waiting for input and hold back the last samples.
    vorbis_analysis_wrote(&dsp_, 0);  // end of stream: the last page carries the final granule
    Drain(out);
    // Stream errors stick, so one check covers all the page writes above.
    if (!out) throw std::runtime_error("Error writing the music file");
  }

 private:
  // Takes out whatever is ready and returns once the analysis needs more samples, so a call may
  // write nothing.
  void Drain(std::ostream& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      // No packet is requested here, because packets come out through the bitrate calls that
      // follow.
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
        ogg_stream_packetin(&stream_, &packet);
        while (ogg_stream_pageout(&stream_, &page) != 0) WritePage(page, out);
      }
    }
    // The final page is seldom full, so it is forced out once the last packet is in.
    if (ogg_stream_eos(&stream_) != 0) {
      while (ogg_stream_flush(&stream_, &page) != 0) WritePage(page, out);
    }
  }

  static void WritePage(const ogg_page& page, std::ostream& out) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  }

  vorbis_info info_;
  vorbis_comment comment_;
  vorbis_dsp_state dsp_;
  vorbis_block block_;
  ogg_stream_state stream_;
};

}  // namespace

void EncodeOggVorbis(const StereoBuffer& pcm, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot open " + path + " for writing");
  Encoder().Encode(pcm, out);
  // Closing writes out the remaining buffer. Done explicitly, a failure such as a full disk still
  // reaches the check below.
  out.close();
  if (!out) throw std::runtime_error("Error writing " + path);
}

}  // namespace music

void WriteMusic(const std::string& path) { music::EncodeOggVorbis(music::RenderMusic(), path); }
