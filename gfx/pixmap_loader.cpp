#include "gfx/pixmap_loader.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

namespace {

// The loaders of the system, in the order they are tried.
std::span<TPixmapLoader* const> BuiltInLoaders() {
  static TPixmapLoaderPNG png;
  static TPixmapLoader* const loaders[] = {&png};
  return loaders;
}

struct LoaderList {
  std::vector<TPixmapLoader*> added;  // by callers, oldest first
  bool started = false;
};

LoaderList& Loaders() {
  static LoaderList list;
  return list;
}

// Newest first: the callers' loaders, then the built-in ones once started.
std::vector<TPixmapLoader*> LoadersInTurn() {
  const LoaderList& list = Loaders();
  std::vector<TPixmapLoader*> loaders(list.added.rbegin(), list.added.rend());
  if (list.started) loaders.insert(loaders.end(), BuiltInLoaders().begin(), BuiltInLoaders().end());
  return loaders;
}

// Closes the stream however the loaders leave.
struct StreamCloser {
  TStream& stream;
  ~StreamCloser() { stream.Close(); }
};

}  // namespace

PixmapLoaderRegistration::PixmapLoaderRegistration(TPixmapLoader& loader) : _loader(loader) {
  Loaders().added.push_back(&loader);
}

PixmapLoaderRegistration::~PixmapLoaderRegistration() {
  std::vector<TPixmapLoader*>& added = Loaders().added;
  const auto last = std::find(added.rbegin(), added.rend(), &_loader);
  if (last != added.rend()) added.erase(std::next(last).base());
}

std::shared_ptr<TPixmap> TPixmapLoaderPNG::LoadPixmap(const std::shared_ptr<TStream>& stream) {
  return DecodePngPixmap(stream, _maxPixels);
}

void StartPngLoader() { Loaders().started = true; }

std::shared_ptr<TPixmap> LoadPixmapFromUrl(const Url& url) {
  std::shared_ptr<TStream> stream = OpenReadStream(url);
  if (!stream) return nullptr;
  StreamCloser closer{*stream};
  const int32_t start = stream->Pos();
  if (start == -1) return nullptr;
  for (TPixmapLoader* loader : LoadersInTurn()) {
    stream->Seek(start);
    std::shared_ptr<TPixmap> pixmap;
    try {
      pixmap = loader->LoadPixmap(stream);
    } catch (const TStreamException&) {
      // A picture that ends early is not this loader's picture; other failures pass on.
    }
    if (pixmap) return pixmap;
  }
  return nullptr;
}
