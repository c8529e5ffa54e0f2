#pragma once
// The immediate-mode 2D drawing front end. Every call stores its value in the current
// Render2DGraphics and forwards it to the current Render2DDriver.
#include <cstdint>

enum : int32_t {
  BlendMasked = 1,
  BlendSolid = 2,
  BlendAlpha = 3,
  BlendAdditive = 4,
  BlendMultiply = 5,
};

void SetDrawColor(int32_t red, int32_t green, int32_t blue);
void SetDrawAlpha(float alpha);
void SetBlendMode(int32_t mode);
void SetClearColor(int32_t red, int32_t green, int32_t blue);
void SetDrawLineWidth(float width);
void SetDrawRotation(float degrees);
void SetDrawScale(float scaleX, float scaleY);
void SetDrawViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void SetDrawOrigin(float x, float y);
void SetDrawHandle(float x, float y);

void ClearFrame();
void PlotPoint(float x, float y);
void DrawLineSegment(float x, float y, float x2, float y2, int32_t drawLastPixel = 1);
void FillRect(float x, float y, float width, float height);
void FillOval(float x, float y, float width, float height);

// The stored drawing state of the current context (what was set, unclamped). With no current
// context the setters and primitives do nothing and the getters report the initial values.
void GetDrawColor(int32_t& red, int32_t& green, int32_t& blue);
float GetDrawAlpha();
int32_t GetBlendMode();
void GetClearColor(int32_t& red, int32_t& green, int32_t& blue);
float GetDrawLineWidth();
float GetDrawRotation();
void GetDrawScale(float& scaleX, float& scaleY);
void GetDrawViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
void GetDrawOrigin(float& x, float& y);
void GetDrawHandle(float& x, float& y);
