#include "sound/sample_loader.h"

#include <stdexcept>

namespace {
// Head of the loader list; a plain pointer so that it outlives every loader, whatever the order
// in which static objects go away.
TAudioSampleLoader* loaderList = nullptr;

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

TAudioSampleLoader::TAudioSampleLoader() : _succ(loaderList) { loaderList = this; }

TAudioSampleLoader::~TAudioSampleLoader() {
  for (TAudioSampleLoader** link = &loaderList; *link; link = &(*link)->_succ) {
    if (*link == this) {
      *link = _succ;
      break;
    }
  }
}

std::shared_ptr<TAudioSample> LoadAudioSampleFromUrl(const Url& url) {
  const std::shared_ptr<TStream> stream = OpenReadStream(url);
  if (!stream) return nullptr;
  CloseOnExit closer(*stream);
  const int32_t start = stream->Pos();
  if (start == -1) throw std::runtime_error("Stream is not seekable");
  for (TAudioSampleLoader* loader = loaderList; loader; loader = loader->_succ) {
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
