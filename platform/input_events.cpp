/*
 * Keeps the process-wide list of input hooks and passes each event along it in the order the hooks
 * were added.
 */
#include "platform/input_events.h"

#include <utility>
#include <vector>

namespace {

struct Hooks {
  std::vector<std::pair<int, InputHook>> list;
  int nextId = 1;
};

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

}  // namespace

int AddInputHook(InputHook hook) {
  auto& hooks = TheHooks();
  const int id = hooks.nextId++;
  hooks.list.emplace_back(id, std::move(hook));
  return id;
}

void RemoveInputHook(int id) {
  std::erase_if(TheHooks().list, [id](const auto& entry) { return entry.first == id; });
}

void EmitInputEvent(const InputEvent& event) {
  // A copy: a hook may add or remove hooks.
  const auto hooks = TheHooks().list;
  // A hook removed during an event may still receive that event; one added waits for the next.
  for (const auto& [id, hook] : hooks) hook(event);
}
