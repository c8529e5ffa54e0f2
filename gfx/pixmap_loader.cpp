#include "gfx/pixmap_loader.h"

#include "gfx/png/png_decode.h"

namespace {

TPixmapLoader*& LoaderHead() {
  static TPixmapLoader* head = nullptr;
  return head;
}

// Closes the stream however the loaders leave.
struct StreamCloser {
  TStream& stream;
  ~StreamCloser() { stream.Close(); }
};

}  // namespace

TPixmapLoader::TPixmapLoader() : _succ(LoaderHead()) { LoaderHead() = this; }

TPixmapLoader::~TPixmapLoader() {
  for (TPixmapLoader** link = &LoaderHead(); *link; link = &(*link)->_succ) {
    if (*link == this) {
      *link = _succ;
      break;
    }
  }
}

std::shared_ptr<TPixmap> TPixmapLoaderPNG::LoadPixmap(const std::shared_ptr<TStream>& stream) {
  return DecodePngPixmap(stream);
}

void StartPngLoader() {
  static TPixmapLoaderPNG loader;
  (void)loader;
}

std::shared_ptr<TPixmap> LoadPixmapFromUrl(const Url& url) {
  std::shared_ptr<TStream> stream = OpenReadStream(url);
  if (!stream) return nullptr;
  StreamCloser closer{*stream};
  const int32_t start = stream->Pos();
  if (start == -1) return nullptr;
  for (TPixmapLoader* loader = LoaderHead(); loader; loader = loader->_succ) {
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
