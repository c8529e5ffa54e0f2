/*
 * Encodes sine tones into Ogg Vorbis files held in memory and decodes such files again with
 * vorbisfile, which gives the tests a reference to compare with. Encoding sends samples through
 * libvorbis blocks and packets into Ogg pages, which are appended to one byte vector. Decoding
 * reads that vector through small callbacks that imitate a seekable file. The two shared files are
 * encoded on first use and then kept, so streams may borrow their bytes.
 */
#include "sound/ogg_fixture.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace {
// The page points into memory of the Ogg stream state that later calls reuse, so its bytes are
// copied out at once.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Borrows the vector. MemRead and MemSeek keep pos between 0 and the size, so the subtraction in
// MemRead cannot wrap around.
struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

// Follows fread: returns whole elements, while pos moves by all bytes copied. With 10 bytes left,
// a request for 5 elements of 3 copies 10 and returns 3. A size of zero copies nothing and skips
// the division.
size_t MemRead(void* dst, size_t size, size_t count, void* source) {
  auto& file = *static_cast<MemoryFile*>(source);
  const size_t n = std::min(size * count, file.bytes->size() - file.pos);
  std::memcpy(dst, file.bytes->data() + file.pos, n);
  file.pos += n;
  return size ? n / size : 0;
}
// An origin other than 0 or 1 counts from the end. In a 100-byte file, offset -30 from the end
// gives 70; a target outside 0 to 100 returns -1 and leaves pos as it was.
int MemSeek(void* source, ogg_int64_t offset, int origin) {
  auto& file = *static_cast<MemoryFile*>(source);
  const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(file.pos) : static_cast<int64_t>(file.bytes->size());
  const int64_t to = base + offset;
  if (to < 0 || to > static_cast<int64_t>(file.bytes->size())) return -1;
  file.pos = static_cast<size_t>(to);
  return 0;
}
long MemTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }
}  // namespace

std::vector<uint8_t> EncodeOgg(const OggRecipe& recipe) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, recipe.channels, recipe.hertz, 0.3f) != 0) {
    throw std::runtime_error("vorbis_encode_init_vbr refused the format");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // A constant serial number keeps the page headers, and with them the checksums, the same from
  // run to run.
  ogg_stream_init(&stream, 20261215);

  std::vector<uint8_t> out;
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Flushing forces the three header packets out now, because Vorbis audio has to begin on a fresh
  // page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  // Moves everything the encoder has ready into pages. It must run after each
  // vorbis_analysis_wrote; full pages are appended here, and a partly filled one waits for more
  // packets or for the final flush.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        // Must happen before the packet enters the stream, as the page takes its granule position
        // from there. With 88200 encoded frames and 44100 extra, the file claims 132300.
        if (packet.e_o_s) packet.granulepos += recipe.extraFrames;
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
      }
    }
  };
  constexpr int kChunk = 1024;
  for (int done = 0; done < recipe.frames; done += kChunk) {
    // The last chunk may be short: 4410 frames go in as four chunks of 1024 and one of 314.
    const int n = std::min(kChunk, recipe.frames - done);
    // Asked for again on every round, since libvorbis owns this buffer and may move it.
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    for (int c = 0; c < recipe.channels; ++c) {
      const double pitch = 220.0 * (c + 1);
      for (int i = 0; i < n; ++i) {
        // Using done + i keeps the phase running across chunks; restarting at i would put a jump
        // at each boundary.
        buffer[c][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * pitch * (done + i) / recipe.hertz));
      }
    }
    vorbis_analysis_wrote(&dsp, n);
    drain();
  }
  // Writing zero frames marks the end. Without it no packet carries the end-of-stream flag, and
  // extraFrames would not be applied.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  // Torn down in reverse order of setup, since the block refers to the encoder state and that
  // state to the info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> DecodeWithVorbisfile(const std::vector<uint8_t>& file) {
  MemoryFile source{&file};
  OggVorbis_File vf;
  // With no close callback, vorbisfile leaves the source alone, which is a local object here.
  const ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
  if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) throw std::runtime_error("not Ogg Vorbis");
  std::vector<uint8_t> pcm;
  char chunk[4096];
  int bitstream = 0;
  // One ov_read may return less than the chunk, so only the bytes it reports are appended. Zero
  // ends the data; a negative value is an error, such as a hole left by a damaged page.
  long got;
  while ((got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &bitstream)) > 0) pcm.insert(pcm.end(), chunk, chunk + got);
  ov_clear(&vf);
  // Checked only after ov_clear, so the decoder is released before the exception leaves.
  if (got < 0) throw std::runtime_error("decoding failed");
  return pcm;
}

const std::vector<uint8_t>& StereoOgg() {
  static const std::vector<uint8_t> file = EncodeOgg({2, 44100, 4410, 0});
  return file;
}

const std::vector<uint8_t>& MonoOgg() {
  static const std::vector<uint8_t> file = EncodeOgg({1, 22050, 2205, 0});
  return file;
}

std::vector<uint8_t> TinyPng() {
  return {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
          0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00,
          0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01,
          0x01, 0x00, 0xc9, 0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60,
          0x82};
}

std::shared_ptr<TStream> StreamOver(const std::vector<uint8_t>& file) {
  return TRamStream::Create(file.data(), static_cast<int32_t>(file.size()), 1, 0);
}
