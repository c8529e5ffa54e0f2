#pragma once
// The system driver: takes the platform's window messages, turns them into input events and
// hands them to the display's window handling; moves and shows or hides the pointer.
#include "platform/platform.h"

class TSystemDriver {
 public:
  virtual ~TSystemDriver() = default;
  // Handles every pending message without waiting.
  virtual void Poll() = 0;
  // Blocks until a message arrives, then polls.
  virtual void Wait() = 0;
  // Client coordinates of the active window. A point over the open display counts as the
  // pointer being inside the window from then on.
  virtual void MoveMouse(int32_t x, int32_t y) = 0;
  // Hidden only while the pointer is over the program's window and `visible` is false.
  virtual void SetMouseVisible(bool visible) = 0;
};

// The one system driver, over CurrentPlatform().
TSystemDriver& SystemDriver();

// One platform message: first the input events it means, then the window handling of the
// GL display driver (focus switches full-screen modes). Poll does this for every message.
void DispatchPlatformEvent(const PlatformEvent& event);
