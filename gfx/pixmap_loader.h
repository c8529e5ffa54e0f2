#pragma once
// Loading pictures: a URL is opened once and offered, from the same start position, to each
// registered loader (newest first) until one returns a pixmap. A missing or unreadable picture
// is a null result; failures of the stream itself count as a null result of that loader.
#include <memory>

#include "assets/stream.h"
#include "gfx/pixmap.h"

class TPixmapLoader {
 public:
  TPixmapLoader();           // links itself at the head of the loader list
  virtual ~TPixmapLoader();  // and unlinks itself
  TPixmapLoader(const TPixmapLoader&) = delete;
  TPixmapLoader& operator=(const TPixmapLoader&) = delete;
  virtual std::shared_ptr<TPixmap> LoadPixmap(const std::shared_ptr<TStream>& stream) = 0;
  TPixmapLoader* _succ = nullptr;
};

class TPixmapLoaderPNG : public TPixmapLoader {
 public:
  std::shared_ptr<TPixmap> LoadPixmap(const std::shared_ptr<TStream>& stream) override;
};

// Creates the one PNG loader; later calls do nothing.
void StartPngLoader();

std::shared_ptr<TPixmap> LoadPixmapFromUrl(const Url& url);
