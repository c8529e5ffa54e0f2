#include "sound/sample_loader.h"

#include <span>
#include <stdexcept>

#include "sound/audio_sample_loader.h"
#include "sound/ogg_loader.h"

namespace {
bool loadersStarted = false;

// The loaders of the system, in the order they are tried.
std::span<TAudioSampleLoader* const> Loaders() {
  static TAudioSampleLoaderOGG ogg;
  static TAudioSampleLoader* const loaders[] = {&ogg};
  if (!loadersStarted) return {};
  return loaders;
}

// The chain closes the stream on every way out, failures included.
class CloseOnExit {
 public:
  explicit CloseOnExit(TStream& stream) : _stream(stream) {}
  ~CloseOnExit() { _stream.Close(); }
  CloseOnExit(const CloseOnExit&) = delete;
  CloseOnExit& operator=(const CloseOnExit&) = delete;

 private:
  TStream& _stream;
};
}  // namespace

// Declared beside the Ogg loader, which is the list's only entry; the list itself is kept here.
void StartOggLoader() { loadersStarted = true; }

std::shared_ptr<TAudioSample> LoadAudioSampleFromUrl(const Url& url) {
  const std::shared_ptr<TStream> stream = OpenReadStream(url);
  if (!stream) return nullptr;
  CloseOnExit closer(*stream);
  const int32_t start = stream->Pos();
  if (start == -1) throw std::runtime_error("Stream is not seekable");
  for (TAudioSampleLoader* loader : Loaders()) {
    stream->Seek(start);
    std::shared_ptr<TAudioSample> sample;
    try {
      sample = loader->LoadAudioSample(*stream);
    } catch (const TStreamException&) {
      sample = nullptr;
    }
    if (sample) return sample;
  }
  return nullptr;
}
