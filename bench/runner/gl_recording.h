#pragma once
// What one frame sent to OpenGL, recorded by interposing the GL 1.1 calls the drawing layer
// makes (only the executable that links gl_recording.cpp records), and that frame replayed in
// the cheapest way we know that draws the same pixels: every vertex and index in buffer objects
// made beforehand, consecutive primitives of one kind in one indexed draw, polygons and quads as
// the triangles GL makes of them, color and texture coordinates per vertex, the state changes
// as recorded.
#include <cstdint>
#include <vector>

struct RecordedVertex {
  float x, y, s, t;
  float rgba[4];  // as GL turns glColor4ub's bytes into floats (byte / 255)
};

struct RecordedOp {
  enum Kind : uint8_t { Enable, Disable, BlendFunc, AlphaFunc, BindTexture, Clear, ClearColor, Scissor, LineWidth, Draw };
  Kind kind;
  uint32_t a = 0, b = 0;        // caps, factors, texture name; Draw: mode, first index
  int32_t box[4] = {0, 0, 0, 0};  // scissor box; Draw: index count, first vertex
  float f[4] = {0, 0, 0, 0};    // alpha reference, line width, clear color
};

struct RecordedFrame {
  std::vector<RecordedOp> ops;  // the state at the start first, then the frame's calls
  std::vector<RecordedVertex> vertices;  // each vertex sent, once
  std::vector<uint32_t> indices;        // Draw ops index into these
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
  uint32_t buffer_ = 0, indexBuffer_ = 0;
  int64_t draws_ = 0;
};
