// Feeds any bytes through the audio sample loader chain (memory stream -> loader list -> Ogg
// loader -> vorbisfile) and checks the result: a sound sample or null. Any failure that
// escapes, any crash, leak or access outside a buffer is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "assets/stream.h"
#include "sound/ogg_loader.h"
#include "sound/sample_loader.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_ogg: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOggLoader();
  auto stream = TRamStream::Create(data, static_cast<int32_t>(size), 1, 0);
  std::shared_ptr<TAudioSample> sample = LoadAudioSampleFromUrl(std::shared_ptr<TStream>(stream));
  if (!sample) return 0;
  if (sample->format != Mono16LE && sample->format != Stereo16LE) Fail("unexpected format");
  if (sample->length < 0 || sample->hertz <= 0) Fail("bad length or rate");
  if (int64_t{sample->capacity} != int64_t{sample->length} * BytesPerSampleFrame[sample->format]) {
    Fail("bad capacity");
  }
  // Every byte was written by the decoder or the silence after a short stream; read them all.
  uint32_t sum = 0;
  for (int32_t i = 0; i < sample->capacity; ++i) sum += sample->samples[i];
  (void)sum;
  return 0;
}
