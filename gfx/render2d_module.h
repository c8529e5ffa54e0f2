#pragma once
// Start-up of the drawing layer, and the process-wide choice of drawing driver: the OpenGL one,
// or the one that draws nothing (for fast runs of the whole timeline in tests and tools).
class Render2DDriver;

// Selects the GL display driver, then the chosen drawing driver, each with DisplayDoubleBuffered,
// so the drawing driver is current when the display opens.
void StartRender2DModule();
// The choice StartRender2DModule makes; the GL driver until told otherwise.
void UseNullRender2DDriver(bool useNull);
bool UsingNullRender2DDriver();
Render2DDriver* ChosenRender2DDriver();

Render2DDriver* GLRender2DDriverInstance();
Render2DDriver* NullRender2DDriverInstance();
