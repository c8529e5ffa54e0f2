// Decoding the intro's 96 s stereo music track, whole, through the Ogg loader: the cost of the
// one decode at start-up. bench/ogg_decode_vs_oggdec.sh sets it beside the command-line decoder.
#include <benchmark/benchmark.h>

#include <string_view>

#include "assets/embedded_files.h"
#include "assets/stream.h"
#include "sound/ogg_loader.h"

namespace {
const CompiledFile* Music() {
  for (const CompiledFile& file : CompiledFiles()) {
    if (std::string_view(file.name) == "eggi2.ogg") return &file;
  }
  return nullptr;
}

void BM_DecodeMusicTrack(benchmark::State& state) {
  const CompiledFile* music = Music();
  if (!music) {
    state.SkipWithError("eggi2.ogg is not compiled in");
    return;
  }
  StartOggLoader();
  int64_t frames = 0;
  for (auto _ : state) {
    auto sample = LoadAudioSampleFromUrl(TRamStream::Create(music->data, music->size, 1, 0));
    if (!sample) {
      state.SkipWithError("eggi2.ogg did not decode");
      return;
    }
    benchmark::DoNotOptimize(sample->samples);
    frames += sample->length;
  }
  state.counters["seconds_of_audio"] = benchmark::Counter(static_cast<double>(frames) / 44100.0,
                                                          benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(state.iterations() * music->size);
}
BENCHMARK(BM_DecodeMusicTrack)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace
