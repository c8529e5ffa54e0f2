/*
 * Turns a picture into an image of equal frames and draws a frame as a quad on the device. The
 * loaders take the process-wide settings, cut the picture into cells and pass each through
 * SetPixmap, which applies the mask color and leaves the drawable empty. Frame then makes the
 * drawable on demand and keeps it while its stamp in seqs equals the current GraphicsSequence. A
 * writing Lock and SetPixmap clear drawable and stamp together, so the next Frame call builds from
 * the new pixels.
 */
#include "gfx/image.h"

#include <algorithm>

#include "platform/display.h"
#include "gfx/image_frame.h"
#include "gfx/pixmap.h"
#include "gfx/pixmap_loader.h"
#include "gfx/render2d_graphics.h"

namespace {

// The loader settings, process-wide.
struct ImageSettings {
  int32_t defaultFlags = ImageMasked | ImageFiltered;
  int32_t maskRed = 0, maskGreen = 0, maskBlue = 0;
  int32_t autoCenter = 0;
};

ImageSettings& Settings() {
  static ImageSettings settings;
  return settings;
}

// A masked image keys every frame whose pixels have no alpha of their own.
bool KeyedBy(int32_t flags, const TPixmap* pixmap) {
  // The format is checked before it is used as an index into the table of alpha bits.
  return (flags & ImageMasked) && pixmap && IsPixelFormat(pixmap->format) &&
         PixelFormatAlphaBits[pixmap->format] == 0;
}

// Centering happens only here, so an image made directly through TImage::Load or LoadAnim keeps
// its handle at (0, 0).
std::shared_ptr<TImage> Finish(std::shared_ptr<TImage> image) {
  if (image && Settings().autoCenter) CenterImageHandle(image);
  return image;
}

}  // namespace

std::shared_ptr<TPixmap> ImageSource::Pixmap() const {
  // The stored pixmap itself is returned, not a copy, so an image that does not key it shares its
  // pixels with the caller.
  if (const auto* pixmap = std::get_if<std::shared_ptr<TPixmap>>(&source_)) return *pixmap;
  return LoadPixmapFromUrl(std::get<Url>(source_));
}

// A negative frame count gives no frames. The sizes of frames and seqs are read from pixmaps, so
// pixmaps must stay declared before them in the class: members are initialized in declaration
// order.
TImage::TImage(Token, int32_t width, int32_t height, int32_t frameCount, int32_t flags, int32_t maskRed,
               int32_t maskGreen, int32_t maskBlue)
    : width(width),
      height(height),
      flags(flags),
      mask_r(maskRed),
      mask_g(maskGreen),
      mask_b(maskBlue),
      pixmaps(static_cast<size_t>(std::max(frameCount, 0))),
      frames(pixmaps.size()),
      seqs(pixmaps.size(), 0) {}

std::shared_ptr<TImage> TImage::Create(int32_t width, int32_t height, int32_t frameCount, int32_t flags,
                                       int32_t maskRed, int32_t maskGreen, int32_t maskBlue) {
  return std::make_shared<TImage>(Token{}, width, height, frameCount, flags, maskRed, maskGreen, maskBlue);
}

std::shared_ptr<TImageFrame> TImage::Frame(int32_t index) {
  if (index < 0 || index >= FrameCount()) return nullptr;
  const int32_t sequence = GraphicsSequence();
  // With the sequence at 3, a frame stamped 3 is returned at once, while one stamped 2 belongs to
  // an earlier display and is made again.
  if (seqs[index] == sequence) return frames[index];
  Render2DDriver* driver = CurrentRender2DDriver();
  // Lock with write 0 supplies the pixels without touching the stamps, and gives a blank pixmap
  // when the frame has none yet.
  auto frame = driver ? driver->CreateFrameFromPixmap(Lock(index, 1, 0), flags) : nullptr;
  // The old frame goes now; it deletes its texture only if its display is still the current one.
  frames[index] = std::move(frame);
  seqs[index] = frames[index] ? sequence : 0;
  return frames[index];
}

std::shared_ptr<TPixmap> TImage::Lock(int32_t index, int32_t read, int32_t write) {
  (void)read;
  if (index < 0 || index >= FrameCount()) return nullptr;
  // The drawable goes before the caller has written anything. If Frame runs before the writing is
  // finished, it stamps the older pixels as current, so later writes need another Lock with write
  // set.
  if (write) {
    frames[index].reset();
    seqs[index] = 0;
  }
  if (!pixmaps[index]) pixmaps[index] = TPixmap::Create(width, height, Rgba8888, 4);
  return pixmaps[index];
}

void TImage::SetPixmap(int32_t index, std::shared_ptr<TPixmap> pixmap) {
  if (index < 0 || index >= FrameCount()) return;
  // Keying yields a new pixmap, so the caller's pixels stay unchanged.
  if (KeyedBy(flags, pixmap.get())) pixmap = ApplyColorKey(*pixmap, mask_r, mask_g, mask_b);
  pixmaps[index] = std::move(pixmap);
  seqs[index] = 0;
  frames[index].reset();
}

std::shared_ptr<TImage> TImage::Load(const ImageSource& source, int32_t flags, int32_t maskRed, int32_t maskGreen,
                                     int32_t maskBlue) {
  auto pixmap = source.Pixmap();
  if (!pixmap) return nullptr;
  // The size must be read before the pixmap is moved into the frame.
  auto image = Create(pixmap->width, pixmap->height, 1, flags, maskRed, maskGreen, maskBlue);
  image->SetPixmap(0, std::move(pixmap));
  return image;
}

std::shared_ptr<TImage> TImage::LoadAnim(const ImageSource& source, int32_t cellWidth, int32_t cellHeight,
                                         int32_t firstCell, int32_t cellCount, int32_t flags, int32_t maskRed,
                                         int32_t maskGreen, int32_t maskBlue) {
  // Cells of no size cannot be counted, and negative ranges name no cells.
  if (cellWidth <= 0 || cellHeight <= 0 || firstCell < 0 || cellCount < 0) return nullptr;
  auto pixmap = source.Pixmap();
  if (!pixmap) return nullptr;
  // Whole cells only: a picture 100 wide with cells of 32 has 3 across, and the last 4 columns are
  // ignored.
  const int32_t across = pixmap->width / cellWidth;
  const int32_t down = pixmap->height / cellHeight;
  // A picture smaller than one cell holds 0 cells, so only an empty range gets past this test and
  // the loop below never divides by zero.
  if (int64_t(firstCell) + cellCount > int64_t(across) * down) return nullptr;
  auto image = Create(cellWidth, cellHeight, cellCount, flags, maskRed, maskGreen, maskBlue);
  // A keyed cell becomes a pixmap of its own when the key is applied; any other is copied out,
  // so no cell keeps the whole sheet alive.
  const bool keyed = KeyedBy(flags, pixmap.get());
  for (int32_t c = firstCell; c < firstCell + cellCount; ++c) {
    // With 3 cells across, cell 4 is in column 1 of row 1, so for cells of 32 by 32 its window
    // starts at (32, 32).
    auto window = pixmap->Window((c % across) * cellWidth, (c / across) * cellHeight, cellWidth, cellHeight);
    image->SetPixmap(c - firstCell, keyed ? std::move(window) : window->Copy());
  }
  return image;
}

std::shared_ptr<TImage> LoadImageFile(const ImageSource& source, int32_t flags) {
  if (flags == -1) flags = Settings().defaultFlags;
  const auto& s = Settings();
  return Finish(TImage::Load(source, flags, s.maskRed, s.maskGreen, s.maskBlue));
}

std::shared_ptr<TImage> LoadImageStrip(const ImageSource& source, int32_t cellWidth, int32_t cellHeight,
                                       int32_t firstCell, int32_t cellCount, int32_t flags) {
  if (flags == -1) flags = Settings().defaultFlags;
  const auto& s = Settings();
  return Finish(
      TImage::LoadAnim(source, cellWidth, cellHeight, firstCell, cellCount, flags, s.maskRed, s.maskGreen, s.maskBlue));
}

void DrawImageFrame(const std::shared_ptr<TImage>& image, float x, float y, int32_t frame) {
  Render2DGraphics* g = CurrentRender2DGraphics();
  if (!image || !g) return;
  // The rectangle is laid out around the handle: a 64 by 32 image with a centered handle runs from
  // -32 to 32 and from -16 to 16.
  const float x0 = -image->handle_x, y0 = -image->handle_y;
  const float x1 = x0 + static_cast<float>(image->width), y1 = y0 + static_cast<float>(image->height);
  // Frame is called before the driver is asked whether it draws, so a driver that draws nothing
  // still has its drawable made and stamped.
  const auto f = image->Frame(frame);
  const Render2DDriver* driver = CurrentRender2DDriver();
  if (!f || !driver || !driver->DrawsPrimitives()) return;
  f->Draw(g->Transform().MapRect(x0, y0, x1, y1, x + g->origin_x, y + g->origin_y), 0.0f, 0.0f,
          static_cast<float>(image->width), static_cast<float>(image->height));
}

int32_t GetImageWidth(const std::shared_ptr<TImage>& image) { return image ? image->width : 0; }
int32_t GetImageHeight(const std::shared_ptr<TImage>& image) { return image ? image->height : 0; }

void CenterImageHandle(const std::shared_ptr<TImage>& image) {
  if (!image) return;
  // Halves are kept: a width of 33 puts the handle at 16.5.
  image->handle_x = static_cast<float>(image->width * 0.5);
  image->handle_y = static_cast<float>(image->height * 0.5);
}

void SetImageMaskColor(int32_t red, int32_t green, int32_t blue) {
  Settings().maskRed = red;
  Settings().maskGreen = green;
  Settings().maskBlue = blue;
}

void SetDefaultImageFlags(int32_t flags) {
  // The loaders read -1 as a request for the default, so a default of -1 would reach TImage as if
  // it were real flags.
  if (flags != -1) Settings().defaultFlags = flags;
}

void SetAutoCenterHandle(int32_t enable) { Settings().autoCenter = enable; }

int32_t DefaultImageFlags() { return Settings().defaultFlags; }

void GetImageMaskColor(int32_t& red, int32_t& green, int32_t& blue) {
  red = Settings().maskRed;
  green = Settings().maskGreen;
  blue = Settings().maskBlue;
}

int32_t AutoCenterHandle() { return Settings().autoCenter; }
