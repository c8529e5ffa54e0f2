#pragma once
// Loading pictures: a URL is opened once and offered, from the same start position, to each
// loader of the list in turn until one returns a pixmap. A missing or unreadable picture is a
// null result; failures of the stream itself count as a null result of that loader.
#include <memory>

#include "assets/stream.h"
#include "gfx/pixmap.h"
#include "gfx/png/png_decode.h"

class TPixmapLoader {
 public:
  virtual ~TPixmapLoader() = default;
  virtual std::shared_ptr<TPixmap> LoadPixmap(const std::shared_ptr<TStream>& stream) = 0;
};

// PNG files of at most `maxPixels` pixels; a caller that knows how large its pictures are can
// register one with a lower limit, so that a file announcing more is refused before its pixels
// are reserved.
class TPixmapLoaderPNG : public TPixmapLoader {
 public:
  explicit TPixmapLoaderPNG(int64_t maxPixels = kPngMaxPixels) : _maxPixels(maxPixels) {}
  std::shared_ptr<TPixmap> LoadPixmap(const std::shared_ptr<TStream>& stream) override;

 private:
  int64_t _maxPixels;
};

// Puts a loader of the caller's at the head of the list for as long as this object lives: the
// loader added last is tried first, ahead of the built-in ones. The loader must outlive it.
class PixmapLoaderRegistration {
 public:
  explicit PixmapLoaderRegistration(TPixmapLoader& loader);
  ~PixmapLoaderRegistration();
  PixmapLoaderRegistration(const PixmapLoaderRegistration&) = delete;
  PixmapLoaderRegistration& operator=(const PixmapLoaderRegistration&) = delete;

 private:
  TPixmapLoader& _loader;
};

// Puts the built-in loaders (PNG) in the list; until then only loaders a caller added are tried.
// Later calls do nothing.
void StartPngLoader();

std::shared_ptr<TPixmap> LoadPixmapFromUrl(const Url& url);
