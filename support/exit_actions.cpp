/*
 * Keeps the actions in one vector, built on first use, as a stack that both run functions empty
 * through RunAll.
 */
#include "support/exit_actions.h"

#include <vector>

namespace {
struct ExitAction {
  std::function<void()> run;
  bool needsDisplay = false;
};

std::vector<ExitAction>& Actions() {
  static std::vector<ExitAction> actions;
  return actions;
}

void RunAll(bool displayLost) {
  auto& actions = Actions();
  while (!actions.empty()) {
    // Moved out and popped before the call, so an action may add another, which runs next, or
    // start a nested run without being repeated.
    ExitAction action = std::move(actions.back());
    actions.pop_back();
    if (!(displayLost && action.needsDisplay)) action.run();
  }
}
}  // namespace

void AddExitAction(std::function<void()> action, bool needsDisplay) {
  Actions().push_back(ExitAction{std::move(action), needsDisplay});
}

void RunExitActions() { RunAll(false); }

void RunExitActionsWithoutDisplay() { RunAll(true); }
