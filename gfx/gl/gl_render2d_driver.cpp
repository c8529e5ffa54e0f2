/*
 * Draws the 2D primitives with fixed-function OpenGL in a context that a backend driver creates
 * and flips. SetGraphics makes the context current and resets its state; after that the drawing
 * calls send vertices already in device space. The blend mode, color, bound texture and texturing
 * switch are remembered here so that repeated requests cost no GL call, which holds only while
 * every change to them goes through this class.
 */
#include "gfx/gl/gl_render2d_driver.h"

#include "platform/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/gl/gl_image_frame.h"
#include "platform/window_graphics.h"
#include "gfx/pixmap.h"
#include "gfx/render2d.h"
#include "gfx/render2d_graphics.h"
#include "support/numeric.h"

std::string GLRendererName() {
  // glGetString gives null when no context is current, which becomes an empty name.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

bool GLRendererIsSoftware() {
  const std::string name = GLRendererName();
  // Matched anywhere in the name, since renderers add details around it. An empty name matches
  // none and counts as hardware.
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "GDI Generic"})
    if (name.find(software) != std::string::npos) return true;
  return false;
}

GLRender2DDriver::GLRender2DDriver(TGraphicsDriver* backend) : backend_(backend) {}

// One instance serves the whole process and keeps the backend found by the first successful call.
// Without a backend nothing is constructed, so a later call can still succeed.
GLRender2DDriver* GLRender2DDriver::Create() {
  TGraphicsDriver* backend = WindowGraphicsDriver();
  if (!backend) return nullptr;
  static GLRender2DDriver instance(backend);
  return &instance;
}

std::vector<TGraphicsMode> GLRender2DDriver::GraphicsModes() { return backend_->GraphicsModes(); }

std::shared_ptr<TGraphics> GLRender2DDriver::AttachGraphics(void* windowHandle, int32_t flags) {
  auto graphics = backend_->AttachGraphics(windowHandle, flags);
  // The backend's graphics is wrapped so that its driver is this one; SetGraphics unwraps it
  // again.
  return graphics ? Render2DGraphics::Create(std::move(graphics), this) : nullptr;
}

std::shared_ptr<TGraphics> GLRender2DDriver::CreateGraphics(int32_t width, int32_t height, int32_t depth,
                                                            int32_t hertz, int32_t flags) {
  auto graphics = backend_->CreateGraphics(width, height, depth, hertz, flags);
  return graphics ? Render2DGraphics::Create(std::move(graphics), this) : nullptr;
}

void GLRender2DDriver::SetGraphics(const std::shared_ptr<TGraphics>& graphics) {
  auto g = std::dynamic_pointer_cast<Render2DGraphics>(graphics);
  // A closed context has nothing to draw into: treat it as none.
  if (!g || !g->_graphics) {
    Render2DGraphics::ClearCurrent();
    backend_->SetGraphics(nullptr);
    return;
  }
  // The order matters: the GL calls in ResetGLContext act on whichever context the backend has
  // just made current.
  backend_->SetGraphics(g->_graphics);
  ResetGLContext(*g);
  g->MakeCurrent();
}

void GLRender2DDriver::Flip(int32_t sync) { backend_->Flip(sync); }

void GLRender2DDriver::ResetGLContext(Render2DGraphics& g) {
  int32_t depth = 0, hertz = 0, flags = 0;
  g.GetSettings(width_, height_, depth, hertz, flags);
  // What was remembered belongs to the previous context. Clearing colorSent_ makes the next color
  // go out even if its bytes are the same, and the glDisable below brings GL in line with
  // texturingEnabled_.
  activeBlend_ = 0;
  boundTexture_ = 0;
  texturingEnabled_ = 0;
  colorSent_ = false;
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is height_ and top is 0, so y runs downward and one unit is one pixel of the display.
  glOrtho(0, width_, height_, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, width_, height_);
}

std::shared_ptr<TImageFrame> GLRender2DDriver::CreateFrameFromPixmap(const std::shared_ptr<TPixmap>& pixmap,
                                                                     int32_t flags) {
  return TGLImageFrame::CreateFromPixmap(*this, pixmap, flags);
}

void GLRender2DDriver::SetBlend(int32_t mode) {
  if (mode == activeBlend_) return;
  activeBlend_ = mode;
  ++counters_.blendChanges;
  switch (mode) {
    case BlendMasked:
      glDisable(GL_BLEND);
      glEnable(GL_ALPHA_TEST);
      // Pixels are kept whole or dropped: an alpha byte of 128 (0.502) passes, 127 (0.498) does
      // not.
      glAlphaFunc(GL_GEQUAL, 0.5f);
      break;
    case BlendAlpha:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDisable(GL_ALPHA_TEST);
      break;
    case BlendAdditive:
      glEnable(GL_BLEND);
      // Adds the source, weighted by its alpha, to what is there; sums above 1 are clamped by GL.
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glDisable(GL_ALPHA_TEST);
      break;
    case BlendMultiply:
      glEnable(GL_BLEND);
      // Source times destination: white leaves the picture as it was and black turns it black.
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      glDisable(GL_ALPHA_TEST);
      break;
    default:  // BlendSolid and unknown modes
      glDisable(GL_BLEND);
      glDisable(GL_ALPHA_TEST);
      break;
  }
}

void GLRender2DDriver::SendColor(const std::array<uint8_t, 4>& bytes) {
  // colorBytes_ means nothing until a color has been sent in this context, hence the flag.
  if (colorSent_ && bytes == colorBytes_) return;
  colorBytes_ = bytes;
  colorSent_ = true;
  ++counters_.colorSends;
  glColor4ub(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void GLRender2DDriver::SetPaint(PaintColor paint) { SendColor({paint.red, paint.green, paint.blue, paint.alpha}); }

void GLRender2DDriver::SetClsColor(uint8_t red, uint8_t green, uint8_t blue) {
  // Only sets the color; the next Cls uses it.
  glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

void GLRender2DDriver::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The full display needs no clipping. Otherwise the scissor stays on and limits Cls too, because
  // glClear obeys it.
  if (x == 0 && y == 0 && width == width_ && height == height_) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  // GL counts rows from the bottom.
  glEnable(GL_SCISSOR_TEST);
  // On a display 600 high, y = 10 and height = 100 give a lower edge of 600 - 10 - 100 = 490.
  // Negative sizes become 0, since GL rejects them and would keep the old rectangle.
  glScissor(x, height_ - y - height, std::max(width, 0), std::max(height, 0));
}

void GLRender2DDriver::SetLineWidth(float width) { glLineWidth(width); }

void GLRender2DDriver::Cls() { glClear(GL_COLOR_BUFFER_BIT); }

// GL lights the pixels whose centres a point's square or a line's diamond-exit test picks; the
// half pixel puts a point given at a pixel's corner on that pixel's centre.
void GLRender2DDriver::DrawPoint(DevicePoint p) {
  DisableTexturing();
  glBegin(GL_POINTS);
  glVertex2f(p.x + 0.5f, p.y + 0.5f);
  glEnd();
}

void GLRender2DDriver::DrawLine(DevicePoint a, DevicePoint b) {
  DisableTexturing();
  glBegin(GL_LINES);
  glVertex2f(a.x + 0.5f, a.y + 0.5f);
  glVertex2f(b.x + 0.5f, b.y + 0.5f);
  glEnd();
}

void GLRender2DDriver::DrawPolygon(std::span<const DevicePoint> points) {
  // Fewer than three points enclose no area. GL_POLYGON expects a convex outline, which an oval's
  // polygon is.
  if (points.size() < 3) return;
  DisableTexturing();
  glBegin(GL_POLYGON);
  for (const DevicePoint& p : points) glVertex2f(p.x, p.y);
  glEnd();
}

void GLRender2DDriver::DrawTexturedQuad(uint32_t texture, const TexturedQuad& quad) {
  // Has to come before glBegin, as GL allows no binding or enabling between glBegin and glEnd.
  EnableTexturing(texture);
  glBegin(GL_QUADS);
  for (const TexturedVertex& v : quad) {
    glTexCoord2f(v.s, v.t);
    glVertex2f(v.at.x, v.at.y);
  }
  glEnd();
}

void GLRender2DDriver::DrawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) {
  if (pixmap.width <= 0 || pixmap.height <= 0) return;
  // rgba owns the converted copy and must outlive src, which refers to it; a pixmap already in
  // Rgba8888 is used in place.
  const auto rgba = pixmap.format == Rgba8888 ? nullptr : pixmap.Convert(Rgba8888);
  const TPixmap& src = rgba ? *rgba : pixmap;
  // GL would otherwise apply the bound texture to the pixels of glDrawPixels as well.
  DisableTexturing();
  // Rows go downward on screen while GL draws pixel rows upward.
  glRasterPos2i(x, y);
  glPixelZoom(1.0f, -1.0f);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, src.pitch / 4);
  glDrawPixels(src.width, src.height, GL_RGBA, GL_UNSIGNED_BYTE, src.pixels);
  // Row length and zoom are global GL state, so they go back to their defaults for later uploads
  // and draws.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelZoom(1.0f, 1.0f);
}

std::shared_ptr<TPixmap> GLRender2DDriver::GrabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto pixmap = TPixmap::Create(width, height, Rgba8888, 4);
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // The rows arrive bottom first. In a grab 3 rows high, row 0 of the pixmap is copied from row 2
  // of the buffer.
  glReadPixels(x, height_ - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int32_t r = 0; r < height; ++r) {
    // Copied row by row through PixelPtr, because the pixmap's pitch may differ from the tightly
    // packed buffer.
    std::memcpy(pixmap->PixelPtr(0, r), rows.data() + static_cast<size_t>(height - 1 - r) * rowBytes, rowBytes);
  }
  return pixmap;
}

// Only the projection changes. The viewport stays, so width x height units stretch over the whole
// display, and width_ and height_ keep the display's size for SetViewport and GrabPixmap.
void GLRender2DDriver::SetResolution(float width, float height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
}

void GLRender2DDriver::BindTexture(uint32_t name) {
  // The counter below therefore counts real binds, not requests.
  if (name == boundTexture_) return;
  boundTexture_ = name;
  ++counters_.textureBinds;
  glBindTexture(GL_TEXTURE_2D, name);
}

void GLRender2DDriver::EnableTexturing(uint32_t name) {
  BindTexture(name);
  if (texturingEnabled_) return;
  texturingEnabled_ = 1;
  ++counters_.texturingSwitches;
  glEnable(GL_TEXTURE_2D);
}

// Leaves the texture bound, so drawing with it again needs only the switch.
void GLRender2DDriver::DisableTexturing() {
  if (!texturingEnabled_) return;
  texturingEnabled_ = 0;
  ++counters_.texturingSwitches;
  glDisable(GL_TEXTURE_2D);
}

void GLRender2DDriver::ForgetTexture(uint32_t name) {
  // GL itself goes back to texture 0 when the bound one is deleted. Keeping the old name here
  // would make BindTexture skip a new texture that was given the same name.
  if (name == boundTexture_) boundTexture_ = 0;
}
