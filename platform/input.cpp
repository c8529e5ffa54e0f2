/*
 * Folds the events of the hook chain into one process-wide table of keys, buttons, characters and
 * pointer position, which the queries then read. EnableInput registers TableHook; after that,
 * polling the system driver updates the table. Queries poll first unless SetPollOnQuery turned
 * that off, and the Take functions also consume what they return.
 */
#include "platform/input.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/system_driver.h"

namespace {

InputState& State() {
  static InputState state;
  return state;
}

struct Module {
  int hookId = 0;
  bool polling = false;  // the poll guard
};

Module& TheModule() {
  static Module module;
  return module;
}

bool ValidKey(int32_t key) { return key >= 0 && key <= 255; }
bool ValidButton(int32_t button) { return button >= 0 && button <= 3; }

// Counts only the change from up to down: press, press, release, press gives a count of 2.
void Press(int32_t& down, int32_t& count) {
  if (down) return;
  down = 1;
  ++count;
}

void TableHook(const InputEvent& e) {
  auto& s = State();
  if (s.inputSource && e.source != s.inputSource) return;
  switch (e.id) {
    case KeyPressed:
      if (ValidKey(e.data)) Press(s.keyDown[e.data], s.keyPressCounts[e.data]);
      break;
    case KeyReleased:
      if (ValidKey(e.data)) s.keyDown[e.data] = 0;
      break;
    case CharTyped:
      // The positions run on freely and only the index wraps. With charPut 300 and charGet 44 the
      // fill is 256, so a new character is dropped and the older ones stay.
      if (s.charPut - s.charGet < 256) s.typedChars[s.charPut++ % 256] = e.data;
      break;
    case MouseButtonPressed:
      if (ValidButton(e.data)) Press(s.mouseDown[e.data], s.buttonPressCounts[e.data]);
      break;
    case MouseButtonReleased:
      if (ValidButton(e.data)) s.mouseDown[e.data] = 0;
      break;
    case MouseMoved:
      s.mouseX = e.x;
      s.mouseY = e.y;
      break;
    case MouseWheelTurned:
      s.mouseZ += e.data;
      break;
    case AppSuspended:
      // Forgets what is held, since a release that happens during suspension may not be reported
      // and the key would stay down. Within a running poll, the flush's own PollSystem call
      // returns at once.
      FlushKeys();
      FlushMouse();
      s.appSuspended = 1;
      break;
    case AppResumed:
      FlushKeys();
      FlushMouse();
      s.appSuspended = 0;
      break;
    case AppCloseRequested:
      s.closeRequested = 1;
      break;
    default:
      break;
  }
}

void PollIfAsked() {
  if (State().pollOnQuery) PollSystem();
}

}  // namespace

const InputState& CurrentInputState() { return State(); }

void SetPollOnQuery(bool poll) { State().pollOnQuery = poll ? 1 : 0; }

void EnableInput(const void* source) {
  auto& s = State();
  if (s.enabled) return;
  s.inputSource = source;
  // Flushing before the hook is added keeps events from before this call out of the tables.
  FlushKeys();
  FlushMouse();
  TheModule().hookId = AddInputHook(TableHook);
  s.enabled = 1;
}

void DisableInput() {
  auto& s = State();
  if (!s.enabled) return;
  // The hook goes first, so the polls inside the flushes below cannot refill the tables.
  RemoveInputHook(TheModule().hookId);
  TheModule().hookId = 0;
  FlushKeys();
  FlushMouse();
  s.inputSource = nullptr;
  s.enabled = 0;
}

void FlushKeys() {
  // Polling first brings waiting events into the tables to be wiped too; otherwise they would show
  // up after the flush.
  PollSystem();
  auto& s = State();
  s.charGet = s.charPut = 0;
  s.keyDown.fill(0);
  s.keyPressCounts.fill(0);
}

void FlushMouse() {
  PollSystem();
  auto& s = State();
  s.mouseDown.fill(0);
  s.buttonPressCounts.fill(0);
  s.mouseZ = 0;
}

void PollSystem() {
  auto& module = TheModule();
  if (module.polling) return;
  module.polling = true;
  // Clears the guard even if Poll throws; a guard left set would silence every later poll.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{module.polling};
  SystemDriver().Poll();
}

int32_t IsKeyDown(int32_t key) {
  if (!ValidKey(key)) return 0;
  PollIfAsked();
  return State().keyDown[key];
}

int32_t TakeKeyHits(int32_t key) {
  if (!ValidKey(key)) return 0;
  PollIfAsked();
  return std::exchange(State().keyPressCounts[key], 0);
}

int32_t TakeChar() {
  PollIfAsked();
  auto& s = State();
  if (s.charGet == s.charPut) return 0;
  return s.typedChars[s.charGet++ % 256];
}

int32_t IsMouseDown(int32_t button) {
  if (!ValidButton(button)) return 0;
  PollIfAsked();
  return State().mouseDown[button];
}

int32_t TakeMouseHits(int32_t button) {
  if (!ValidButton(button)) return 0;
  PollIfAsked();
  return std::exchange(State().buttonPressCounts[button], 0);
}

void HidePointer() { SystemDriver().SetMouseVisible(false); }
void ShowPointer() { SystemDriver().SetMouseVisible(true); }
