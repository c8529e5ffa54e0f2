// The GL calls of the drawing layer, defined here so that the linker binds the libraries to
// them instead of libGL's; each forwards to libGL's own function (found with RTLD_NEXT) and,
// while recording, notes the call.
#define GL_GLEXT_PROTOTYPES
#include "bench/runner/gl_recording.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

// RTLD_NEXT starts the search after the object this code sits in, so it finds libGL's function; a
// plain lookup by name could return the wrapper defined here, which would then call itself without
// end. F is the function pointer type to cast to, and a name that is not found throws.
template <typename F>
F Real(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) throw std::runtime_error(std::string("no GL function ") + name);
  return reinterpret_cast<F>(f);
}
// The static makes each wrapper look its function up once, on its first call. decltype takes the
// pointer type from the GL header's declaration, and #name turns the same token into the string to
// search for.
#define REAL(name) static const auto real = Real<decltype(&::name)>(#name)

// The recording in progress. Color and texture coordinates are kept as current values, as GL does,
// and copied into each vertex when it is sent, so changing them needs no op and does not break up
// a run of joined draws.
struct Recorder {
  bool on = false;
  RecordedFrame frame;
  // True only between a recorded glBegin and its glEnd; a glEnd whose glBegin came before the
  // recording started therefore emits nothing.
  bool inPrimitive = false;
  GLenum mode = 0;
  std::vector<RecordedVertex> primitive;
  uint8_t color[4] = {255, 255, 255, 255};
  float s = 0, t = 0;

  // State changes go through here. As the newest op, a state change stops Emit from joining the
  // next primitive to the draw before it.
  void Op(RecordedOp op) {
    ++frame.glCalls;
    frame.ops.push_back(op);
  }
  // Appends the primitive's vertices once and the indices that draw them as points, lines or
  // triangles, joining the previous draw when nothing came between them.
  void Emit(GLenum drawMode, const std::vector<RecordedVertex>& v, const std::vector<uint32_t>& local) {
    // No indices means no complete shape was sent, such as GL_LINES with one vertex. Returning
    // here keeps an empty draw out of the ops and the stray vertices out of the buffer.
    if (local.empty()) return;
    auto& ops = frame.ops;
    if (ops.empty() || ops.back().kind != RecordedOp::Draw || ops.back().a != drawMode) {
      RecordedOp d{RecordedOp::Draw};
      d.a = drawMode;
      // Both starts are taken before anything is appended: b is the first index, which
      // glDrawElements needs, and box[1] the first vertex, which glDrawArrays needs for quads.
      d.b = uint32_t(frame.indices.size());
      d.box[1] = int32_t(frame.vertices.size());
      ops.push_back(d);
    }
    // Local indices count from the primitive's own first vertex. With 10 vertices already stored,
    // a four-cornered polygon's 0 1 2 0 2 3 becomes 10 11 12 10 12 13.
    const auto base = uint32_t(frame.vertices.size());
    frame.vertices.insert(frame.vertices.end(), v.begin(), v.end());
    for (uint32_t i : local) frame.indices.push_back(base + i);
    ops.back().box[0] += int32_t(local.size());
  }
  // Turns the collected vertices into indices according to the glBegin mode. The loop bounds drop
  // an incomplete tail, as GL does: five vertices sent as GL_LINES give 0 1 2 3. A mode without a
  // case emits nothing and counts as unsupported.
  void End() {
    const auto& p = primitive;
    const auto n = uint32_t(p.size());
    std::vector<uint32_t> out;
    switch (mode) {
      case GL_POINTS:
        for (uint32_t i = 0; i < n; ++i) out.push_back(i);
        Emit(GL_POINTS, p, out);
        break;
      case GL_LINES:
        for (uint32_t i = 0; i + 1 < n; i += 2) out.insert(out.end(), {i, i + 1});
        Emit(GL_LINES, p, out);
        break;
      case GL_POLYGON:  // convex: a fan round the first vertex
      case GL_TRIANGLE_FAN:
        // n vertices give n - 2 triangles that share vertex 0: five give 0 1 2, 0 2 3 and 0 3 4.
        for (uint32_t i = 1; i + 1 < n; ++i) out.insert(out.end(), {0, i, i + 1});
        Emit(GL_TRIANGLES, p, out);
        break;
      case GL_QUADS:  // drawn as sent: textured quads split any other way sample other texels
        for (uint32_t i = 0; i + 3 < n; i += 4) out.insert(out.end(), {i, i + 1, i + 2, i + 3});
        // Here out.size() is also the number of vertices in whole quads, so six sent store four.
        // Run draws quads with glDrawArrays and ignores the indices, so a leftover vertex would
        // shift the corners of the quads joined on after it.
        Emit(GL_QUADS, std::vector<RecordedVertex>(p.begin(), p.begin() + out.size()), out);
        break;
      default:
        ++frame.unsupported;
    }
    primitive.clear();
  }
};

// The wrappers share this one recorder without a lock, so recorded GL calls must come from a
// single thread.
Recorder& Rec() {
  static Recorder r;
  return r;
}

// Clamps to 0..1 first, since anything outside would not fit a byte, then rounds to the nearest:
// 0.5 gives 127.5 and so 128.
uint8_t ToByte(float f) { return uint8_t(std::lround(std::fmin(std::fmax(f, 0.f), 1.f) * 255.f)); }

}  // namespace

// Writes the current state as ops at the head of the frame, so that a replay begins from it
// whatever was set in between. Needs a current GL context, and must not be called between glBegin
// and glEnd, where GL allows no queries.
void StartGLRecording() {
  Recorder& r = Rec();
  r = Recorder{};
  auto capability = [&](GLenum cap) {
    RecordedOp op{glIsEnabled(cap) ? RecordedOp::Enable : RecordedOp::Disable};
    op.a = cap;
    // Pushed directly instead of through Op, so that glCalls counts only the frame's own calls.
    r.frame.ops.push_back(op);
  };
  for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_SCISSOR_TEST}) capability(cap);
  GLint i[4] = {};
  RecordedOp blend{RecordedOp::BlendFunc};
  glGetIntegerv(GL_BLEND_SRC, i);
  blend.a = uint32_t(i[0]);
  glGetIntegerv(GL_BLEND_DST, i);
  blend.b = uint32_t(i[0]);
  r.frame.ops.push_back(blend);
  RecordedOp alpha{RecordedOp::AlphaFunc};
  glGetIntegerv(GL_ALPHA_TEST_FUNC, i);
  alpha.a = uint32_t(i[0]);
  glGetFloatv(GL_ALPHA_TEST_REF, alpha.f);
  r.frame.ops.push_back(alpha);
  RecordedOp bind{RecordedOp::BindTexture};
  glGetIntegerv(GL_TEXTURE_BINDING_2D, i);
  bind.a = uint32_t(i[0]);
  r.frame.ops.push_back(bind);
  RecordedOp scissor{RecordedOp::Scissor};
  glGetIntegerv(GL_SCISSOR_BOX, scissor.box);
  r.frame.ops.push_back(scissor);
  RecordedOp width{RecordedOp::LineWidth};
  glGetFloatv(GL_LINE_WIDTH, width.f);
  r.frame.ops.push_back(width);
  RecordedOp clear{RecordedOp::ClearColor};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.f);
  r.frame.ops.push_back(clear);
  float c[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, c);
  // GL returns the current color as floats. Vertices sent before the frame's first glColor4ub take
  // their color from these bytes.
  for (int k = 0; k < 4; ++k) r.color[k] = ToByte(c[k]);
  r.on = true;
}

// Moves the frame out, so the recorder must be reset by StartGLRecording before it is used again.
// lastColor is the color current at the end, which GLReplay::Run sets once more after drawing.
RecordedFrame StopGLRecording() {
  Recorder& r = Rec();
  r.on = false;
  for (int k = 0; k < 4; ++k) r.frame.lastColor[k] = r.color[k];
  return std::move(r.frame);
}

extern "C" {

// The vertices are gathered until glEnd, since the indices depend on how many there are. The call
// also goes on to GL, so the frame is still drawn while it is recorded.
void glBegin(GLenum mode) {
  REAL(glBegin);
  Recorder& r = Rec();
  if (r.on) {
    ++r.frame.glCalls;
    r.inPrimitive = true;
    r.mode = mode;
    r.primitive.clear();
  }
  real(mode);
}

void glEnd() {
  REAL(glEnd);
  Recorder& r = Rec();
  if (r.on && r.inPrimitive) {
    ++r.frame.glCalls;
    r.inPrimitive = false;
    r.End();
  }
  real();
}

void glVertex2f(GLfloat x, GLfloat y) {
  REAL(glVertex2f);
  Recorder& r = Rec();
  if (r.on) {
    ++r.frame.glCalls;
    r.primitive.push_back(RecordedVertex{x, y, r.s, r.t, {r.color[0] / 255.0f, r.color[1] / 255.0f, r.color[2] / 255.0f, r.color[3] / 255.0f}});
  }
  real(x, y);
}

void glTexCoord2f(GLfloat s, GLfloat t) {
  REAL(glTexCoord2f);
  Recorder& r = Rec();
  if (r.on) {
    ++r.frame.glCalls;
    r.s = s;
    r.t = t;
  }
  real(s, t);
}

void glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) {
  REAL(glColor4ub);
  Recorder& r = Rec();
  if (r.on) {
    ++r.frame.glCalls;
    r.color[0] = red;
    r.color[1] = green;
    r.color[2] = blue;
    r.color[3] = alpha;
  }
  real(red, green, blue, alpha);
}

void glEnable(GLenum cap) {
  REAL(glEnable);
  if (Rec().on) {
    RecordedOp op{RecordedOp::Enable};
    op.a = cap;
    Rec().Op(op);
  }
  real(cap);
}

void glDisable(GLenum cap) {
  REAL(glDisable);
  if (Rec().on) {
    RecordedOp op{RecordedOp::Disable};
    op.a = cap;
    Rec().Op(op);
  }
  real(cap);
}

void glBlendFunc(GLenum sfactor, GLenum dfactor) {
  REAL(glBlendFunc);
  if (Rec().on) {
    RecordedOp op{RecordedOp::BlendFunc};
    op.a = sfactor;
    op.b = dfactor;
    Rec().Op(op);
  }
  real(sfactor, dfactor);
}

void glAlphaFunc(GLenum func, GLclampf ref) {
  REAL(glAlphaFunc);
  if (Rec().on) {
    RecordedOp op{RecordedOp::AlphaFunc};
    op.a = func;
    op.f[0] = ref;
    Rec().Op(op);
  }
  real(func, ref);
}

void glBindTexture(GLenum target, GLuint texture) {
  REAL(glBindTexture);
  if (Rec().on) {
    RecordedOp op{RecordedOp::BindTexture};
    op.a = texture;
    // Only the texture name is stored and the replay binds it to GL_TEXTURE_2D, so a bind to
    // another target cannot be repeated.
    if (target != GL_TEXTURE_2D) ++Rec().frame.unsupported;
    Rec().Op(op);
  }
  real(target, texture);
}

void glClear(GLbitfield mask) {
  REAL(glClear);
  if (Rec().on) {
    RecordedOp op{RecordedOp::Clear};
    op.a = mask;
    Rec().Op(op);
  }
  real(mask);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
  REAL(glClearColor);
  if (Rec().on) {
    RecordedOp op{RecordedOp::ClearColor};
    op.f[0] = red;
    op.f[1] = green;
    op.f[2] = blue;
    op.f[3] = alpha;
    Rec().Op(op);
  }
  real(red, green, blue, alpha);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  REAL(glScissor);
  if (Rec().on) {
    RecordedOp op{RecordedOp::Scissor};
    op.box[0] = x;
    op.box[1] = y;
    op.box[2] = width;
    op.box[3] = height;
    Rec().Op(op);
  }
  real(x, y, width, height);
}

void glLineWidth(GLfloat width) {
  REAL(glLineWidth);
  if (Rec().on) {
    RecordedOp op{RecordedOp::LineWidth};
    op.f[0] = width;
    Rec().Op(op);
  }
  real(width);
}

// Calls a frame should never make; the replay could not repeat them.
#define UNSUPPORTED(ret, name, params, args) \
  ret name params {                          \
    REAL(name);                              \
    if (Rec().on) ++Rec().frame.unsupported; \
    return real args;                        \
  }
// The call still reaches GL and only the count marks the frame. args brings its own parentheses,
// so "real args" expands to a call, and returning a void call is valid in a void function.
UNSUPPORTED(void, glDrawPixels, (GLsizei w, GLsizei h, GLenum f, GLenum t, const GLvoid* p), (w, h, f, t, p))
UNSUPPORTED(void, glTexImage2D,
            (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum f, GLenum t,
             const GLvoid* p),
            (target, level, internal, w, h, border, f, t, p))
UNSUPPORTED(void, glTexSubImage2D,
            (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, const GLvoid* p),
            (target, level, x, y, w, h, f, t, p))
UNSUPPORTED(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),
            (l, r, b, t, n, f))
UNSUPPORTED(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))

}  // extern "C"

// Uploads the vertices and indices but keeps only a reference to the frame, whose ops Run reads:
// the frame must outlive the replay and stay unchanged. A GL context must be current here, in Run
// and in the destructor.
GLReplay::GLReplay(const RecordedFrame& frame) : frame_(frame) {
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(frame.vertices.size() * sizeof(RecordedVertex)), frame.vertices.data(),
               GL_STATIC_DRAW);
  // With a buffer left bound, later gl*Pointer calls elsewhere would take their pointers as
  // offsets into it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(frame.indices.size() * sizeof(uint32_t)), frame.indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // Each comparison adds 0 or 1, so primitives joined by Emit count as one draw call.
  for (const auto& op : frame.ops) draws_ += op.kind == RecordedOp::Draw;
}

GLReplay::~GLReplay() {
  glDeleteBuffers(1, &buffer_);
  glDeleteBuffers(1, &indexBuffer_);
}

// State changes go straight to libGL through Real, so a replay adds nothing to a recording that is
// on. The matrices and the viewport are not part of the frame; those set by the caller apply.
void GLReplay::Run() const {
  static const auto enable = Real<decltype(&::glEnable)>("glEnable");
  static const auto disable = Real<decltype(&::glDisable)>("glDisable");
  static const auto blendFunc = Real<decltype(&::glBlendFunc)>("glBlendFunc");
  static const auto alphaFunc = Real<decltype(&::glAlphaFunc)>("glAlphaFunc");
  static const auto bindTexture = Real<decltype(&::glBindTexture)>("glBindTexture");
  static const auto clear = Real<decltype(&::glClear)>("glClear");
  static const auto clearColor = Real<decltype(&::glClearColor)>("glClearColor");
  static const auto scissor = Real<decltype(&::glScissor)>("glScissor");
  static const auto lineWidth = Real<decltype(&::glLineWidth)>("glLineWidth");
  static const auto color = Real<decltype(&::glColor4ub)>("glColor4ub");

  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  const auto stride = GLsizei(sizeof(RecordedVertex));
  // The vertex buffer must be bound before these three calls: GL ties it to each pointer as it is
  // set and reads the last argument as a byte offset into it.
  glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(RecordedVertex, x)));
  glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(RecordedVertex, s)));
  glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(RecordedVertex, rgba)));
  for (const RecordedOp& op : frame_.ops) {
    switch (op.kind) {
      case RecordedOp::Enable: enable(op.a); break;
      case RecordedOp::Disable: disable(op.a); break;
      case RecordedOp::BlendFunc: blendFunc(op.a, op.b); break;
      case RecordedOp::AlphaFunc: alphaFunc(op.a, op.f[0]); break;
      case RecordedOp::BindTexture: bindTexture(GL_TEXTURE_2D, op.a); break;
      case RecordedOp::Clear: clear(op.a); break;
      case RecordedOp::ClearColor: clearColor(op.f[0], op.f[1], op.f[2], op.f[3]); break;
      case RecordedOp::Scissor: scissor(op.box[0], op.box[1], op.box[2], op.box[3]); break;
      case RecordedOp::LineWidth: lineWidth(op.f[0]); break;
      case RecordedOp::Draw:
        if (op.a == GL_QUADS) {  // whole quads, one after the other: no indices needed
          glDrawArrays(GL_QUADS, op.box[1], op.box[0]);
          break;
        }
        // The last argument is a byte offset into the index buffer at four bytes per index: first
        // index 6 starts at byte 24.
        glDrawElements(op.a, op.box[0], GL_UNSIGNED_INT, reinterpret_cast<const void*>(size_t(op.b) * 4));
        break;
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // The color after drawing from a color array is undefined: put back the frame's last one.
  color(frame_.lastColor[0], frame_.lastColor[1], frame_.lastColor[2], frame_.lastColor[3]);
}
