#pragma once
// Images: a picture, or a strip of equal cells cut from one, loaded once and drawn many times.
// Each frame keeps its pixmap; its drawable frame (a texture) is made by the current drawing
// driver on first draw and made again after the display changes (GraphicsSequence).
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "assets/stream.h"

class TPixmap;
class TImageFrame;

enum : int32_t {
  ImageMasked = 1,     // the mask color becomes transparent (pictures without alpha only)
  ImageFiltered = 2,   // linear filtering, else nearest
  ImageMipmapped = 4,  // a full mipmap chain
  ImageDynamic = 8,    // meant to be locked and changed; no effect here
};

// Where a picture comes from: a URL such as "incbin::sun.png", an open stream, or a pixmap
// used as it is.
class ImageSource {
 public:
  ImageSource(const char* url) : source_(Url(std::string(url))) {}
  ImageSource(std::string url) : source_(Url(std::move(url))) {}
  ImageSource(std::shared_ptr<TStream> stream) : source_(Url(std::move(stream))) {}
  ImageSource(Url url) : source_(std::move(url)) {}
  ImageSource(std::shared_ptr<TPixmap> pixmap) : source_(std::move(pixmap)) {}
  // Null when the URL gives no picture.
  std::shared_ptr<TPixmap> Pixmap() const;

 private:
  std::variant<Url, std::shared_ptr<TPixmap>> source_;
};

class TImage {
  struct Token {
    explicit Token() = default;
  };

 public:
  TImage(Token, int32_t width, int32_t height, int32_t frameCount, int32_t flags, int32_t maskRed,
         int32_t maskGreen, int32_t maskBlue);
  virtual ~TImage() = default;

  // The drawable frame for the current display, made when missing or stale; null when the
  // driver cannot make one (tried again next time) or the index is out of range.
  virtual std::shared_ptr<TImageFrame> Frame(int32_t index);
  // The frame's pixmap, made as blank Rgba8888 when missing. write != 0 drops the drawable frame.
  virtual std::shared_ptr<TPixmap> Lock(int32_t index, int32_t read, int32_t write);
  // Keys the pixmap when the image is masked and the pixmap has no alpha; drops the drawable frame.
  virtual void SetPixmap(int32_t index, std::shared_ptr<TPixmap> pixmap);

  static std::shared_ptr<TImage> Create(int32_t width, int32_t height, int32_t frameCount, int32_t flags,
                                        int32_t maskRed, int32_t maskGreen, int32_t maskBlue);
  static std::shared_ptr<TImage> Load(const ImageSource& source, int32_t flags, int32_t maskRed, int32_t maskGreen,
                                      int32_t maskBlue);
  // Cells numbered row by row, each copied out of the picture on its own; null when the picture
  // holds fewer than firstCell + cellCount cells.
  static std::shared_ptr<TImage> LoadAnim(const ImageSource& source, int32_t cellWidth, int32_t cellHeight,
                                          int32_t firstCell, int32_t cellCount, int32_t flags, int32_t maskRed,
                                          int32_t maskGreen, int32_t maskBlue);

  int32_t FrameCount() const { return static_cast<int32_t>(pixmaps.size()); }

  int32_t width, height;
  int32_t flags;
  int32_t mask_r, mask_g, mask_b;
  float handle_x = 0.0f, handle_y = 0.0f;
  std::vector<std::shared_ptr<TPixmap>> pixmaps;
  std::vector<std::shared_ptr<TImageFrame>> frames;
  std::vector<int32_t> seqs;  // GraphicsSequence at each frame's making; 0 = none
};

// flags -1 means the default image flags. Null stays null.
std::shared_ptr<TImage> LoadImageFile(const ImageSource& source, int32_t flags);
std::shared_ptr<TImage> LoadImageStrip(const ImageSource& source, int32_t cellWidth, int32_t cellHeight,
                                       int32_t firstCell, int32_t cellCount, int32_t flags);
// Draws the frame with its handle on (x, y), with the current color, alpha, blend and transform.
void DrawImageFrame(const std::shared_ptr<TImage>& image, float x, float y, int32_t frame);
int32_t GetImageWidth(const std::shared_ptr<TImage>& image);   // one cell; 0 for null
int32_t GetImageHeight(const std::shared_ptr<TImage>& image);
void CenterImageHandle(const std::shared_ptr<TImage>& image);
void SetImageMaskColor(int32_t red, int32_t green, int32_t blue);
void SetDefaultImageFlags(int32_t flags);  // -1 leaves it unchanged
void SetAutoCenterHandle(int32_t enable);

// The loader settings, for tests.
int32_t DefaultImageFlags();
void GetImageMaskColor(int32_t& red, int32_t& green, int32_t& blue);
int32_t AutoCenterHandle();
