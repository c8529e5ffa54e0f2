#include "sound/ogg_loader.h"

#include <limits>

#include "sound/ogg_decoder.h"

namespace {
// The length a file announces comes from its last page and is not checked by vorbisfile. One
// Vorbis packet gives at most 4096 frames (half the largest block) and costs at least two bytes
// of the file (one of data, one of lacing), so no honest file holds more than 2048 frames per
// byte. A longer promise would only make a few bytes claim gigabytes of memory, all of it silence.
constexpr int64_t kMaxFramesPerByte = 2048;

bool PromisesMoreThanItCanHold(int64_t frames, int64_t fileBytes) {
  return fileBytes > 0 && frames > fileBytes * kMaxFramesPerByte;
}
}  // namespace

std::shared_ptr<TAudioSample> TAudioSampleLoaderOGG::LoadAudioSample(TStream& stream) {
  // A stream that cannot tell its size (0) is not bounded here.
  const int64_t fileBytes = int64_t{stream.Size()} - stream.Pos();
  int32_t frames = -1;
  int32_t channels = 0;
  int32_t hertz = 0;
  OggDecoderPtr decoder = OpenOggDecoder(stream, OggReadCallback, OggSeekCallback, OggCloseCallback,
                                         OggTellCallback, frames, channels, hertz);
  if (!decoder) return nullptr;
  // The formats hold one or two channels, and the whole track must fit one 32-bit byte count.
  const int64_t bytes = int64_t{frames} * 2 * channels;
  if (channels < 1 || channels > 2 || frames < 0 || bytes > std::numeric_limits<int32_t>::max() ||
      PromisesMoreThanItCanHold(frames, fileBytes)) {
    ReadOggPcm(decoder, nullptr, 0);
    return nullptr;
  }
  auto sample = TAudioSample::Create(frames, hertz, channels == 1 ? Mono16LE : Stereo16LE);
  const int32_t result = ReadOggPcm(decoder, sample->samples, static_cast<int32_t>(bytes));
  ReadOggPcm(decoder, nullptr, 0);
  return result == 0 ? sample : nullptr;
}

void StartOggLoader() { static TAudioSampleLoaderOGG loader; }
