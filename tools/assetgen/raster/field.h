#pragma once
// Scalar grids: glyph coverage and the signed distance fields made from it.
#include <string>
#include <vector>

namespace assetgen {

// A grid of floats that covers an area of picture pixels `factor` times more finely.
struct Field {
  int width = 0, height = 0, factor = 1;
  float originX = 0, originY = 0;  // picture position of the grid's top-left corner
  float outside = 0;               // value beyond the grid
  std::vector<float> v;

  float At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return outside;
    return v[std::size_t(y) * width + x];
  }
  // Bilinear sample at a picture position.
  float Sample(float px, float py) const;
};

// Signed distance in picture pixels to the 0.5 contour of a coverage grid, negative inside.
Field SignedDistance(const Field& coverage);

struct TextStyle {
  std::string fontFile;     // a TrueType file
  float pixelSize = 32;     // em size in picture pixels
  float xScale = 1;         // horizontal stretch of the outlines
  float shear = 0;          // slant: x moves right by shear × height above the baseline
  float tracking = 0;       // extra advance between letters, picture pixels
  int factor = 4;           // supersampling of the coverage grid
};

// Coverage of `text` set on one line with its baseline at picture y = `baselineY` and its pen starting
// at `penX`. The grid covers the whole line. Throws std::runtime_error when the font cannot be read.
Field RenderText(const std::string& text, const TextStyle& style, float penX, float baselineY);
// The advance width of `text` in picture pixels.
float TextWidth(const std::string& text, const TextStyle& style);

std::string FontPath(const char* fileName);  // in the system's DejaVu folder

}  // namespace assetgen
