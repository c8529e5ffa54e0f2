/*
 * Turns a pixmap into an OpenGL texture and draws parts of it. CreateFromPixmap picks a texture
 * size, shrinks the picture if it does not fit, pads it, uploads it with its smaller levels and
 * records the scale from texels to texture coordinates, which Draw applies later. Binding goes
 * through the driver, whose record of the bound texture must stay in step with GL.
 */
#include "gfx/gl/gl_image_frame.h"

#include "platform/gl_api.h"

#include <algorithm>

#include "platform/display.h"
#include "gfx/image.h"
#include "gfx/pixmap.h"

namespace {

// A proxy texture allocates nothing: GL only checks the request, and reports a width of 0 when it
// would refuse it.
bool ProxyAccepts(int32_t width, int32_t height) {
  glTexImage2D(GL_PROXY_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLint reported = 0;
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &reported);
  return reported != 0;
}

void Upload(int32_t level, const TPixmap& pixmap) {
  // GL wants the row length in pixels, while pitch is in bytes; this lets rows with spare bytes at
  // their end upload directly.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pixmap.pitch / BytesPerPixel[Rgba8888]);
  glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, pixmap.width, pixmap.height, GL_RGBA, GL_UNSIGNED_BYTE,
                  pixmap.pixels);
}

}  // namespace

std::shared_ptr<TGLImageFrame> TGLImageFrame::CreateFromPixmap(GLTextureTarget& driver,
                                                               const std::shared_ptr<TPixmap>& source,
                                                               int32_t flags) {
  if (!source) return nullptr;
  const TPixmap& pixmap = *source;
  // An empty picture has no last column or row to pad with, and nothing to show.
  if (pixmap.width <= 0 || pixmap.height <= 0) return nullptr;
  const TextureSize tex = ChooseTextureSize(pixmap.width, pixmap.height, ProxyAccepts);

  const int32_t w = std::min(pixmap.width, tex.width), h = std::min(pixmap.height, tex.height);
  auto picture = source;  // only read
  if (w != pixmap.width || h != pixmap.height) picture = ResamplePixmap(pixmap, w, h);
  auto level = PadToTexture(picture, tex.width, tex.height);

  const bool filtered = (flags & ImageFiltered) != 0;
  const bool mipmapped = (flags & ImageMipmapped) != 0;
  // Errors left by earlier calls are cleared, or the check after the upload would blame this
  // texture for them.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  driver.BindTexture(name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filtered ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  filtered ? (mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                           : (mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST));
  // Allocate every level first, then fill them.
  for (int32_t lw = tex.width, lh = tex.height, l = 0;; ++l) {
    // Without mipmaps one level is enough; with them the chain must reach 1 x 1 or GL treats the
    // texture as incomplete. A 4 x 1 texture gets 4 x 1, 2 x 1 and 1 x 1.
    glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (!mipmapped || (lw == 1 && lh == 1)) break;
    lw = std::max(lw / 2, 1);
    lh = std::max(lh / 2, 1);
  }
  Upload(0, *level);
  for (int32_t l = 1; mipmapped && (level->width > 1 || level->height > 1); ++l) {
    // Each level is made from the one before, with the same halving as the allocation above, so
    // the sizes match.
    level = ResamplePixmap(*level, std::max(level->width / 2, 1), std::max(level->height / 2, 1));
    Upload(l, *level);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

  if (glGetError() != GL_NO_ERROR) {
    // Forgotten first, since GL may hand out the same name again and the driver would then skip
    // binding it.
    driver.ForgetTexture(name);
    glDeleteTextures(1, &name);
    return nullptr;
  }
  std::shared_ptr<TGLImageFrame> frame(new TGLImageFrame(driver));
  frame->name = name;
  frame->texWidth_ = tex.width;
  frame->texHeight_ = tex.height;
  frame->uscale = 1.0f / static_cast<float>(tex.width);
  frame->vscale = 1.0f / static_cast<float>(tex.height);
  // The picture's right edge in texture coordinates: 100 texels in a texture 128 wide give
  // 0.78125.
  frame->u1 = static_cast<float>(w) * frame->uscale;
  frame->v1 = static_cast<float>(h) * frame->vscale;
  frame->seq = GraphicsSequence();
  return frame;
}

TGLImageFrame::~TGLImageFrame() {
  // With another sequence number the context is gone, and the name may by now belong to a
  // different texture.
  if (seq != 0 && seq == GraphicsSequence()) {
    driver_->ForgetTexture(name);
    const GLuint texture = name;
    glDeleteTextures(1, &texture);
  }
  seq = 0;
}

void TGLImageFrame::Draw(const DeviceQuad& corners, float sx, float sy, float sw, float sh) {
  driver_->DrawTexturedQuad(name, TextureSource(corners, sx, sy, sw, sh, uscale, vscale));
}
