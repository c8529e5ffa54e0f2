/*
 * Decodes an Ogg Vorbis file with libvorbisfile: the stream's facts first, then the samples into a
 * buffer sized from the reported length.
 */
#include "music/decoded_track.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

DecodedTrack DecodeTrack(const std::string& path) {
  DecodedTrack track;
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) {
    ADD_FAILURE() << "cannot open " << path << " as Ogg Vorbis";
    return track;
  }
  const vorbis_info* info = ov_info(&file, -1);
  track.channels = info->channels;
  track.hertz = info->rate;
  track.nominalBitrate = info->bitrate_nominal;
  track.averageBitrate = ov_bitrate(&file, -1);
  track.streams = static_cast<int>(ov_streams(&file));
  track.frames = ov_pcm_total(&file, -1);
  if (track.frames > 0 && track.channels > 0) {
    track.samples.resize(static_cast<size_t>(track.frames * track.channels));
    char* out = reinterpret_cast<char*>(track.samples.data());
    const long bytes = static_cast<long>(track.samples.size() * sizeof(int16_t));
    long done = 0;
    int section = 0;
    while (done < bytes) {
      // One call may deliver less than asked for, so the loop goes on from done. The arguments 0,
      // 2, 1 select little-endian, 16-bit, signed samples.
      const long got = ov_read(&file, out + done, static_cast<int>(std::min(bytes - done, 65536L)), 0, 2, 1, &section);
      if (got <= 0) {
        ADD_FAILURE() << "decoding stopped after " << done << " of " << bytes << " bytes (" << got << ")";
        break;
      }
      done += got;
    }
    // Cuts off the zeros an early stop leaves unwritten, so samples may hold fewer than frames *
    // channels values.
    track.samples.resize(static_cast<size_t>(done) / sizeof(int16_t));
  }
  ov_clear(&file);
  return track;
}
