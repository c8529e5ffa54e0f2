// Decoding the intro's 96 s stereo music track, whole: the cost of the decode at start-up, in
// one pass and in the two halves on two threads that the Ogg loader decodes where two cores
// exist. bench/ogg_decode_vs_oggdec.sh sets it beside the command-line decoder.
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

// The argument is the number of parts: 1 for one pass, 2 for the two halves on two threads that
// the loader decodes where two cores exist (the wall time they save; their cost is a second
// decoder's memory while they run). Timed by the wall clock, which the halves shorten.
void BM_DecodeMusicTrack(benchmark::State& state) {
  const CompiledFile* music = Music();
  if (!music) {
    state.SkipWithError("eggi2.ogg is not compiled in");
    return;
  }
  const auto parts = static_cast<int32_t>(state.range(0));
  int64_t frames = 0;
  for (auto _ : state) {
    auto stream = TRamStream::Create(music->data, music->size, 1, 0);
    auto sample = DecodeOggSample(*stream, parts);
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
BENCHMARK(BM_DecodeMusicTrack)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
}  // namespace
