// assetgen_preview ASSETS OUT: mock-ups of how the intro shows the pictures, for judging them by eye
// (the contact sheet uses them too). A rough software imitation of the drawing layer: nearest
// sampling, color times texel, alpha blending, black keyed out of pictures without alpha.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA
  // There is no range check here, and Draw tests only against the cell's own size, so a cell must
  // lie wholly inside the image.
  const unsigned char* At(int x, int y) const { return &px[(std::size_t(y) * w + x) * 4]; }
};

Image Load(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) throw std::runtime_error("cannot read " + path);
  // Read the alpha flag before the next line overwrites the format with the one wanted from
  // libpng. PNG_IMAGE_SIZE depends on the new format, so the buffer is sized after that.
  bool hasAlpha = img.format & PNG_FORMAT_FLAG_ALPHA;
  img.format = PNG_FORMAT_RGBA;
  Image out{int(img.width), int(img.height), std::vector<unsigned char>(PNG_IMAGE_SIZE(img))};
  if (!png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr)) throw std::runtime_error("bad " + path);
  // Only exact (0, 0, 0) turns see-through; a (1, 1, 1) outline stays opaque.
  if (!hasAlpha)  // the color key of masked images
    for (std::size_t i = 0; i < out.px.size(); i += 4)
      if (!out.px[i] && !out.px[i + 1] && !out.px[i + 2]) out.px[i + 3] = 0;
  return out;
}

// An opaque RGB frame in floats on the 0..255 scale. Values are rounded only in Save, so stacked
// translucent layers do not gather rounding errors.
struct Screen {
  int w, h;
  std::vector<float> px;
  Screen(int width, int height) : w(width), h(height), px(std::size_t(width) * height * 3, 0.f) {}
  void Blend(int x, int y, float r, float g, float b, float a) {
    // Pixels off the screen are dropped here, so callers may draw across the edges without
    // clipping.
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    float* p = &px[(std::size_t(y) * w + x) * 3];
    // Moves each channel towards the new color by the share a: 100 blended with 200 at 0.3 gives
    // 130.
    p[0] += (r - p[0]) * a, p[1] += (g - p[1]) * a, p[2] += (b - p[2]) * a;
  }
  void Rect(float x, float y, float rw, float rh, float r, float g, float b, float a = 1) {
    for (int j = int(y); j < int(y + rh); ++j)
      for (int i = int(x); i < int(x + rw); ++i) Blend(i, j, r, g, b, a);
  }
  // Draws cell (sx, sy, sw, sh) of an image at (x, y) scaled, tinted by (r, g, b) and alpha.
  void Draw(const Image& im, int sx, int sy, int sw, int sh, float x, float y, float scx, float scy,
            float r = 255, float g = 255, float b = 255, float a = 1) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    int x1 = int(std::ceil(x + sw * scx)), y1 = int(std::ceil(y + sh * scy));
    for (int j = y0; j < y1; ++j)
      for (int i = x0; i < x1; ++i) {
        // Maps the centre of the screen pixel back into the cell and cuts off the fraction. With x
        // = 2 and scx = 2.6, column 10 gives 8.5 / 2.6 = 3.27, so texel 3. Going from screen to
        // texel leaves no holes when enlarging.
        int u = int((i + 0.5f - x) / scx), v = int((j + 0.5f - y) / scy);
        if (u < 0 || v < 0 || u >= sw || v >= sh) continue;
        const unsigned char* t = im.At(sx + u, sy + v);
        Blend(i, j, t[0] * r / 255, t[1] * g / 255, t[2] * b / 255, t[3] / 255.f * a);
      }
  }
  void Save(const std::string& path) const {
    std::vector<unsigned char> out(std::size_t(w) * h * 3);
    // Clamping comes before the cast, since a value beyond 255 would wrap round in an unsigned
    // char.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (unsigned char)std::lround(std::fmin(255, std::fmax(0, px[i])));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = w, img.height = h, img.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, path.c_str(), 0, out.data(), 0, nullptr))
      throw std::runtime_error("cannot write " + path);
  }
};

void Header(Screen& s, const Image& logo, int t) {
  s.Rect(0, 0, 800, 120, 50, 50, 105);
  s.Rect(0, 120, 800, 1, 0, 0, 0);
  // Each logo row is drawn alone, stretched to 10 pixels high and one pixel below the row before,
  // so a later row covers most of the earlier one, and the earlier shows through where the later
  // is see-through.
  for (int r = 0; r < 119; ++r) {
    // The angle is in degrees and grows by 5 per row, so one wave spans 72 rows and x swings
    // between -3 and 7. t moves the phase by one degree every 4 units, in whole steps because t /
    // 4 is an integer division.
    float x = 2 + 5 * std::sin((t / 4 + 5 * r) * 3.14159265 / 180);
    s.Draw(logo, 0, r, 300, 1, x, r + 10.f, 2.6f, 10.f);
  }
}

void Scroller(Screen& s, const Image& front, const Image& back, const std::string& text, float x0, float y) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The font sheet starts at the space character, has 8 cells of 32 pixels per row and no small
    // letters, so these fold to capitals. 'q' becomes 'Q', 81 - 32 = 49: column 1, row 6.
    // Characters below the space would give a negative cell.
    int k = (c >= 'a' && c <= 'z' ? c - 32 : c) - 32;
    float x = x0 + 35 * i;
    // The tint follows the screen position in degrees, not the letter, and stays within 78..178.
    // At x = 300 it is about (128, 103, 171).
    float r = 128 + 50 * std::sin((x - 300) * 0.0174533), g = 128 + 50 * std::cos((300 + x) * 0.0174533),
          b = 128 + 50 * std::sin((900 + x) * 0.0174533);
    s.Draw(back, (k % 8) * 32, (k / 8) * 32, 32, 32, x, y, 1.51f, 1.51f);
    s.Draw(front, (k % 8) * 32, (k / 8) * 32, 32, 32, x, y, 1.5f, 1.5f, r, g, b);
  }
}

// The credits' small print: scale 0.8, 15 pixels apart, a grey shadow under a tinted copy.
void Credits(Screen& s, const Image& font, const std::string& text, float x0, float y) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    int k = (c >= 'a' && c <= 'z' ? c - 32 : c) - 32;
    float x = x0 + 15 * i;
    s.Draw(font, (k % 8) * 32, (k / 8) * 32, 32, 32, x, y, 0.8f, 0.8f, 100, 100, 100);
    // Shifted 1.3 left and 1 up, so the grey copy beneath shows at the lower right.
    s.Draw(font, (k % 8) * 32, (k / 8) * 32, 32, 32, x - 1.3f, y - 1, 0.8f, 0.8f,
           128 + 50 * std::sin(x * 0.05), 128 + 50 * std::sin(x * 0.03 + 1), 128 + 50 * std::sin(x * 0.02 + 2));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: assetgen_preview ASSETS_DIR OUT_DIR\n");
    return 2;
  }
  // All pictures are loaded before any drawing, so an unreadable one ends the run with code 1
  // before a preview is written. Wrong usage returns 2.
  try {
    std::string in = argv[1], out = argv[2];
    auto load = [&](const char* name) { return Load(in + "/" + name); };
    Image logo = load("qdx_logo_ok2.png"), font = load("plasmafont.png"), font2 = load("plasmafont2.png");
    Image sky = load("himmel.png"), sun = load("sun.png"), cloud = load("wolke.png"), meadow = load("wiese.png");
    Image end = load("theend.png"), flower = load("sunflower_ani1.png"), egg = load("mr_egg3.png");

    Screen a(800, 600);  // header, egg walker and scroller over a dark scene
    Header(a, logo, 0);
    // The four rows sample the egg strip: cells 0 to 7, every fifth from 8 to 43, 39 to 46, and 48
    // to 58. The strip must therefore be at least 59 × 64 = 3776 pixels wide.
    for (int k = 0; k < 8; ++k) a.Draw(egg, k * 64, 0, 64, 64, 20 + k * 66.f, 56, 1, 1);
    for (int k = 0; k < 8; ++k) a.Draw(egg, (8 + k * 5) * 64, 0, 64, 64, 20 + k * 66.f, 200, 1, 1);
    for (int k = 0; k < 8; ++k) a.Draw(egg, (39 + k) * 64, 0, 64, 64, 20 + k * 66.f, 280, 1, 1);
    for (int k = 0; k < 11; ++k) a.Draw(egg, (48 + k) * 64, 0, 64, 64, 20 + k * 70.f, 360, 1, 1);
    Credits(a, font, "code done by: tarvek", 115, 140);
    Credits(a, font, "quib..velmoth..dranquist..pormel..", 115, 160);
    Scroller(a, font, font2, "quorvel dunastrike is proud", 10, 550);
    Scroller(a, font, font2, "to present: (0123) korvo:une", 10, 470);
    a.Save(out + "/preview_intro.png");

    Screen b(800, 600);  // the landscape finale
    b.Draw(sky, 0, 0, 800, 300, 0, 0, 1, 2);
    b.Draw(sun, 0, 0, 64, 64, 740, 120, 1, 1);
    // Translucent color bands tint the sky and sun drawn before them. The last one starts at 593
    // and its bottom row, 600, is clipped by Blend.
    for (int y = 1; y <= 593; y += 8)
      b.Rect(0, float(y), 800, 8, 128 + 50 * std::sin(y * 0.0174533), 128 + 50 * std::cos(y * 0.0174533),
             128 + 50 * std::sin(y * 0.0174533), 0.3f);
    const float cx[] = {150, 300, 450, 600, 832, 640, 448, 256, 64}, cy[] = {130, 140, 125, 148, 135, 122, 145, 138, 128};
    for (int i = 0; i < 9; ++i) {
      // The first four clouds are the far ones: smaller, darker and fainter. They come first so
      // that the near five pass in front.
      bool far = i < 4;
      float k = far ? 150 : 200;
      b.Draw(cloud, 0, 0, 100, 64, cx[i], cy[i], far ? 0.65f : 0.85f, far ? 0.65f : 0.85f, k, k, k, far ? 0.6f : 0.7f);
    }
    b.Draw(meadow, 0, 0, 800, 300, 0, 300, 1, 1, 200, 200, 200);
    b.Draw(end, 0, 0, 400, 300, 200, 100, 1, 1, 200, 200, 200);
    const float fx[] = {50, 200, 500, 650}, fy[] = {500, 477, 477, 500};
    for (int i = 0; i < 4; ++i) b.Draw(flower, (i < 2 ? 3 : 8) * 64, 0, 64, 64, fx[i], fy[i], 1, 1, 200, 200, 200);
    // The header goes on last, over the sky and bands; t = 700 starts its wave at 175 degrees.
    Header(b, logo, 700);
    b.Save(out + "/preview_landscape.png");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen_preview: %s\n", e.what());
    return 1;
  }
  return 0;
}
