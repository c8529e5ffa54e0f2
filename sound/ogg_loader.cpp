#include "sound/ogg_loader.h"

#include <limits>

#include "sound/ogg_decoder.h"

std::shared_ptr<TAudioSample> TAudioSampleLoaderOGG::LoadAudioSample(TStream& stream) {
  int32_t frames = -1;
  int32_t channels = 0;
  int32_t hertz = 0;
  OggDecoderPtr decoder = OpenOggDecoder(stream, OggReadCallback, OggSeekCallback, OggCloseCallback,
                                         OggTellCallback, frames, channels, hertz);
  if (!decoder) return nullptr;
  // The formats hold one or two channels, and the whole track must fit one 32-bit byte count.
  const int64_t bytes = int64_t{frames} * 2 * channels;
  if (channels < 1 || channels > 2 || frames < 0 || bytes > std::numeric_limits<int32_t>::max()) {
    ReadOggPcm(decoder, nullptr, 0);
    return nullptr;
  }
  auto sample = TAudioSample::Create(frames, hertz, channels == 1 ? Mono16LE : Stereo16LE);
  const int32_t result = ReadOggPcm(decoder, sample->samples, static_cast<int32_t>(bytes));
  ReadOggPcm(decoder, nullptr, 0);
  return result == 0 ? sample : nullptr;
}

void StartOggLoader() { static TAudioSampleLoaderOGG loader; }
