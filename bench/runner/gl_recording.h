#pragma once
// What one frame sent to OpenGL, recorded by interposing the GL 1.1 calls the drawing layer
// makes (only the executable that links gl_recording.cpp records), and that frame replayed in
// the cheapest way we know that draws the same pixels: every vertex in one buffer object made
// beforehand, consecutive primitives of one kind in one glDrawArrays, polygons and quads as
// triangles, colour and texture coordinates per vertex, the state changes as recorded.
#include <cstdint>
#include <vector>

struct RecordedVertex {
  float x, y, s, t;
  uint8_t rgba[4];
};

struct RecordedOp {
  enum Kind : uint8_t { Enable, Disable, BlendFunc, AlphaFunc, BindTexture, Clear, ClearColor, Scissor, LineWidth, Draw };
  Kind kind;
  uint32_t a = 0, b = 0;        // caps, factors, texture name, mode, first vertex
  int32_t box[4] = {0, 0, 0, 0};  // scissor box; Draw: box[0] is the vertex count
  float f[4] = {0, 0, 0, 0};    // alpha reference, line width, clear colour
};

struct RecordedFrame {
  std::vector<RecordedOp> ops;  // the state at the start first, then the frame's calls
  std::vector<RecordedVertex> vertices;
  uint8_t lastColor[4] = {255, 255, 255, 255};
  int64_t glCalls = 0;      // calls the frame made
  int64_t unsupported = 0;  // calls the replay cannot repeat (glBegin modes it does not know)
};

// Starts recording with the current GL state; the calls still go to GL as usual.
void StartGLRecording();
RecordedFrame StopGLRecording();

// The replay: made once (uploads the vertices), run any number of times on the same context.
class GLReplay {
 public:
  explicit GLReplay(const RecordedFrame& frame);
  ~GLReplay();
  GLReplay(const GLReplay&) = delete;
  GLReplay& operator=(const GLReplay&) = delete;
  // Sends the whole frame; the caller takes glFinish. Leaves the GL state as the frame did.
  void Run() const;
  int64_t DrawCalls() const { return draws_; }

 private:
  const RecordedFrame& frame_;
  uint32_t buffer_ = 0;
  int64_t draws_ = 0;
};
