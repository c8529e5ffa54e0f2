#include "support/exit_actions.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& Actions() {
  static std::vector<std::function<void()>> actions;
  return actions;
}
}  // namespace

void AddExitAction(std::function<void()> action) { Actions().push_back(std::move(action)); }

void RunExitActions() {
  auto& actions = Actions();
  while (!actions.empty()) {
    auto action = std::move(actions.back());
    actions.pop_back();
    action();
  }
}
